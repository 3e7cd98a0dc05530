#!/usr/bin/env python3
"""Draws the demo restaurant's pictures (small flat PNG icons) into pictures/.

Run once by hand when a picture changes; the PNG files are kept in the
repository and create-database.sh --demo loads them into the database.
Only the standard library is used: shapes are sampled 4 x 4 per pixel.
"""
import math
import os
import struct
import zlib

SIZE = 96
SAMPLES = 4


def png(path, width, height, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


# shapes: functions (x, y) -> bool in picture coordinates (0..width)
def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def draw(name, layers, width=SIZE, height=SIZE, background=None):
    """layers: list of (shape, 'rrggbb'), painted in order."""
    pixels = []
    colours = [(shape, rgb(colour)) for shape, colour in layers]
    for py in range(height):
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = background
                    for shape, c in colours:
                        if shape(x, y):
                            colour = c
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SAMPLES * SAMPLES
            if acc[3]:
                pixels += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                           round(255 * acc[3] / n)]
            else:
                pixels += [0, 0, 0, 0]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures", name)
    png(out, width, height, pixels)
    print(name, os.path.getsize(out), "bytes")


def taco():
    shell = both(ellipse(48, 62, 40, 34), lambda x, y: y <= 62)
    filling = both(ellipse(48, 62, 32, 26), lambda x, y: y <= 62)
    return [
        (shell, "e8b64a"),
        (filling, "8c3b1e"),
        (both(disc(36, 44, 6), lambda x, y: True), "3fa34d"),
        (disc(56, 40, 5), "d93b2b"),
        (disc(64, 52, 5), "f2f2f2"),
        (disc(44, 54, 4), "3fa34d"),
        (rect(8, 62, 88, 66), "c9932f"),
    ]


def soup():
    return [
        (ellipse(48, 56, 40, 30), "f5f1e6"),
        (both(ellipse(48, 56, 40, 30), lambda x, y: y >= 56), "b5651d"),
        (ellipse(48, 52, 34, 10), "d9822b"),
        (disc(38, 51, 4), "3fa34d"),
        (disc(56, 53, 4), "f2e394"),
        (polygon([(70, 14), (76, 14), (60, 50), (54, 50)]), "9e9e9e"),
    ]


def guacamole():
    return [
        (ellipse(48, 60, 40, 24), "5d4037"),
        (ellipse(48, 52, 36, 16), "7cb342"),
        (disc(40, 50, 4), "d93b2b"),
        (disc(58, 48, 3), "f2f2f2"),
        (polygon([(16, 30), (30, 14), (36, 40)]), "f2c14e"),
        (polygon([(70, 40), (84, 16), (88, 42)]), "f2c14e"),
    ]


def flan():
    return [
        (ellipse(48, 74, 42, 12), "e0e0e0"),
        (polygon([(22, 72), (30, 34), (66, 34), (74, 72)]), "f4c542"),
        (ellipse(48, 34, 18, 6), "8d4b0f"),
        (polygon([(22, 72), (24, 62), (72, 62), (74, 72)]), "c97c1a"),
    ]


def cake():
    return [
        (ellipse(48, 80, 40, 8), "e0e0e0"),
        (polygon([(14, 76), (82, 76), (82, 40), (14, 56)]), "7b3f1d"),
        (polygon([(14, 56), (82, 40), (82, 34), (14, 48)]), "fbe9e7"),
        (polygon([(14, 66), (82, 58), (82, 54), (14, 62)]), "fbe9e7"),
        (disc(70, 30, 6), "d32f2f"),
    ]


def glass():
    return [
        (polygon([(26, 18), (70, 18), (64, 86), (32, 86)]), "cfd8dc"),
        (polygon([(28, 36), (68, 36), (64, 82), (32, 82)]), "b0174f"),
        (polygon([(54, 6), (58, 6), (50, 60), (46, 60)]), "43a047"),
        (disc(40, 50, 3), "e57399"),
        (disc(52, 64, 3), "e57399"),
    ]


def coffee():
    return [
        (ellipse(48, 80, 40, 8), "d7ccc8"),
        (rect(22, 36, 66, 76), "fafafa"),
        (ellipse(44, 76, 22, 6), "fafafa"),
        (ring(70, 54, 12, 5), "fafafa"),
        (ellipse(44, 36, 22, 6), "6d4c41"),
        (polygon([(36, 10), (40, 10), (44, 26), (40, 26)]), "bdbdbd"),
        (polygon([(48, 8), (52, 8), (56, 24), (52, 24)]), "bdbdbd"),
    ]


def beer():
    return [
        (rect(20, 26, 62, 86), "f9a825"),
        (ellipse(41, 24, 24, 10), "fffde7"),
        (disc(28, 22, 9), "fffde7"),
        (disc(54, 22, 9), "fffde7"),
        (ring(66, 56, 16, 6), "cfd8dc"),
        (rect(28, 40, 31, 78), "fbc02d"),
        (rect(44, 40, 47, 78), "fbc02d"),
    ]


def cocktail():
    return [
        (polygon([(14, 18), (82, 18), (48, 52)]), "4fc3f7"),
        (rect(46, 50, 50, 80), "b0bec5"),
        (ellipse(48, 82, 18, 4), "b0bec5"),
        (disc(72, 20, 10), "cddc39"),
        (disc(72, 20, 7), "f0f4c3"),
    ]


def logo():
    # a plate with fork and knife on a warm disc, for the ticket header
    return [
        (disc(48, 48, 46), "c0392b"),
        (disc(48, 48, 30), "fdf6e3"),
        (ring(48, 48, 24, 2), "e0d6c2"),
        (rect(12, 26, 15, 70), "fdf6e3"),
        (rect(8, 26, 10, 42), "fdf6e3"),
        (rect(17, 26, 19, 42), "fdf6e3"),
        (rect(8, 40, 19, 44), "fdf6e3"),
        (polygon([(80, 26), (86, 26), (86, 70), (81, 70)]), "fdf6e3"),
    ]


if __name__ == "__main__":
    for name, layers in [("taco.png", taco()), ("sopa.png", soup()), ("guacamole.png", guacamole()),
                         ("flan.png", flan()), ("pastel.png", cake()), ("agua.png", glass()),
                         ("cafe.png", coffee()), ("cerveza.png", beer()), ("coctel.png", cocktail()),
                         ("logo.png", logo())]:
        draw(name, layers)
