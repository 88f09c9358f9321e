#!/usr/bin/env python3
"""Generates the shipped models made of files (checked in), one folder each
below resources/models:

    <Model>/params.txt                  the model's parameters, tuned so it flies as its kind should
    <Model>/desc.txt, productId.txt     the catalogue's three description lines and the product id
    <Model>/image.png                   the catalogue picture
    <Model>/data/body.ac                the visible model, textured, with the pivots of its moving parts
    <Model>/data/fmodel.ac              the flight model: the pivots the aerodynamic parts sit on
    <Model>/data/colbody.ac             collision boxes named after the body parts they stand for
    <Model>/data/<skin>.png             the body's texture
    <Model>/wavdata/*.wav               the sound set the model's kind picks

Each model is one function returning its folder, its identity and its files
(SHIPPED below); a new model is one more function. Geometry is our own:
boxes in metres in the engine's axes (x right, y up, z forward), written to
AC3D right-handed (the reader mirrors z). Every pivot marker is a centre and
three arms of 0.01, 0.02 and 0.03 m (Y, X and Z axes), fanned by three
triangles. Textures are drawn from fixed formulas, sounds are synthetic
16-bit mono WAVs from fixed formulas and a fixed pseudo-random seed. Only the
Python standard library is used; the output is byte-for-byte reproducible.
A run replaces exactly the model folders it writes.

    tools/generate-shipped-models.py [models-folder]
"""

import math
import pathlib
import shutil
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent

IDENTITY = ((1, 0, 0), (0, 1, 0), (0, 0, 1))


# --- files -------------------------------------------------------------------------------------------

def text(lines):
    return "".join(line + "\n" for line in lines).encode("utf-8")


def png(width, height, pixel):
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


def skin(colours, seed, size=64):
    """A texture of horizontal bands, one per colour, lightly speckled: each body part maps to one band."""
    band = size // len(colours)

    def pixel(x, y):
        colour = colours[min(y // band, len(colours) - 1)]
        f = 1.0 + 0.12 * (noise(x, y, seed) - 0.5)
        return tuple(max(0, min(255, round(c * f))) for c in colour) + (255,)
    return png(size, size, pixel)


def preview(sky, ground, accent):
    """A 128 x 96 catalogue picture: sky above, ground below, an accent block in the middle."""
    def pixel(x, y):
        if 40 <= x < 88 and 30 <= y < 50:
            return accent + (255,)
        return (sky if y < 60 else ground) + (255,)
    return png(128, 96, pixel)


# --- geometry ----------------------------------------------------------------------------------------

def part(name, centre, half, band=0, yaw=0.0):
    """A box: centre and half sizes (m), turned by yaw degrees about y; band is its row of the skin."""
    return {"name": name, "centre": centre, "half": half, "band": band, "yaw": yaw}


def pivot(prefix, centre, objects, frame=IDENTITY):
    """A moving part: its marker frame and the boxes that move with it."""
    return {"prefix": prefix, "centre": centre, "frame": frame, "objects": objects}


def box_corners(item):
    """The 8 corners and 6 quads (counter-clockwise seen from outside, right-handed axes)."""
    cx, cy, cz = item["centre"]
    hx, hy, hz = item["half"]
    c, s = math.cos(math.radians(item["yaw"])), math.sin(math.radians(item["yaw"]))
    corners = []
    for sx, sy, sz in ((-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1),
                       (-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)):
        x, z = sx * hx, sz * hz
        corners.append((cx + c * x + s * z, cy + sy * hy, cz - s * x + c * z))
    quads = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 4, 7, 3), (1, 2, 6, 5), (3, 7, 6, 2), (0, 1, 5, 4)]
    return corners, quads


def number(value):
    out = "%.6g" % value
    return "0" if out == "-0" else out


def ac_point(point):
    x, y, z = point
    return " ".join(number(v) for v in (x, y, -z))


