#!/usr/bin/env python3
"""Draws lumeta's icon and writes every icon file of this folder.

The picture is a dew drop (露) in cream on a warm orange rounded tile with a brown-orange lip,
on a cream ground, so that every pixel is opaque. It is drawn from shapes in unit coordinates
and rendered at each size with supersampling, so that every file shows the same picture.

Writes, beside this script:
  group/16x16.png ... group/256x256.png   the six images of the program's icon group
  32x32.png, 128x128.png, 128x128@2x.png  the packaging images
  icon.ico                                the six group images, PNG-compressed
  icon.icns                               16, 32, 64, 128 and 256 pixel PNG images

Every PNG holds the chunks IHDR, one IDAT and IEND only: 8-bit RGBA, no interlacing.
Standard library only. The build does not run this script; its output is checked in.
"""

import math
import os
import struct
import zlib

CREAM = (0xFB, 0xF6, 0xEC)
ORANGE = (0xF2, 0xA6, 0x5A)
BROWN_ORANGE = (0xB0, 0x60, 0x2A)
DARK_BROWN = (0x3B, 0x2F, 0x25)

GROUP_SIZES = (16, 24, 32, 48, 64, 256)


def rounded_square(left, top, right, bottom, radius):
    def inside(x, y):
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (left <= x <= right and top <= y <= bottom
                and (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius)
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def drop(cx, cy, r, apex_y):
    """The convex hull of a circle and an apex point straight above it."""
    d = cy - apex_y
    half_angle = math.asin(r / d)  # between the axis and each tangent line at the apex
    slope = math.tan(half_angle)
    tangent_y = apex_y + math.cos(half_angle) ** 2 * d  # height of the tangent points
    body = circle(cx, cy, r)

    def inside(x, y):
        if body(x, y):
            return True
        return apex_y <= y <= tangent_y and abs(x - cx) <= (y - apex_y) * slope
    return inside


def crescent(cx, cy, r, dx, dy):
    """The part of one circle that a second, shifted circle of the same size does not cover."""
    outer, inner = circle(cx, cy, r), circle(cx + dx, cy + dy, r)
    return lambda x, y: outer(x, y) and not inner(x, y)


# Layers from bottom to top: (shape, colour). The ground is cream.
LAYERS = (
    (rounded_square(0.07, 0.09, 0.93, 0.95, 0.2), BROWN_ORANGE),
    (rounded_square(0.07, 0.05, 0.93, 0.90, 0.2), ORANGE),
    (drop(0.5, 0.585, 0.235, 0.15), CREAM),
    (crescent(0.5, 0.585, 0.175, -0.05, -0.05), ORANGE),
    (circle(0.39, 0.52, 0.035), DARK_BROWN),
    (circle(0.61, 0.52, 0.035), DARK_BROWN),
)


def render(size):
    """RGBA rows of the picture at size x size pixels."""
    samples = 8 if size <= 64 else 4
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            total = [0, 0, 0]
            for sy in range(samples):
                y = (py + (sy + 0.5) / samples) / size
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    colour = CREAM
                    for inside, layer_colour in LAYERS:
                        if inside(x, y):
                            colour = layer_colour
                    for c in range(3):
                        total[c] += colour[c]
            n = samples * samples
            row += bytes([(t + n // 2) // n for t in total] + [255])
        rows.append(bytes(row))
    return rows


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, previous):
    out = bytearray([kind])
    for i, value in enumerate(row):
        left = row[i - 4] if i >= 4 else 0
        up = previous[i]
        up_left = previous[i - 4] if i >= 4 else 0
        predictor = (0, left, up, (left + up) // 2, paeth(left, up, up_left))[kind]
        out.append((value - predictor) & 0xFF)
    return bytes(out)


def encode_png(size, rows):
    """A PNG with IHDR, one IDAT and IEND; each row takes the filter with the smallest sum."""
    previous = bytes(size * 4)
    data = bytearray()
    for row in rows:
        candidates = [filter_row(kind, row, previous) for kind in range(5)]
        data += min(candidates, key=lambda f: sum(b if b < 128 else 256 - b for b in f[1:]))
        previous = row

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(data), 9)) + chunk(b"IEND", b""))


def encode_ico(images):
    """An icon file whose entries are PNG images, in the order given."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    body = b""
    for size, png in images:
        dimension = 0 if size == 256 else size
        directory += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
        body += png
    return directory + body


def encode_icns(images):
    kinds = {16: b"icp4", 32: b"icp5", 64: b"icp6", 128: b"ic07", 256: b"ic08"}
    body = b"".join(kinds[size] + struct.pack(">I", 8 + len(png)) + png for size, png in images)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pngs = {size: encode_png(size, render(size)) for size in sorted(set(GROUP_SIZES) | {128})}

    def write(name, data):
        path = os.path.join(here, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    for size in GROUP_SIZES:
        write(f"group/{size}x{size}.png", pngs[size])
    write("32x32.png", pngs[32])
    write("128x128.png", pngs[128])
    write("128x128@2x.png", pngs[256])
    write("icon.ico", encode_ico([(size, pngs[size]) for size in GROUP_SIZES]))
    write("icon.icns", encode_icns([(size, pngs[size]) for size in (16, 32, 64, 128, 256)]))


if __name__ == "__main__":
    main()
