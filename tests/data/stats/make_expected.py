#!/usr/bin/python3
# Writes expected.txt, the values the statistics tests check, computed with numpy and scipy.
# Run it again only when a fixture set changes: ./make_expected.py > expected.txt
import numpy as np
from scipy.stats import norm

LEVELS = [1.0, 0.999, 0.99, 0.98, 0.95, 0.9, 0.8, 0.75, 0.7, 0.6, 0.5, 0.4, 0.3, 0.25,
          0.2, 0.1, 0.05, 0.02, 0.01, 0.0]

rng = np.random.default_rng(20261221)
sets = {
    "pair": np.array([4, 2], dtype=np.float32),
    "mixed": np.sort(rng.uniform(-50, 50, 37).astype(np.float32))[::-1],
    # far from 0 with little spread: the case where a naive running formula loses it all
    "utm": np.sort((5.0e6 + rng.normal(0, 0.3, 500)).astype(np.float32))[::-1],
    "constant": np.full(300, 16777215.0, dtype=np.float32),
}

def f(v):
    return repr(float(v))

print("# name, then the values (float32, decreasing); then its expected figures")
for name, a in sets.items():
    d = a.astype(np.float64)
    print("set", name, " ".join(f(v) for v in a))
    print("stats", name, len(a), f(d.min()), f(d.max()), f(d.mean()),
          f(d.std(ddof=1) if len(a) > 1 else 0.0), f(d.std(ddof=0)))
    for q in LEVELS:
        # position (n-1)(1-q) of the decreasing array is quantile q of the increasing one
        print("quantile", name, f(np.float32(q)),
              f(np.quantile(d, float(np.float32(q)), method="linear")))

print("# the normal distribution: probability, quantile; value, cumulative probability")
for p in [0.0005, 0.01, 0.025, 0.1, 0.3, 0.5, 0.7, 0.9, 0.975, 0.999]:
    print("ppf", f(p), f(norm.ppf(p)))
for x in [-4.0, -1.96, -1.0, -0.25, 0.0, 0.5, 1.0, 1.96, 3.0]:
    print("cdf", f(x), f(norm.cdf(x)))

print("# control points X Y E N, then the least-squares coefficients aE bE cE aN bN cN")
for name in ["cells", "utm"]:
    n = 9
    xy = rng.uniform(0, 500, (n, 2)) if name == "cells" else 5.0e5 + rng.uniform(0, 2e4, (n, 2))
    angle = np.radians(12.0)
    m = np.array([[25 * np.cos(angle), -25 * np.sin(angle)], [25 * np.sin(angle), 25 * np.cos(angle)]])
    en = xy @ m.T + np.array([431000.0, 5012000.0]) + rng.normal(0, 0.5, (n, 2))
    a = np.column_stack([xy, np.ones(n)])
    coef, *_ = np.linalg.lstsq(a, en, rcond=None)
    print("lsq", name, " ".join(f(v) for row in np.column_stack([xy, en]) for v in row))
    print("coef", name, " ".join(f(v) for v in [coef[0, 0], coef[1, 0], coef[2, 0],
                                                  coef[0, 1], coef[1, 1], coef[2, 1]]))

print("# a series, its dummy and factor, then the up-sampled series (numpy.interp)")
series = np.array([1.0, 2.5, -3.0, 4.0, 4.0, 0.5], dtype=np.float64)
factor = 3
ext = np.append(series, 2 * series[-1] - series[-2])
pos = np.arange(len(series) * factor) / factor
print("upsample", factor, " ".join(f(v) for v in series))
print("upsampled", " ".join(f(v) for v in np.interp(pos, np.arange(len(ext)), ext)))
