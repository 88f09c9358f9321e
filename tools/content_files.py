"""The file writers the content generators share: text lines, JSON, PNG pictures from a pixel formula, and
a per-pixel noise. Standard library only; the bytes depend on the inputs alone, so every generator's
output stays reproducible."""

import json
import struct
import zlib


def text(lines):
    return "".join(line + "\n" for line in lines).encode("utf-8")


def json_bytes(value):
    return (json.dumps(value, indent=2, sort_keys=True) + "\n").encode("utf-8")


def png(width, height, pixel):
    """An RGBA PNG of width x height; pixel(x, y) gives the four channel values of each pixel."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + \
        chunk(b"IEND", b"")


def noise(x, y, seed):
    """Deterministic value 0..1 per pixel."""
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFF) / 255.0
