#!/usr/bin/python3
"""Makes the grid fixtures: small band files for every storage corner, order and byte order,
each with its .grx and a GDAL VRT that reads the same bytes independently; an interleaved
three-band file; a float grid for the scans with numpy's histogram and level classes.

Run with Debian's python3 (numpy) from this folder: ./make_grx.py
"""
import numpy as np

COLUMNS, ROWS, HEADER = 5, 3, 6
CELL = (100.0, 50.0)
# The grid seen from the map: value(column from west, row from south).
FIELD = np.array([[(r * COLUMNS + c) * 300 - 2000 for c in range(COLUMNS)] for r in range(ROWS)],
                 dtype=np.int16)
LOWER_LEFT = (500000.0, 5000000.0)

PALETTE = "\n".join(f"{i * 16} {255 - i * 16} {i * 8}" for i in range(16)) + "\n"


def origin_of(corner):
    x = LOWER_LEFT[0] + (COLUMNS * CELL[0] if corner[1] == "R" else 0)
    y = LOWER_LEFT[1] + (ROWS * CELL[1] if corner[0] == "U" else 0)
    return x, y


def stored(field, corner, order):
    """The values in storage order: lines from the corner named, in rows or columns."""
    g = field
    if corner[1] == "R":
        g = g[:, ::-1]
    if corner[0] == "U":
        g = g[::-1, :]
    return g if order == "row" else g.T


def vrt(name, data_type, byte_order, corner, order, size, bands=1, band=1, header=HEADER):
    """The band file as stored: a raster line is a stored line (a column of the grid for column
    storage), placed on the map by a GeoTransform from the "GridStore" corner."""
    line = ROWS if order == "col" else COLUMNS
    lines = COLUMNS if order == "col" else ROWS
    ox, oy = origin_of(corner)
    dx = CELL[0] * (-1 if corner[1] == "R" else 1)
    dy = CELL[1] * (-1 if corner[0] == "U" else 1)
    if order == "col":
        transform = f"{ox!r}, 0, {dx!r}, {oy!r}, {dy!r}, 0"
    else:
        transform = f"{ox!r}, {dx!r}, 0, {oy!r}, 0, {dy!r}"
    return f"""<VRTDataset rasterXSize="{line}" rasterYSize="{lines}">
  <GeoTransform>{transform}</GeoTransform>
  <VRTRasterBand dataType="{data_type}" band="1" subClass="VRTRawRasterBand">
    <SourceFilename relativeToVRT="1">{name}</SourceFilename>
    <ImageOffset>{header + (band - 1) * line * size}</ImageOffset>
    <PixelOffset>{size}</PixelOffset>
    <LineOffset>{line * bands * size}</LineOffset>
    <ByteOrder>{byte_order}</ByteOrder>
    <NoDataValue>-32768</NoDataValue>
  </VRTRasterBand>
</VRTDataset>
"""


def grx(band_file, corner, order, size, letter, header, extra=""):
    x, y = origin_of(corner)
    return f"""[GridFile]
FileName={band_file}
GridStore={corner}, {order}, {size}, {letter}, {header}
GridSize={COLUMNS}, {ROWS}
Origin={x!r}, {y!r}
CellSize={CELL[0]!r}, {CELL[1]!r}
Undefined=-32768
Range=-2000, 2200
UTMZone=18
{extra}
[Description]
Title=Case {corner} {order} {size}

[Display]
Palette=sixteen.rgb
Legend=none
"""


def main():
    with open("sixteen.rgb", "w") as f:
        f.write(PALETTE)
    for corner in ("LL", "LR", "UR", "UL"):
        for order in ("row", "col"):
            for msb in (False, True):
                name = f"{corner.lower()}_{order}_{'msb' if msb else 'lsb'}"
                values = stored(FIELD, corner, order).astype(">i2" if msb else "<i2")
                with open(name + ".bin", "wb") as f:
                    f.write(b"HDR\0\0\0")
                    f.write(values.tobytes())
                with open(name + ".grx", "w") as f:
                    f.write(grx(name + ".bin", corner, order, -2 if msb else 2, "S", HEADER))
                with open(name + ".vrt", "w") as f:
                    f.write(vrt(name + ".bin", "Int16", "MSB" if msb else "LSB", corner, order, 2))

    # Three float bands interleaved line by line, stored by rows from LL; band 2 is read.
    planes = [FIELD.astype("<f4") * (b + 1) + b for b in range(3)]
    with open("interleaved.bin", "wb") as f:
        for r in range(ROWS):
            for b in range(3):
                f.write(planes[b][r].tobytes())
    with open("interleaved.grx", "w") as f:
        f.write(grx("interleaved.bin", "LL", "row", 4, "F", 0, "Band=2 3").replace(
            "Range=-2000, 2200", "Range=-3999, 4401"))
    with open("interleaved.vrt", "w") as f:
        f.write(vrt("interleaved.bin", "Float32", "LSB", "LL", "row", 4, bands=3, band=2, header=0))

    # The scans: a float grid with undefined cells, values on the edges of the span, and the
    # expected histogram over [0, 100] and classes of levels.
    rng = np.random.default_rng(7)
    v = rng.uniform(-10, 110, size=(40, 30)).astype("<f4")
    v[0, :5] = [0.0, 100.0, 100.5, -0.25, 50.0]
    v[1, :4] = -9999.0
    v.tofile("scan.bin")
    defined = v[v != np.float32(-9999.0)]
    counts, _ = np.histogram(defined, 2000, (0.0, 100.0))
    levels = np.array([10, 20, 30, 45.5, 60, 80], dtype=np.float32)
    classes = np.searchsorted(levels, v.ravel(), side="right")
    with open("scan_expected.txt", "w") as f:
        f.write(f"min {defined.min()!r} max {defined.max()!r}\n")
        f.write(f"undefined {np.count_nonzero(v == np.float32(-9999.0))}\n")
        f.write(f"below {np.count_nonzero(defined < 0)} above {np.count_nonzero(defined > 100)}\n")
        f.write("bins " + " ".join(str(int(c)) for c in counts) + "\n")
        f.write("levels " + " ".join(repr(float(x)) for x in levels) + "\n")
        f.write("classes " + " ".join(str(int(c)) for c in classes) + "\n")


if __name__ == "__main__":
    main()
