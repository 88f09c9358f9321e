#!/usr/bin/env python3
"""Generates the test model made of files (checked in), used by the tests of
the model assembly and of the parts that plug into it:

    tests/fixtures/model/testplane/            the model folder
        params.txt                             "$Glider1 Tow": rides on the Glider1 kit with its Tow overlay
        data/body.ac                           visible model: fuselage, wing, tail, moving elevator, rudder
                                               and propeller (pivot markers), old-style gear legs
        data/fmodel.ac                         flight model: Wing (set nose-up against the tailplane),
                                               Tailplane, Elevator, Rudder, PropellerNose
        data/colbody.ac                        collision boxes named after the body nodes
        wavdata/plane.wav, wavdata/crash1.wav  the plane sound set
    tests/fixtures/model/resources/            a resources root for the template
        models/Templates/Glider1/params.txt    the kit's main values, surfaces and radio chain
        models/Templates/Glider1/Tow.txt       overlay: a motor and the nose propeller
        models/Templates/Glider1/fmodel.prefab the kit's flight model, already rigged
        models/Templates/Glider1/*.obj         its surface meshes, in their pivot frames
    tests/fixtures/model/testcar/              a car made of files, no template: "control.car" drives it
        params.txt                             car mode from the start (modelTransState 8), the car section
                                               and the four wheel parts (jointed axes named "Wheel...")
        data/body.ac                           visible model: chassis and four tyres on their pivots
        data/fmodel.ac                         flight model: the four wheel pivots and tyres
        data/colbody.ac                        the chassis collision box

Geometry is our own: boxes in metres, in the engine's axes (x right, y up,
z forward). AC3D files are written right-handed (the reader mirrors z), OBJ
files right-handed with x mirrored (the engine's reader mirrors x). Every
pivot marker is a centre and three arms of 0.01, 0.02 and 0.03 m (Y, X and Z
axes), fanned by three triangles. The model's own flight model matches the
kit's, so the model flies the same when the kit is missing.

Sounds are synthetic 16-bit mono WAVs from a fixed formula and a fixed
pseudo-random seed. Only the Python standard library is used; the output is
byte-for-byte reproducible. A run replaces the two folders above.

    tools/generate-test-model.py [fixtures-folder]
"""

import json
import math
import pathlib
import shutil
import struct
import sys

from content_files import text

ROOT = pathlib.Path(__file__).resolve().parent.parent
TEMPLATE = "Glider1"
OVERLAY = "Tow"
TEMPLATE_PATH = "models/Templates/" + TEMPLATE

IDENTITY = ((1, 0, 0), (0, 1, 0), (0, 0, 1))
# Pivot frames as their X, Y and Z axes in engine axes (proper rotations).
RUDDER_FRAME = ((0, 1, 0), (-1, 0, 0), (0, 0, 1))  # span up, normal sideways: a vertical surface
PROP_FRAME = ((1, 0, 0), (0, 0, 1), (0, -1, 0))    # local +y (thrust axis) forward

MATERIALS = [  # name, rgb
    ("white", (1.0, 1.0, 1.0)),
    ("red", (0.8, 0.1, 0.1)),
    ("dark", (0.15, 0.15, 0.15)),
]
WHITE, RED, DARK = 0, 1, 2


def box(name, centre, half, material=WHITE, axes=IDENTITY):
    """A box about its centre (engine axes, m), its half sizes along axes (world axes unless turned)."""
    return {"name": name, "centre": centre, "half": half, "material": material, "axes": axes}


def pitched(degrees):
    """The frame of a surface turned about x, its leading edge (+z) up by degrees."""
    a = math.radians(degrees)
    c, s = round(math.cos(a), 9), round(math.sin(a), 9)
    return ((1, 0, 0), (0, c, -s), (0, s, c))


