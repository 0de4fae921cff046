#!/usr/bin/env python3
"""Draws the game's UI sprites: button and panel shapes for nine-slicing, and the icons (first and last
place, coins, cars, lock, close, bolt, play, restart). Everything is built from shapes here; nothing is copied
from elsewhere. Writes PNGs (and the nine-slice settings beside them) under assets/Resources/UI/Sprites.

Usage: python3 tools/make_ui_art.py [--out DIR]
Only the standard library is used: shapes are signed distance functions, anti-aliased by coverage.
"""

import argparse
import json
import math
import os
import struct
import zlib

# --- PNG -------------------------------------------------------------------------------------------


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) floats in 0..1 (straight alpha)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((to_byte(r), to_byte(g), to_byte(b), to_byte(a)))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def to_byte(v):
    return max(0, min(255, int(round(v * 255))))


# --- shapes: signed distances in pixels (negative inside) -------------------------------------------


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_round_rect(x, y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def sd_segment(x, y, ax, ay, bx, by, r):
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    h = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * h, py - dy * h) - r


def sd_polygon(x, y, points):
    d = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        d = min(d, sd_segment(x, y, ax, ay, bx, by, 0))
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            inside = not inside
    return -d if inside else d


def star_points(cx, cy, outer, inner, n=5, turn=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = outer if i % 2 == 0 else inner
        a = turn + math.pi * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


# --- painting ---------------------------------------------------------------------------------------


class Canvas:
    def __init__(self, size_x, size_y=None):
        self.w = size_x
        self.h = size_y or size_x
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(self.w)] for _ in range(self.h)]

    def paint(self, sdf, color, soft=0.0, bbox=None):
        """Composites `color` (r, g, b, a or a function of (x, y) giving one) where sdf(x, y) < 0."""
        x0, y0, x1, y1 = bbox or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            row = self.px[y]
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                cx, cy = x + 0.5, y + 0.5
                d = sdf(cx, cy)
                if soft > 0:
                    a = max(0.0, min(1.0, 0.5 - d / soft))
                else:
                    a = coverage(d)
                if a <= 0:
                    continue
                c = color(cx, cy) if callable(color) else color
                row[x] = over(row[x], (c[0], c[1], c[2], c[3] * a))

    def save(self, path):
        write_png(path, self.w, self.h, self.px)


def over(dst, src):
    sa = src[3]
    da = dst[3] * (1 - sa)
    a = sa + da
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return (
        (src[0] * sa + dst[0] * da) / a,
        (src[1] * sa + dst[1] * da) / a,
        (src[2] * sa + dst[2] * da) / a,
        a,
    )


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def hex_color(s, alpha=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, alpha)


WHITE = (1.0, 1.0, 1.0, 1.0)
GOLD_LIGHT = hex_color("FFE27A")
GOLD = hex_color("F7B731")
GOLD_DARK = hex_color("C67C00")


def vertical(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, (y - y0) / max(1e-6, y1 - y0))


# --- the sprites ------------------------------------------------------------------------------------


def rounded(size=128, radius=40):
    c = Canvas(size)
    c.paint(lambda x, y: sd_round_rect(x, y, 1, 1, size - 1, size - 1, radius), WHITE)
    return c, radius + 4


def rounded_outline(size=128, radius=40, thickness=8):
    c = Canvas(size)
    c.paint(lambda x, y: abs(sd_round_rect(x, y, 1 + thickness / 2, 1 + thickness / 2, size - 1 - thickness / 2,
                                           size - 1 - thickness / 2, radius - thickness / 2)) - thickness / 2, WHITE)
    return c, radius + 4


