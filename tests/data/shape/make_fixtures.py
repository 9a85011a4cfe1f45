#!/usr/bin/env python3
"""Makes the shape fixtures of this folder: polygons and arcs written by ogr2ogr from the
GeoJSON texts beside this script, their compact forms (points as floats, words or bytes over
the header box) and small damaged files, each named after its fault.

Run from anywhere: python3 make_fixtures.py (needs gdal-bin's ogr2ogr)."""
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def ogr(name):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, name + ".shp")
        subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", out,
                        os.path.join(HERE, name + ".geojson")], check=True)
        return parse(open(out, "rb").read())


def parse(data):
    header = bytearray(data[:100])
    records = []
    at = 100
    while at < len(data):
        _, words = struct.unpack(">ii", data[at:at + 8])
        content = data[at + 8:at + 8 + 2 * words]
        (kind,) = struct.unpack("<i", content[:4])
        if kind == 0:
            records.append((0, None, [], []))
        else:
            box = struct.unpack("<4d", content[4:36])
            nparts, npoints = struct.unpack("<ii", content[36:44])
            parts = list(struct.unpack("<%di" % nparts, content[44:44 + 4 * nparts]))
            pts = struct.unpack("<%dd" % (2 * npoints),
                                content[44 + 4 * nparts:44 + 4 * nparts + 16 * npoints])
            records.append((kind, box, parts, list(zip(pts[0::2], pts[1::2]))))
        at += 8 + 2 * words
    return header, records


def encode_point(storage, box, x, y):
    if storage == 8:
        return struct.pack("<dd", x, y)
    if storage == 4:
        return struct.pack("<ff", x, y)
    top = 255 if storage == 1 else 65535
    fx = round((x - box[0]) / (box[2] - box[0]) * top)
    fy = round((y - box[1]) / (box[3] - box[1]) * top)
    return struct.pack("<BB" if storage == 1 else "<HH", fx, fy)


def write(name, header, records, storage=8, patch=None):
    """Writes records over the header; patch(bytearray) may damage the result."""
    box = struct.unpack("<4d", header[36:68])
    body = bytearray()
    index = bytearray()
    for number, (kind, rbox, parts, pts) in enumerate(records, 1):
        if kind is None:
            content = b""
        elif kind == 0:
            content = struct.pack("<i", 0)
        else:
            content = struct.pack("<i4dii", kind, *rbox, len(parts), len(pts))
            content += struct.pack("<%di" % len(parts), *parts)
            content += b"".join(encode_point(storage, box, x, y) for x, y in pts)
        index += struct.pack(">ii", (100 + len(body)) // 2, len(content) // 2)
        body += struct.pack(">ii", number, len(content) // 2) + content
    out = bytearray(header) + body
    out[24:28] = struct.pack(">i", len(out) // 2)
    if patch:
        patch(out)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)
    if name.endswith(".shp"):  # the index, so that shapelib's tools open the file
        shx = bytearray(header) + index
        shx[24:28] = struct.pack(">i", len(shx) // 2)
        with open(os.path.join(HERE, name[:-4] + ".shx"), "wb") as f:
            f.write(shx)


def record_offset(out, n):
    """Offset of record n (0-based) in the bytes of a written file."""
    at = 100
    for _ in range(n):
        (words,) = struct.unpack(">i", out[at + 4:at + 8])
        at += 8 + 2 * words
    return at


def set_length(out):
    out[24:28] = struct.pack(">i", len(out) // 2)


def main():
    header, polys = ogr("polys")
    # A polygon record with no parts and no points, before the last one.
    polys.insert(2, (5, (0.0, 0.0, 0.0, 0.0), [], []))
    for ext, storage in ((".shp", 8), (".sh4", 4), (".sh2", 2), (".sh1", 1)):
        write("polys" + ext, header, polys, storage)
    arcs_header, arcs = ogr("arcs")
    for ext, storage in ((".shp", 8), (".shs", 4), (".sh2", 2), (".sh1", 1)):
        write("arcs" + ext, arcs_header, arcs, storage)

    def at_record(n, offset, fmt, *values):
        def patch(out):
            at = record_offset(out, n) + offset
            struct.pack_into(fmt, out, at, *values)
        return patch

    def header_field(offset, fmt, *values):
        return lambda out: struct.pack_into(fmt, out, offset, *values)

    def truncate(size):
        def patch(out):
            del out[size:]
        return patch

    def grow_last_content(out):
        at = record_offset(out, len(polys) - 1)
        (words,) = struct.unpack(">i", out[at + 4:at + 8])
        struct.pack_into(">i", out, at + 4, words + 100)

    def trailing_bytes(out):
        out += b"\0\0\0\x05"
        set_length(out)

    damaged = {
        "wrong_code.shp": header_field(0, ">i", 9995),
        "wrong_length.shp": header_field(24, ">i", 260),
        "short_header.shp": truncate(60),
        "record_past_end.shp": grow_last_content,
        "prefix_past_end.shp": trailing_bytes,
        "nan_header_box.shp": header_field(36, "<d", float("nan")),
        "huge_header_box.shp": header_field(52, "<d", 1e300),
        # 44 + 4 x parts + 16 x points bytes must fit the record's content.
        "points_beyond_content.shp": at_record(0, 8 + 40, "<i", 1000000),
        "parts_beyond_content.shp": at_record(0, 8 + 36, "<i", 70000),
        "negative_point_count.shp": at_record(0, 8 + 40, "<i", -3),
        "part_index_past_points.shp": at_record(0, 8 + 44 + 8, "<i", 13),
        "part_indices_decreasing.shp": at_record(0, 8 + 44 + 4, "<i", 11),
        "points_without_parts.shp": at_record(3, 8 + 36, "<i", 0),
        "nan_point.shp": at_record(0, 8 + 44 + 12 + 16 * 2, "<d", float("nan")),
        "nan_record_box.shp": at_record(3, 8 + 4, "<d", float("inf")),
    }
    for name, patch in damaged.items():
        write(name, header, polys, 8, patch)
    # A record too short to hold its shape type, between two sound ones.
    write("content_without_type.shp", header, polys[:1] + [(None, None, [], [])] + polys[2:])
    # The compact storages scale over the header box: one without extent is refused.
    flat = bytearray(header)
    struct.pack_into("<4d", flat, 36, 5.0, 5.0, 5.0, 5.0)
    write("empty_box.sh1", flat, [(0, None, [], [])], 1)


if __name__ == "__main__":
    main()