# Fixed parts of the body (engine axes, m).
FUSELAGE = box("fuselage", (0, 0, -0.1), (0.05, 0.05, 0.5))
WING = box("wing", (0, 0.06, 0.025), (0.75, 0.006, 0.075))
TAILPLANE = box("tailplane", (0, 0.05, -0.55), (0.2, 0.004, 0.05))
FIN = box("fin", (0, 0.15, -0.55), (0.004, 0.1, 0.05), RED)
# Old-style gear legs: wheel boxes, converted by the assembly. A tail-dragger: on its wheels the plane
# stands nose up by about 7 degrees, its tail leg below the fuselage's rear end.
GEAR = [
    box("maingear1", (-0.12, -0.15, 0.15), (0.01, 0.04, 0.04), DARK),
    box("maingear2", (0.12, -0.15, 0.15), (0.01, 0.04, 0.04), DARK),
    box("tailgear", (0, -0.08, -0.58), (0.005, 0.02, 0.02), DARK),
]
GEAR_SPRING = 15  # N at full travel, the spring of every leg (key "tailGearSpring")


def pivot(prefix, centre, frame, objects):
    """A moving part: its marker frame and the objects that move with it (world boxes)."""
    return {"prefix": prefix, "centre": centre, "frame": frame, "objects": objects}


ELEVATOR = pivot("Elevator", (0, 0.05, -0.6), IDENTITY, [box("elevator", (0, 0.05, -0.625), (0.2, 0.003, 0.025), RED)])
RUDDER = pivot("Rudder", (0, 0.15, -0.6), RUDDER_FRAME, [box("rudder", (0, 0.15, -0.625), (0.003, 0.1, 0.025))])
PROPELLER = pivot("PropellerNose", (0, 0, 0.42), PROP_FRAME, [box("blade", (0, 0, 0.42), (0.1, 0.012, 0.005), DARK)])

# The wing's incidence against the tailplane, degrees, leading edge up. With every surface at zero
# incidence a symmetric-airfoil plane can only trim at no lift, so it dives steeply; set this much
# nose-up, the wing trims at about the incidence, where it carries the plane at a glider's speed.
WING_INCIDENCE = 4.5
WING_FRAME = pitched(WING_INCIDENCE)

# The flight model: every lifting surface and the propeller on its own pivot.
FLIGHT_MODEL = [
    pivot("Wing", (0, 0.06, 0.025), WING_FRAME,
          [box("wingsurface", (0, 0.06, 0.025), (0.75, 0.001, 0.075), axes=WING_FRAME)]),
    pivot("Tailplane", (0, 0.05, -0.55), IDENTITY, [box("tailsurface", (0, 0.05, -0.55), (0.2, 0.001, 0.05))]),
    pivot("Elevator", (0, 0.05, -0.6), IDENTITY, [box("elevsurface", (0, 0.05, -0.625), (0.2, 0.001, 0.025))]),
    pivot("Rudder", (0, 0.15, -0.6), RUDDER_FRAME, [box("ruddsurface", (0, 0.15, -0.625), (0.001, 0.1, 0.025))]),
    pivot("PropellerNose", (0, 0, 0.42), PROP_FRAME, [box("disc", (0, 0, 0.42), (0.1, 0.1, 0.001), DARK)]),
]

BREAK_PARTS = [
    # partName pType horizontalSpeed verticalSpeed crashSpeed breakForce pMass partNum child1 child2 liftSurfName
    "breakPart wing 1 8 4 14 100 0.3 1 0 0 Wing",
    "breakPart tailplane 1 6 3 14 100 0.05 2 3 4 Tailplane",
    "breakPart fin 1 6 3 14 100 0.05 3 0 0 Rudder",
    "breakPart elevator 1 6 3 14 100 0.02 4 0 0 Elevator",
    "breakPart blade 10 20 20 14 100 0.01 5 0 0",
]

# The model's own lines: the identity keys and break parts in "params" (kept over the kit), its own
# main values in "params1" (which becomes the main section over the kit's), a key for a section the kit
# does not have.
OWN_PARAMS = [
    "$" + TEMPLATE + " " + OVERLAY,
    "// test plane: a powered glider on the " + TEMPLATE + " kit, towing version",
    "#begin params",
    "verNumber 7",
    "modelType 1",
    "modelSubType 0",
    "planeType 1",
    "modelMass 9.9 // old layout value: moves to paramsOld.1, the kit's mass stays",
    *BREAK_PARTS,
    "#end params",
    "#begin params1",
    "modelMass 1.1",
    "centerOfGravity 0 -0.01 0.03",
    "dimensions 0.08 0.1 0.03",
    # The gear spring of every leg, N at full travel. At the built-in 100 N this light plane would rest on
    # a third of a millimetre of its tail leg's travel, less than a leg moves in one step, so every touch
    # would be one hard kick and the plane would hop and tumble; 15 N rests the main legs at about a third
    # of their travel and the tail leg at an eighth.
    "tailGearSpring " + str(GEAR_SPRING),
    "#end params1",
    "#begin liftsurface.Wing",
    "breakPartName wing",
    "#end liftsurface.Wing",
]

