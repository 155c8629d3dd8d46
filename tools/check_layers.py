#!/usr/bin/env python3
"""Checks that each folder of src/ includes only from the folders above it that it declares to use, that no two
headers define a type of one name, which the linker would mix up without a word, and that no source file grows past
the size at which it stops being about one subject."""
import re
import sys

from sources import ROOT, folder_uses, sources

# A file larger than this is split along its seams: panes, instruments, tables as resources.
LARGEST_SOURCE = 40 * 1024

ORDER = """platform core geodesy maprecord raster mapview vector maplibrary elevation libraries gps exchange receivers
charts marine online places handheld editions app""".split()


def faults():
    uses = folder_uses()
    for folder in (ROOT / "src").iterdir():
        if folder.is_dir() and (folder.name not in uses or folder.name not in ORDER):
            yield f"src/{folder.name} is not a declared folder"
    reach = {}
    homes = {}
    for folder in filter(uses.__contains__, ORDER):
        reach[folder] = {folder}
        for used in filter(ORDER.__contains__, uses[folder]):
            if used not in reach:
                yield f"{folder} uses {used}, which does not lie above it"
            reach[folder] |= reach.get(used, set())
        for path, code in sources(folder):
            for included in re.findall(r'^#include "([^"]+)"', code, re.M):
                if included.split("/")[0] not in reach[folder] and not included.endswith(".moc"):
                    yield f"{path} includes {included}, but {folder} does not use that folder (src/CMakeLists.txt)"
            if (size := (ROOT / path).stat().st_size) > LARGEST_SOURCE:
                yield f"{path} is {size / 1024:.1f} KB, over {LARGEST_SOURCE // 1024} KB: split it along its seams"
            if str(path).endswith(".h"):
                for name in re.findall(r"^(?:struct|class|enum class|enum) (\w+) (?:final )?[:{]", code, re.M):
                    if homes.setdefault(name, path) != path:
                        yield f"{path} defines {name}, and so does {homes[name]}"


sys.exit("\n".join(faults()) or None)
