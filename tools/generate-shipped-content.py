#!/usr/bin/env python3
"""Generates the content shipped in resources/ (checked in): the shipped
fields and models with the indexes the catalogue reads, the common field
objects (floor, water, decorations) and the initial content archives.

    resources/models/models.txt              one model folder per line (also the models made of files)
    resources/models/<Model>/                desc, productId, image, params, Prefab
    resources/landscapes/landscapes.txt      one field folder per line (the tile courses last)
    resources/landscapes/<Field>/            desc, productId, image, params, and by content type
                                             Prefab, ObjectsBase, ObjectsAir, ObjectsWater
    resources/landscapes/Common/             meshes, textures, materials, Floor, WaterObject,
                                             HeliPad, Cones, Pylons
    resources/Shadow1.prefab                 the blob shadow under a flying model
    resources/Common/Shadow/                 its mesh, texture and material
    resources/Common/Smoke/                  the exhaust smoke: Smoke1 and its texture and material
    resources/Common/Materials/WheelColMat   the physics material of the sphere around a wheel
    resources/Common/Particles/              the water spray's droplet texture and particle materials
    resources/InitFiles*.zip                 initial content archive of each edition kind: the
                                             default "options.txt" in each content id's cache folder

Our own simple scenery: flat textured ground at -1.7 m, boxes for buildings,
trees and buoys, a water plane with its water collider (layer 15) and water
volume where the content type has water. Only the Python standard library is used; PNGs are
written with zlib, zips are stored with a fixed timestamp and sorted entries,
so the output is byte-for-byte reproducible. A run replaces exactly what it
writes and leaves everything else in resources/ alone.

    tools/generate-shipped-content.py [resources-folder]
"""

import math
import pathlib
import shutil
import sys
import zipfile

from content_files import text, json_bytes, png, noise, wav, motor_whine, blade_chop, boat_hum

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIXED_TIME = (2020, 1, 1, 0, 0, 0)
GROUND_Y = -1.7  # flat ground of every field, m
WATER_LAYER = 15
COMMON = "landscapes/Common"
SHADOW = "Common/Shadow"
SMOKE = "Common/Smoke"
MATERIALS = "Common/Materials"
PARTICLES = "Common/Particles"
SPRAY_NAMES = ["Splash"]  # particle materials a water jet can name; "Splash" is its default

OPTIONS = [
    "andrHeliAP 120 3 60 2 30 5 0",
    "andrPlaneAP 120 3 60 2 30 5 0",
    "andrBoatAP 120 3 60 2 30 5 0",
    "andrAllAP 120 3 60 2 30 5 1",
    "reviewParams 5 3 10",
]

# Initial content archive of each edition model type and the content ids (cache folders) using it.
INIT_ARCHIVES = {
    "InitFilesAndrAll.zip": ["members1", "vtallver335"],
    "InitFilesAndrHeli.zip": ["vtheli2ver335"],
    "InitFilesAndrPlane.zip": ["vtplane2ver335"],
    "InitFilesAndrBoats.zip": ["vtboatsver335"],
}


# --- files -------------------------------------------------------------------------------------------

def write_zip(path, entries):
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_STORED) as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            archive.writestr(info, entries[name])


# --- pictures ----------------------------------------------------------------------------------------

def speckled(colour, spread, seed):
    def pixel(x, y):
        f = 1.0 + spread * (noise(x, y, seed) - 0.5)
        return tuple(max(0, min(255, round(c * f))) for c in colour) + (255,)
    return pixel


def striped(colour, stripe, every, seed):
    base = speckled(colour, 0.15, seed)

    def pixel(x, y):
        return tuple(stripe) + (255,) if y % every == 0 else base(x, y)
    return pixel


TEXTURES = {
    "grass": speckled((70, 140, 55), 0.35, 1),
    "sand": speckled((205, 185, 140), 0.25, 2),
    "asphalt": speckled((70, 70, 75), 0.3, 3),
    "water": speckled((40, 95, 160), 0.15, 4),
    "wood": striped((140, 95, 55), (110, 70, 40), 8, 5),
    "leaves": speckled((40, 100, 40), 0.5, 6),
    "concrete": speckled((170, 170, 165), 0.2, 7),
    "paint-white": speckled((235, 235, 235), 0.05, 8),
    "paint-red": speckled((200, 40, 35), 0.08, 9),
    "paint-orange": speckled((240, 130, 30), 0.08, 10),
    "paint-yellow": speckled((235, 200, 40), 0.08, 11),
}


def soft_disc(colour, peak, falloff, size=64):
    """A round spot of one colour on a transparent `size` square: alpha `peak` (0..1) at the centre fading to
    0 at the rim, as (1 - r^2)^falloff of the distance r from the centre (1 at the rim)."""
    h = size / 2

    def pixel(x, y):
        r2 = ((x + 0.5 - h) ** 2 + (y + 0.5 - h) ** 2) / (h * h)
        alpha = peak * max(0.0, 1.0 - r2) ** falloff
        return tuple(colour) + (round(255 * alpha),)
    return pixel


def preview(sky, ground, accent):
    """A 128 x 96 picture: sky above, ground below, an accent block in the middle."""
    def pixel(x, y):
        if 40 <= x < 88 and 44 <= y < 64:
            return accent + (255,)
        return (sky if y < 48 else ground) + (255,)
    return png(128, 96, pixel)


# --- meshes (OBJ: right-handed, counter-clockwise fronts; the engine's reader mirrors x) ------------

