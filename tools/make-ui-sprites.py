# Writes the UI template sprites under resources/UI/UIElements (run from that folder).
import zlib, struct

def png(path, w, h, pixel):
    raw = b''
    for y in range(h):
        raw += b'\x00' + b''.join(bytes(pixel(x, y)) for x in range(w))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    open(path, 'wb').write(data)

def rounded_coverage(x, y, w, h, r):
    n = 4; inside = 0  # 4 × 4 samples per pixel
    for sy in range(n):
        for sx in range(n):
            px = x + (sx + 0.5) / n; py = y + (sy + 0.5) / n
            cx = min(max(px, r), w - r); cy = min(max(py, r), h - r)
            if (px - cx) ** 2 + (py - cy) ** 2 <= r * r: inside += 1
    return inside / (n * n)

# Rounded white panel for buttons, fields and slider tracks; slice borders 10.
png('UISprite.png', 32, 32, lambda x, y: (255, 255, 255, round(255 * rounded_coverage(x, y, 32, 32, 8))))

# White outline (2 px) around a 20 % white interior; slice borders 8.
def outlined(x, y):
    outer = rounded_coverage(x, y, 32, 32, 6)
    inner = rounded_coverage(x - 2, y - 2, 28, 28, 4) if 2 <= x < 30 and 2 <= y < 30 else 0.0
    return (255, 255, 255, round(255 * (outer * (1 - inner) + inner * 0.2)))
png('SpriteWBTrans20.png', 32, 32, outlined)

# Round knob for slider handles.
png('Knob.png', 32, 32, lambda x, y: (255, 255, 255, round(255 * rounded_coverage(x, y, 32, 32, 16))))

# Touch-stick knob: a round white thumb pad with a darker rim, drawn over its base.
def stick_knob(x, y):
    outer = rounded_coverage(x, y, 64, 64, 32)
    inner = rounded_coverage(x - 6, y - 6, 52, 52, 26) if 6 <= x < 58 and 6 <= y < 58 else 0.0
    grey = round(255 - 80 * (outer - inner))
    return (grey, grey, grey, round(255 * 0.85 * outer))
png('StickKnob.png', 64, 64, stick_knob)

# Touch-stick base: a white ring (4 px) around a 25 % white disc, the knob's range of travel.
def stick_base(x, y):
    outer = rounded_coverage(x, y, 128, 128, 64)
    inner = rounded_coverage(x - 4, y - 4, 120, 120, 60) if 4 <= x < 124 and 4 <= y < 124 else 0.0
    return (255, 255, 255, round(255 * (outer * (1 - inner) + inner * 0.25)))
png('StickBase.png', 128, 128, stick_base)
