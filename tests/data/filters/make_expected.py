#!/usr/bin/python3
# Writes expected.txt: the smoothing kernels and, for series of float32 values, what the profile
# filter must make of them, computed with scipy's Savitzky-Golay coefficients and numpy's
# convolution in float32. Run it again only when a case changes: ./make_expected.py > expected.txt
#
# Each pass cuts the series into runs at undefined values (within 2**-23 of the dummy, compared
# in float32); a run longer than the width gets numpy.convolve(run, coeffs, 'valid') inside, and
# its first and last h points take the first and last of those values (no savgol_filter edge
# mode does that); shorter runs and undefined values stay as they are.
import numpy as np
from scipy.signal import savgol_coeffs

SCALE = {5: 35, 7: 21, 9: 231}
WIDTH = {0: 5, 1: 7, 2: 9}
EPS = np.float32(2.0 ** -23)

coeffs = {}
for w, scale in SCALE.items():
    c = savgol_coeffs(w, 2)
    assert np.array_equal(np.round(c * scale), np.round(c * scale).astype(int))
    coeffs[w] = c.astype(np.float32)


def one_pass(values, w, dummy):
    out = values.copy()
    h = w // 2
    undefined = np.abs(values - dummy) <= EPS
    k = 0
    n = len(values)
    while k < n:
        if undefined[k]:
            k += 1
            continue
        end = k
        while end < n and not undefined[end]:
            end += 1
        run = values[k:end]
        if len(run) > w:
            inner = np.convolve(run, coeffs[w], 'valid')
            assert inner.dtype == np.float32
            smoothed = np.concatenate([np.full(h, inner[0]), inner, np.full(h, inner[-1])])
            out[k:end] = smoothed.astype(np.float32)
        k = end
    return out


def smooth(values, dummy, passes, ftype):
    if passes <= 0 or ftype not in WIDTH:
        return values.copy()
    for _ in range(passes):
        values = one_pass(values, WIDTH[ftype], dummy)
    return values


rng = np.random.default_rng(20261227)
f32 = np.float32
DUMMY = f32(-99999.99)


def walk(n, start, step):
    return (start + np.cumsum(rng.normal(0, step, n))).astype(np.float32)


def with_gaps(lengths, dummy):
    parts = []
    for length in lengths:
        parts.append(walk(length, 120.0, 4.0))
        parts.append(np.full(int(rng.integers(1, 4)), dummy, dtype=np.float32))
    return np.concatenate(parts)


impulse = np.zeros(40, dtype=np.float32)
impulse[20] = 1.0
near_zero = walk(60, 0.0, 2e-7)  # many values within 2**-23 of a dummy of 0
near_zero[10] = f32(1.1e-7)      # just inside
near_zero[30] = f32(1.3e-7)      # just outside
beside_dummy = walk(30, -99999.0, 0.5)
beside_dummy[12] = np.nextafter(DUMMY, f32(0))  # one step from the dummy: defined
beside_dummy[20] = DUMMY

cases = [
    ("field 5", walk(300, 55000.0, 3.0), DUMMY, 1, 0),
    ("field 7 twice", walk(300, 55000.0, 3.0), DUMMY, 2, 1),
    ("field 9 three times", walk(300, 55000.0, 3.0), DUMMY, 3, 2),
    ("easting 5", walk(200, 431000.0, 10.0), DUMMY, 1, 0),
    ("gaps 5 twice", with_gaps([1, 2, 4, 5, 6, 7, 8, 9, 10, 33], DUMMY), DUMMY, 2, 0),
    ("gaps 9", with_gaps([8, 9, 10, 11, 25], DUMMY), DUMMY, 1, 2),
    ("gaps 7 five times", with_gaps([6, 7, 8, 14, 40], DUMMY), DUMMY, 5, 1),
    ("impulse 5", impulse, DUMMY, 1, 0),
    ("impulse 5 twice", impulse, DUMMY, 2, 0),
    ("near a dummy of 0", near_zero, f32(0.0), 3, 0),
    ("beside the dummy", beside_dummy, DUMMY, 1, 0),
    ("run of 6", walk(6, 10.0, 1.0), DUMMY, 1, 0),
]


def f(v):
    return repr(float(v))


print("# kernel: width, then savgol_coeffs(width, 2) as float32")
for w in (5, 7, 9):
    print("kernel", w, " ".join(f(v) for v in coeffs[w]))
print("# case: name | dummy passes type; in: the series; out: the filtered series")
for name, values, dummy, passes, ftype in cases:
    values = values.astype(np.float32)
    print("case", name, "|", f(dummy), passes, ftype)
    print("in", " ".join(f(v) for v in values))
    print("out", " ".join(f(v) for v in smooth(values, f32(dummy), passes, ftype)))
