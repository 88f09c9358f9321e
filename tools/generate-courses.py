#!/usr/bin/env python3
"""Generates the shipped tile course (checked in): a boat and car field whose
course is built at run time from tiles, tile texts and gates.

    resources/landscapes/TileCourse/            desc, productId, image, params of the field
    resources/landscapes/TileCourse/TileManager the object that carries the course world
    resources/landscapes/TileCourse/Tiles/      tiles, gate tiles, WaterTemplate, level and gate texts
    resources/landscapes/TileCourse/materials/  the course's materials
    resources/Common/WallMaterials/WallMaterial the material the course gives its walls

Every tile is a 20 m square channel of water (the floor 1.5 m below the
surface, walls along the sides that do not join the next tile) at the
course's start height; the course runs toward +x through its gate tiles.
Sector n is an entry gate, level n ("CustomLevel<n>") and an exit gate; the
last level is the one without a text after it. The field is played as the
sector-target game: every straight tile carries a target to run through. Only the Python standard
library is used and the output is byte-for-byte reproducible. A run replaces
exactly what it writes.

    tools/generate-courses.py [resources-folder]
"""

import pathlib
import shutil
import sys

from content_files import text, json_bytes, png

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIELD = "landscapes/TileCourse"
TILES = FIELD + "/Tiles"
MATERIALS = FIELD + "/materials"
WALL_MATERIAL = "Common/WallMaterials"
BOX = "landscapes/Common/meshes/box"
TEXTURES = "landscapes/Common/textures/"
WATER_LAYER = 15

# Inside a tile's "Tile" node, which the course scales by 2: a 10 x 10 square there is 20 x 20 m.
HALF = 5.0
FLOOR_Y = -0.75      # 1.5 m of water under the surface at the tile's origin
WALL_HEIGHT = 1.25   # 2.5 m, from the floor to 1 m above the surface
SIDES = {"+z": (0, HALF), "-z": (0, -HALF), "+x": (HALF, 0), "-x": (-HALF, 0)}


def preview():
    """A 128 x 96 picture: sky, a water channel between two walls, a red gate bar."""
    def pixel(x, y):
        if y < 40:
            return (150, 190, 235, 255)
        if 60 <= x < 66 and 40 <= y < 70:
            return (200, 40, 35, 255)
        if 30 <= x < 98 and 48 <= y < 88:
            return (40, 95, 160, 255)
        return (170, 170, 165, 255)
    return png(128, 96, pixel)


def material(name, texture):
    return {"name": name, "shader": "Standard", "colors": {"_Color": [1, 1, 1, 1]},
            "textures": {"_MainTex": TEXTURES + texture}, "floats": {"_Glossiness": 0.1}}


def box(name, position, scale, mat, collider=True, trigger=False):
    node = {"name": name, "position": list(position), "scale": list(scale), "mesh": BOX,
            "materials": [MATERIALS + "/" + mat]}
    if collider:
        fields = {"center": [0, 0, 0], "size": [1, 1, 1]}
        if trigger:
            fields["isTrigger"] = True
        node["components"] = [{"type": "BoxCollider", "fields": fields}]
    return node


def wall(side):
    x, z = SIDES[side]
    along_x = side in ("+z", "-z")
    scale = (2 * HALF, WALL_HEIGHT, 0.2) if along_x else (0.2, WALL_HEIGHT, 2 * HALF)
    # The walls come in with a material named "Default...": the course gives them its wall material.
    return box("Wall" + side, (x, FLOOR_Y + WALL_HEIGHT / 2, z), scale, "wall-default")


def tile(name, walls, objects=(), gate=False):
    """A resource tile: floor square, walls on the given sides, the water volume and its surface."""
    parts = [box("Floor1x1sq", (0, FLOOR_Y - 0.05, 0), (2 * HALF, 0.1, 2 * HALF), "floor")]
    parts += [wall(side) for side in walls]
    parts.append({"name": "Water", "layer": WATER_LAYER, "position": [0, FLOOR_Y / 2, 0],
                  "components": [{"type": "BoxCollider", "fields": {"center": [0, 0, 0], "isTrigger": True,
                                                                    "size": [2 * HALF, -FLOOR_Y, 2 * HALF]}},
                                 {"type": "FluidVolume", "fields": {"density": 1000, "waveAmplitude": 0,
                                                                    "rigidbodyDrag": 1,
                                                                    "rigidbodyAngularDrag": 1}}]})
    parts.append(box("WaterSurface", (0, 0, 0), (2 * HALF, 0.01, 2 * HALF), "water", collider=False))
    root = {"name": name, "children": [{"name": "Tile", "children": parts},
                                       {"name": "TileObjects", "children": list(objects)}]}
    if gate:
        root["components"] = [{"type": "GateControl"}]
    return root