class Ac3d:
    """An AC3D file of boxes and pivot markers; with a texture, every box maps onto its band of the skin."""

    def __init__(self, name, texture=None, bands=1):
        self.name, self.texture, self.bands = name, texture, bands
        self.objects = []

    def box(self, item, name=None):
        corners, quads = box_corners(item)
        lines = ["OBJECT poly", 'name "%s"' % (name or item["name"])]
        if self.texture:
            lines.append('texture "%s"' % self.texture)
        lines.append("numvert 8")
        lines += [ac_point(corner) for corner in corners]
        lines.append("numsurf 6")
        v0 = 1.0 - (item["band"] + 1) / self.bands
        v1 = 1.0 - item["band"] / self.bands
        uvs = ((0, v0), (1, v0), (1, v1), (0, v1))
        for quad in quads:
            # Mirroring z turns the winding: reverse it so fronts stay outside in the file's axes.
            lines += ["SURF 0x10", "mat 0", "refs 4"]
            lines += ["%d %s %s" % (index, number(uvs[k][0]), number(uvs[k][1]))
                      for k, index in enumerate(reversed(quad))]
        lines.append("kids 0")
        self.objects.append(lines)

    def marker(self, item):
        """Centre and the arm ends of Y (0.01), X (0.02) and Z (0.03); the rigging negates the long arm."""
        x_axis, y_axis, z_axis = item["frame"]
        centre = item["centre"]

        def along(axis, length):
            return tuple(centre[i] + axis[i] * length for i in range(3))
        points = [centre, along(y_axis, 0.01), along(x_axis, 0.02), along(z_axis, -0.03)]
        lines = ["OBJECT poly", 'name "%s.XYZObject"' % item["prefix"], "numvert 4"]
        lines += [ac_point(p) for p in points]
        lines.append("numsurf 3")
        for a, b in ((1, 2), (2, 3), (3, 1)):
            lines += ["SURF 0x20", "mat 0", "refs 3", "0 0 0", "%d 0 0" % a, "%d 0 0" % b]
        lines.append("kids 0")
        self.objects.append(lines)

    def moving(self, item):
        self.marker(item)
        for box in item["objects"]:
            self.box(box, item["prefix"] + "." + box["name"])

    def bytes(self):
        lines = ["AC3Db", 'MATERIAL "skin" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.3 0.3 0.3  shi 16  trans 0',
                 "OBJECT world", 'name "%s"' % self.name, "kids %d" % len(self.objects)]
        for item in self.objects:
            lines += item
        return text(lines)


def ac_file(name, boxes, pivots=(), texture=None, bands=1):
    out = Ac3d(name, texture, bands)
    for item in boxes:
        out.box(item)
    for item in pivots:
        out.moving(item)
    return out.bytes()


# --- sounds ------------------------------------------------------------------------------------------

RATE = 22050


def wav(samples):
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


def crash_noise(seconds=0.5, seed=2718):
    """Decaying noise from a fixed linear congruential generator, with a low thump at the start."""
    samples, state = [], seed
    for i in range(int(RATE * seconds)):
        state = (1103515245 * state + 12345) % (1 << 31)
        t = i / RATE
        hiss = (state / (1 << 30) - 1.0) * math.exp(-7.0 * t)
        thump = math.sin(2 * math.pi * 70 * t) * math.exp(-15.0 * t)
        samples.append(0.5 * hiss + 0.4 * thump)
    return samples


# --- parameter sections ------------------------------------------------------------------------------

def section(kind, name, lines):
    return ["#begin %s.%s" % (kind, name)] + lines + ["#end %s.%s" % (kind, name)]


# --- the quadcopter ----------------------------------------------------------------------------------
# Front is the model's -x side and right its +z side: the multicopter mix's aileron gyro turns the model
# about x and its elevator gyro about z, so x is the roll axis and z the pitch axis. Motors 1 to 4 are
# front left, front right, back left and back right, the order of the mix's four outputs.

