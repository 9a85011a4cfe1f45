#!/usr/bin/env python3
"""Expected object files for the compiler's golden tests, built with struct alone from the
file layout (no code shared with the compiler). Usage: golden.py CASE OUTPUT"""
import math
import struct
import sys

FLT_MAX = struct.unpack('<f', b'\xff\xff\x7f\x7f')[0]
NONE = 0xFFFFFFFF
LEVELS = [1.0, 0.999, 0.99, 0.98, 0.95, 0.9, 0.8, 0.75, 0.7, 0.6, 0.5, 0.4, 0.3, 0.25, 0.2,
          0.1, 0.05, 0.02, 0.01, 0.0]


def chars(text, size):
    b = text.encode('latin-1')[:size - 1]
    return b + b'\0' * (size - len(b))


def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


def header(h):
    e = h['extent']
    b = chars(h.get('projection', 'proj=utm,ellps=clrk66,zone=15'), 500)
    b += struct.pack('<hhhhih', h.get('polystyles', 0), h.get('textstyles', 0),
                     h.get('polygons', 0), h.get('texts', 0), h.get('longest', 0),
                     h.get('string', 0))
    b += struct.pack('<4f', *e)
    b += chars(h.get('title', '<untitled>'), 81)
    b += struct.pack('<hihhhh', 0, 0, h.get('pointstyles', 0), h.get('points', 0),
                     h.get('withid', 0), h.get('symbols', 0))
    b += b'\0' * 86
    assert len(b) == 711
    return b


def poly_style(name, line, fill, width=1.0, style=0):
    filled = 1 if fill != NONE else 0
    b = struct.pack('<hBBIifIIh', filled + 1000, 1, filled, line, style, width, fill, line, -1)
    b += chars(name, 51) + b'\0' * 26
    assert len(b) == 103
    return b


def text_style(name, colour, height, angle):
    b = struct.pack('<hIfi', 1, colour, height, -1) + b'\0' * 24 + struct.pack('<f', angle)
    b += chars(name, 51)
    assert len(b) == 93
    return b


def summary(values):
    if not values:
        return b'\0' * 186
    n = len(values)
    mean = sum(values) / n
    var = 0.0 if n == 1 else sum((v - mean) ** 2 for v in values) / (n - 1)
    b = struct.pack('<i5fh', n, min(values), max(values), mean, math.sqrt(var), var, 20)
    desc = sorted(values, reverse=True)
    eps = 2.0 ** -23
    for q in LEVELS:
        # linear interpolation between neighbours of the decreasing order
        pos = min(max((n - 1) * (1 - f32(q)), 0.0), n - 1)
        i = int(pos)
        frac = pos - i
        v = desc[i] + frac * (desc[i + 1] - desc[i]) if frac > eps and i + 1 < n else desc[i]
        b += struct.pack('<ff', v, q)
    assert len(b) == 186
    return b


def point_style(name, symbol, line, fill, smin, smax, zmin, zmax, e, first, values, ref=''):
    b = struct.pack('<hBBIifIIh', 1001, 1, 1 if fill != NONE else 0, line, 0, 1.0, fill, line, -1)
    b += chars(name, 51) + b'\0' * 26
    b += struct.pack('<hf', symbol, 0.0) + summary(values)
    b += struct.pack('<5fi', smin, smax, zmin, zmax, e, first) + chars(ref, 50)
    assert len(b) == 369
    return b


RED, BLUE, BLACK = 0x0000FF, 0xFF0000, 0x000000


def case_polygon():
    # A polygon with an id and two rings, the second closed at #EndPolygon after its #Break.
    pts = [(10, 20), (30, 20), (30, 40), (10, 20), (FLT_MAX, FLT_MAX), (50, 60), (70, 60),
           (70, 80), (50, 60)]
    tables = poly_style('unit', BLACK, RED)
    recs_at = 4 + 711 + len(tables)
    ext = (10.0, 70.0, 20.0, 80.0)
    rec = b'P' + struct.pack('<hif4f', -1, len(pts), 0.0, *ext) + chars('A-12', 51)
    for x, y in pts:
        rec += struct.pack('<ff', x, y)
    h = header({'polystyles': 1, 'polygons': 1, 'longest': len(pts), 'withid': 1,
                'extent': ext, 'title': 'golden polygon'})
    return struct.pack('<I', 2) + h + tables + rec


def case_text():
    tables = text_style('label', BLUE, 2.5, 0.0)
    r1 = b'T' + struct.pack('<hffhh', 0, 100.0, 200.0, 1, len('Mine A') + 1) + b'Mine A\0'
    r2 = (b'T' + struct.pack('<hffhh', -1, 300.0, 400.0, 4, len(' x ') + 1) +
          struct.pack('<ff', -50.0, 30.0) + b' x \0')
    h = header({'textstyles': 1, 'texts': 2, 'string': 7, 'extent': (100.0, 300.0, 200.0, 400.0)})
    return struct.pack('<I', 2) + h + tables + r1 + r2


def case_points():
    first = 4 + 711 + 369
    values = [5.0, 3.0]
    tables = point_style('gold', 0, RED, NONE, 1.0, 4.0, 0.0, 10.0, 1.0, first, values)
    r1 = b'S' + struct.pack('<hfffhh', 0, 1000.0, 2000.0, 5.0, 4, 0) + b'\0' * 14 + b'D-1\0'
    r2 = b'S' + struct.pack('<hfffhH', 0, 1500.0, 2500.0, 3.0, 0, 0x8000 | 270) + b'\0' * 14
    h = header({'pointstyles': 1, 'points': 2, 'string': 4,
                'extent': (1000.0, 1500.0, 2000.0, 2500.0)})
    return struct.pack('<I', 2) + h + tables + r1 + r2


def case_shapes():
    tables = poly_style('ring', RED, NONE, 2.5, 1)
    e = b'E' + struct.pack('<h7fh', 0, 10.0, 10.0, 4.0, 2.0, 0.0, 180.0, 0.0, 0) + b'\0' * 16
    r = b'R' + struct.pack('<h5fh', 0, 5000.0, 7000.0, -100.0, -50.0, 15.0, 3) + b'\0' * 16 + b'r1\0'
    h = header({'polystyles': 1, 'polygons': 2, 'string': 3,
                'extent': (10.0, 5000.0, 10.0, 7000.0)})
    return struct.pack('<I', 2) + h + tables + e + r


def case_symbols():
    tables = poly_style('s', 0xFEFFFFFF, 0xFEFFFFFF)
    data = 4 + 711 + 103 + 2 * 25
    y1 = data
    e1 = b'E' + struct.pack('<h7fh', 0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0) + b'\0' * 16
    y2 = y1 + 1 + len(e1)
    e2 = b'E' + struct.pack('<h7fh', 0, 0.0, 0.0, 0.5, 0.5, 0.0, 0.0, 0.0, 0) + b'\0' * 16
    directory = struct.pack('<i', y1) + chars('dot', 21) + struct.pack('<i', y2) + chars('ring', 21)
    h = header({'projection': '', 'polystyles': 1, 'polygons': 2, 'symbols': 2,
                'extent': (0.0, 5000.0, 0.0, 5000.0)})
    return struct.pack('<I', 2) + h + tables + directory + b'Y' + e1 + b'Y' + e2


CASES = {'polygon': case_polygon, 'text': case_text, 'points': case_points,
         'shapes': case_shapes, 'symbols': case_symbols}

if __name__ == '__main__':
    with open(sys.argv[2], 'wb') as out:
        out.write(CASES[sys.argv[1]]())
