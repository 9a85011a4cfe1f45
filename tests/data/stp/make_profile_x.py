#!/usr/bin/python3
# Expected profile X of generated flight lines, from numpy: the cumulative length of the
# segments (hypot of the differences) signed by the reference axis for the true distance, else
# the co-ordinate along the survey azimuth. Fixed seed; writes profile_x.txt beside this file.
import os

import numpy as np

rng = np.random.default_rng(20261227)


def line(azimuth, n, step, west=False):
    # A line flown along the azimuth with sideways jitter, around a UTM position.
    a = np.radians(azimuth)
    t = np.arange(n) * step * (-1 if west else 1)
    x = 512345.0 + t * np.sin(a) + rng.normal(0, 3.0, n)
    y = 3456789.0 + t * np.cos(a) + rng.normal(0, 3.0, n)
    return x.astype(np.float32), y.astype(np.float32)


def expected(x, y, azimuth, true_distance):
    x = x.astype(np.float64)
    y = y.astype(np.float64)
    if true_distance:
        ref = x if abs(azimuth) > 2.0 ** -23 else y
        sign = 1.0 if ref[-1] > ref[0] else -1.0
        travelled = np.concatenate([[0.0], np.cumsum(np.hypot(np.diff(x), np.diff(y)))])
        return ref[0] + sign * travelled
    if azimuth == 0:
        return y
    if azimuth == 90:
        return x
    b = np.radians(90.0 - azimuth)
    return x * np.cos(b) + y * np.sin(b)


cases = [(0, 0, 40, False), (90, 0, 40, False), (45, 0, 60, False), (30, 0, 25, False),
         (135, 0, 30, False), (0, 1, 50, False), (60, 1, 50, True), (120, 1, 35, False),
         (90, 1, 2, True)]
out = []
for azimuth, true_distance, n, west in cases:
    x, y = line(azimuth, n, 25.0, west)
    p = expected(x, y, azimuth, true_distance)
    out.append('case %d %d %d' % (azimuth, true_distance, n))
    out.append(' '.join('%.9g' % v for v in x))
    out.append(' '.join('%.9g' % v for v in y))
    out.append(' '.join('%.6f' % v for v in p))
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'profile_x.txt'), 'w') as f:
    f.write('\n'.join(out) + '\n')
