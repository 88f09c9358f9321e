#!/usr/bin/env python3
"""Generates the sample content-server tree in content-server/ (checked in).

The tree is what a static content server holds: the bootstrap file, the common
content folder "common-v6" with "options.txt", the model and field lists of
each edition and one folder per item ("desc.txt", "params.txt", "image.jpg"
and the content file: "Archive.zip" for a zip item, an asset bundle for the
others), plus "import/" with a model archive and a list for the import screen.

Output is byte-for-byte reproducible: zips are stored (no compression) with a
fixed timestamp and sorted entries; pictures come from tools/MakeJpeg.cpp,
built here with CMake in a temporary folder.

    tools/generate-content-server.py [output-folder]
"""

import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

from content_files import text

ROOT = pathlib.Path(__file__).resolve().parent.parent
TOOLS = ROOT / "tools"
CONTENT_FOLDER = "common-v6"
BOOTSTRAP_ROOT = "http://127.0.0.1:8000"  # scripts/serve-content's default port
FIXED_TIME = (2020, 1, 1, 0, 0, 0)
BUNDLE_NAMES = ("bundle-mobile.zip", "bundle-desktop.zip")

# A one-quad AC3D body: enough for the model loader to find "body".
BODY_AC = """AC3Db
MATERIAL "paint" rgb 0.8 0.2 0.2  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0
OBJECT world
kids 1
OBJECT poly
name "body"
numvert 4
-0.5 0 -1
0.5 0 -1
0.5 0 1
-0.5 0 1
numsurf 1
SURF 0x10
mat 0
refs 4
0 0 0
1 1 0
2 1 1
3 0 1
kids 0
"""

# id, location, format letter ("" = list line without one), kind ("model"/"field"),
# description lines, parameter lines, picture colour, extra server files.
ITEMS = [
    {
        "id": "trainer1", "location": "ModelPlanes/Trainer", "format": "z",
        "desc": ["Trainer", "A high-wing trainer made of files", "Free"],
        "params": ["modelType 1", "mass 1.2", "wingSpan 1.4", "landPlaneFlag 1"],
        "colour": (200, 40, 40),
    },
    {
        "id": "hornet1", "location": "ModelHelis/Hornet", "format": "",
        "desc": ["Hornet", "A small collective-pitch helicopter", "Free"],
        "params": ["$Helis heliBase", "modelType 0", "mass 0.9", "rotorRpm 2600"],
        "colour": (230, 180, 30),
        "extra": {"heliBase.txt": ["mainRotorBlades 2", "tailRotorBlades 2"]},
    },
    {
        "id": "skiff1", "location": "ModelBoats/Skiff", "format": "a",
        "desc": ["Skiff", "A fast electric boat", "Free"],
        "params": ["modelType 2", "mass 1.5", "hullLength 0.8"],
        "colour": (40, 90, 220),
    },
    {
        "id": "buggy1", "location": "ModelCars/Buggy", "format": "",
        "desc": ["Buggy", "An off-road buggy", "Free"],
        "params": ["modelType 3", "mass 1.8", "wheelRadius 0.05"],
        "colour": (60, 160, 60),
    },
    {
        "id": "meadow1", "location": "Landscapes/Meadow", "format": "", "field": True,
        "desc": ["Meadow", "A flat grass field", "Free"],
        "params": ["conentType 3", "landPlaneFlag 1", "landHeliFlag 1", "landBoatFlag 0", "landCarFlag 0"],
        "colour": (90, 200, 90),
    },
    {
        "id": "lake1", "location": "Landscapes/Lake", "format": "", "field": True,
        "desc": ["Lake", "A lake with a beach", "Free"],
        "params": ["conentType 6", "landPlaneFlag 0", "landHeliFlag 0", "landBoatFlag 1", "landCarFlag 0"],
        "colour": (60, 140, 200),
    },
]

# List file names of each edition (models, fields) and the item ids they list.
EDITIONS = [
    ("V335modelsAllANDR-V1.txt", "V335landscapesAllANDR-V1.txt",
     ["trainer1", "hornet1", "skiff1", "buggy1"], ["meadow1", "lake1"]),
    ("V335modelsPlaneANDR-V1.txt", "V335landscapesPlaneANDR-V1.txt", ["trainer1"], ["meadow1"]),
    ("V335modelsHeliANDR-V1.txt", "V335landscapesHeliANDR-V1.txt", ["hornet1"], ["meadow1"]),
    ("V335modelsBoatsANDR-V1.txt", "V335landscapesBoatsANDR-V1.txt", ["skiff1"], ["lake1"]),
    ("V335modelsNorvikRC.txt", "V335landscapesNorvikRC.txt",
     ["trainer1", "hornet1", "skiff1", "buggy1"], ["meadow1", "lake1"]),
]