def obj(name, quads):
    """quads: (corners [4 x (x, y, z)], normal, uvs [4 x (u, v)]), corners counter-clockwise from outside."""
    lines = ["# " + name + ", generated by tools/generate-shipped-content.py", "o " + name]
    for corners, normal, uvs in quads:
        a, b, c = corners[0], corners[1], corners[2]
        cross = ((b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                 (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                 (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]))
        assert sum(cross[i] * normal[i] for i in range(3)) > 0, name + ": a quad faces inwards"
    for corners, _, _ in quads:
        lines += ["v %g %g %g" % corner for corner in corners]
    for _, _, uvs in quads:
        lines += ["vt %g %g" % uv for uv in uvs]
    for _, normal, _ in quads:
        lines.append("vn %g %g %g" % normal)
    for q in range(len(quads)):
        refs = ["%d/%d/%d" % (q * 4 + i + 1, q * 4 + i + 1, q + 1) for i in range(4)]
        lines.append("f " + " ".join(refs))
    return text(lines)


def box_mesh():
    """Unit cube centred on the origin, one texture tile per face."""
    uv = [(0, 0), (1, 0), (1, 1), (0, 1)]
    h = 0.5
    faces = [
        ([(h, -h, -h), (h, h, -h), (h, h, h), (h, -h, h)], (1, 0, 0)),
        ([(-h, -h, h), (-h, h, h), (-h, h, -h), (-h, -h, -h)], (-1, 0, 0)),
        ([(-h, h, -h), (-h, h, h), (h, h, h), (h, h, -h)], (0, 1, 0)),
        ([(-h, -h, h), (-h, -h, -h), (h, -h, -h), (h, -h, h)], (0, -1, 0)),
        ([(h, -h, h), (h, h, h), (-h, h, h), (-h, -h, h)], (0, 0, 1)),
        ([(-h, -h, -h), (-h, h, -h), (h, h, -h), (h, -h, -h)], (0, 0, -1)),
    ]
    return obj("box", [(corners, normal, uv) for corners, normal in faces])


def plane_mesh(name, size, tiles):
    """A square of side `size` m at y 0 facing up, its texture repeated `tiles` times per side."""
    h = size / 2
    corners = [(-h, 0, -h), (-h, 0, h), (h, 0, h), (h, 0, -h)]
    uvs = [(0, 0), (0, tiles), (tiles, tiles), (tiles, 0)]
    return obj(name, [(corners, (0, 1, 0), uvs)])


# --- prefabs -----------------------------------------------------------------------------------------

def material(texture):
    return {"shader": "Standard", "colors": {"_Color": [1, 1, 1, 1]},
            "textures": {"_MainTex": COMMON + "/textures/" + texture}, "floats": {"_Glossiness": 0.1}}


def block(name, position, scale, texture, collider=True, layer=None):
    """A textured box with its collider."""
    node = {"name": name, "position": list(position), "scale": list(scale),
            "mesh": COMMON + "/meshes/box", "materials": [COMMON + "/materials/" + texture]}
    if collider:
        node["components"] = [{"type": "BoxCollider", "fields": {"center": [0, 0, 0], "size": [1, 1, 1]}}]
    if layer is not None:
        node["layer"] = layer
    return node


def ground(name, texture, size=400, y=GROUND_Y):
    """A flat textured ground whose collider's top is the ground level."""
    return {"name": name, "position": [0, y, 0], "mesh": COMMON + "/meshes/ground",
            "materials": [COMMON + "/materials/" + texture], "scale": [size / 400, 1, size / 400],
            "components": [{"type": "BoxCollider", "fields": {"center": [0, -0.5, 0], "size": [400, 1, 400]}}]}


def water(name="Water", y=GROUND_Y):
    """A water plane on the water-collider layer: a trigger box below the surface holds the water volume
    (fresh water, flat, with the default drags it adds to a floating body)."""
    return {"name": name, "position": [0, y, 0], "layer": WATER_LAYER, "mesh": COMMON + "/meshes/water",
            "materials": [COMMON + "/materials/water"],
            "components": [{"type": "BoxCollider",
                            "fields": {"center": [0, -1, 0], "size": [400, 2, 400], "isTrigger": True}},
                           {"type": "FluidVolume", "fields": {"density": 1000, "waveAmplitude": 0,
                                                              "rigidbodyDrag": 1, "rigidbodyAngularDrag": 1}},
                           {"type": "WaterEffect"}]}


def tree(name, x, z, height=4.0):
    return {"name": name, "position": [x, GROUND_Y, z], "children": [
        block("Trunk", (0, height * 0.2, 0), (0.3, height * 0.4, 0.3), "wood"),
        block("Crown", (0, height * 0.65, 0), (1.8, height * 0.5, 1.8), "leaves", collider=False),
    ]}


def buoy(name, x, z):
    return block(name, (x, GROUND_Y + 0.2, z), (0.4, 0.6, 0.4), "paint-orange")


def shadow_material():
    """Unlit and blended, so it darkens the ground without lighting and writes no depth."""
    return {"shader": "Unlit/Transparent", "textures": {"_MainTex": SHADOW + "/textures/Shadow1"}}


def shadow_prefab():
    """A 1 m flat quad lying on the ground, scaled in x and z by the model's controller."""
    return {"name": "Shadow1", "mesh": SHADOW + "/meshes/Shadow1", "materials": [SHADOW + "/materials/Shadow1"],
            "components": [{"type": "MeshRenderer", "fields": {"castShadows": False, "receiveShadows": False}}]}


def smoke_material():
    """Alpha-blended particles; the neutral tint leaves the texture and the particle colours as they are."""
    return {"shader": "Particles/Alpha Blended", "colors": {"_TintColor": [0.5, 0.5, 0.5, 0.5]},
            "textures": {"_MainTex": SMOKE + "/textures/Smoke1"}}


def smoke_prefab():
    """Exhaust smoke blown backwards (-z) from a small cone, left behind in the world; it waits stopped
    until the model's controller starts it and sets its speed, size, rate and colour."""
    return {"name": "Smoke1", "rotation": [0, 180, 0], "components": [{"type": "ParticleSystem", "fields": {
        "duration": 5, "looping": True, "playOnAwake": False, "startLifetime": [2, 3], "startSpeed": [0.5, 0.5],
        "startSize": [0.3, 0.3], "startColor": [1, 1, 1, 0.2], "maxParticles": 1000, "simulationSpace": "World",
        "rateOverTime": 100, "coneAngle": 10, "coneRadius": 0.05, "sizeOverLifetime": [0, 1, 1, 3],
        "colorOverLifetime": [1, 0, 0, 0], "material": SMOKE + "/materials/Smoke1"}}]}


def wheel_collider_material():
    """The sphere around a wheel only stops the hub sinking into the ground when the raycast suspension
    bottoms out; the raycast wheel does all rolling and grip. So it has no friction (it must not brake or
    steer the wheel against the tyre forces) and no bounce (it must not kick the model up), and both
    combine as the minimum, so no ground surface can add either back."""
    return {"dynamicFriction": 0, "staticFriction": 0, "bounciness": 0,
            "frictionCombine": "Minimum", "bounceCombine": "Minimum"}


def spray_material():
    """Alpha-blended droplets; the neutral tint leaves the white-blue texture and the jet's colours as they are."""
    return {"shader": "Particles/Alpha Blended", "colors": {"_TintColor": [0.5, 0.5, 0.5, 0.5]},
            "textures": {"_MainTex": PARTICLES + "/textures/Droplet"}}


def prefab(name, children):
    return {"name": name, "children": children}


def common_prefabs():
    return {
        "Floor": prefab("Floor", [ground("GrassFloor", "grass")]),
        "WaterObject": prefab("WaterObject", [water()]),
        "HeliPad": prefab("HeliPad", [
            block("Pad", (0, GROUND_Y + 0.05, 6), (4, 0.1, 4), "concrete"),
            block("PadMark", (0, GROUND_Y + 0.11, 6), (2.4, 0.02, 0.4), "paint-white", collider=False),
        ]),
        "Cones": prefab("Cones", [block("Cone%d" % i, (-6 + 3 * i, GROUND_Y + 0.25, 10), (0.3, 0.5, 0.3),
                                        "paint-orange") for i in range(5)]),
        "Pylons": prefab("Pylons", [
            block("PylonLeft", (-25, GROUND_Y + 3, 40), (0.6, 6, 0.6), "paint-red"),
            block("PylonRight", (25, GROUND_Y + 3, 40), (0.6, 6, 0.6), "paint-red"),
        ]),
    }


# --- stock models (scene objects run by their own controllers) ---------------------------------------

MODEL_LAYER = 12  # the layer of a model's colliders; the wheels' ground rays and the ground probe skip it
WHEEL_MATERIAL = MATERIALS + "/WheelColMat"


def component(kind, **fields):
    return {"type": kind, "fields": fields} if fields else {"type": kind}


def node(name, position=(0, 0, 0), children=(), components=(), rotation=None, **extra):
    """An empty node (a pivot, a rig point or a holder of components) at a local position."""
    result = {"name": name, "position": list(position)}
    if rotation is not None:
        result["rotation"] = list(rotation)
    if components:
        result["components"] = list(components)
    if children:
        result["children"] = list(children)
    result.update(extra)
    return result


def engine_sound(folder):
    """A stock model's engine loop, on the node its controller drives it from (the top node): looping and
    positional, it starts by itself with the model; the controller sets its pitch and mutes it. Its clip is
    the model's own "engine.wav"."""
    return component("AudioSource", clip="models/%s/engine" % folder, loop=True, playOnAwake=True,
                     spatialBlend=1, minDistance=2, maxDistance=150)


def stock_root(name, size, components, children, tag=None):
    """The top node of a stock model: its rigid body, a box collider around the hull, the stock model
    controller and the given parts, all on the model layer (the controller sets mass, centre and inertia
    from the item's parameters), and the empty "fmodel" node at the body's origin that the play screen's
    camera, gates and ground probe follow."""
    parts = [dict(child, layer=MODEL_LAYER) if "layer" not in child else child for child in children]
    root = {"name": name, "layer": MODEL_LAYER,
            "components": [component("RigidBody", mass=1), component("BoxCollider", center=[0, 0, 0], size=list(size)),
                           component("ModelContext", physicsFPS=120)] + list(components),
            "children": parts + [{"name": "fmodel", "position": [0, 0, 0], "layer": MODEL_LAYER}]}
    if tag is not None:
        root["tag"] = tag
    return root


def spinning(pivot, position, part):
    """A rotor part as the rigging makes it: "<pivot>_mov" at the hub, "<pivot>_rot" turned by the controller,
    the visible part below it (the fading works on the children of the turned node)."""
    return node(pivot + "_mov", position, [node(pivot + "_rot", children=[part])])


def propeller(position, blade_scale, preset):
    """A stock propeller: its node's y axis (turned to the model's forward, +z) is the thrust axis; the blades
    below it spin about that axis and fade with the engine speed. Its small collider "prop1" is how the
    propeller hears of the water volumes it enters, and a touch of it crashes the model."""
    blades = block("PropBlades", (0, 0, 0), blade_scale, "concrete", collider=False)
    blades["components"] = [component("PropRender", type=preset, rotVect=[0, 1, 0])]
    return node("prop1", position, [blades], rotation=(90, 0, 0),
                components=[component("BoxCollider", center=[0, 0, 0], size=[0.04, 0.02, 0.04]),
                            component("Propeller1", channel=3, liftVect=[0, 1, 0], optSpeed=10, maxSpeed=25,
                                      thrustZero=6, thrustOpt=9.8)])


ROTOR_DISC_MESH = "models/StockHeli/rotor-disc"  # the stock helicopter's own disc mesh and material
ROTOR_BLUR = "models/StockHeli/rotor-blur"


def disc_mesh(name, segments=24):
    """A flat disc of diameter 1 at y 0, seen from above and below (each side a fan of degenerate quads)."""
    rim = [(round(0.5 * math.cos(2 * math.pi * k / segments), 6), 0, round(0.5 * math.sin(2 * math.pi * k / segments), 6))
           for k in range(segments)]
    centre = (0, 0, 0)
    quads = []
    for k in range(segments):
        a, b = rim[k], rim[(k + 1) % segments]
        quads.append(([centre, b, a, centre], (0, 1, 0), [(0.5, 0.5), (1, 1), (1, 0), (0.5, 0.5)]))
        quads.append(([centre, a, b, centre], (0, -1, 0), [(0.5, 0.5), (1, 0), (1, 1), (0.5, 0.5)]))
    return obj(name, quads)


def rotor_disc_material():
    """The blur of a turning rotor: faded (its alpha is what the stock controller sets), its own material so
    that fading it changes nothing else."""
    return {"shader": "Standard", "colors": {"_Color": [0.85, 0.85, 0.85, 0]},
            "floats": {"_Mode": 2, "_Glossiness": 0.1}}


def disc(name, diameter, rotation=None):
    result = {"name": name, "position": [0, 0, 0], "scale": [diameter, 1, diameter],
              "mesh": ROTOR_DISC_MESH, "materials": [ROTOR_BLUR]}
    if rotation is not None:
        result["rotation"] = list(rotation)
    return result


def stock_heli():
    """A small helicopter on the stock flight model, nose along +x. The main-rotor disc is a collider of its
    own named "mainrotor" (a crash when it meets the floor, or anything under the crash test); the skids
    carry it on the ground. Its projectile waits inactive below it, and the model's colliders are tagged
    so that a fired copy never hits them."""
    rocket = block("Rocket", (0.35, -0.05, 0), (0.08, 0.03, 0.03), "paint-orange", collider=False)
    rocket.update(active=False, components=[component("SphereCollider", center=[0, 0, 0], radius=0.5),
                                            component("RigidBody", mass=0.05),
                                            component("Sphere", maxTime=10, maxHit=3)])
    body = node("body", children=[
        block("Cabin", (0, 0, 0), (0.6, 0.2, 0.16), "paint-yellow", collider=False),
        block("TailBoom", (-0.45, 0.03, 0), (0.4, 0.04, 0.04), "paint-yellow", collider=False),
        block("TailFin", (-0.64, 0.08, 0), (0.06, 0.12, 0.01), "paint-red", collider=False),
        spinning("rotorHead", (0, 0.15, 0), block("Head", (0, 0, 0), (0.06, 0.05, 0.06), "concrete", collider=False)),
        spinning("rotorBlades", (0, 0.18, 0),
                 block("Blades", (0, 0, 0), (1.1, 0.01, 0.05), "paint-white", collider=False)),
        spinning("tailBlades", (-0.66, 0.05, 0.03),
                 block("TailRotor", (0, 0, 0), (0.02, 0.18, 0.01), "paint-white", collider=False)),
        # The discs of the turning rotors, faded in and out by the controller with the collective.
        spinning("rotorDisk", (0, 0.185, 0), disc("Disc", 1.1)),
        spinning("tailDisk", (-0.66, 0.05, 0.035), disc("TailDisc", 0.18, rotation=(90, 0, 0))),
    ])
    skids = [dict(block(name, (0, -0.16, z), (0.45, 0.02, 0.02), "concrete"), tag="tag1")
             for name, z in (("SkidLeft", -0.08), ("SkidRight", 0.08))]
    rotor_disc = node("mainrotor", (0, 0.18, 0), tag="tag1",
                      components=[component("BoxCollider", center=[0, 0, 0], size=[1.1, 0.02, 1.1])])
    root = stock_root("StockHeli", (0.6, 0.2, 0.16),
                      [component("HeliController", thrustCoef=2, cyclicCoef=1, tailCoef=6, coningCoef=1,
                                 flybarTiltAngle=30, fixedPithFlag=0, dragCoef=1, rocket="Rocket"),
                       engine_sound("StockHeli")],
                      [body] + skids + [rotor_disc, rocket], tag="tag1")
    return {
        "folder": "StockHeli", "id": "stockheli1",
        "desc": ["Stock Helicopter", "A small helicopter on the simple flight model", "Free"],
        "params": ["conentType 1", "mass 1", "CG 0 0 0", "inertiaTensor 0.05 0.05 0.05",
                   "cyclicCoef 0.7 0.85 1", "tailCoef 4 5 6", "thrustCoef 2", "dragCoef 1"],
        "picture": ((150, 190, 235), (70, 140, 55), (235, 200, 40)),
        "prefab": root,
        "files": {"rotor-disc.obj": disc_mesh("rotor-disc"), "rotor-blur.mat": json_bytes(rotor_disc_material()),
                  "engine.wav": wav(blade_chop(16.0, 72.0))},
    }


def stock_boat():
    """A small motor boat, bow along +z, its propeller under the stern."""
    body = node("body", children=[
        block("Hull", (0, 0, 0), (0.3, 0.12, 0.8), "paint-white", collider=False),
        block("Cabin", (0, 0.1, -0.05), (0.2, 0.08, 0.3), "paint-red", collider=False),
    ])
    # The hull's own box is the float: it pushes the boat's body up with the water it displaces, and twice the
    # water's drag settles its bobbing within a few seconds.
    hull_float = component("BuoyancyForce", body="", buoyancyCollider="", weightFactor=1.5, dragScalar=2)
    root = stock_root("StockBoat", (0.3, 0.12, 0.8), [hull_float, engine_sound("StockBoat")],
                      [body, propeller((0, -0.08, -0.42), (0.12, 0.01, 0.03), 2)])
    return {
        "folder": "StockBoat", "id": "stockboat1",
        "desc": ["Stock Boat", "A small motor boat with one propeller", "Free"],
        "params": ["conentType 3", "mass 1.5", "CG 0 -0.03 0", "inertiaTensor 0.08 0.1 0.03", "waterCoef 20"],
        "picture": ((150, 190, 235), (40, 95, 160), (235, 235, 235)),
        "prefab": root,
        "files": {"engine.wav": wav(boat_hum())},
    }


WING_INCIDENCE = 4.5  # degrees the stock plane's wing is set nose up to its fuselage


def lifting(part, incidence=0, roll=0):
    """An older lifting surface on a block of the unit box mesh. The surface measures its mesh unscaled (the
    unit square), so its area is given as the block's own x-z area; the block is turned by its incidence
    (nose up) and roll, and its lifting plane is its local x-z plane."""
    scale = part["scale"]
    part["rotation"] = [-incidence, 0, roll]
    part["components"] = [component("Surface1", wingSizeCoef=round(scale[0] * scale[2], 6), washCoef=0)]
    return part


def stock_plane():
    """A high-wing plane, nose along +z, its propeller at the nose. It stands on two wheels and a tail skid,
    spheres of the frictionless wheel material, so that it rolls freely; the wheels stand well ahead of the
    centre of gravity, so that the thrust above them never tips it onto its propeller."""
    body = node("body", children=[
        block("Fuselage", (0, 0, 0), (0.14, 0.16, 1.0), "paint-orange", collider=False),
        lifting(block("Wing", (0, 0.09, 0), (1.4, 0.03, 0.22), "paint-white", collider=False), WING_INCIDENCE),
        lifting(block("Tailplane", (0, 0.02, -0.45), (0.45, 0.02, 0.12), "paint-white", collider=False)),
        # The fin lifts sideways: its box lies on its side, turned up by a quarter turn about the forward axis.
        lifting(block("Fin", (0, 0.12, -0.45), (0.2, 0.02, 0.14), "paint-orange", collider=False), roll=90),
    ])
    gear = [node(name, position, components=[component("SphereCollider", center=[0, 0, 0], radius=radius,
                                                       material=WHEEL_MATERIAL)])
            for name, position, radius in (("WheelLeft", (-0.15, -0.17, 0.3), 0.05),
                                           ("WheelRight", (0.15, -0.17, 0.3), 0.05),
                                           ("TailSkid", (0, -0.1, -0.45), 0.02))]
    root = stock_root("StockPlane", (0.14, 0.16, 1.0), [engine_sound("StockPlane")],
                      [body, propeller((0, 0, 0.52), (0.26, 0.01, 0.03), 1)] + gear)
    return {
        "folder": "StockPlane", "id": "stockplane1",
        "desc": ["Stock Plane", "A high-wing plane with one propeller", "Free"],
        "params": ["conentType 2", "mass 1.1", "CG 0 0 0", "inertiaTensor 0.1 0.12 0.03"],
        "picture": ((150, 190, 235), (70, 140, 55), (240, 130, 30)),
        "prefab": root,
        "files": {"engine.wav": wav(motor_whine(200.0, buzz=0.25))},
    }


def stock_car():
    """A small car on four wheel rigs, front along -x (the rigs turn their raycast wheels to roll along x),
    left at -z. Each corner has the raycast wheel's node "<corner>Col" on the car, the sprung body
    "<corner>Spring" its wheel pushes (a small body tied to the car by a joint that the rig lets move only
    up and down on its drive spring; mass, travel and drive come from the item's keys), the visible wheel
    "<corner>" (an empty pivot, so the rig keeps the wheel radius its keys give; the tyre is below it) and
    its arm."""
    corners = []
    for name, x, z in (("LFWheel", -0.15, -0.15), ("RFWheel", -0.15, 0.15),
                       ("LBWheel", 0.15, -0.15), ("RBWheel", 0.15, 0.15)):
        spring = node(name + "Spring", (x, 0, z), components=[component("RigidBody", mass=0.012),
                                                              component("ConfigurableJoint", connectedBody="")])
        corners += [node(name + "Col", (x, 0, z)), spring,
                    node(name, (x, -0.05, z), [block("Tyre", (0, 0, 0), (0.2, 0.2, 0.08), "asphalt", collider=False)]),
                    node(name + "Arm", (x * 0.5, 0, z),
                         [block("Link", (0, 0, 0), (0.02, 0.02, 0.14), "concrete", collider=False)])]
    body = node("body", children=[
        block("Chassis", (0, 0, 0), (0.3, 0.05, 0.2), "paint-red", collider=False),
        block("Roof", (0.02, 0.06, 0), (0.16, 0.06, 0.16), "paint-white", collider=False),
    ])
    root = stock_root("StockCar", (0.3, 0.05, 0.2), [engine_sound("StockCar")], [body] + corners)
    root["components"][2]["fields"].update(steerAngle=45, extraSteerAngle=10, maxSpeed=20, maxTork=100)
    return {
        "folder": "StockCar", "id": "stockcar1",
        "desc": ["Stock Car", "A small car on four wheels", "Free"],
        # The raycast wheels cast from the car but push the light sprung bodies, so their spring and damper
        # reach the car only through the drive springs: a firm tyre or a strong wheel damper makes car and
        # sprung bodies shake each other at the drive springs' frequency and they never come to rest (then
        # the joint limits, not the springs, take up part of the weight). The drive damper is near the most
        # a 12 g body integrates at 1/120 s; the centre of gravity a little forward of the middle keeps each
        # drive spring well within its travel.
        "params": ["conentType 4", "mass 1", "CG -0.03 0 0", "Wheel.wc.suspensionDistance 0.05",
                   "Wheel.wc.spring 20", "Wheel.wc.damper 3", "Wheel.spring.linearLimit.limit 0.03",
                   "Wheel.spring.yDrive.positionSpring 150", "Wheel.spring.yDrive.positionDamper 1.4"],
        "picture": ((150, 190, 235), (70, 70, 75), (200, 40, 35)),
        "prefab": root,
        "files": {"engine.wav": wav(motor_whine(84.0, buzz=0.6))},
    }


# --- items -------------------------------------------------------------------------------------------

MODELS = [
    {
        "folder": "SportPlane", "id": "sport1",
        "desc": ["Sport Plane", "A low-wing sport plane shipped with the app", "Free"],
        "params": ["conentType 2", "mass 1.1"],
        "picture": ((150, 190, 235), (80, 150, 70), (200, 40, 35)),
        "prefab": prefab("SportPlane", [{"name": "body", "children": [
            block("Fuselage", (0, 0, 0), (0.16, 0.18, 1.1), "paint-red", collider=False),
            block("Wing", (0, -0.05, 0.1), (1.3, 0.03, 0.22), "paint-white", collider=False),
            block("Tailplane", (0, 0.02, -0.5), (0.45, 0.02, 0.12), "paint-white", collider=False),
            block("Fin", (0, 0.12, -0.5), (0.02, 0.2, 0.14), "paint-red", collider=False),
        ]}]),
    },
    stock_heli(),
    stock_boat(),
    stock_plane(),
    stock_car(),
]


# The car field's lap, counter-clockwise seen from above: the car starts on the south straight heading
# east (+x) and passes the four gates in order: south, east, north, west.
CAR_START = (-4, -7)
CAR_CHECKPOINTS = [(0, -7, 90), (10, 0, 0), (0, 7, 90), (-10, 0, 0)]  # x, z, yaw of the line (deg)
CAR_GATE_WIDTH = 4  # m between the posts; a gate yawed by 90 degrees stands across an east-west leg


def checkpoint(number, x, z, yaw):
    """A gate the lap passes through: two posts with colliders and a white line between them on the
    ground; the node sits at the gate's centre, its x axis along the line."""
    h = CAR_GATE_WIDTH / 2
    return {"name": "Checkpoint%d" % number, "position": [x, GROUND_Y, z], "rotation": [0, yaw, 0], "children": [
        block("PostLeft", (-h, 0.4, 0), (0.2, 0.8, 0.2), "paint-red"),
        block("PostRight", (h, 0.4, 0), (0.2, 0.8, 0.2), "paint-red"),
        block("Line", (0, 0.003, 0), (2 * h, 0.006, 0.15), "paint-white", collider=False),
    ]}


def car_field():
    """A custom field for cars: its own grass floor (the play screen keeps it shown for a car), an
    asphalt pad with the lap's four gates, and a concrete block in the infield. A model made of files is
    turned by 180 degrees on its field, so the start yaw of -90 heads the car east."""
    x, z = CAR_START
    return {
        "folder": "CarField", "id": "carfield1",
        "desc": ["Car Field", "An asphalt pad with a lap of four gates", "Free"],
        "params": ["conentType 5", "gameType 0", "landPlaneFlag 0", "landHeliFlag 0", "landBoatFlag 0",
                   "landCarFlag 1", "modelStartPos %g -1.3 %g" % (x, z), "modelStartRotDeg 0 -90 0"],
        "picture": ((150, 190, 235), (70, 70, 75), (200, 40, 35)),
        "ObjectsBase": prefab("CarFieldBase", [
            ground("GrassFloor", "grass"),
            sky_dome(),
            block("Pad", (0, GROUND_Y + 0.003, 0), (30, 0.006, 22), "asphalt", collider=False),
            *[checkpoint(n, *gate) for n, gate in enumerate(CAR_CHECKPOINTS, 1)],
            block("Block", (0, GROUND_Y + 0.5, 0), (3, 1, 1.5), "concrete"),
        ]),
    }

# Shipped models made of files, written by tools/generate-shipped-models.py: each folder named here goes in
# the model index after the models above. A new one is one more entry.
FILE_MODELS = [
    "Quadcopter",
    "Helicopter",
    "Trainer",
    "Car",
    "Boat",
]

# Tile courses, written by tools/generate-courses.py: each folder named here goes in the field index after
# the fields below.
COURSE_FIELDS = [
    "TileCourse",
]

# The park's balloon game: balloons float over the park, x, height above the ground, z (m).
PARK_BALLOONS = [(0, 4, 12), (-8, 6, 20), (8, 5, 26), (-14, 8, 34), (14, 7, 40), (0, 10, 48)]


def balloon(name, x, height, z):
    """A balloon of the timed game: a red box whose trigger sphere, a little wider, pops it."""
    node = block(name, (x, GROUND_Y + height, z), (0.8, 0.8, 0.8), "paint-red", collider=False)
    node["components"] = [{"type": "SphereCollider", "fields": {"center": [0, 0, 0], "radius": 0.8,
                                                                 "isTrigger": True}},
                          {"type": "Balloon"}]
    return node


# The airfield's ground: this many common ground squares a side, so that every flight the scenarios and the
# soak runs make (a model is placed again 400 m from its start) stays over it.
AIRFIELD_GROUND_TILES = 3


def sky_dome():
    """The field's own sky, which stands in for the day-night sky while the field is shown."""
    return {"name": "Sky Dome", "components": [{"type": "SkyDome"}]}


def wide_ground(name, texture, tiles):
    """A flat ground of tiles x tiles common ground squares under one collider, whose top is the ground
    level, so nothing rolling over it meets a seam."""
    square = 400
    offsets = [square * (i - (tiles - 1) / 2) for i in range(tiles)]
    return {"name": name, "position": [0, GROUND_Y, 0],
            "components": [{"type": "BoxCollider",
                            "fields": {"center": [0, -0.5, 0], "size": [square * tiles, 1, square * tiles]}}],
            "children": [{"name": "%s%d" % (name, row * tiles + column), "position": [x, 0, z],
                          "mesh": COMMON + "/meshes/ground", "materials": [COMMON + "/materials/" + texture]}
                         for row, z in enumerate(offsets) for column, x in enumerate(offsets)]}


FIELDS = [
    {
        "folder": "Airfield", "id": "airfield1",
        "desc": ["Airfield", "A flat grass airfield with a runway", "Free"],
        "params": ["conentType 5", "gameType 0", "landPlaneFlag 1", "landHeliFlag 1", "landBoatFlag 0",
                   "landCarFlag 0", "landObjectInd 0", "modelStartPos 4 -1.3 0", "modelStartRotDeg 0 -90 0"],
        "picture": ((150, 190, 235), (70, 140, 55), (70, 70, 75)),
        "ObjectsBase": prefab("Airfield", [
            wide_ground("AirfieldGround", "grass", AIRFIELD_GROUND_TILES),
            sky_dome(),
            # Laid on the ground as a thin slab below the blob shadow's lift, so the shadow shows on it.
            block("Runway", (0, GROUND_Y + 0.003, 0), (12, 0.006, 120), "asphalt", collider=False),
            block("Hangar", (-25, GROUND_Y + 3, 20), (12, 6, 10), "concrete"),
            block("Windsock", (10, GROUND_Y + 2, 8), (0.1, 4, 0.1), "paint-white"),
            tree("Tree1", -30, -20), tree("Tree2", -34, -14, 5), tree("Tree3", 30, 35, 6),
        ]),
    },
    {
        "folder": "Harbour", "id": "harbour1",
        "desc": ["Harbour", "A harbour with open water", "Free"],
        "params": ["conentType 5", "gameType 0", "landPlaneFlag 0", "landHeliFlag 0", "landBoatFlag 1",
                   "landCarFlag 0", "modelStartPos 0 -1.6 5"],
        "picture": ((150, 190, 235), (40, 95, 160), (140, 95, 55)),
        "ObjectsBase": prefab("Harbour", [
            sky_dome(),
            block("Shore", (0, GROUND_Y - 0.5, -40), (200, 1.6, 30), "sand"),
            block("Pier", (8, GROUND_Y + 0.3, -15), (3, 0.3, 20), "wood"),
            block("Boathouse", (-15, GROUND_Y + 2.5, -40), (8, 5, 6), "wood"),
        ]),
        # Every kind of model finds the harbour's water: a boat among the water objects, any other (a
        # convertible may turn into a boat) among the air objects.
        "ObjectsWater": prefab("HarbourWater", [water()]),
        "ObjectsAir": prefab("HarbourWater", [water()]),
    },
    {
        "folder": "BoatTrack", "id": "boattrack1",
        "desc": ["Boat Track", "A buoy course on a lake", "Free"],
        "params": ["conentType 4", "gameType 0", "landPlaneFlag 0", "landHeliFlag 0", "landBoatFlag 1",
                   "landCarFlag 0", "modelStartPos 0 -1.6 0"],
        "picture": ((150, 190, 235), (40, 95, 160), (240, 130, 30)),
        "ObjectsWater": prefab("TrackWater", [water()] + [buoy("Buoy%d" % i, x, z) for i, (x, z) in enumerate(
            [(-30, 20), (0, 30), (30, 20), (30, -20), (0, -30), (-30, -20)])] + [
            block("BankNorth", (0, GROUND_Y - 0.4, 70), (200, 1.2, 20), "sand"),
            block("BankSouth", (0, GROUND_Y - 0.4, -70), (200, 1.2, 20), "sand"),
        ]),
    },
    {
        "folder": "Park", "id": "park1",
        "desc": ["Park", "A park with trees, a pond, pylons and balloons to pop", "Free"],
        "params": ["conentType 5", "gameType 1", "landPlaneFlag 1", "landHeliFlag 1", "landBoatFlag 0",
                   "landCarFlag 0"],
        "picture": ((150, 190, 235), (70, 140, 55), (40, 100, 40)),
        "ObjectsBase": prefab("ParkBase", [
            ground("ParkGround", "grass"),
            sky_dome(),
            tree("Oak1", -12, 25, 6), tree("Oak2", 14, 30, 7), tree("Oak3", -20, -18, 5),
            block("Bench", (4, GROUND_Y + 0.25, -6), (1.6, 0.5, 0.5), "wood"),
        ]),
        "ObjectsAir": prefab("ParkAir", [
            block("PylonWest", (-30, GROUND_Y + 4, 50), (0.6, 8, 0.6), "paint-yellow"),
            block("PylonEast", (30, GROUND_Y + 4, 50), (0.6, 8, 0.6), "paint-yellow"),
            *[balloon("Balloon%d" % n, *at) for n, at in enumerate(PARK_BALLOONS, 1)],
        ]),
        "ObjectsWater": prefab("ParkPond", [
            dict(water("PondWater", GROUND_Y + 0.02), scale=[0.1, 1, 0.1]),
            buoy("PondBuoy", 5, 5),
        ]),
    },
    car_field(),
]


def item_files(item):
    files = {
        "desc.txt": text(item["desc"]),
        "productId.txt": text([item["id"]]),
        "params.txt": text(item["params"]),
        "image.png": preview(*item["picture"]),
    }
    for kind in ("Prefab", "ObjectsBase", "ObjectsAir", "ObjectsWater"):
        if kind in item:
            files[kind + ".prefab"] = json_bytes(item[kind])
    if "prefab" in item:
        files["Prefab.prefab"] = json_bytes(item["prefab"])
    files.update(item.get("files", {}))  # a stock model's own meshes and materials
    return files


def generate(out):
    common = out / COMMON
    for folder in ("meshes", "textures", "materials"):
        (common / folder).mkdir(parents=True)
    (common / "meshes" / "box.obj").write_bytes(box_mesh())
    (common / "meshes" / "ground.obj").write_bytes(plane_mesh("ground", 400, 100))
    (common / "meshes" / "water.obj").write_bytes(plane_mesh("water", 400, 40))
    for name, pixel in TEXTURES.items():
        (common / "textures" / (name + ".png")).write_bytes(png(64, 64, pixel))
        (common / "materials" / (name + ".mat")).write_bytes(json_bytes(material(name)))
    for name, tree_ in common_prefabs().items():
        (common / (name + ".prefab")).write_bytes(json_bytes(tree_))

    write_effects(out)
    write_contact_materials(out)

    for kind, items in (("models", MODELS), ("landscapes", FIELDS)):
        index = [kind + "/" + item["folder"] for item in items]
        if kind == "models":
            index += ["models/" + folder for folder in FILE_MODELS]
        else:
            index += ["landscapes/" + folder for folder in COURSE_FIELDS]
        (out / kind).mkdir(parents=True, exist_ok=True)
        (out / kind / (kind + ".txt")).write_bytes(text(index))
        for item in items:
            folder = out / kind / item["folder"]
            folder.mkdir(parents=True)
            for name, data in item_files(item).items():
                (folder / name).write_bytes(data)

    for archive, content_ids in INIT_ARCHIVES.items():
        write_zip(out / archive, {content_id + "/options.txt": text(OPTIONS) for content_id in content_ids})


def write_effects(out):
    """The model's blob shadow and exhaust smoke with their meshes, textures and materials."""
    for folder in ("meshes", "textures", "materials"):
        (out / SHADOW / folder).mkdir(parents=True)
    for folder in ("textures", "materials"):
        (out / SMOKE / folder).mkdir(parents=True)
    (out / SHADOW / "meshes" / "Shadow1.obj").write_bytes(plane_mesh("Shadow1", 1, 1))
    (out / SHADOW / "textures" / "Shadow1.png").write_bytes(png(64, 64, soft_disc((0, 0, 0), 0.6, 1.5, 64)))
    (out / SHADOW / "materials" / "Shadow1.mat").write_bytes(json_bytes(shadow_material()))
    (out / "Shadow1.prefab").write_bytes(json_bytes(shadow_prefab()))
    (out / SMOKE / "textures" / "Smoke1.png").write_bytes(png(64, 64, soft_disc((255, 255, 255), 1.0, 2, 64)))
    (out / SMOKE / "materials" / "Smoke1.mat").write_bytes(json_bytes(smoke_material()))
    (out / SMOKE / "Smoke1.prefab").write_bytes(json_bytes(smoke_prefab()))


def write_contact_materials(out):
    """The wheel sphere's physics material and the water spray's droplet texture and particle materials."""
    (out / MATERIALS).mkdir(parents=True, exist_ok=True)
    (out / MATERIALS / "WheelColMat.physmat").write_bytes(json_bytes(wheel_collider_material()))
    (out / PARTICLES / "textures").mkdir(parents=True)
    (out / PARTICLES / "textures" / "Droplet.png").write_bytes(png(32, 32, soft_disc((225, 240, 255), 0.9, 1.5, 32)))
    for name in SPRAY_NAMES:
        (out / PARTICLES / (name + ".mat")).write_bytes(json_bytes(spray_material()))


def generated_paths(out):
    """Everything this script writes, so that a new run replaces exactly that."""
    paths = [out / COMMON, out / "models" / "models.txt", out / "landscapes" / "landscapes.txt"]
    paths += [out / SHADOW, out / SMOKE, out / "Shadow1.prefab", out / PARTICLES]
    paths += [out / MATERIALS / "WheelColMat.physmat"]  # the folder holds hand-made materials too
    paths += [out / "models" / item["folder"] for item in MODELS]
    paths += [out / "landscapes" / item["folder"] for item in FIELDS]
    return paths + [out / archive for archive in INIT_ARCHIVES]


def main():
    out = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT / "resources"
    for path in generated_paths(out):
        if path.is_dir():
            shutil.rmtree(path)
        elif path.exists():
            path.unlink()
    out.mkdir(parents=True, exist_ok=True)
    generate(out)
    print("shipped content written to", out)


if __name__ == "__main__":
    main()
