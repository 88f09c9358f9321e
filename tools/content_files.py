"""The file writers the content generators share: text lines, JSON, PNG pictures from a pixel formula, a
per-pixel noise, and WAV files of synthetic engine sounds. Standard library only; the bytes depend on the
inputs alone, so every generator's output stays reproducible."""

import json
import math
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


# --- sounds ------------------------------------------------------------------------------------------

RATE = 22050  # samples per second of every generated sound


def wav(samples):
    """A mono 16-bit PCM WAV file at RATE of the samples (-1..1, clipped)."""
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, RATE,
                         RATE * 2, 2, 16, b"data", len(data))
    return header + data


def motor_whine(base, seconds=0.5, buzz=0.3):
    """A loop of whole periods: a tone with falling harmonics and a little buzz at four times its pitch."""
    count = int(RATE * seconds)
    samples = []
    for i in range(count):
        t = i / RATE
        tone = sum(math.sin(2 * math.pi * base * k * t) / k for k in range(1, 5)) / 2.1
        samples.append(0.45 * (tone + buzz * math.sin(2 * math.pi * base * 4 * t)) / (1 + buzz))
    return samples


def blade_chop(rate, base, seconds=0.5):
    """A rotor's beat: a low tone whose loudness pulses rate times a second (whole periods: it loops)."""
    count = int(RATE * seconds)
    return [0.5 * (0.6 + 0.4 * math.cos(2 * math.pi * rate * i / RATE)) *
            sum(math.sin(2 * math.pi * base * k * i / RATE) / k for k in range(1, 4)) / 1.8
            for i in range(count)]


def boat_hum(seconds=0.5):
    """A low electric-motor hum with a hiss of water: whole periods of 110 Hz under seeded noise."""
    samples, state = [], 4242
    for tone in motor_whine(110.0, seconds, 0.5):
        state = (1103515245 * state + 12345) % (1 << 31)
        samples.append(0.85 * tone + 0.1 * (state / (1 << 30) - 1.0))
    return samples
