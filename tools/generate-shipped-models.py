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
import sys

from content_files import RATE, text, png, noise, wav, motor_whine, blade_chop, boat_hum

ROOT = pathlib.Path(__file__).resolve().parent.parent

IDENTITY = ((1, 0, 0), (0, 1, 0), (0, 0, 1))


# --- files -------------------------------------------------------------------------------------------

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


# --- the helicopter ----------------------------------------------------------------------------------
# Front is the model's -x side and right its +z side, as on the quadcopter: the receiver's aileron assist
# and the main rotor's roll couple work about x, its elevator assist and pitch couple about z. The main
# rotor's mast is the model's y axis; the tail boom runs out along +x and the tail rotor at its end has its
# thrust axis along +z: with the negative pitch of the hover it pushes the tail to the left, which turns
# the model against the main rotor's torque.

HELI_ROTOR_Y = 0.2                 # m, main rotor hub above the model's origin
HELI_TAIL = (0.74, 0.19, 0.035)    # m, tail rotor hub, at the top of the fin
HELI_TAIL_FRAME = ((1, 0, 0), (0, 0, 1), (0, -1, 0))  # thrust (y) along the model's +z
# The mast leans 0.8 degrees to the right and 0.05 forward, as on full-size helicopters: in the hover the
# main rotor's thrust then balances the tail rotor's push to the left, and with the tail rotor near the
# height of the main rotor's hub the two pushes turn the model neither way, so it hovers level in place.


def heli_mast_frame(right_deg, forward_deg):
    """The main rotor's frame: y along the leaning mast, x the model's x made square to it, z = x cross y."""
    y = (-math.tan(math.radians(forward_deg)), 1.0, math.tan(math.radians(right_deg)))
    norm = math.sqrt(sum(c * c for c in y))
    y = tuple(c / norm for c in y)
    x = (1.0 - y[0] * y[0], -y[0] * y[1], -y[0] * y[2])
    norm = math.sqrt(sum(c * c for c in x))
    x = tuple(c / norm for c in x)
    z = (x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0])
    return x, y, z


HELI_MAST_FRAME = heli_mast_frame(0.8, 0.05)
HELI_BANDS = 4                     # skin rows: 0 fuselage, 1 canopy and fin, 2 boom, skids and mast, 3 blades
HELI_SKIN = [(200, 30, 35), (245, 245, 240), (40, 40, 45), (25, 25, 30)]


def heli_frame():
    """The fixed parts: fuselage pod, canopy, tail boom, fin, stabiliser, mast, skid legs and skids."""
    boxes = [part("fuselage", (-0.08, 0, 0), (0.2, 0.08, 0.065), 0),
             part("canopy", (-0.28, 0.02, 0), (0.08, 0.06, 0.055), 1),
             part("tailboom", (0.42, 0.04, 0), (0.32, 0.014, 0.014), 2),
             part("tailfin", (0.72, 0.12, 0), (0.05, 0.09, 0.004), 1),
             part("stabiliser", (0.6, 0.04, 0), (0.025, 0.004, 0.09), 1),
             part("mast", (0, 0.13, 0), (0.01, 0.06, 0.01), 2)]
    for n, (x, z) in enumerate([(-0.12, -0.09), (-0.12, 0.09), (0.08, -0.09), (0.08, 0.09)], 1):
        boxes.append(part("leg%d" % n, (x, -0.115, z), (0.006, 0.04, 0.006), 2))
    boxes += [part("skid1", (-0.02, -0.16, -0.1), (0.24, 0.008, 0.008), 2),
              part("skid2", (-0.02, -0.16, 0.1), (0.24, 0.008, 0.008), 2)]
    return boxes


def heli_rotors(main, tail):
    """The main rotor pivot (thrust up) and the tail rotor pivot (thrust to the right), with their boxes."""
    return [pivot("MainRotor", (0, HELI_ROTOR_Y, 0), main, HELI_MAST_FRAME),
            pivot("TailRotor", HELI_TAIL, tail, HELI_TAIL_FRAME)]


def heli_main_blades():
    """Two blades along the hub's x axis, each an inner and an outer piece (they fold apart in a crash),
    and the flybar with its paddles across them."""
    y = HELI_ROTOR_Y
    return [part("head", (0, y, 0), (0.03, 0.012, 0.012), 2),
            part("mainblade1", (0.12, y, 0), (0.09, 0.003, 0.022), 3),
            part("mainblade1a", (0.36, y, 0), (0.15, 0.003, 0.022), 3),
            part("mainblade2", (-0.12, y, 0), (0.09, 0.003, 0.022), 3),
            part("mainblade2a", (-0.36, y, 0), (0.15, 0.003, 0.022), 3),
            part("flybar", (0, y + 0.02, 0), (0.004, 0.003, 0.14), 2),
            part("paddle1", (0, y + 0.02, 0.16), (0.025, 0.002, 0.03), 3),
            part("paddle2", (0, y + 0.02, -0.16), (0.025, 0.002, 0.03), 3)]


def heli_tail_blades():
    """One tail blade across the hub, in the plane the tail rotor turns in."""
    x, y, z = HELI_TAIL
    return [part("tailblade", (x, y, z), (0.012, 0.085, 0.002), 3)]


HELI_BREAK_PARTS = [
    # partName pType horizontalSpeed verticalSpeed crashSpeed breakForce pMass partNum child1 child2
    # A blade strike stops the rotors (main rotor 20, tail rotor 10). The boom takes its fin along. A
    # part breaks on a hit faster than its horizontal limit or than four times its vertical one: canopy
    # and skids at 4 m/s, boom and fin at 6 m/s; a landing at 1.5 m/s breaks nothing. Only a hit above
    # 1.3 times the largest crash speed (5 m/s, so 6.5 m/s) crashes the model and breaks every part.
    "breakPart mainrotor 20 1000 1000 5 100 0.2 1 0 0",
    "breakPart tailrotor 10 1000 1000 5 100 0.02 2 0 0",
    "breakPart tailboom 1 6 1.5 5 100 0.1 3 4 0",
    "breakPart tailfin 1 6 1.5 5 100 0.02 4 0 0",
    "breakPart canopy 1 4 1 5 100 0.05 5 0 0",
    "breakPart skid1 1 4 1 5 100 0.03 6 0 0",
    "breakPart skid2 1 4 1 5 100 0.03 7 0 0",
]


