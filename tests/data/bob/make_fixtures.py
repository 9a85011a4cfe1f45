#!/usr/bin/env python3
"""Writes the object-file fixtures of this folder with struct, from the layout alone.

Run from anywhere: python3 make_fixtures.py. The files are committed; the tests only read them.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
NONE = 0xFFFFFFFF
DEFERRED = 0xFEFFFFFF
UTM15 = b"proj=utm,ellps=clrk66,zone=15"
BREAK = 3.4028234663852886e38  # FLT_MAX


def text(s, n):
    b = s if isinstance(s, bytes) else s.encode()
    assert len(b) < n
    return b + b"\0" * (n - len(b))


def header(projection=UTM15, poly=0, text_styles=0, polygons=0, texts=0, longest_polygon=0,
           longest_string=0, extent=(0.0, 5000.0, 0.0, 5000.0), title=b"test", patterns=0,
           end_of_records=0, point_styles=0, points=0, with_id=0, symbols=0, raw_title=None):
    out = text(projection, 500)
    out += struct.pack("<hhhhih4f", poly, text_styles, polygons, texts, longest_polygon,
                       longest_string, *extent)
    out += raw_title if raw_title is not None else text(title, 81)
    out += struct.pack("<hihhhh", patterns, end_of_records, point_styles, points, with_id, symbols)
    out += b"\0" * 86
    assert len(out) == 711
    return out


def poly_style(name, filled=0, shown=1, fill_on=None, line=0, line_style=0, width=1.0,
               fill=NONE, pattern_colour=None, pattern=-1):
    fill_on = filled if fill_on is None else fill_on
    pattern_colour = line if pattern_colour is None else pattern_colour
    out = struct.pack("<hBBIifIIh", filled + 1000, shown, fill_on, line, line_style, width, fill,
                      pattern_colour, pattern)
    out += text(name, 51) + b"\0" * 26
    assert len(out) == 103
    return out


def text_style(name, colour=0, height=2.5, angle=0.0, shown=1):
    out = struct.pack("<hIfi", shown, colour, height, -1) + b"\0" * 24
    out += struct.pack("<f", angle) + text(name, 51)
    assert len(out) == 93
    return out


def stats(count=0, lo=0.0, hi=0.0):
    out = struct.pack("<i5fh", count, lo, hi, 0.0, 0.0, 0.0, 20) + b"\0" * 160
    assert len(out) == 186
    return out


def point_style(name, symbol=0, angle=0.0, line=0, fill=NONE, smin=1.0, smax=5.0, zmin=0.0,
                zmax=100.0, e=1.0, first=0, count=0, ref=b"", shown=1):
    out = struct.pack("<hBBIifIIh", 1001, shown, 0 if fill == NONE else 1, line, 0, 1.0, fill,
                      line, -1)
    out += text(name, 51) + b"\0" * 26
    out += struct.pack("<hf", symbol, angle) + stats(count, zmin, zmax)
    out += struct.pack("<5fi", smin, smax, zmin, zmax, e, first) + text(ref, 50)
    assert len(out) == 369
    return out


def old_poly_style(first, h, name, line=0x0000FF, fill=NONE, width=2.0, low=2, fill_on=1):
    rec = bytearray(103)
    struct.pack_into("<hB", rec, 0, first, fill_on)
    struct.pack_into("<IhhfI", rec, 4, line, low, h, width, 0)
    struct.pack_into("<I", rec, 40, fill)
    rec[52:52 + len(name)] = name
    return bytes(rec)


def old_point_style(first, h, name, ref=b"", symbol=3, line=0x00FF00, fill=0x0000FF):
    rec = bytearray(369)
    struct.pack_into("<hBxhf", rec, 0, first, 1, symbol, 15.0)
    struct.pack_into("<Ihhf", rec, 10, line, 1, h, 3.0)
    struct.pack_into("<I", rec, 46, fill)
    rec[58:58 + 186] = stats(7, 1.0, 9.0)
    struct.pack_into("<5fi", rec, 244, 0.5, 4.0, 1.0, 9.0, 2.0, 1234)
    rec[268:268 + len(name)] = name
    rec[319:319 + len(ref)] = ref
    return bytes(rec)


def polygon(style, points, step=0.0, ident=None):
    xs = [p[0] for p in points if p[0] != BREAK]
    ys = [p[1] for p in points if p[1] != BREAK]
    word = -style - 1 if ident else style
    out = b"P" + struct.pack("<hif4f", word, len(points), step, min(xs), max(xs), min(ys), max(ys))
    if ident:
        out += text(ident, 51)
    for x, y in points:
        out += struct.pack("<ff", x, y)
    return out


def text_record(style, x, y, s, anchor=0, height=None, angle=0.0, raw=None):
    body = raw if raw is not None else s.encode() + b"\0"
    word = -style - 1 if height is not None else style
    out = b"T" + struct.pack("<hffhh", word, x, y, anchor, len(body))
    if height is not None:
        out += struct.pack("<ff", height, angle)
    return out + body


def point_record(style, x, y, value, ident=b"", angle=None, length=None):
    body = ident + b"\0" if ident else b""
    word = 0x8000 | angle if angle is not None else 0
    n = len(body) if length is None else length
    return b"S" + struct.pack("<hfffhH", style, x, y, value, n, word) + b"\0" * 14 + body


def ellipse(style, x, y, w, h, start=0.0, end=0.0, rotation=0.0):
    return b"E" + struct.pack("<h7fh", style, x, y, w, h, start, end, rotation, 0) + b"\0" * 16


def rectangle(style, x, y, w, h, rotation=0.0):
    return b"R" + struct.pack("<h5fh", style, x, y, w, h, rotation, 0) + b"\0" * 16


VERSION = struct.pack("<HH", 2, 0)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def objects():
    """One record of every kind, a polygon with an id, a text with its own height, a point
    style with a named symbol."""
    polys = poly_style("road", line=0x0000FF) + poly_style(
        "lake", filled=1, line=0xFF0000, fill=0xFFFF00) + poly_style("")
    texts = text_style("names", colour=0x00FF00, height=2.5, angle=10.0)
    start = 4 + 711 + 3 * 103 + 93 + 2 * 369
    records = polygon(1, [(1000, 1000), (2000, 1000), (2000, 2000), (1000, 2000), (1000, 1000)],
                      ident=b"[i]claim 1")
    records += polygon(0, [(500, 500), (4000, 600), (4500, 4500)])
    records += text_record(0, 2500, 2500, "Alpha", anchor=4)
    records += text_record(0, 3000, 3000, "Beta", anchor=1, height=-100.0, angle=30.0)
    first_hole = start + len(records)
    records += point_record(0, 1500, 1500, 50.0, ident=b"DH-1")
    first_mark = start + len(records)
    records += point_record(1, 3500, 1500, 10.0, angle=45)
    records += point_record(0, 4000, 4000, 200.0)
    records += ellipse(1, 2500, 4000, 10.0, 10.0, 0.0, 180.0, 5.0)
    records += rectangle(0, 4000, 2500, 20.0, 10.0, 30.0)
    points = point_style("holes", symbol=0, line=0x000000, fill=0x0000FF, first=first_hole,
                         count=2) + point_style("marks", symbol=-1, line=0x112233, fill=0x445566,
                                                first=first_mark, count=1, ref=b"sym:ring")
    h = header(poly=3, text_styles=1, polygons=4, texts=2, longest_polygon=5, longest_string=6,
               extent=(500.0, 4500.0, 500.0, 4500.0), title=b"Objects fixture", point_styles=2,
               points=3, with_id=1)
    data = VERSION + h + polys + texts + points + records
    assert len(VERSION + h + polys + texts + points) == start
    write("objects.bob", data)
    return data, start


def symbols():
    """Two symbols: a ring of two circles with a value label in deferred colours, and a
    triangle of two rings."""
    polys = poly_style("ring", filled=1, line=DEFERRED, fill=DEFERRED)
    texts = text_style("lbl", colour=DEFERRED, height=1.0)
    start = 4 + 711 + 103 + 93 + 2 * 25
    ring = b"Y" + ellipse(0, 0.0, 0.0, 1.0, 1.0) + ellipse(0, 0.0, 0.0, 0.5, 0.5)
    ring += text_record(0, 0.6, 0.0, "\\v", anchor=3)
    tri = b"Y" + polygon(0, [(0.0, 0.5), (-0.5, -0.5), (0.5, -0.5), (0.0, 0.5), (BREAK, BREAK),
                            (0.0, 0.2), (-0.2, -0.2), (0.2, -0.2), (0.0, 0.2)])
    directory = struct.pack("<i", start) + text(b"ring", 21)
    directory += struct.pack("<i", start + len(ring)) + text(b"tri", 21)
    h = header(poly=1, text_styles=1, polygons=3, texts=1, longest_polygon=9, longest_string=3,
               extent=(-0.5, 0.5, -0.5, 0.5), title=b"Symbols", symbols=2)
    write("sym.bsy", VERSION + h + polys + texts + directory + ring + tri)
    # The same with the directory's second offset on an ellipse rather than a 'Y'.
    bad = struct.pack("<i", start) + text(b"ring", 21)
    bad += struct.pack("<i", start + 1) + text(b"tri", 21)
    write("directory_no_y.bsy", VERSION + h + polys + texts + bad + ring + tri)


def version1():
    h = struct.pack("<hhhhhhi4f", 15, 1, 0, 1, 0, 0, 4, 100.0, 200.0, 300.0, 400.0)
    h += text(b"Version one", 81)
    assert len(h) == 113
    style = old_poly_style(1, 0, b"old line")
    rec = b"P" + struct.pack("<hi4f", 0, 4, 100.0, 200.0, 300.0, 400.0)
    for x, y in [(100, 300), (200, 300), (200, 400), (100, 400)]:
        rec += struct.pack("<ff", x, y)
    write("v1.bob", struct.pack("<HH", 1, 0) + h + style + rec)


def old_styles():
    firsts = [0, 1, 2, 1, 1, 1, 1, 1, 1]
    hs = [0, 0, 0, 5, -5, 100, -100, 150, -150]
    polys = b""
    for i, (f, hh) in enumerate(zip(firsts, hs)):
        polys += old_poly_style(f, hh, b"old%d" % i, fill=0x00FF00)
    polys += old_poly_style(1, 5, b"unfilled")  # fill none: a line style
    polys += poly_style("new0", filled=0, line=0x123456)
    polys += poly_style("new1", filled=1, fill=0x654321, pattern=3)
    pts = old_point_style(0, 0, b"oldpt0") + old_point_style(2, -5, b"oldpt2", ref=b"lib:star")
    n = 12
    h = header(poly=n, point_styles=2)
    write("old_styles.bob", VERSION + h + polys + pts)


def geographic():
    import math
    r = math.radians
    h = header(projection=b"geographic", poly=1, polygons=2, longest_polygon=2,
               extent=(93.0, 94.5, 45.0, 46.25), title=b"Geographic")
    style = poly_style("edge", line=0xFF)
    recs = polygon(0, [(r(93.0), r(45.0)), (r(94.5), r(46.25))])
    recs += polygon(0, [(r(93.2), r(45.2)), (r(93.2), r(45.9))], step=r(0.1))
    write("geographic.bob", VERSION + h + style + recs)
    empty = header(projection=b"geographic", extent=(0.0, 0.1, 0.0, 0.1), title=b"")
    write("geographic_empty.bob", VERSION + empty)


def appended():
    style = poly_style("edge", line=0xFF)
    start = 4 + 711 + 103
    recs = polygon(0, [(0, 0), (100, 100)])
    end = start + len(recs)
    shi = text(b"demo.sld", 261) + struct.pack("<6hii", 2024, 5, 17, 14, 0, 0, 123456, 2)
    shi += b"Z" * 32  # two 16-byte records: no tag the scan could take
    h = header(poly=1, polygons=1, longest_polygon=2, end_of_records=end)
    write("appended.bob", VERSION + h + style + recs + shi)


def patterns():
    pat = b""
    for rows in ([0xAA, 0x55] * 4, [0xF0] * 8):
        pat += b"".join(struct.pack("<H", r) for r in rows) + b"\0" * 16
    styles = poly_style("hatched", filled=1, fill=0xFFFFFF, line=0, pattern=100)
    styles += poly_style("swapped", filled=1, fill=0xFFFFFF, line=0, pattern=-101)
    h = header(poly=2, patterns=2)
    write("patterns.bob", VERSION + h + styles + pat)


def damaged(objects_data, start):
    """Each file is broken in one way, named after it."""
    write("short_header.bob", VERSION + header()[:300])
    write("negative_count.bob", VERSION + header(poly=-1))
    write("huge_count.bob", VERSION + header(point_styles=30000) + point_style("one"))
    write("short_table.bob", VERSION + header(poly=3) + poly_style("a") + poly_style("b")[:50])
    write("unterminated_title.bob", VERSION + header(raw_title=b"T" * 81))
    write("eor_past_end.bob", VERSION + header(end_of_records=100000))
    style = poly_style("edge", line=0xFF)
    base = VERSION + header(poly=1, text_styles=1, polygons=1, texts=1, points=1, point_styles=1)
    base += style + text_style("t") + point_style("p")
    good = polygon(0, [(10, 10), (20, 20)])
    write("polygon_overrun.bob", base + good + b"P" + struct.pack("<hif4f", 0, 1000000, 0.0,
                                                                    0, 1, 0, 1) + b"\0" * 64)
    write("unterminated_string.bob", base + good + text_record(0, 1, 1, "", raw=b"ABCDE"))
    write("negative_string.bob", base + good + point_record(0, 1, 1, 1.0, length=-3))
    write("negative_points.bob", base + good + b"P" + struct.pack("<hif4f", 0, -4, 0.0, 0, 1, 0, 1))
    write("unknown_tag.bob", base + good + b"Z" + good)
    write("unterminated_style_name.bob",
          VERSION + header(poly=1) + poly_style("x")[:26] + b"N" * 51 + b"\0" * 26)


def main():
    data, start = objects()
    symbols()
    version1()
    old_styles()
    geographic()
    appended()
    patterns()
    damaged(data, start)


if __name__ == "__main__":
    main()
