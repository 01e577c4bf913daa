#!/usr/bin/env python3
"""Writes the program's icon: six square images (256, 64, 48, 32, 24 and 16 pixels, 32 bits a
pixel, stored as PNG) of the product mark, a teal tile with a white tick, drawn here so that no
image file is kept in the tree."""
import struct
import sys
import zlib

SIZES = (256, 64, 48, 32, 24, 16)
TEAL = (0x0E, 0x64, 0x70)
WHITE = (0xFF, 0xFF, 0xFF)


def coverage(size, inside, samples=4):
    """The share of each pixel that the shape covers, by sampling within the pixel."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = (x + (sx + 0.5) / samples) / size
                    py = (y + (sy + 0.5) / samples) / size
                    hits += inside(px, py)
            row.append(hits / (samples * samples))
        rows.append(row)
    return rows


def in_tile(px, py, radius=0.22, margin=0.04):
    lo, hi = margin, 1 - margin
    if not (lo <= px <= hi and lo <= py <= hi):
        return False
    cx = min(max(px, lo + radius), hi - radius)
    cy = min(max(py, lo + radius), hi - radius)
    return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2


def near_segment(px, py, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    qx, qy = ax + t * dx, ay + t * dy
    return (px - qx) ** 2 + (py - qy) ** 2 <= (width / 2) ** 2


def in_tick(px, py):
    return near_segment(px, py, 0.27, 0.52, 0.43, 0.68, 0.11) or near_segment(px, py, 0.43, 0.68, 0.74, 0.34, 0.11)


def png(size):
    tile = coverage(size, in_tile)
    tick = coverage(size, in_tick)
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            t = tick[y][x]
            colour = [round(TEAL[i] * (1 - t) + WHITE[i] * t) for i in range(3)]
            raw.extend(colour + [round(255 * tile[y][x])])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def main(path):
    images = [png(size) for size in SIZES]
    offset = 6 + 16 * len(images)
    directory = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    for size, image in zip(SIZES, images):
        side = 0 if size == 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as out:
        out.write(bytes(directory))
        for image in images:
            out.write(image)


if __name__ == "__main__":
    main(sys.argv[1])
