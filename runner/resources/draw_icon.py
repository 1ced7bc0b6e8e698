#!/usr/bin/env python3
"""Draws the program's icon into corvane.ico: nine 32-bit images of 16 to 256 pixels.

    python3 runner/resources/draw_icon.py

The shape is defined at unit scale (a rounded square in deep blue, an open white ring and an
amber dot in its opening) and rendered at each size with 4 x 4 samples per pixel, so every size is
drawn, not scaled. Only the standard library is used; the output is committed.
"""

import math
import os
import struct
import zlib

SIZES = [16, 20, 24, 32, 40, 48, 64, 128, 256]
SAMPLES = 4


def rounded_square(x, y):
    """Signed distance to the background tile (negative inside)."""
    half, radius = 0.46, 0.2
    qx, qy = abs(x) - (half - radius), abs(y) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def ring(x, y):
    """Inside the open ring: a band around the centre, cut away towards the right."""
    distance = math.hypot(x, y)
    if abs(distance - 0.22) > 0.075:
        return False
    angle = math.degrees(math.atan2(-y, x))
    return not (-40.0 < angle < 40.0)


def dot(x, y):
    return math.hypot(x - 0.2, y) < 0.07


def colour(x, y):
    """The straight colour at a point of the unit square centred on 0, or None outside the tile."""
    if rounded_square(x, y) > 0:
        return None
    if dot(x, y):
        return (245, 166, 35)
    if ring(x, y):
        return (255, 255, 255)
    # A gentle vertical gradient from a lighter to a deeper blue.
    t = y + 0.5
    return (int(40 - 20 * t), int(110 - 40 * t), int(200 - 50 * t))


def render(size):
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size - 0.5
                    y = (py + (sy + 0.5) / SAMPLES) / size - 0.5
                    c = colour(x, y)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = SAMPLES * SAMPLES
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def bmp(size, rows):
    """A 32-bit DIB for the small sizes, which older readers expect as bitmaps: bottom-up BGRA and an
    all-zero AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(v for i in range(0, len(row), 4) for v in (row[i + 2], row[i + 1], row[i], row[i + 3]))
                      for row in reversed(rows))
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def main():
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png(size, rows) if size >= 64 else bmp(size, rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    directory = b""
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += directory + b"".join(data for _, data in images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corvane.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