KIT_PARAMS = [
    "// Glider1: a two-axis glider kit; surfaces, radio chain and main values",
    "#begin params",
    "verNumber 6",
    "modelType 1",
    "modelSubType 0",
    "planeType 0",
    "modelMass 0.8",
    "centerOfGravity 0 0 0.02",
    "dimensions 0.05 0.06 0.02",
    "scaleLiftCoef 0.5",
    "scaleDragCoef 0.5",
    "scaleInducedDragCoef 0.5",
    "#end params",
    "#begin liftsurface.Wing",
    "airfoilDataName NACA-0012",
    "liftCoef 1",
    "dragCoef 1",
    "#end liftsurface.Wing",
    "#begin liftsurface.Tailplane",
    "airfoilDataName NACA-0009",
    "#end liftsurface.Tailplane",
    "#begin liftsurface.Elevator",
    "airfoilDataName NACA-0009",
    "#end liftsurface.Elevator",
    "#begin liftsurface.Rudder",
    "airfoilDataName NACA-0009",
    "#end liftsurface.Rudder",
    "#begin transmiter.tx",
    "txmodel 2",
    "rate1 1",
    "rate2 1",
    "rate4 1",
    "#end transmiter.tx",
    "#begin receiver.rx",
    "inputName tx",
    "inputType transmiter",
    "controlMode 0",
    "#end receiver.rx",
    "#begin servo.elevator",
    "inputName rx",
    "inputType receiver",
    "inputChanel 2",
    "controlledPartName Elevator",
    "controlledPartType liftsurface",
    "controlledAxisName x",
    "controlledPartMovement rotate",
    # Reversed: forward stick (+) turns the elevator trailing edge down, so the nose drops.
    "servoLinkRatio -0.5",
    "servoLinkTrim 0",
    "#end servo.elevator",
    "#begin servo.rudder",
    "inputName rx",
    "inputType receiver",
    "inputChanel 4",
    "controlledPartName Rudder",
    "controlledPartType liftsurface",
    "controlledAxisName x",
    "controlledPartMovement rotate",
    "servoLinkRatio 0.5",
    "servoLinkTrim 0",
    "#end servo.rudder",
]

OVERLAY_PARAMS = [
    "// Tow: the kit with an electric motor and a nose propeller",
    "#begin motor.engine",
    "inputName rx",
    "inputType receiver",
    "inputThrotName rx",
    "inputThrotType receiver",
    "inputThrotChanel 3",
    "maxRPM 9000",
    "#end motor.engine",
    "#begin propeller.PropellerNose",
    "inputMotorName engine",
    "inputMotorType motor",
    "propDiamInch 8",
    "propPitchDegree 8",
    "propMaxRPM 9000",
    "controlSound 1",
    "#end propeller.PropellerNose",
    "#begin liftsurface.Tailplane",
    "thrustWashName PropellerNose",
    "propWashCoef 0.5",
    "#end liftsurface.Tailplane",
]


# --- the test car --------------------------------------------------------------------------------

# Wheel pivots: X backwards, Y up, Z to the right (a yaw of 90 degrees), the frame the car's wheel
# rig turns back by -90 degrees so that the raycast wheel rolls along the car's +z.
WHEEL_FRAME = ((0, 0, -1), (0, 1, 0), (1, 0, 0))
CAR_WHEEL_RADIUS = 0.06
CAR_WHEEL_BASE = 0.5
CAR_TRACK = 0.3
CAR_INERTIA = "0.06 0.075 0.017"  # kg m², a 2 kg box of 0.3 × 0.1 × 0.6 m
CAR_CHASSIS = box("chassis", (0, 0.05, 0), (0.12, 0.03, 0.3))
CAR_CORNERS = [  # pivot prefix, tyre object, x, z
    ("WheelLF", "tyreLF", -CAR_TRACK / 2, CAR_WHEEL_BASE / 2),
    ("WheelLB", "tyreLB", -CAR_TRACK / 2, -CAR_WHEEL_BASE / 2),
    ("WheelRF", "tyreRF", CAR_TRACK / 2, CAR_WHEEL_BASE / 2),
    ("WheelRB", "tyreRB", CAR_TRACK / 2, -CAR_WHEEL_BASE / 2),
]