def buoy(name, x, z):
    return box(name, (x, 0.15, z), (0.3, 0.5, 0.3), "buoy")


def target(name, x, z):
    """A target of the sector game: a box just above the surface, and a trigger from the floor to above
    the box, so that a boat on the water and a car on the floor both hit it running down the channel."""
    marker = box("Marker", (0, 0.5, 0), (0.6, 0.6, 0.6), "target", collider=False)
    return {"name": name, "position": [x, -0.25, z], "children": [marker],
            "components": [{"type": "BoxCollider", "fields": {"center": [0, 0, 0], "size": [2.4, 1.3, 2.4],
                                                              "isTrigger": True}},
                           {"type": "Balloon"}]}


def bar(name, x):
    """A gate bar across the channel; lowered, it sinks below the floor."""
    return box(name, (x, 0.5, 0), (0.2, 0.3, 2 * HALF), "bar")


TILE_PREFABS = {
    # Straight along x: walls on the two sides.
    "Hor1": tile("Hor1", ["+z", "-z"], [target("Target1", 0, 0)]),
    "Buoys1": tile("Buoys1", ["+z", "-z"], [buoy("Buoy1", -2, 2), buoy("Buoy2", 2, -2)]),
    # Corners: RU enters through -x and leaves through +z, UR enters through -z and leaves through +x.
    "SECorner1": tile("SECorner1", ["+x", "-z"]),
    "NWCorner1": tile("NWCorner1", ["-x", "+z"]),
    # The gate: both bars on a straight tile, the gate component on its root.
    "Gate1": tile("Gate1", ["+z", "-z"], [bar("LGate", -3.5), bar("RGate", 3.5)], gate=True),
}

TEXTS = {
    "CustomGateL": ["// entry gate of every level", "LR-Gate1"],
    "CustomGateR": ["// exit gate of every level", "LR-Gate1"],
    "CustomLevel1": ["// a straight run", "LR-Hor1", "LR-Hor1"],
    "CustomLevel2": ["// a jog to the left and back to the course direction",
                     "LR-Hor1", "RU-SECorner1", "UR-NWCorner1", "LR-Hor1"],
    "CustomLevel3": ["// buoys to steer round", "LR-Buoys1", "LR-Hor1", "LR-Buoys1"],
}

FIELD_FILES = {
    "desc.txt": text(["Tile Course", "A water channel course with gates, built sector by sector", "Free"]),
    "productId.txt": text(["tilecourse1"]),
    "params.txt": text(["conentType 4", "gameType 2", "landPlaneFlag 0", "landHeliFlag 0", "landBoatFlag 1",
                        "landCarFlag 1", "modelStartPos 0 -1.6 0"]),
}


def generate(out):
    field = out / FIELD
    (field / "Tiles").mkdir(parents=True)
    (field / "materials").mkdir(parents=True)
    (out / WALL_MATERIAL).mkdir(parents=True, exist_ok=True)
    for name, data in FIELD_FILES.items():
        (field / name).write_bytes(data)
    (field / "image.png").write_bytes(preview())
    (field / "TileManager.prefab").write_bytes(json_bytes({"name": "TileManager",
                                                           "components": [{"type": "WorldControl"}]}))
    for name, texture in (("floor", "sand"), ("wall-default", "concrete"), ("water", "water"),
                          ("buoy", "paint-orange"), ("bar", "paint-red"), ("target", "paint-yellow")):
        mat = material("Default-Wall" if name == "wall-default" else name, texture)
        (field / "materials" / (name + ".mat")).write_bytes(json_bytes(mat))
    (out / WALL_MATERIAL / "WallMaterial.mat").write_bytes(json_bytes(material("WallMaterial", "paint-white")))
    (field / "Tiles" / "WaterTemplate.prefab").write_bytes(json_bytes(
        {"name": "WaterTemplate", "mesh": BOX, "materials": [MATERIALS + "/water"]}))
    for name, prefab in TILE_PREFABS.items():
        (field / "Tiles" / (name + ".prefab")).write_bytes(json_bytes(prefab))
    for name, lines in TEXTS.items():
        (field / "Tiles" / (name + ".txt")).write_bytes(text(lines))


def main():
    out = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT / "resources"
    for path in (out / FIELD, out / WALL_MATERIAL):
        if path.exists():
            shutil.rmtree(path)
    out.mkdir(parents=True, exist_ok=True)
    generate(out)
    print("tile course written to", out / FIELD)


if __name__ == "__main__":
    main()