QUAD_ARM = 0.18          # m, motor distance from the centre along x and along z
QUAD_ROTOR_Y = 0.05      # m, propeller height above the frame's centre
QUAD_CORNERS = [(-QUAD_ARM, -QUAD_ARM), (-QUAD_ARM, QUAD_ARM), (QUAD_ARM, -QUAD_ARM), (QUAD_ARM, QUAD_ARM)]
QUAD_BANDS = 4           # skin rows: 0 frame, 1 canopy, 2 arms and legs, 3 motors and propellers
QUAD_SKIN = [(45, 45, 50), (230, 110, 20), (30, 30, 30), (190, 190, 195)]


def quad_frame():
    """The fixed parts: centre plate, canopy, four diagonal arms, four motors, legs and skids."""
    boxes = [part("frame", (0, 0, 0), (0.06, 0.012, 0.06), 0),
             part("canopy", (-0.015, 0.03, 0), (0.05, 0.018, 0.035), 1)]
    arm_half = math.hypot(QUAD_ARM, QUAD_ARM) / 2
    for n, (x, z) in enumerate(QUAD_CORNERS, 1):
        yaw = math.degrees(math.atan2(x, z))  # the arm's long (z) axis towards its motor
        boxes.append(part("arm%d" % n, (x / 2, 0, z / 2), (0.01, 0.007, arm_half), 2, yaw))
    for n, (x, z) in enumerate(QUAD_CORNERS, 1):
        boxes.append(part("motor%d" % n, (x, 0.02, z), (0.016, 0.02, 0.016), 3))
    for n, (x, z) in enumerate([(-0.05, -0.08), (-0.05, 0.08), (0.05, -0.08), (0.05, 0.08)], 1):
        boxes.append(part("leg%d" % n, (x, -0.045, z), (0.005, 0.035, 0.005), 2))
    boxes += [part("skid1", (0, -0.085, -0.08), (0.1, 0.008, 0.008), 2),
              part("skid2", (0, -0.085, 0.08), (0.1, 0.008, 0.008), 2)]
    return boxes


def quad_rotors(blade):
    """The four propeller pivots (thrust along their +y, that is up), each with one box turning on it."""
    return [pivot("Propeller%d" % n, (x, QUAD_ROTOR_Y, z), [dict(blade, centre=(x, QUAD_ROTOR_Y, z))])
            for n, (x, z) in enumerate(QUAD_CORNERS, 1)]


QUAD_BREAK_PARTS = [
    # partName pType horizontalSpeed verticalSpeed crashSpeed breakForce pMass partNum child1 child2
    # A part breaks on a hit faster than its horizontal limit or than four times its vertical one (the
    # crash rules weigh a vertical hit by a quarter): motors and arms at 4 m/s either way, the skids at a
    # 3.2 m/s drop; a landing at 1 m/s breaks nothing. A motor torn off takes its arm along.
    # A part breaking on its own limits is no crash of the model: only a hit faster than 1.3 times the
    # largest crash speed is, so a crash speed of 4 m/s makes any hit above 5.2 m/s a crash that breaks
    # every part (a dive into the ground hits at about 6 m/s).
    *["breakPart motor%d 1 4 1 4 100 0.06 %d %d 0" % (n, n, n + 4) for n in range(1, 5)],
    *["breakPart arm%d 1 4 1 4 100 0.02 %d 0 0" % (n, n + 4) for n in range(1, 5)],
    "breakPart skid1 1 4 0.8 4 100 0.01 9 0 0",
    "breakPart skid2 1 4 0.8 4 100 0.01 10 0 0",
]


