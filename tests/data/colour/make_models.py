#!/usr/bin/env python3
"""Writes models.txt, the expected colour-model conversions, from Python's colorsys.
Components are 0-255 and hue is scaled so that 255 stands for 360 degrees, truncated.
Lines: "rgb r g b  hls h l s  hsv h s v" for the forward conversions, and
"hls h l s  rgb r g b" and "hsv h s v  rgb r g b" for the inverse ones."""
import colorsys

STEPS = [0, 1, 37, 100, 127, 128, 200, 255]


def byte(v):
    return max(0, min(255, int(v * 255.0)))


with open("models.txt", "w") as out:
    out.write("# expected conversions from colorsys; see make_models.py\n")
    for r in STEPS:
        for g in STEPS:
            for b in STEPS:
                h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
                hv, sv, vv = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
                out.write("rgb %d %d %d  hls %d %d %d  hsv %d %d %d\n" % (
                    r, g, b, byte(h), byte(l), byte(s), byte(hv), byte(sv), int(vv * 255 + 0.5)))
    for h in STEPS:
        for l in STEPS:
            for s in STEPS:
                rr, gg, bb = colorsys.hls_to_rgb(h / 255, l / 255, s / 255)
                out.write("hls %d %d %d  rgb %d %d %d\n" % (h, l, s, byte(rr), byte(gg), byte(bb)))
                rr, gg, bb = colorsys.hsv_to_rgb(h / 255, l / 255, s / 255)
                out.write("hsv %d %d %d  rgb %d %d %d\n" % (h, l, s, byte(rr), byte(gg), byte(bb)))