def heli_params():
    """A 1.8 kg helicopter of the 500 class: a 38-inch main rotor on the motor's first shaft
    and a 7-inch tail rotor on its second (5 times faster), both pitch controlled. The receiver's flight
    assists level the model, stop its drift and hold its height on a centred throttle stick; a rate gyro
    on the tail damps the yaw."""
    lines = [
        "// Helicopter: a 1.8 kg helicopter with main rotor, flybar and tail rotor",
        "#begin params",
        "verNumber 6",
        "modelType 0",
        "modelSubType 0",
        "modelMass 1.8",
        "centerOfGravity 0 0.04 0",
        "dimensions 0.03 0.08 0.07",
        *HELI_BREAK_PARTS,
        "#end params",
    ]
    lines += section("transmiter", "Tx", [
        "txmodel 1",
        "throttleCurveNormal 0.5 0.7 0.8 0.8 0.8",
        "pitchCurveNormal -0.8 -0.3 0.13 0.5 0.9",
        "tailPitchCurveNormal -0.17 -0.2 -0.23 -0.25 -0.28",
        # Idle-up keeps the head speed up over the whole stick; the pitch and tail curves stay.
        "throttleCurveIdleUp 0.8",
        "pitchCurveIdleUp -0.8 -0.3 0.13 0.5 0.9",
        "tailPitchCurveIdleUp -0.17 -0.2 -0.23 -0.25 -0.28",
        # Throttle hold cuts the motor for an autorotation: the collective stays, no torque to counter.
        "throttleCurveThrottleHold -1",
        "pitchCurveThrottleHold -0.8 -0.3 0.13 0.5 0.9",
        "tailPitchCurveThrottleHold 0"])
    lines += section("receiver", "Rx", [
        "inputName Tx", "inputType transmiter",
        # The assists of the autopilot panel's beginner setting: level, stop and hold the height.
        "controlMode 1",
        "autoLevelCoef 1",
        "autoDriftCoef 0.25",
        "autoHeightControl 1"])
    lines += section("gyro", "TailGyro", [
        "input1Name Rx", "input1Type receiver", "input1Chanel 4",
        "gyroAxis y", "softwareVersion 1",
        "gyroControlGain 3", "gyroRateGain 6", "gyroHeadingHoldGain 0",
        "enableControlMix 0", "enableHeadingHoldMix 0"])
    lines += section("motor", "E", [
        "inputThrotName Rx", "inputThrotType receiver", "inputThrotChanel 3",
        "maxRPM 1200", "powerCurveWatts 200 500 800 900 900"])
    lines += section("mainrotor", "MainRotor", [
        "inputMotorName E", "inputMotorType motor", "inputMotorDriveshaftNumber 1",
        "inputPitchName Rx", "inputPitchType receiver", "inputPitchChanel 6",
        "inputAileName Rx", "inputAileType receiver", "inputAileChanel 1",
        "inputElevName Rx", "inputElevType receiver", "inputElevChanel 2",
        "propDiamInch 38", "propMass 1", "propMaxRPM 1200",
        "propPitchDegreeMin -4", "propPitchDegreeMax 11",
        # Little yaw damping from the main rotor: the tail gyro damps the yaw.
        "yRotDampCoef 0.3",
        "propDirection 1", "controlSound 1"])
    lines += section("tailrotor", "TailRotor", [
        "inputMotorName E", "inputMotorType motor", "inputMotorDriveshaftNumber 2",
        "inputPitchName TailGyro", "inputPitchType gyro", "inputPitchChanel 1",
        "propDiamInch 7", "propMass 0.02", "propMaxRPM 6000",
        "propPitchDegreeMin -12", "propPitchDegreeMax 12",
        "propDirection 1", "controlSound 0"])
    return lines


def helicopter():
    frame = heli_frame()
    main_disc = [part("disc", (0, HELI_ROTOR_Y, 0), (0.48, 0.002, 0.48), 3)]
    tail_disc = [dict(heli_tail_blades()[0], name="disc", half=(0.11, 0.11, 0.002))]
    colliders = [box for box in frame if box["name"] in ("fuselage", "canopy", "tailboom", "tailfin", "skid1",
                                                          "skid2")]
    colliders += [part("mainrotor", (0, HELI_ROTOR_Y, 0), (0.46, 0.004, 0.46), 3),
                  part("tailrotor", HELI_TAIL, (0.1, 0.1, 0.004), 3)]
    return {
        "folder": "Helicopter", "id": "heli1",
        "desc": ["Helicopter", "A 1.8 kg helicopter with flybar and flight assists, shipped with the app", "Free"],
        "files": {
            "params.txt": text(heli_params()),
            "image.png": preview((150, 190, 235), (70, 140, 55), HELI_SKIN[0]),
            "data/body.ac": ac_file("helicopter", frame, heli_rotors(heli_main_blades(), heli_tail_blades()),
                                    "heliskin.png", HELI_BANDS),
            "data/fmodel.ac": ac_file("fmodel", [], heli_rotors(main_disc, tail_disc)),
            "data/colbody.ac": ac_file("colbody", colliders),
            "data/heliskin.png": skin(HELI_SKIN, 37),
            # The helicopter's sound set: blade swish, hover, idle, blade flap and the crash one-shot.
            "wavdata/blade.wav": wav(blade_chop(20.0, 90.0)),
            "wavdata/heli.wav": wav(motor_whine(240.0, buzz=0.5)),
            "wavdata/idle.wav": wav(motor_whine(110.0, buzz=0.1)),
            "wavdata/flap.wav": wav(blade_chop(24.0, 56.0)),
            "wavdata/crash1.wav": wav(crash_noise()),
        },
    }