def button(size=128, radius=44, lip=12):
    """A white face over a darker lip: tinted, it reads as a raised key."""
    c = Canvas(size)
    c.paint(lambda x, y: sd_round_rect(x, y, 1, 1 + lip, size - 1, size - 1, radius), (0.72, 0.72, 0.76, 1.0))
    face = vertical((1.0, 1.0, 1.0, 1.0), (0.9, 0.9, 0.93, 1.0), 1, size - 1 - lip)
    face_sdf = lambda x, y: sd_round_rect(x, y, 1, 1, size - 1, size - 1 - lip, radius)
    c.paint(face_sdf, face)
    return c, radius + 4


def pill(width=128, height=64):
    c = Canvas(width, height)
    r = height / 2 - 1
    c.paint(lambda x, y: sd_round_rect(x, y, 1, 1, width - 1, height - 1, r), WHITE)
    return c, height / 2 - 1


def circle(size=128):
    c = Canvas(size)
    c.paint(lambda x, y: sd_circle(x, y, size / 2, size / 2, size / 2 - 1), WHITE)
    return c


def ring(size=128, thickness=16):
    c = Canvas(size)
    r = size / 2 - 1 - thickness / 2
    c.paint(lambda x, y: abs(sd_circle(x, y, size / 2, size / 2, r)) - thickness / 2, WHITE)
    return c


def shadow(size=128, radius=40, blur=20):
    c = Canvas(size)
    m = blur
    c.paint(lambda x, y: sd_round_rect(x, y, m, m, size - m, size - m, radius - m / 2) + blur / 2,
            (0.0, 0.0, 0.0, 0.45), soft=blur)
    return c, radius + blur


def trophy(size=128):
    c = Canvas(size)
    s = size / 128
    cup = vertical(GOLD_LIGHT, GOLD_DARK, 18 * s, 80 * s)
    # handles
    for side in (-1, 1):
        cx = 64 * s + side * 36 * s
        c.paint(lambda x, y, cx=cx: abs(sd_circle(x, y, cx, 42 * s, 15 * s)) - 5 * s, GOLD_DARK)
    # the bowl: a rounded-bottom cup
    def bowl(x, y):
        top = sd_round_rect(x, y, 30 * s, 18 * s, 98 * s, 50 * s, 4 * s)
        bottom = sd_circle(x, y, 64 * s, 46 * s, 34 * s)
        cut = y - 18 * s  # nothing above the rim
        return max(min(top, bottom), -cut) if y >= 18 * s else max(top, -cut)
    c.paint(bowl, cup)
    c.paint(lambda x, y: sd_round_rect(x, y, 30 * s, 14 * s, 98 * s, 24 * s, 4 * s), GOLD_LIGHT)
    # stem and base
    c.paint(lambda x, y: sd_round_rect(x, y, 56 * s, 76 * s, 72 * s, 98 * s, 3 * s), GOLD_DARK)
    c.paint(lambda x, y: sd_round_rect(x, y, 38 * s, 96 * s, 90 * s, 112 * s, 5 * s), GOLD)
    c.paint(lambda x, y: sd_round_rect(x, y, 32 * s, 108 * s, 96 * s, 120 * s, 5 * s), GOLD_DARK)
    # a star on the bowl and a shine
    star = star_points(64 * s, 46 * s, 17 * s, 7 * s)
    c.paint(lambda x, y: sd_polygon(x, y, star), (1.0, 0.98, 0.85, 1.0))
    c.paint(lambda x, y: sd_segment(x, y, 40 * s, 30 * s, 44 * s, 58 * s, 3 * s), (1.0, 1.0, 1.0, 0.45))
    return c


