#!/usr/bin/env python3
"""Writes the S-57 dictionary and the header of its codes from the s57*.csv tables of the gdal-data package.

Usage: make_s57_dictionary.py FOLDER_OF_THE_TABLES
"""
import csv
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FIRST_EXTENSION_CODE = 500
FIRST_MILITARY_CODE = 20000
SPELLING = {"whity": "withy", "clearence": "clearance", "pipline": "pipeline", "reguraly": "regularly"}
# Values of the catalogue's later supplements that the tables lack, as (attribute, value, words). Charts use them:
# floating booms, and the restrictions of regulated areas and cable areas.
SUPPLEMENT = [
    ("42", "10", "boom"),
    ("131", "16", "discharging prohibited"),
    ("131", "17", "discharging restricted"),
    ("131", "18", "industrial or mineral exploration/development prohibited"),
    ("131", "19", "industrial or mineral exploration/development restricted"),
    ("131", "20", "drilling prohibited"),
    ("131", "21", "drilling restricted"),
    ("131", "22", "removal of historical artifacts prohibited"),
    ("131", "23", "cargo transhipment (lightering) prohibited"),
    ("131", "24", "dragging prohibited"),
    ("131", "25", "stopping prohibited"),
    ("131", "26", "landing prohibited"),
    ("131", "27", "speed restricted"),
    ("187", "7", "floating"),
]


def rows(folder, name, code_column=0):
    with open(folder / name, encoding="latin-1", newline="") as table:
        return [row for row in csv.reader(table)
                if len(row) > 2 and row[code_column].isdigit() and int(row[code_column]) > 0]


def in_charts(table):
    """Navigational charts hold neither military layers nor cartographic objects, whose acronyms start with '$'."""
    return [row for row in table if int(row[0]) < FIRST_MILITARY_CODE and not row[2].startswith("$")]


def words(text):
    return " ".join(SPELLING.get(word, word) for word in text.split())


def enumeration(name, table):
    members = "".join(f"    {row[2]} = {row[0]},\n" for row in table
                      if int(row[0]) < FIRST_EXTENSION_CODE and row[2].isidentifier())
    return f"enum class {name} : std::uint16_t {{\n{members}}};\n"


def with_supplement(values):
    """Each added value follows the last value of its attribute; a value that the tables have is kept as it is."""
    known = {(row[0], row[1]) for row in values}
    merged = list(values)
    for attribute, value, text in SUPPLEMENT:
        if (attribute, value) in known:
            continue
        last = max(i for i, row in enumerate(merged) if row[0] == attribute)
        merged.insert(last + 1, [attribute, value, text])
    return merged


def main(folder):
    classes = in_charts(rows(folder, "s57objectclasses.csv"))
    attributes = in_charts(rows(folder, "s57attributes.csv"))
    lines = [("C", row[0], row[2], words(row[1])) for row in classes]
    lines += [("A", row[0], row[3], words(row[1])) for row in attributes]
    lines += [("V", row[0], row[1], words(row[2])) for row in with_supplement(rows(folder, "s57expectedinput.csv"))]
    lines += [("P", row[2], row[1], words(",".join(row[3:]))) for row in rows(folder, "s57agencies.csv", 2)]
    (ROOT / "resources/enc/dictionary.tsv").write_text("".join("\t".join(line) + "\n" for line in lines), "utf-8")
    (ROOT / "src/charts/s57/s57_codes.h").write_text(
        "// Written by tools/make_s57_dictionary.py.\n#pragma once\n\n#include <cstdint>\n\n"
        + enumeration("S57Class", classes) + "\n" + enumeration("S57Attr", attributes))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(Path(sys.argv[1]))