# --- the car -----------------------------------------------------------------------------------------
# A 1:10 touring car. Front is the model's +z side and right its +x side: the car's wheel rig turns each
# wheel pivot back by -90 degrees about y so that its raycast wheel rolls along the car's +z. The wheel
# pivots are yawed 90 degrees for that: their X axis points backwards, Y up and Z to the right.

CAR_WHEEL_FRAME = ((0, 0, -1), (0, 1, 0), (1, 0, 0))
CAR_WHEEL_RADIUS = 0.06  # m
CAR_WHEEL_BASE = 0.5     # m, front to rear axle
CAR_TRACK = 0.3          # m, left to right wheel
CAR_MASS = 2             # kg
CAR_INERTIA = "0.06 0.075 0.017"  # kg m², a 2 kg box of 0.3 x 0.1 x 0.6 m
CAR_BANDS = 4            # skin rows: 0 paint, 1 windows, 2 tyres, 3 bumpers and trim
CAR_SKIN = [(25, 90, 200), (40, 45, 55), (25, 25, 25), (200, 200, 205)]
CAR_CORNERS = [  # pivot prefix, tyre object, x, z
    ("WheelLF", "tyreLF", -CAR_TRACK / 2, CAR_WHEEL_BASE / 2),
    ("WheelLB", "tyreLB", -CAR_TRACK / 2, -CAR_WHEEL_BASE / 2),
    ("WheelRF", "tyreRF", CAR_TRACK / 2, CAR_WHEEL_BASE / 2),
    ("WheelRB", "tyreRB", CAR_TRACK / 2, -CAR_WHEEL_BASE / 2),
]


def car_body():
    """The fixed parts: chassis tub, cabin, rear spoiler, and bumpers that stand out so far in front of and
    behind the wheels that they, not the spheres round the wheels, meet a wall the car runs into."""
    return [part("chassis", (0, 0.05, 0), (0.12, 0.03, 0.3), 0),
            part("cabin", (0, 0.11, -0.03), (0.09, 0.03, 0.12), 1),
            part("bumperF", (0, 0.04, 0.36), (0.14, 0.02, 0.03), 3),
            part("bumperR", (0, 0.04, -0.36), (0.14, 0.02, 0.03), 3),
            part("spoiler", (0, 0.125, -0.27), (0.12, 0.005, 0.03), 3)]


def car_wheels():
    """The four wheel pivots at the wheel centres, each with its tyre (its half-height is the radius)."""
    return [pivot(prefix, (x, 0, z), [part(tyre, (x, 0, z), (0.02, CAR_WHEEL_RADIUS, CAR_WHEEL_RADIUS), 2)],
                  CAR_WHEEL_FRAME)
            for prefix, tyre, x, z in CAR_CORNERS]


CAR_BREAK_PARTS = [
    # partName pType horizontalSpeed verticalSpeed crashSpeed breakForce pMass partNum child1 child2
    # The bumpers stand out of the chassis and meet a wall first; the cabin meets the ground when the car
    # rolls; the spoiler has no collider of its own and goes with the cabin. A crash speed of 2.5 m/s
    # makes any hit above 3.25 m/s a crash that breaks every part; a slower knock breaks a part on its
    # own above 2 m/s across or a 4 m/s drop (the crash rules weigh a vertical hit by a quarter).
    "breakPart bumperF 1 2 1 2.5 100 0.05 1 0 0",
    "breakPart bumperR 1 2 1 2.5 100 0.05 2 0 0",
    "breakPart cabin 1 2 1 2.5 100 0.1 3 4 0",
    "breakPart spoiler 1 2 1 2.5 100 0.02 4 0 0",
]


def car_params():
    """A car from the start (car mode is its only mode: the gear comes down over the first 5 s), its car
    section and a wheel part per corner. Soft springs and light damping: the car's roll inertia is small
    and a stiffer or more damped suspension rocks it over while the gear comes out."""
    lines = [
        "// Car: a 2 kg 1:10 touring car",
        "#begin params",
        "verNumber 7",
        "modelType 3",
        "modelSubType 1",
        "modelTransCapab 8",
        "modelTransState 8",
        "modelMass %g" % CAR_MASS,
        "centerOfGravity 0 -0.02 0",
        "dimensions " + CAR_INERTIA,
        *CAR_BREAK_PARTS,
        "#end params",
    ]
    car = ["mass %g" % CAR_MASS, "CG 0 -0.02 0", "inertiaTensor " + CAR_INERTIA, "maxSpeed 8"]
    car += ["%sname %s %s" % (prefix[5:], tyre, tyre) for prefix, tyre, _, _ in CAR_CORNERS]
    for _, tyre, _, _ in CAR_CORNERS:
        car += [tyre + ".wc.suspensionDistance 0.03", tyre + ".wc.spring 10", tyre + ".wc.damper 0.5",
                tyre + ".wc.ffc 1 4", tyre + ".wc.sfc 1 4", tyre + ".wc.restCoef 0.5"]
    lines += section("control", "car", car)
    for prefix, _, _, _ in CAR_CORNERS:
        lines += section("liftsurface", prefix, ["advanced 2", "jointCreateAxis 1"])
    return lines


def car():
    body = car_body()
    colliders = [box for box in body if box["name"] != "spoiler"]
    return {
        "folder": "Car", "id": "car1",
        "desc": ["Car", "A 1:10 touring car, shipped with the app", "Free"],
        "files": {
            "params.txt": text(car_params()),
            "image.png": preview((150, 190, 235), (70, 70, 75), CAR_SKIN[0]),
            "data/body.ac": ac_file("car", body, car_wheels(), "carskin.png", CAR_BANDS),
            "data/fmodel.ac": ac_file("fmodel", [], car_wheels()),
            "data/colbody.ac": ac_file("colbody", colliders),
            "data/carskin.png": skin(CAR_SKIN, 34),
            # A convertible's sound set, of which a car plays its car group: the engine loop, and a
            # one-shot that the set loads but never plays.
            "wavdata/car.wav": wav(motor_whine(96.0, buzz=0.5)),
            "wavdata/car1.wav": wav(crash_noise(0.3, 3141)),
        },
    }


