#!/usr/bin/env python3
"""Draws treelist.bmp, the tree list's icons: a 16-colour 48 x 64 bitmap of 3 columns
(collapsed node, expanded node, leaf) by 4 rows (levels 0, 1, 2, deeper) of 16 x 16 cells.
The background is colour 15; the list puts its window colour there."""
import struct
import sys

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BACK, BLACK, GRAY = 15, 0, 8
LEVEL_FILL = [11, 14, 10, 7]
W, H, CELL = 48, 64, 16


def draw():
    px = [[BACK] * W for _ in range(H)]  # px[y][x], y from the top
    for row in range(4):
        for col in range(3):
            x0, y0 = col * CELL, row * CELL
            if col < 2:
                for y in range(3, 13):
                    for x in range(3, 13):
                        edge = x in (3, 12) or y in (3, 12)
                        px[y0 + y][x0 + x] = BLACK if edge else LEVEL_FILL[row]
                for x in range(5, 11):
                    px[y0 + 7][x0 + x] = BLACK  # minus
                    px[y0 + 8][x0 + x] = BLACK
                if col == 0:
                    for y in range(5, 11):
                        px[y0 + y][x0 + 7] = BLACK  # plus
                        px[y0 + y][x0 + 8] = BLACK
            else:
                for y in range(4, 12):
                    half = 4 - abs(y - 7.5) + 0.5
                    for x in range(4, 12):
                        if abs(x - 7.5) < half:
                            px[y0 + y][x0 + x] = GRAY
    return px


def bmp(px):
    stride = W // 2
    rows = b""
    for y in reversed(range(H)):  # bottom-up
        line = bytes((px[y][x] << 4) | px[y][x + 1] for x in range(0, W, 2))
        rows += line + b"\0" * ((4 - stride % 4) % 4)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(rows), 0, 0, 16, 0)
    offset = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return head + info + table + rows


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "treelist.bmp"
    with open(out, "wb") as f:
        f.write(bmp(draw()))
