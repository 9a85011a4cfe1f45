#!/usr/bin/env python3
"""Writes the settings-block fixtures from the documented layout, independently of the code:
defaults.cfg (the default block) and custom.cfg (every field set to its own value)."""
import os
import struct

BLACK, WHITE, GREY = 0x000000, 0xFFFFFF, 0xBFBFBF


def pen(colour, style, r1=0, r2=0):
    return struct.pack('<Iihh', colour, style, r1, r2)


def brush(colour):
    return struct.pack('<I8x', colour)


def block(fx, fy, map_changed, map_bg, grid, grid_line, grid_cm, unused, map_zoom, map_pan,
          prof_changed, prof_bg, axis, axis0, titles, numbers, top, bottom, arrow, p_zoom, p_pan):
    data = struct.pack('<ffhIh', fx, fy, map_changed, map_bg, grid)
    data += grid_line + grid_cm + unused + map_zoom + map_pan
    data += struct.pack('<hI', prof_changed, prof_bg)
    data += axis + axis0 + titles + numbers + top + bottom + arrow + p_zoom + p_pan
    assert len(data) == 190, len(data)
    return data


defaults = block(1.0, 1.0, 0, GREY, 1, pen(BLACK, 2), pen(BLACK, 2), brush(BLACK), pen(WHITE, 0),
                 pen(WHITE, 2), 0, GREY, pen(BLACK, 0), pen(BLACK, 2), brush(BLACK), brush(BLACK),
                 brush(BLACK), brush(BLACK), brush(BLACK), pen(WHITE, 0), pen(WHITE, 2))

custom = block(1.25, 0.75, 0, 0x00102030, 0, pen(0x0000FF, 1), pen(0x00FF00, 3),
               brush(0x0A0B0C), pen(0x111111, 4), pen(0x222222, 5), 0, 0x00405060,
               pen(0x333333, 6), pen(0x444444, 1), brush(0x010101), brush(0x020202),
               brush(0x030303), brush(0x040404), brush(0x050505), pen(0x555555, 2),
               pen(0x666666, 3))

here = os.path.dirname(os.path.abspath(__file__))
for name, data in (('defaults.cfg', defaults), ('custom.cfg', custom)):
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