# --- the boat ----------------------------------------------------------------------------------------
# Nose is the model's +z, up +y, right +x. The screw's thrust axis (its +y) points along +z; the rudder's
# lifting plane (its x-z plane) stands upright along the keel, its hinge (its x axis) vertical, so the
# rudder servo turns it about x. The hull is the float: its box is the buoyancy volume, so it collides with
# nothing itself; the bow, deck, cabin, motor and mast carry the solid colliders.

BOAT_BANDS = 4           # skin rows: 0 hull, 1 deck, 2 cabin and mast, 3 motor, screw and rudder
BOAT_SKIN = [(235, 235, 240), (60, 110, 190), (215, 45, 40), (40, 40, 45)]
BOAT_HULL_HALF = (0.14, 0.05, 0.42)   # m, the hull box (and float)
BOAT_SCREW = (0, -0.09, -0.44)        # m, the screw's centre: under the stern, below the waterline
BOAT_RUDDER = (0, -0.06, -0.47)       # m, the rudder's hinge, behind the screw
BOAT_KEEL = (0, -0.06, 0.05)          # m, the keel fin's top, amidships
SCREW_FRAME = ((1, 0, 0), (0, 0, 1), (0, -1, 0))     # thrust (y) forward
UPRIGHT_FRAME = ((0, -1, 0), (1, 0, 0), (0, 0, 1))   # lifting plane upright along z, hinge (x) vertical


def boat_hull():
    """The fixed parts above the float: bow, deck, cabin with its mast, and the motor box on the stern."""
    return [part("bow", (0, 0.0, 0.46), (0.1, 0.045, 0.05), 0),
            part("deck", (0, 0.06, -0.02), (0.13, 0.01, 0.38), 1),
            part("cabin", (0, 0.11, 0.06), (0.07, 0.04, 0.12), 2),
            part("mast", (0, 0.2, 0.1), (0.006, 0.05, 0.006), 2),
            part("motor", (0, 0.1, -0.36), (0.045, 0.03, 0.05), 3)]


def boat_float():
    return pivot("Float", (0, 0, 0), [part("hull", (0, 0, 0), BOAT_HULL_HALF, 0)])


def boat_float_centre():
    """The hull's centre in its collision box's frame. The collider builder puts a box's node at one corner
    of the box with its axes along the edges from there: for the hull the (+x, +y, -z) corner, turned 270
    degrees about y (its x along the hull's z, its z along the hull's -x). The float's box is centred
    where the part's "wFloatPos" says, in that frame."""
    hx, hy, hz = BOAT_HULL_HALF
    return (hz, -hy, hx)


def boat_screw(blade):
    return pivot("Propeller1", BOAT_SCREW, [dict(blade, centre=BOAT_SCREW)], SCREW_FRAME)


def boat_fins():
    """The rudder behind the screw and a fixed keel fin amidships, both thin upright plates under the hull."""
    rx, ry, rz = BOAT_RUDDER
    kx, ky, kz = BOAT_KEEL
    rudder = part("rudderblade", (rx, ry - 0.04, rz - 0.03), (0.004, 0.04, 0.03), 3)
    keel = part("keelfin", (kx, ky - 0.025, kz), (0.004, 0.025, 0.12), 3)
    return [pivot("Rudder", BOAT_RUDDER, [rudder], UPRIGHT_FRAME), pivot("Keel", BOAT_KEEL, [keel], UPRIGHT_FRAME)]


BOAT_BREAK_PARTS = [
    # partName pType horizontalSpeed verticalSpeed crashSpeed breakForce pMass partNum child1 child2
    # The bow meets an obstacle first. A hit faster than 1.3 times the crash speed of 2 m/s (2.6 m/s) is a
    # crash that breaks every part; a slower bump breaks a part only past its own limits (3 m/s sideways).
    "breakPart bow 1 3 1 2 100 0.1 1 0 0",
    "breakPart cabin 1 3 1 2 100 0.1 2 3 0",
    "breakPart mast 1 3 1 2 100 0.01 3 0 0",
    "breakPart motor 1 3 1 2 100 0.2 4 0 0",
    "breakPart deck 1 3 1 2 100 0.1 5 0 0",
]


def boat_jet():
    """One spray jet on the rudder, thrown up and back from the stern at the waterline; its rate, cone,
    speed and lifetime follow the boat's speed (control by speed from 2 to 15 mph), so a boat at rest
    throws none. In the rudder's frame up is -x; the jet's turn of 135 degrees about y aims its cone half
    way between up and back."""
    return ["waterJet 1",
            "waterLoc -0.07 0 0",
            "waterRot 0 135 0",
            "wControlMode 2 2 15",
            "wStartColor 0.9 0.95 1",
            "wEndColor 1 1 1",
            "wStartAlpha 0.8",
            "wEndAlpha 0",
            "wName Splash",
            "wGravity -9",
            "wConeAngle 15",
            "wEmitRadius 0.05",
            "wMaxPart 500",
            "wPartRate 200",
            "wStartSize 0.06",
            "wExpandRate 3",
            "wStartSpeed 3",
            "wLifetime 0.8"]


