#!/usr/bin/python3
"""Draws the program's own bitmaps, icons and cursors (needs python3-pil).

The outputs are committed; run this only to change them:
    /usr/bin/python3 resources/images/make_images.py
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/liberation2"
RED = (255, 0, 0)          # the title bitmap's transparent colour
NAVY = (16, 32, 84)
TEAL = (0, 128, 128)
WHITE = (255, 255, 255)
AMBER = (250, 190, 40)


def font(name, size):
    return ImageFont.truetype(os.path.join(FONTS, name), size)


def title_bitmap():
    """Bitmap 402: drawn centred over the empty map's gradient; pure red is transparent."""
    w, h = 420, 190
    img = Image.new("RGB", (w, h), RED)
    d = ImageDraw.Draw(img)
    d.fontmode = "1"  # no antialiasing: edges must not blend into the transparent colour
    d.rounded_rectangle((6, 6, w - 7, h - 7), radius=18, fill=WHITE, outline=NAVY, width=3)
    # flight lines with a measured profile over them
    for i in range(7):
        y = 112 + i * 9
        d.line((30, y, w - 30, y), fill=(150, 170, 200), width=1)
    pts = []
    for x in range(30, w - 29, 2):
        t = (x - 30) / (w - 60)
        v = math.exp(-((t - 0.62) / 0.07) ** 2) * 34 + math.sin(t * 19) * 4
        pts.append((x, 150 - v))
    d.line(pts, fill=TEAL, width=3)
    d.text((w // 2, 58), "Kestrov", font=font("LiberationSans-Bold.ttf", 64), fill=NAVY, anchor="mm")
    d.text((w // 2, 104), "survey data on the map  \u00b7  1.75", font=font("LiberationSans-Regular.ttf", 17),
           fill=(60, 60, 60), anchor="mm")
    img.save(os.path.join(HERE, "title.bmp"))


def icon(kind):
    """Icons 601 (map window) and 602 (stacked profiles), 32x32 with transparency."""
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((1, 1, 30, 30), radius=5, fill=WHITE + (255,), outline=NAVY + (255,), width=2)
    if kind == "map":
        for y in (9, 14, 19, 24):
            d.line((5, y, 26, y), fill=(120, 150, 200, 255), width=1)
        d.polygon([(6, 26), (12, 8), (19, 18), (26, 6), (26, 26)], fill=TEAL + (160,))
        d.ellipse((18, 10, 23, 15), fill=AMBER + (255,))
    else:
        for k, base in enumerate((10, 18, 26)):
            pts = [(4 + i, base - 4 * math.exp(-((i - 6 - 5 * k) / 3.0) ** 2) - math.sin(i / 2.0))
                   for i in range(0, 24)]
            d.line(pts, fill=[TEAL, NAVY, (180, 60, 20)][k] + (255,), width=2)
    img.save(os.path.join(HERE, "map.png" if kind == "map" else "profiles.png"))


def cursor(name, draw, hotspot):
    """32x32 cursors: black with a white outline so they show on any map."""
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    draw(d, WHITE + (255,), 3)
    draw(d, (0, 0, 0, 255), 1)
    img.save(os.path.join(HERE, name))
    with open(os.path.join(HERE, name + ".hotspot"), "w") as f:
        f.write("%d %d\n" % hotspot)


def crosshair(d, colour, width):
    d.line((16, 2, 16, 13), fill=colour, width=width)
    d.line((16, 19, 16, 30), fill=colour, width=width)
    d.line((2, 16, 13, 16), fill=colour, width=width)
    d.line((19, 16, 30, 16), fill=colour, width=width)
    d.rectangle((15, 15, 17, 17), outline=colour)


def move_arrows(d, colour, width):
    d.line((16, 3, 16, 29), fill=colour, width=width)
    d.line((3, 16, 29, 16), fill=colour, width=width)
    for a, b, c in (((16, 2), (12, 7), (20, 7)), ((16, 30), (12, 25), (20, 25)),
                    ((2, 16), (7, 12), (7, 20)), ((30, 16), (25, 12), (25, 20))):
        d.line((a, b, c, a), fill=colour, width=width)


def corner_drag(d, colour, width):
    d.line((4, 4, 28, 28), fill=colour, width=width)
    d.line((4, 4, 12, 4, 4, 12, 4, 4), fill=colour, width=width)
    d.line((28, 28, 20, 28, 28, 20, 28, 28), fill=colour, width=width)


if __name__ == "__main__":
    title_bitmap()
    icon("map")
    icon("profiles")
    cursor("map_cursor.png", crosshair, (16, 16))
    cursor("legend_move.png", move_arrows, (16, 16))
    cursor("legend_size.png", corner_drag, (16, 16))
