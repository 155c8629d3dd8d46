#!/usr/bin/env python3
"""Copies the icons that the code names in ToolIcon(...) from the npm package lucide-static into resources/icons.

The package is taken from the node_modules folder in NODE_PATH, or else fetched. With --check nothing is written, and
a missing icon is an error.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from sources import ROOT, folder_uses, sources

ICONS = ROOT / "resources/icons"
STROKE_WIDTH = "1.75"


def names_in_code():
    code = "".join(text for folder in folder_uses() for _, text in sources(folder))
    calls = re.findall(r"\bToolIcon\(([^;)]*)", code)
    return {name for call in calls for name in re.findall(r'"([a-z0-9-]+)"', call)}


def copy_icons(package, names):
    ICONS.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(package / "LICENSE", ICONS / "LICENSE")
    unknown = [name for name in names if not (package / f"icons/{name}.svg").exists()]
    for name in set(names) - set(unknown):
        drawing = re.sub(r'<!--.*?-->|class="[^"]*"', "", (package / f"icons/{name}.svg").read_text())
        drawing = drawing.replace("currentColor", "#000").replace('stroke-width="2"', f'stroke-width="{STROKE_WIDTH}"')
        (ICONS / f"{name}.svg").write_text(" ".join(drawing.split()) + "\n")
    return f"The icon family has no {', '.join(unknown)}" if unknown else None


def main(check):
    missing = sorted(name for name in names_in_code() if not (ICONS / f"{name}.svg").exists())
    if not missing:
        return None
    if check:
        return f"Icons are missing; run tools/update_icons.py: {', '.join(missing)}"
    if (package := Path(os.environ.get("NODE_PATH", "node_modules")) / "lucide-static").exists():
        return copy_icons(package, missing)
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["npm", "install", "--silent", "--prefix", folder, "lucide-static"], check=True)
        return copy_icons(Path(folder) / "node_modules/lucide-static", missing)


sys.exit(main("--check" in sys.argv))