def boat_params():
    """A 2 kg electric boat: one screw under the stern, a rudder behind it, the hull as its float.
    The boat state (modelTransState 4) deploys the hull, which the rudder, the keel and the float's own
    drag need, and picks the boat's engine sound. The float lifts 2.5 times the weight when under, so the
    boat floats 4 cm deep; the water adds a drag of 1.2/s, which damps its bobbing within a few seconds
    and, against the screw's 12 N at full throttle, gives a top speed of about 4.7 m/s (10 mph). The
    screw runs fully in the water from 3 cm deep at 100 times its thrust in air; full rudder (27 degrees
    at the skill's full rate, 18 at the default one) turns the boat on a circle some 13 m across. The
    plain transmitter passes the sticks through without curves."""
    lines = [
        "// Boat: a 2 kg electric boat with a screw and a rudder",
        "#begin params",
        "verNumber 7",
        "modelType 2",
        "modelSubType 0",
        "modelTransState 4",
        "modelMass 2",
        "centerOfGravity 0 -0.02 0",
        "dimensions 0.14 0.15 0.017",
        *BOAT_BREAK_PARTS,
        "#end params",
    ]
    lines += section("transmiter", "Tx", ["txmodel 0"])
    lines += section("receiver", "Rx", ["inputName Tx", "inputType transmiter"])
    lines += section("servo", "rudder", [
        "inputName Rx", "inputType receiver", "inputChanel 4",
        "controlledPartName Rudder", "controlledPartType liftsurface",
        "controlledAxisName x", "controlledPartMovement rotate",
        "servoLinkRatio -0.6", "servoLinkTrim 0"])
    lines += section("motor", "E1", [
        "inputThrotName Rx", "inputThrotType receiver", "inputThrotChanel 3",
        "maxRPM 18000", "powerCurveWatts 100 200 300 400 500"])
    lines += section("propeller", "Propeller1", [
        "transformType 3", "waterDist 0.03", "waterCoef 100",
        "inputMotorName E1", "inputMotorType motor", "propDiamInch 2.4", "propPitchDegree 25",
        "propMaxRPM 18000", "groundDistanceCoef 0", "propPrecessionForce 0", "propDirection 1",
        "controlSound 1"])
    lines += section("liftsurface", "Rudder", [
        "transformType 13", "waterDist 0.03", "waterCoef 20", "airfoilDataName NACA-0009", *boat_jet()])
    lines += section("liftsurface", "Keel", [
        "transformType 13", "waterDist 0.03", "waterCoef 20", "airfoilDataName NACA-0009"])
    lines += section("liftsurface", "Float", [
        "floater 1", "wFloatLiftCoef 2.5", "wFloatDragCoef 1.2", "wFloatAngularDragCoef 2",
        "wFloatPos %s" % " ".join(number(v) for v in boat_float_centre()), "wFloatRot 0 0 0",
        "wFloatScale 1 1 1"])
    return lines


def boat():
    hull = boat_hull()
    blade = part("screwblade", (0, 0, 0), (0.02, 0.004, 0.003), 3)
    disc = part("disc", (0, 0, 0), (0.02, 0.02, 0.001), 3)
    fins = boat_fins()
    return {
        "folder": "Boat", "id": "boat1",
        "desc": ["Boat", "A 2 kg electric boat with a screw and a rudder, shipped with the app", "Free"],
        "files": {
            "params.txt": text(boat_params()),
            "image.png": preview((150, 190, 235), (40, 95, 160), BOAT_SKIN[2]),
            "data/body.ac": ac_file("boat", hull, [boat_float(), boat_screw(blade)] + fins, "boatskin.png",
                                    BOAT_BANDS),
            "data/fmodel.ac": ac_file("fmodel", [], [boat_screw(disc)] + fins),
            "data/colbody.ac": ac_file("colbody", hull, [boat_float()]),
            "data/boatskin.png": skin(BOAT_SKIN, 33),
            # A boat is played from the convertible set: its engine loop and its second (never played) sound.
            "wavdata/boat.wav": wav(boat_hum()),
            "wavdata/boat1.wav": wav(crash_noise(0.3, 1618)),
        },
    }


# --- the trainer -------------------------------------------------------------------------------------
# A high-wing trainer on a tricycle gear. Its nose is the model's -x side, its right the +z side and its
# top +y: a gear leg's wheel rolls along the leg's right axis, which on a leg in the model's axes is x, so
# the plane rolls nose first along x. Surfaces sit on pivots whose frames carry span along their x, the
# surface normal along y and the leading edge along z; servos turn a control surface about its pivot's x.

TRAINER_BANDS = 4        # skin rows: 0 fuselage, 1 wing and tail surfaces, 2 trim, 3 gear and propeller
TRAINER_SKIN = [(235, 200, 40), (245, 245, 240), (200, 40, 35), (35, 35, 40)]
TRAINER_NOSE = (-1, 0, 0)
TRAINER_RIGHT = (0, 0, 1)
TRAINER_UP = (0, 1, 0)
TRAINER_INCIDENCE = 4.0  # degrees, the wing's leading edge up against the tailplane
TRAINER_DIHEDRAL = 4.0   # degrees, each wing tip up
TRAINER_WING_Y = 0.085   # m, the high wing's plane above the fuselage axis
TRAINER_PROP_X = -0.5    # m, the propeller's plane, ahead of the nose


def rotated(vector, axis, degrees):
    """vector turned about a unit axis by degrees (Rodrigues' rule on the numbers)."""
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    dot = sum(vector[i] * axis[i] for i in range(3))
    cross = (axis[1] * vector[2] - axis[2] * vector[1], axis[2] * vector[0] - axis[0] * vector[2],
             axis[0] * vector[1] - axis[1] * vector[0])
    return tuple(round(vector[i] * c + cross[i] * s + axis[i] * dot * (1 - c), 9) + 0.0 for i in range(3))


def turned(frame, axis, degrees):
    return tuple(rotated(v, axis, degrees) for v in frame)


# A horizontal surface: span right, normal up, leading edge to the nose. A vertical one: span up, normal
# to the left, leading edge to the nose. The propeller: thrust (+y) to the nose.
TRAINER_FLAT = (TRAINER_RIGHT, TRAINER_UP, TRAINER_NOSE)
TRAINER_UPRIGHT = (TRAINER_UP, (0, 0, -1), TRAINER_NOSE)
TRAINER_PROP_FRAME = (TRAINER_RIGHT, TRAINER_NOSE, (0, -1, 0))