def car_wheels():
    """The four wheel pivots, each with its tyre: 0.04 m wide, CAR_WHEEL_RADIUS high and long."""
    return [pivot(prefix, (x, 0, z), WHEEL_FRAME,
                  [box(tyre, (x, 0, z), (0.02, CAR_WHEEL_RADIUS, CAR_WHEEL_RADIUS), DARK)])
            for prefix, tyre, x, z in CAR_CORNERS]


def car_params():
    """A car from the start: the car bit as its only mode, the car section, and a wheel part per corner."""
    lines = [
        "// test car: a four-wheeled car driven by its car controller",
        "#begin params",
        "verNumber 7",
        "modelType 3",
        "modelSubType 1",
        "modelTransCapab 8",
        "modelTransState 8",
        "modelMass 2",
        "centerOfGravity 0 -0.02 0",
        "dimensions %s // the car's own inertia: the model's mass set and the car's agree" % CAR_INERTIA,
        "#end params",
        "#begin control.car",
        "mass 2",
        "CG 0 -0.02 0",
        "inertiaTensor " + CAR_INERTIA,
        "maxSpeed 6",
    ]
    lines += ["%sname %s %s" % (prefix[5:], tyre, tyre) for prefix, tyre, _, _ in CAR_CORNERS]
    # 3 cm of travel, soft and lightly damped; tyres stiff sideways. The car stands on its wheel spheres
    # until the gear comes out and lifts off them while the travel is still about 1.2 cm, where the
    # damper, which acts on the compressed share of the travel, is strongest. Its roll inertia is
    # small: a damper of 1 already rocks it from side to side at the step rate, 2 (or a spring of 30,
    # which lifts it at 7 mm) throws it over.
    for _, tyre, _, _ in CAR_CORNERS:
        lines += [tyre + ".wc.suspensionDistance 0.03", tyre + ".wc.spring 10", tyre + ".wc.damper 0.5",
                  tyre + ".wc.sfc 1 4"]
    lines.append("#end control.car")
    for prefix, _, _, _ in CAR_CORNERS:
        lines += ["#begin liftsurface." + prefix, "advanced 2", "jointCreateAxis 1", "#end liftsurface." + prefix]
    return lines


def generate_car(out):
    model = out / "testcar"
    (model / "data").mkdir(parents=True)
    (model / "params.txt").write_bytes(text(car_params()))
    wheels = car_wheels()
    (model / "data" / "body.ac").write_bytes(ac_file("testcar", [CAR_CHASSIS], wheels))
    (model / "data" / "fmodel.ac").write_bytes(ac_file("fmodel", [], wheels))
    (model / "data" / "colbody.ac").write_bytes(ac_file("colbody", [CAR_CHASSIS], []))


# --- vectors and frames --------------------------------------------------------------------------

def add(a, b):
    return tuple(a[i] + b[i] for i in range(3))


def sub(a, b):
    return tuple(a[i] - b[i] for i in range(3))


def scale(a, s):
    return tuple(a[i] * s for i in range(3))


def to_local(frame, centre, point):
    """Engine point into a pivot frame (the frame's axes are orthonormal)."""
    d = sub(point, centre)
    return tuple(sum(frame[axis][i] * d[i] for i in range(3)) for axis in range(3))


def local_half(frame, item):
    """Half sizes of a box seen in a frame: its own when it is turned with the frame, else those of a
    world-axes box in a frame whose axes are world axes, permuted or negated."""
    axes = item.get("axes", IDENTITY)
    if axes == frame:
        return item["half"]
    assert axes == IDENTITY, item["name"]
    return tuple(sum(abs(frame[axis][i]) * item["half"][i] for i in range(3)) for axis in range(3))