OPTIONS = [
    "andrHeliAP 120 3 60 2 30 5 0",
    "andrPlaneAP 120 3 60 2 30 5 0",
    "andrBoatAP 120 3 60 2 30 5 0",
    "andrAllAP 120 3 60 2 30 5 1",
    "reviewParams 5 3 10",
]


def write_zip(path, entries):
    """entries: {name: bytes}; folder entries end in "/" and map to None."""
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_STORED) as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.create_system = 3  # unix, so the mode bits below are read
            if name.endswith("/"):
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                info.external_attr = 0o100644 << 16
                archive.writestr(info, entries[name])


def build_jpeg_tool(work):
    build = work / "tools-build"
    subprocess.run(["cmake", "-S", str(TOOLS), "-B", str(build)], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build)], check=True, stdout=subprocess.DEVNULL)
    return build / "rcsim_make_jpeg"


def jpeg(tool, path, colour, size=(128, 96)):
    subprocess.run([str(tool), str(path), str(size[0]), str(size[1])] + [str(c) for c in colour], check=True)


def bundle_entries(item):
    name = item["desc"][0]
    prefab = {"name": name, "children": [{"name": "body"}]}
    assets = [{"name": "Prefab", "type": "prefab", "file": "Prefab.prefab"}]
    entries = {"Prefab.prefab": json.dumps(prefab, indent=2, sort_keys=True).encode("utf-8")}
    if item.get("field"):
        objects = {"name": name + "Objects", "children": [{"name": "windsock", "position": [5, 0, 5]}]}
        entries["ObjectsBase.prefab"] = json.dumps(objects, indent=2, sort_keys=True).encode("utf-8")
        assets.append({"name": "ObjectsBase", "type": "prefab", "file": "ObjectsBase.prefab"})
    else:
        crashed = {"name": name + "Crashed", "children": [{"name": "body", "rotation": [0, 0, 90]}]}
        entries["PrefabCrashed.prefab"] = json.dumps(crashed, indent=2, sort_keys=True).encode("utf-8")
        assets.append({"name": "PrefabCrashed", "type": "prefab", "file": "PrefabCrashed.prefab"})
    manifest = {"name": item["id"], "assets": assets}
    entries["manifest.json"] = json.dumps(manifest, indent=2, sort_keys=True).encode("utf-8")
    return entries


def model_files(folder, item, tool, work):
    """Entries of a model made of files below `folder` ("data/" or "Glider/")."""
    picture = work / (item["id"] + "-inner.jpg")
    jpeg(tool, picture, item["colour"], (64, 48))
    return {
        folder: None,
        folder + "params.txt": text(item["params"]),
        folder + "desc.txt": text(item["desc"][:2]),
        folder + "image.jpg": picture.read_bytes(),
        folder + "body.ac": BODY_AC.encode("utf-8"),
    }


def list_line(item):
    words = [item["id"], item["location"]]
    if item["format"]:
        words.append(item["format"])
    return " ".join(words)


def generate(out, tool, work):
    common = out / CONTENT_FOLDER
    common.mkdir(parents=True)
    (out / "contentAndroidServerURL.txt").write_bytes(text([BOOTSTRAP_ROOT]))
    (common / "options.txt").write_bytes(text(OPTIONS))
    by_id = {item["id"]: item for item in ITEMS}
    for models, fields, model_ids, field_ids in EDITIONS:
        (common / models).write_bytes(text([list_line(by_id[i]) for i in model_ids]))
        (common / fields).write_bytes(text([list_line(by_id[i]) for i in field_ids]))

    for item in ITEMS:
        folder = common / item["location"]
        folder.mkdir(parents=True)
        (folder / "desc.txt").write_bytes(text(item["desc"]))
        (folder / "params.txt").write_bytes(text(item["params"]))
        for name, lines in item.get("extra", {}).items():
            (folder / name).write_bytes(text(lines))
        jpeg(tool, folder / "image.jpg", item["colour"])
        if item["format"] == "z":
            write_zip(folder / "Archive.zip", model_files("data/", item, tool, work))
        else:
            for bundle in BUNDLE_NAMES:
                write_zip(folder / bundle, bundle_entries(item))

    glider = {
        "id": "Glider", "desc": ["Glider", "A thermal glider to import"],
        "params": ["modelType 1", "mass 0.6", "wingSpan 2.0"], "colour": (220, 220, 240),
    }
    imports = out / "import"
    imports.mkdir()
    write_zip(imports / "Glider.zip", model_files("Glider/", glider, tool, work))
    (imports / "models.lst").write_bytes(text([BOOTSTRAP_ROOT + "/import/Glider.zip"]))


def main():
    out = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT / "content-server"
    with tempfile.TemporaryDirectory() as temp:
        work = pathlib.Path(temp)
        tool = build_jpeg_tool(work)
        staged = work / "tree"
        generate(staged, tool, work)
        if out.exists():
            shutil.rmtree(out)
        shutil.copytree(staged, out)
    print("content-server tree written to", out)


if __name__ == "__main__":
    main()