def trainer_wing_frame(side):
    """A wing half's frame: leading edge up by the incidence, then its tip (side -1 left, 1 right) up."""
    pitched = turned(TRAINER_FLAT, TRAINER_RIGHT, -TRAINER_INCIDENCE)
    return turned(pitched, TRAINER_NOSE, side * TRAINER_DIHEDRAL)


TRAINER_SIDES = (("Left", "left", -1), ("Right", "right", 1))


# m, half a gear leg's height, which the assembly takes as its wheel's radius. A leg's wheel brakes with a
# fixed torque: to keep turning it drags the model back by 0.2 N m over its radius (2 N here), and a small
# wheel, whose drag would pass its grip, locks and slides instead.
TRAINER_LEG = 0.1


def trainer_body():
    """The fixed parts; the three gear legs, from the fuselage down to the ground, are boxes the assembly
    turns into wheels."""
    boxes = [part("fuselage", (0.08, 0, 0), (0.54, 0.06, 0.055), 0),
             part("cowl", (-0.48, 0, 0), (0.02, 0.045, 0.045), 2),
             part("canopy", (-0.15, 0.075, 0), (0.1, 0.02, 0.045), 2),
             part("tailplane", (0.5, 0.03, 0), (0.05, 0.006, 0.28), 1),
             part("fin", (0.51, 0.14, 0), (0.05, 0.08, 0.004), 2)]
    for _, lower, side in TRAINER_SIDES:
        boxes.append(part("wing" + lower, (0.03, TRAINER_WING_Y, side * 0.35), (0.1, 0.012, 0.35), 1))
    boxes += [part(name, (x, -TRAINER_LEG - 0.06, z), (0.05, TRAINER_LEG, 0.012), 3)
              for name, x, z in (("maingear1", 0.05, -0.14), ("maingear2", 0.05, 0.14), ("nosegear", -0.33, 0))]
    return boxes


def trainer_controls(thin):
    """The moving surfaces (hinge pivots, the surface aft of its hinge); thin: the flight model's sheets."""
    t = 0.001 if thin else 0.004
    controls = [pivot("Elevator", (0.55, 0.03, 0),
                      [part("elevator", (0.585, 0.03, 0), (0.035, t, 0.28), 2)], TRAINER_FLAT),
                pivot("Rudder", (0.56, 0.14, 0),
                      [part("rudder", (0.585, 0.14, 0), (0.025, 0.08, t), 2)], TRAINER_UPRIGHT)]
    for upper, lower, side in TRAINER_SIDES:
        frame = trainer_wing_frame(side)
        aileron = part("aileron" + lower, (0.155, TRAINER_WING_Y, side * 0.47), (0.025, t, 0.2), 2)
        controls.append(pivot("Aileron" + upper, (0.13, TRAINER_WING_Y, side * 0.47), [aileron], frame))
    return controls


def trainer_propeller(blade):
    centre = (TRAINER_PROP_X, 0, 0)
    return pivot("Propeller", centre, [dict(blade, centre=centre)], TRAINER_PROP_FRAME)


def trainer_surfaces():
    """The flight model's fixed surfaces, each on its own pivot."""
    surfaces = [pivot("Tailplane", (0.5, 0.03, 0),
                      [part("tailsurface", (0.5, 0.03, 0), (0.05, 0.001, 0.28))], TRAINER_FLAT),
                pivot("Fin", (0.51, 0.14, 0),
                      [part("finsurface", (0.51, 0.14, 0), (0.05, 0.08, 0.001))], TRAINER_UPRIGHT)]
    for upper, _, side in TRAINER_SIDES:
        centre = (0.03, TRAINER_WING_Y, side * 0.35)
        surfaces.append(pivot("Wing" + upper, centre, [part("wingsurface", centre, (0.1, 0.001, 0.35))],
                              trainer_wing_frame(side)))
    return surfaces


TRAINER_BREAK_PARTS = [
    # partName pType horizontalSpeed verticalSpeed crashSpeed breakForce pMass partNum child1 child2 liftSurfName
    # A hit faster than 1.3 times the largest crash speed (12 m/s, so 15.6 m/s) breaks every part: a dive
    # into the ground does; a landing at about 10 m/s touches only the wheels. A surface also breaks on its
    # own when hit harder than its limits, and takes its control surface along. A propeller strike is a
    # crash whatever its speed.
    "breakPart wingleft 1 14 4 12 100 0.15 1 3 0 WingLeft",
    "breakPart wingright 1 14 4 12 100 0.15 2 4 0 WingRight",
    "breakPart aileronleft 1 14 4 12 100 0.01 3 0 0 AileronLeft",
    "breakPart aileronright 1 14 4 12 100 0.01 4 0 0 AileronRight",
    "breakPart tailplane 1 12 3 12 100 0.04 5 6 0 Tailplane",
    "breakPart elevator 1 12 3 12 100 0.01 6 0 0 Elevator",
    "breakPart fin 1 12 3 12 100 0.03 7 8 0 Fin",
    "breakPart rudder 1 12 3 12 100 0.01 8 0 0 Rudder",
    "breakPart blade 10 20 20 12 100 0.01 9 0 0 Propeller",
]


def trainer_servo(name, channel, surface, ratio):
    return section("servo", name, [
        "inputName Rx", "inputType receiver", "inputChanel %d" % channel,
        "controlledPartName " + surface, "controlledPartType liftsurface",
        "controlledAxisName x", "controlledPartMovement rotate",
        "servoLinkRatio %s" % number(ratio), "servoLinkTrim 0"])