def quaternion(frame):
    """Rotation of a frame given by its axes, as [x, y, z, w] (the rigging's rule)."""
    x_axis, y_axis, z_axis = frame
    m = [[x_axis[r], y_axis[r], z_axis[r]] for r in range(3)]  # columns are the axes

    def signed(value, difference):
        return value if difference >= 0 else -value

    w = 0.5 * math.sqrt(max(0.0, 1 + m[0][0] + m[1][1] + m[2][2]))
    x = signed(0.5 * math.sqrt(max(0.0, 1 + m[0][0] - m[1][1] - m[2][2])), m[2][1] - m[1][2])
    y = signed(0.5 * math.sqrt(max(0.0, 1 - m[0][0] + m[1][1] - m[2][2])), m[0][2] - m[2][0])
    z = signed(0.5 * math.sqrt(max(0.0, 1 - m[0][0] - m[1][1] + m[2][2])), m[1][0] - m[0][1])
    return [round(v, 7) + 0.0 for v in (x, y, z, w)]


def box_corners(centre, half):
    """The 8 corners and 6 quads (counter-clockwise seen from outside, right-handed axes)."""
    cx, cy, cz = centre
    hx, hy, hz = half
    corners = [(cx + sx * hx, cy + sy * hy, cz + sz * hz)
               for sx, sy, sz in ((-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1),
                                  (-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1))]
    quads = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 4, 7, 3), (1, 2, 6, 5), (3, 7, 6, 2), (0, 1, 5, 4)]
    return corners, quads


# --- AC3D (right-handed; the reader mirrors z) ---------------------------------------------------

def number(value):
    text = "%.6g" % value
    return "0" if text == "-0" else text


def ac_point(point):
    x, y, z = point
    return " ".join(number(v) for v in (x, y, -z))


def ac_box(item):
    corners, quads = box_corners((0, 0, 0), item["half"])
    # Turned into engine axes (a proper rotation keeps the winding) and moved to the centre.
    axes = item.get("axes", IDENTITY)
    corners = [add(item["centre"], tuple(sum(axes[axis][i] * c[axis] for axis in range(3)) for i in range(3)))
               for c in corners]
    lines = ['OBJECT poly', 'name "%s"' % item["name"], "numvert 8"]
    lines += [ac_point(c) for c in corners]
    lines.append("numsurf 6")
    for quad in quads:
        # Mirroring z turns the winding: reverse it so fronts stay outside in the file's axes.
        lines += ["SURF 0x10", "mat %d" % item["material"], "refs 4"]
        lines += ["%d 0 0" % index for index in reversed(quad)]
    lines.append("kids 0")
    return lines


def ac_marker(part):
    """Centre and the arm ends of Y (0.01), X (0.02) and Z (0.03); the rigging negates the long arm."""
    x_axis, y_axis, z_axis = part["frame"]
    centre = part["centre"]
    points = [centre, add(centre, scale(y_axis, 0.01)), add(centre, scale(x_axis, 0.02)),
              add(centre, scale(z_axis, -0.03))]
    lines = ['OBJECT poly', 'name "%s.XYZObject"' % part["prefix"], "numvert 4"]
    lines += [ac_point(p) for p in points]
    lines.append("numsurf 3")
    for a, b in ((1, 2), (2, 3), (3, 1)):
        lines += ["SURF 0x20", "mat 0", "refs 3", "0 0 0", "%d 0 0" % a, "%d 0 0" % b]
    lines.append("kids 0")
    return lines


def ac_file(name, boxes, pivots):
    lines = ["AC3Db"]
    for material, rgb in MATERIALS:
        lines.append('MATERIAL "%s" rgb %s  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.3 0.3 0.3  shi 16  trans 0'
                     % (material, " ".join(number(c) for c in rgb)))
    kids = len(boxes) + sum(1 + len(p["objects"]) for p in pivots)
    lines += ["OBJECT world", 'name "%s"' % name, "kids %d" % kids]
    for item in boxes:
        lines += ac_box(item)
    for part in pivots:
        lines += ac_marker(part)
        for item in part["objects"]:
            lines += ac_box(dict(item, name=part["prefix"] + "." + item["name"]))
    return text(lines)


