#!/usr/bin/env python3
"""Draws the program icon from its vector description and writes res/icon/*.png
and res/app.ico (eight 32-bit PNG images). Run by hand after changing the glyph;
the outputs are committed so the build needs no Python."""
import os
import struct
import zlib

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
BACKGROUND = (31, 111, 235)
FOREGROUND = (255, 255, 255)

# The glyph in a 0..1 square: a rounded plate and a bold "K".
PLATE = (0.04, 0.04, 0.96, 0.96, 0.2)
STROKES = [
    [(0.25, 0.2), (0.41, 0.2), (0.41, 0.8), (0.25, 0.8)],
    [(0.37, 0.5), (0.62, 0.2), (0.8, 0.2), (0.52, 0.53)],
    [(0.45, 0.49), (0.58, 0.44), (0.8, 0.8), (0.62, 0.8)],
]


def inside_plate(x, y):
    left, top, right, bottom, r = PLATE
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_polygon(x, y, poly):
    hit = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def render(size, samples=4):
    rows = []
    n = samples * samples
    for py in range(size):
        row = bytearray()
        for px in range(size):
            plate = glyph = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    if inside_plate(x, y):
                        plate += 1
                        if any(inside_polygon(x, y, s) for s in STROKES):
                            glyph += 1
            alpha = plate / n
            if plate:
                t = glyph / plate
                rgb = [round(b + (f - b) * t) for b, f in zip(BACKGROUND, FOREGROUND)]
            else:
                rgb = [0, 0, 0]
            row += bytes(rgb + [round(alpha * 255)])
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    res = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res")
    os.makedirs(os.path.join(res, "icon"), exist_ok=True)
    images = []
    for size in SIZES:
        data = png(size, render(size))
        with open(os.path.join(res, "icon", f"icon-{size}.png"), "wb") as f:
            f.write(data)
        images.append((size, data))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in images:
        dim = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(os.path.join(res, "app.ico"), "wb") as f:
        f.write(header + entries + b"".join(d for _, d in images))


if __name__ == "__main__":
    main()