def last_place(size=128):
    c = Canvas(size)
    s = size / 128
    c.paint(lambda x, y: sd_circle(x, y, 64 * s, 64 * s, 60 * s), vertical(hex_color("8A8F99"), hex_color("4E535C"), 4 * s, 124 * s))
    c.paint(lambda x, y: abs(sd_circle(x, y, 64 * s, 64 * s, 52 * s)) - 2.5 * s, (1.0, 1.0, 1.0, 0.35))
    # a chequered flag hanging from a pole: the one who came in last still finished
    c.paint(lambda x, y: sd_segment(x, y, 42 * s, 30 * s, 42 * s, 100 * s, 4 * s), WHITE)
    def flag(x, y):
        return sd_polygon(x, y, [(44 * s, 32 * s), (92 * s, 36 * s), (92 * s, 70 * s), (44 * s, 66 * s)])
    c.paint(flag, WHITE)
    cell = 8 * s
    def squares(x, y):
        if flag(x, y) > 0:
            return 1.0
        i = int((x - 44 * s) // cell)
        j = int((y - 32 * s - (x - 44 * s) * 4 / 48) // cell)
        return -1.0 if (i + j) % 2 == 0 else 1.0
    c.paint(squares, hex_color("2B2E33"))
    return c


def coin(size=128):
    c = Canvas(size)
    s = size / 128
    c.paint(lambda x, y: sd_circle(x, y, 64 * s, 68 * s, 58 * s), GOLD_DARK)  # the rim's edge below
    c.paint(lambda x, y: sd_circle(x, y, 64 * s, 62 * s, 58 * s), vertical(GOLD_LIGHT, GOLD, 6 * s, 120 * s))
    c.paint(lambda x, y: abs(sd_circle(x, y, 64 * s, 62 * s, 45 * s)) - 3 * s, GOLD_DARK)
    star = star_points(64 * s, 64 * s, 28 * s, 12 * s)
    c.paint(lambda x, y: sd_polygon(x, y, star), GOLD_DARK)
    star2 = star_points(64 * s, 62 * s, 28 * s, 12 * s)
    c.paint(lambda x, y: sd_polygon(x, y, star2), (1.0, 0.95, 0.7, 1.0))
    c.paint(lambda x, y: sd_segment(x, y, 30 * s, 44 * s, 40 * s, 28 * s, 4 * s), (1.0, 1.0, 1.0, 0.5))
    return c


def car(size=128):
    c = Canvas(size)
    s = size / 128
    body = lambda x, y: sd_round_rect(x, y, 8 * s, 58 * s, 120 * s, 92 * s, 12 * s)
    cabin = lambda x, y: sd_polygon(x, y, [(30 * s, 60 * s), (44 * s, 32 * s), (86 * s, 32 * s), (102 * s, 60 * s)])
    c.paint(lambda x, y: min(body(x, y), sd_round_rect(x, y, 28 * s, 30 * s, 104 * s, 64 * s, 10 * s) if cabin(x, y) < 6 * s else cabin(x, y)), WHITE)
    # windows cut as a darker tint, wheels as rings
    c.paint(lambda x, y: sd_polygon(x, y, [(38 * s, 58 * s), (48 * s, 38 * s), (62 * s, 38 * s), (62 * s, 58 * s)]), (0.0, 0.0, 0.0, 0.35))
    c.paint(lambda x, y: sd_polygon(x, y, [(68 * s, 58 * s), (68 * s, 38 * s), (83 * s, 38 * s), (94 * s, 58 * s)]), (0.0, 0.0, 0.0, 0.35))
    for wx in (34, 94):
        c.paint(lambda x, y, wx=wx: sd_circle(x, y, wx * s, 92 * s, 15 * s), (0.0, 0.0, 0.0, 0.0))
        c.paint(lambda x, y, wx=wx: sd_circle(x, y, wx * s, 92 * s, 14 * s), hex_color("30343B"))
        c.paint(lambda x, y, wx=wx: sd_circle(x, y, wx * s, 92 * s, 6 * s), WHITE)
    return c


def lock(size=128):
    c = Canvas(size)
    s = size / 128
    c.paint(lambda x, y: max(abs(sd_circle(x, y, 64 * s, 50 * s, 24 * s)) - 7 * s, y - 54 * s), WHITE)
    c.paint(lambda x, y: sd_segment(x, y, 40 * s, 50 * s, 40 * s, 64 * s, 7 * s), WHITE)
    c.paint(lambda x, y: sd_segment(x, y, 88 * s, 50 * s, 88 * s, 64 * s, 7 * s), WHITE)
    c.paint(lambda x, y: sd_round_rect(x, y, 26 * s, 60 * s, 102 * s, 116 * s, 12 * s), WHITE)
    c.paint(lambda x, y: sd_circle(x, y, 64 * s, 82 * s, 8 * s), (0.0, 0.0, 0.0, 0.45))
    c.paint(lambda x, y: sd_segment(x, y, 64 * s, 84 * s, 64 * s, 100 * s, 4 * s), (0.0, 0.0, 0.0, 0.45))
    return c


def close(size=128):
    c = Canvas(size)
    s = size / 128
    c.paint(lambda x, y: min(sd_segment(x, y, 32 * s, 32 * s, 96 * s, 96 * s, 11 * s),
                             sd_segment(x, y, 96 * s, 32 * s, 32 * s, 96 * s, 11 * s)), WHITE)
    return c


def bolt(size=128):
    c = Canvas(size)
    s = size / 128
    pts = [(74, 6), (24, 72), (58, 72), (46, 122), (104, 50), (68, 50), (86, 6)]
    pts = [(x * s, y * s) for x, y in pts]
    c.paint(lambda x, y: sd_polygon(x, y, pts) - 2 * s, WHITE)
    return c


def play(size=128):
    c = Canvas(size)
    s = size / 128
    pts = [(38 * s, 22 * s), (106 * s, 64 * s), (38 * s, 106 * s)]
    c.paint(lambda x, y: sd_polygon(x, y, pts) - 6 * s, WHITE)  # rounded by growing the triangle
    return c


def restart(size=128):
    """A circular arrow: a ring open at the upper right, with its head pointing round the circle."""
    c = Canvas(size)
    s = size / 128
    cx, cy, r, t = 64 * s, 66 * s, 38 * s, 7 * s

    def arc(x, y):
        d = abs(math.hypot(x - cx, y - cy) - r) - t
        a = math.atan2(y - cy, x - cx)  # y down: -pi/2 is straight up
        if -math.pi / 2 < a < 0:  # the gap, between the top and the right
            ends = [(cx, cy - r), (cx + r, cy)]
            return min(math.hypot(x - ex, y - ey) - t for ex, ey in ends)
        return d

    c.paint(arc, WHITE)
    head = [(cx - 6 * s, cy - r - 26 * s), (cx + 30 * s, cy - r), (cx - 6 * s, cy - r + 26 * s)]
    c.paint(lambda x, y: sd_polygon(x, y, head) - 3 * s, WHITE)
    return c


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--out", default=os.path.join(root, "assets", "Resources", "UI", "Sprites"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    def save(name, canvas, border=None):
        canvas.save(os.path.join(args.out, name + ".png"))
        settings = os.path.join(args.out, name + ".json")
        if border is not None:
            b = int(math.ceil(border))
            with open(settings, "w") as f:
                json.dump({"type": "Sprite", "border": {"left": b, "right": b, "top": b, "bottom": b}}, f)
                f.write("\n")
        elif os.path.exists(settings):
            os.remove(settings)
        print("wrote", name)

    c, b = rounded()
    save("Rounded", c, b)
    c, b = rounded_outline()
    save("RoundedOutline", c, b)
    c, b = button()
    save("Button", c, b)
    c, b = pill()
    save("Pill", c, b)
    c, b = shadow()
    save("Shadow", c, b)
    save("Circle", circle())
    save("Ring", ring())
    save("IconFirstPlace", trophy())
    save("IconLastPlace", last_place())
    save("IconCoin", coin())
    save("IconCar", car())
    save("IconLock", lock())
    save("IconClose", close())
    save("IconBolt", bolt())
    save("IconPlay", play())
    save("IconRestart", restart())


if __name__ == "__main__":
    main()