# --- the kit's flight model: a prefab with OBJ meshes in the pivot frames --------------------------

def obj_mesh(name, centre, half):
    corners, quads = box_corners(centre, half)
    lines = ["# " + name + ", generated by tools/generate-test-model.py", "o " + name]
    # The engine's reader mirrors x (and turns the winding back), so the file holds x negated.
    lines += ["v %s %s %s" % (number(-x), number(y), number(z)) for x, y, z in corners]
    for quad in quads:
        lines.append("f " + " ".join(str(i + 1) for i in reversed(quad)))
    return text(lines)


def kit_flight_model():
    """The prefab tree and its meshes, as the rigging would leave the model's own fmodel.ac."""
    children, meshes = [], {}
    for part in FLIGHT_MODEL:
        objects = []
        for item in part["objects"]:
            mesh = item["name"]
            meshes[mesh + ".obj"] = obj_mesh(mesh, to_local(part["frame"], part["centre"], item["centre"]),
                                             local_half(part["frame"], item))
            objects.append({"name": item["name"], "mesh": TEMPLATE_PATH + "/" + mesh})
        rot = {"name": part["prefix"] + "_rot", "children": objects}
        children.append({"name": part["prefix"] + "_mov", "position": list(part["centre"]),
                         "rotationQuat": quaternion(part["frame"]), "children": [rot]})
    return {"name": "fmodel", "children": children}, meshes


# --- sounds --------------------------------------------------------------------------------------

RATE = 22050


def wav(samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, RATE,
                         RATE * 2, 2, 16, b"data", len(data))
    return header + data


def engine_tone(seconds=0.5, base=120.0):
    """A buzzing loop: a whole number of periods of a tone with falling harmonics."""
    count = int(RATE * seconds)
    return [0.5 * sum(math.sin(2 * math.pi * base * k * i / RATE) / k for k in range(1, 6)) / 2.3
            for i in range(count)]


def crash_noise(seconds=0.4, seed=12345):
    """Decaying noise from a fixed linear congruential generator."""
    samples, state = [], seed
    for i in range(int(RATE * seconds)):
        state = (1103515245 * state + 12345) % (1 << 31)
        samples.append((state / (1 << 30) - 1.0) * 0.8 * math.exp(-6.0 * i / RATE))
    return samples


# --- output --------------------------------------------------------------------------------------

def generate(out):
    model = out / "testplane"
    (model / "data").mkdir(parents=True)
    (model / "wavdata").mkdir()
    (model / "params.txt").write_bytes(text(OWN_PARAMS))
    body_pivots = [ELEVATOR, RUDDER, PROPELLER]
    (model / "data" / "body.ac").write_bytes(
        ac_file("testplane", [FUSELAGE, WING, TAILPLANE, FIN] + GEAR, body_pivots))
    (model / "data" / "fmodel.ac").write_bytes(ac_file("fmodel", [], FLIGHT_MODEL))
    (model / "data" / "colbody.ac").write_bytes(
        ac_file("colbody", [FUSELAGE, WING, TAILPLANE, FIN], body_pivots))
    (model / "wavdata" / "plane.wav").write_bytes(wav(engine_tone()))
    (model / "wavdata" / "crash1.wav").write_bytes(wav(crash_noise()))

    kit = out / "resources" / TEMPLATE_PATH
    kit.mkdir(parents=True)
    (kit / "params.txt").write_bytes(text(KIT_PARAMS))
    (kit / (OVERLAY + ".txt")).write_bytes(text(OVERLAY_PARAMS))
    tree, meshes = kit_flight_model()
    (kit / "fmodel.prefab").write_bytes((json.dumps(tree, indent=2) + "\n").encode("utf-8"))
    for name, data in meshes.items():
        (kit / name).write_bytes(data)


def main():
    out = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT / "tests" / "fixtures" / "model"
    for folder in (out / "testplane", out / "resources", out / "testcar"):
        if folder.exists():
            shutil.rmtree(folder)
    generate(out)
    generate_car(out)
    print("test model written to", out)


if __name__ == "__main__":
    main()