def quad_params():
    """1 kg on four 10-inch propellers, about 2 kg of thrust at full throttle. The mix in its multicopter
    mode levels the model, holds its height on a centred throttle, holds its attitude on the sticks
    and stops its drift when they are centred: flown 10 m on a third of the elevator and let go, it
    stops within 2 m."""
    lines = [
        "// Quadcopter: a 1 kg X-frame quadcopter with height hold",
        "#begin params",
        "verNumber 6",
        "modelType 4",
        "modelSubType 2",
        "modelMass 1",
        "centerOfGravity 0 0 0",
        "dimensions 0.02 0.04 0.02",
        *QUAD_BREAK_PARTS,
        "#end params",
    ]
    lines += section("transmiter", "Tx", ["txmodel 2"])
    lines += section("receiver", "Rx", ["inputName Tx", "inputType transmiter"])
    lines += section("mixer", "Mix", [
        "controlMode 4",
        "inputAName Rx", "inputAType receiver", "inputAChanel 1",
        "inputEName Rx", "inputEType receiver", "inputEChanel 2",
        "inputTName Rx", "inputTType receiver", "inputTChanel 3",
        "inputRName Rx", "inputRType receiver", "inputRChanel 4",
        "autoHeightControl 1",
        "autoLevelCoef 1",
        "autoCyclicControl 1",
        # Drift stop: it works while the aileron and elevator sticks stay inside the zone, fading out
        # towards its edge, so a small stick flies at a held speed (about 1.5 m/s at a third of the travel)
        # and a centred one brakes to a stop; past the zone the stick tilts the model freely.
        "autoDriftCoef 0.5",
        "autoDriftCtlZoneCoef 0.3",
        # The attitude hold's command is small (two thousandths per degree off): the roll and pitch gyros
        # amplify it so the model reaches the tilt it is asked for within a fraction of a second.
        "EgyroControlGain 15",
        "AgyroControlGain 15",
    ])
    for n in range(1, 5):
        lines += section("motor", "E%d" % n, [
            "inputThrotName Mix", "inputThrotType mixer", "inputThrotChanel %d" % n,
            "maxRPM 8000", "powerCurveWatts 100 200 300 400 500"])
        # Diagonal propellers turn the same way, so their torques cancel in the hover.
        lines += section("propeller", "Propeller%d" % n, [
            "inputMotorName E%d" % n, "inputMotorType motor", "propDiamInch 10", "propPitchDegree 10",
            "propDirection %d" % (1 if n in (1, 4) else 0), "controlSound %d" % (1 if n == 1 else 0)])
    return lines


def quadcopter():
    frame = quad_frame()
    blade = part("blade", (0, 0, 0), (0.127, 0.002, 0.012), 3)
    disc = part("disc", (0, 0, 0), (0.127, 0.001, 0.127), 3)
    colliders = [box for box in frame if box["name"].startswith(("frame", "motor", "skid"))]
    return {
        "folder": "Quadcopter", "id": "quad1",
        "desc": ["Quadcopter", "A 1 kg quadcopter with height hold, shipped with the app", "Free"],
        "files": {
            "params.txt": text(quad_params()),
            "image.png": preview((150, 190, 235), (70, 140, 55), QUAD_SKIN[1]),
            "data/body.ac": ac_file("quadcopter", frame, quad_rotors(blade), "quadskin.png", QUAD_BANDS),
            "data/fmodel.ac": ac_file("fmodel", [], quad_rotors(disc)),
            "data/colbody.ac": ac_file("colbody", colliders),
            "data/quadskin.png": skin(QUAD_SKIN, 21),
            # The multicopter's sound set is the plane's: the motor loop and the crash one-shot.
            "wavdata/plane.wav": wav(motor_whine(180.0)),
            "wavdata/crash1.wav": wav(crash_noise()),
        },
    }


# --- output ------------------------------------------------------------------------------------------

SHIPPED = [quadcopter]


def model_files(model):
    files = dict(model["files"])
    files["desc.txt"] = text(model["desc"])
    files["productId.txt"] = text([model["id"]])
    return files


def main():
    out = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT / "resources" / "models"
    for make in SHIPPED:
        model = make()
        folder = out / model["folder"]
        if folder.exists():
            shutil.rmtree(folder)
        for name, data in sorted(model_files(model).items()):
            (folder / name).parent.mkdir(parents=True, exist_ok=True)
            (folder / name).write_bytes(data)
        print("model written to", folder)


if __name__ == "__main__":
    main()