def trainer_params():
    """1.4 kg, 1.4 m span, an electric motor on an 11-inch propeller: about 13 N of static thrust, a climb
    at 16 m/s, a circuit at 12 m/s on half throttle, a landing at 9 to 10 m/s."""
    lines = [
        "// Trainer: a 1.4 kg high-wing trainer with a tricycle gear",
        "#begin params",
        "verNumber 7",
        "modelType 1",
        "modelSubType 0",
        "planeType 1",
        "modelMass 1.4",
        # The lifting surfaces' centres of pressure stay at their centres: the centre of mass sits 2 cm ahead
        # of the wing's, which keeps the plane stable in pitch and lets the elevator raise the nose.
        "centerOfGravity 0.01 0 0",
        "dimensions 0.09 0.15 0.08 // kg m2 about the roll (x), yaw (y) and pitch (z) axes",
        "scaleLiftCoef 0.5",
        "scaleDragCoef 0.5",
        "scaleInducedDragCoef 0.5",
        # Every leg's spring, N at full travel: the legs rest at about a quarter of their travel.
        "tailGearSpring 20",
        # The nose leg steers from the rudder channel, 18 degrees at full stick: negative, so that right
        # rudder (a negative channel) steers right on a model whose nose is its -x side.
        "noseGearControlChannel 3",
        "noseGearTurnRatio -0.4",
        *TRAINER_BREAK_PARTS,
        "#end params",
    ]
    for name in ("WingLeft", "WingRight"):
        lines += section("liftsurface", name, ["airfoilDataName NACA-0012"])
    for name in ("AileronLeft", "AileronRight", "Tailplane", "Elevator", "Fin", "Rudder"):
        lines += section("liftsurface", name, ["airfoilDataName NACA-0009"])
    lines += section("transmiter", "Tx", ["txmodel 2"])
    lines += section("receiver", "Rx", ["inputName Tx", "inputType transmiter"])
    # The receiver's aileron and rudder channels are the sticks negated. Stick forward puts the elevator's
    # trailing edge down, stick right raises the right aileron's and lowers the left one's, right rudder
    # swings the rudder's trailing edge to the right.
    lines += trainer_servo("elevator", 2, "Elevator", -0.35)
    lines += trainer_servo("rudder", 4, "Rudder", 0.5)
    lines += trainer_servo("aileronleft", 1, "AileronLeft", 0.4)
    lines += trainer_servo("aileronright", 1, "AileronRight", -0.4)
    lines += section("motor", "E1", [
        "inputThrotName Rx", "inputThrotType receiver", "inputThrotChanel 3",
        "maxRPM 9000", "powerCurveWatts 0 200 350 420 420 400"])
    lines += section("propeller", "Propeller", [
        "inputMotorName E1", "inputMotorType motor", "propDiamInch 11", "propPitchDegree 12",
        "propMaxRPM 9000", "controlSound 1"])
    return lines


def trainer():
    body = trainer_body()
    blade = part("blade", (0, 0, 0), (0.127, 0.003, 0.012), 3)
    disc = part("disc", (0, 0, 0), (0.127, 0.001, 0.127), 3)
    # The propeller's collider stands upright, so a nose-down hit meets the blade before the nose wheel.
    colliders = [box for box in body if box["name"] in ("fuselage", "wingleft", "wingright", "tailplane", "fin")]
    colliders.append(part("blade", (TRAINER_PROP_X, 0, 0), (0.005, 0.14, 0.012), 3))
    return {
        "folder": "Trainer", "id": "shiptrainer1",
        "desc": ["Trainer", "A 1.4 kg high-wing trainer plane, shipped with the app", "Free"],
        "files": {
            "params.txt": text(trainer_params()),
            "image.png": preview((150, 190, 235), (70, 140, 55), TRAINER_SKIN[0]),
            "data/body.ac": ac_file("trainer", body, trainer_controls(False) + [trainer_propeller(blade)],
                                    "trainerskin.png", TRAINER_BANDS),
            "data/fmodel.ac": ac_file("fmodel", [], trainer_surfaces() + trainer_controls(True) +
                                      [trainer_propeller(disc)]),
            "data/colbody.ac": ac_file("colbody", colliders),
            "data/trainerskin.png": skin(TRAINER_SKIN, 34),
            "wavdata/plane.wav": wav(motor_whine(140.0, buzz=0.2)),
            "wavdata/crash1.wav": wav(crash_noise(seed=1618)),
        },
    }


# --- the convertible -----------------------------------------------------------------------------------
# A helicopter with a fixed wing and a pulling propeller: in helicopter mode the main and tail rotors fly
# it as the shipped helicopter does; in plane mode the rotors are parked and the propeller pulls it on the
# wing. Front is the model's -x side and right its +z side, as on the helicopter and the trainer, whose
# parts and tuning it reuses. It changes mode in flight: a change retracts one mode completely (the rotor's
# engine share is gone 3.6 s into its 6 s retraction) before the next one comes in (the propeller pulls from
# 6 s, fully 5 s later), so the wing and tail always lift (transformType 0) and carry it through, given
# forward speed and height; the main rotor's cyclic is four times as strong as the helicopter's so that it
# holds the attitude against the wing's and tail's moments in hover and climb.

CONV_MODE_SOUNDS = ["plane", "boat", "car", "drone"]  # each mode's loop and one-shot (name, name + "1")


def renumbered(line, offset):
    """A "breakPart" line with its part number and children moved up by offset (0 stays no child)."""
    words = line.split()
    for k in (8, 9, 10):
        if words[k] != "0":
            words[k] = str(int(words[k]) + offset)
    return " ".join(words)


