#!/usr/bin/python3
# Writes the BMP fixtures: valid images of each depth through Pillow, damaged ones by hand.
import struct
from PIL import Image

# 1-bit 4x3: a black pixel at (1, 0), white elsewhere.
im = Image.new("1", (4, 3), 1)
im.putpixel((1, 0), 0)
im.save("depth1.bmp")

# 8-bit 3x2 with three colours: red, green on the top row, blue below.
p = Image.new("P", (3, 2))
p.putpalette([255, 0, 0, 0, 255, 0, 0, 0, 255] + [0] * (253 * 3))
for x, y, i in [(0, 0, 0), (1, 0, 1), (2, 0, 0), (0, 1, 2), (1, 1, 2), (2, 1, 2)]:
    p.putpixel((x, y), i)
p.save("depth8.bmp")

# 24-bit 3x2: magenta is the transparent key in the tests.
rgb = Image.new("RGB", (3, 2), (255, 0, 255))
rgb.putpixel((0, 0), (10, 20, 30))
rgb.putpixel((2, 1), (200, 100, 50))
rgb.save("depth24.bmp")


def header(width, height, bits, used=0, size_image=0, size=40, compression=0):
    return struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, size_image, 0, 0, used, 0)


def file_header(total, offset):
    return b"BM" + struct.pack("<IHHI", total, 0, 0, offset)


def write(name, info, table, rows, offset=None, gap=b""):
    offset = 14 + len(info) + len(table) + len(gap) if offset is None else offset
    with open(name, "wb") as f:
        f.write(file_header(14 + len(info) + len(table) + len(gap) + len(rows), offset) + info + table + gap + rows)


# Pillow writes no 4-bit files: 5x3, 16 grey levels (16 i), index x + 5y, biClrUsed 0 so
# that the depth decides the table's size. Rows bottom-up, high nibble first.
grey = b"".join(bytes([16 * i, 16 * i, 16 * i, 0]) for i in range(16))
rows = b""
for y in (2, 1, 0):
    idx = [(x + 5 * y) % 16 for x in range(5)] + [0, 0, 0]
    rows += bytes([idx[k] << 4 | idx[k + 1] for k in range(0, 8, 2)])
write("depth4.bmp", header(5, 3, 4), grey, rows)
# 32-bit 2x1 with biClrUsed 0: no colour table.
write("depth32.bmp", header(2, 1, 32), b"", bytes([30, 20, 10, 0, 60, 50, 40, 0]))
# Top-down 8-bit 1x2 with the rows after a gap that the bit offset skips.
table = bytes([0, 0, 255, 0, 255, 0, 0, 0])
write("top-down-gap.bmp", header(1, -2, 8, used=2), table, bytes([0, 0, 0, 0, 1, 0, 0, 0]), gap=b"\xee" * 6)
# biSizeImage smaller than the rows (2 rows of 4 bytes): the rows are still read whole.
write("size-image-too-small.bmp", header(1, 2, 24, size_image=3), b"", bytes([255, 0, 0, 0, 0, 0, 255, 0]))

# Damaged files, each refused.
write("header-12-bytes.bmp", struct.pack("<IHHHH", 12, 2, 2, 1, 24), b"", bytes(16))
write("not-bm.bmp", header(1, 1, 24), b"", bytes(4))
with open("not-bm.bmp", "r+b") as f:
    f.write(b"MB")
write("truncated-colour-table.bmp", header(2, 2, 8, used=4), bytes(8), b"")
write("truncated-rows.bmp", header(4, 4, 24), b"", bytes(20))
write("colour-count-huge.bmp", header(2, 2, 8, used=0x40000001), bytes(64), bytes(8))
write("colour-count-above-depth.bmp", header(2, 2, 4, used=17), bytes(68), bytes(8))
write("zero-height.bmp", header(2, 0, 24), b"", b"")
write("width-huge.bmp", header(0x7FFFFFFF, 1, 24), b"", bytes(16))
write("depth16.bmp", header(2, 2, 16), b"", bytes(8))
write("compressed.bmp", header(2, 2, 8, used=2, compression=1), bytes(8), bytes(8))
write("bit-offset-past-end.bmp", header(1, 1, 24), b"", bytes(4), offset=5000)
open("file-header-short.bmp", "wb").write(b"BM\x10\x00")