def convertible_params():
    """1.8 kg: the helicopter's rotors, motor and assists (transformType 1), the trainer's servos, propeller
    and motor (transformType 2) and its wing and tail (transformType 0). It offers the helicopter and plane
    modes (modelTransCapab 3); its start state is a helicopter (modelTransState 1), which the field's mode
    flags may change. The propeller's motor takes the throttle stick itself (channel 13): the receiver's
    height hold gives the helicopter's throttle channel full throttle whatever the stick. It has no
    freewheel, which would let the idle propeller windmill up without bound while the plane mode is off;
    the propeller names its motor twice, as its drive in every mode and as its plane-mode drive."""
    heli = heli_params()
    trainer = trainer_params()
    body_end = heli.index("#end params")
    lines = ["// Convertible: a 1.8 kg helicopter with a wing and a propeller, flying either way",
             "#begin params", "verNumber 6", "modelType 0", "modelSubType 0",
             "modelTransCapab 3", "modelTransState 1",
             "modelMass 1.8", "centerOfGravity 0 0.04 0", "dimensions 0.03 0.08 0.07",
             "scaleLiftCoef 0.5", "scaleDragCoef 0.5", "scaleInducedDragCoef 0.5",
             *HELI_BREAK_PARTS, *[renumbered(line, len(HELI_BREAK_PARTS)) for line in TRAINER_BREAK_PARTS],
             "#end params"]
    heli_sections = heli[body_end + 1:]
    plane_sections = trainer[trainer.index("#end params") + 1:]
    # The trainer's transmitter and receiver give way to the helicopter's; its servos read the same sticks.
    keep, skip = [], False
    for line in plane_sections:
        if line in ("#begin transmiter.Tx", "#begin receiver.Rx"):
            skip = True
        if not skip:
            keep.append(line)
        if line in ("#end transmiter.Tx", "#end receiver.Rx"):
            skip = False
    out, section = [], None
    for line in heli_sections + keep:
        if line.startswith("#begin "):
            section = line.split()[1]
        out.append(CONVERTIBLE_CHANGES.get((section, line), line))
        out += CONVERTIBLE_ADDED.get(line, [])
    return lines + out


# The convertible's own values in the parts it takes over: (section, line) -> line.
CONVERTIBLE_CHANGES = {
    ("motor.E1", "inputThrotChanel 3"): "inputThrotChanel 13",
    ("propeller.Propeller", "inputMotorName E1"): "inputMotorName E1 E1",
}

# Lines added after a section's header: its mode and its own values.
CONVERTIBLE_ADDED = {
    "#begin motor.E": ["transformType 1"],
    "#begin mainrotor.MainRotor": ["transformType 1", "cyclicForceCoef 4"],
    "#begin tailrotor.TailRotor": ["transformType 1"],
    "#begin motor.E1": ["transformType 2", "driveshaft1OneWayBB 0"],
    "#begin propeller.Propeller": ["transformType 2"],
    **{"#begin liftsurface." + name: ["transformType 0"]
       for name in ("WingLeft", "WingRight", "AileronLeft", "AileronRight", "Tailplane", "Elevator", "Fin",
                    "Rudder")},
}


def convertible():
    frame = heli_frame() + [box for box in trainer_body()
                            if box["name"] in ("wingleft", "wingright", "cowl")]
    blade = part("blade", (0, 0, 0), (0.127, 0.003, 0.012), 3)
    disc = part("disc", (0, 0, 0), (0.127, 0.001, 0.127), 3)
    main_disc = [part("disc", (0, HELI_ROTOR_Y, 0), (0.48, 0.002, 0.48), 3)]
    tail_disc = [dict(heli_tail_blades()[0], name="disc", half=(0.11, 0.11, 0.002))]
    colliders = [box for box in frame if box["name"] in ("fuselage", "canopy", "tailboom", "tailfin", "skid1",
                                                          "skid2", "wingleft", "wingright")]
    colliders += [part("mainrotor", (0, HELI_ROTOR_Y, 0), (0.46, 0.004, 0.46), 3),
                  part("tailrotor", HELI_TAIL, (0.1, 0.1, 0.004), 3),
                  part("blade", (TRAINER_PROP_X, 0, 0), (0.005, 0.14, 0.012), 3)]
    tail = [part("tailplane", (0.5, 0.03, 0), (0.05, 0.006, 0.28), 1),
            part("fin", (0.51, 0.14, 0), (0.05, 0.08, 0.004), 2)]
    sounds = {"wavdata/%s.wav" % name: wav(motor_whine(140.0 + 30 * n, buzz=0.2))
              for n, name in enumerate(CONV_MODE_SOUNDS)}
    sounds.update({"wavdata/%s1.wav" % name: wav(crash_noise(seconds=0.25, seed=31 + n))
                   for n, name in enumerate(CONV_MODE_SOUNDS)})
    return {
        "folder": "Convertible", "id": "convertible1",
        "desc": ["Convertible", "A 1.8 kg helicopter with a wing and a propeller that converts in flight, "
                 "shipped with the app", "Free"],
        "files": {
            "params.txt": text(convertible_params()),
            "image.png": preview((150, 190, 235), (70, 140, 55), (40, 120, 200)),
            "data/body.ac": ac_file("convertible", frame + tail,
                                    heli_rotors(heli_main_blades(), heli_tail_blades()) +
                                    trainer_controls(False) + [trainer_propeller(blade)],
                                    "convskin.png", HELI_BANDS),
            "data/fmodel.ac": ac_file("fmodel", [], heli_rotors(main_disc, tail_disc) + trainer_surfaces() +
                                      trainer_controls(True) + [trainer_propeller(disc)]),
            "data/colbody.ac": ac_file("colbody", colliders),
            "data/convskin.png": skin([(40, 120, 200), (245, 245, 240), (40, 40, 45), (25, 25, 30)], 41),
            "wavdata/blade.wav": wav(blade_chop(20.0, 90.0)),
            "wavdata/heli.wav": wav(motor_whine(240.0, buzz=0.5)),
            "wavdata/idle.wav": wav(motor_whine(110.0, buzz=0.1)),
            "wavdata/flap.wav": wav(blade_chop(24.0, 56.0)),
            "wavdata/crash1.wav": wav(crash_noise(seed=1414)),
            **sounds,
        },
    }


# --- output ------------------------------------------------------------------------------------------

SHIPPED = [quadcopter, helicopter, car, boat, trainer, convertible]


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
