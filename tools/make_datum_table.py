#!/usr/bin/env python3
"""Writes resources/datums/ from the public-domain datum tables that come with GDAL (Debian: gdal-data).

The datums of the national grids are not here: the registry takes them from src/geodesy/datums/grid_datums.cpp.
"""
import csv
import re
import struct
import subprocess
import sys
import zlib
from collections import defaultdict
from pathlib import Path

TARGET = Path(__file__).resolve().parent.parent / "resources" / "datums"
WGS84_A = 6378137.0
WGS84_F = 1 / 298.257223563
SCRAMBLED, COMPRESSED, SEED = 0x40, 0x80, 0x5A
GROUPS = ["A", "B - D", "E - G", "H - K", "L - M", "N", "O - P", "Q - S", "T - Z"]

# Rows that the grid datums already hold, with their names there.
GRID_DATUMS = {
    "NAS-C": "North American 1927 (Mean Con US)",
    "NAS-E": "North American 1927 (Canada Mean)",
    "OHA-M": "Old Hawaiian (Mean)",
    "PUR": "Puerto Rico (P.R. and Virgin Islands)",
}
# Rows whose names are cut off, repeated or unclear in the source.
NAMES = {
    "BAT": "Djakarta (Indonesia)",
    "EUR-M": "European 1950 (Mean)",
    "EUR-7": "European 1950 (7 Parameter)",
    "INH-A1": "Indian 1975 (Thailand, revised)",
    "IST": "ISTS 073 Astro 1969 (Diego Garcia)",
    "OGB-M": "Ordnance GB 1936 (Mean)",
    "OGB-7": "Ordnance GB 1936 (7 Parameter)",
    "PRP-H": "Prov. S American 1956 (Venezuela)",
    "SGM": "Selvagem Grande 1938 (Salvage Is.)",
    "SPK-C": "S-42 (Pulkovo 1942) (Former Czechoslovakia)",
    "SPK-E": "S-42 (Pulkovo 1942) (Kazakhstan)",
    "TOY-B1": "Tokyo (South Korea, revised)",
}
# This row is garbled in the source; the values are those of NIMA TR8350.2.
MENDED_ROWS = {"SGM": ["SGM", "", "IN", "-289", "", "-124", "", "60"]}
ACRONYMS = {"CC", "DOS", "FRIG", "GB", "GUX", "IGN", "IN", "ISTS", "JTSK", "SIRGAS", "SW"}
# Chart codes beyond those that the rows give.
CHART_CODES = [
    ("NAR", "North American 1983", "North American 1983"),
    ("NAS", GRID_DATUMS["NAS-C"], "North American 1927"),
    ("WGC", "WGS72", "World Geodetic System 1972"),
    ("WGE", "WGS84", "World Geodetic System 1984"),
    ("ZYX", "", "Other Known Datum"),
]


def read_rows(path):
    return [next(csv.reader([line])) for line in path.read_text().splitlines()[1:] if line.strip()]


def family_name(source_name):
    capitals = source_name.split(",")[0]
    return re.sub(r"[A-Z]{2,}", lambda word: word[0] if word[0] in ACRONYMS else word[0].title(), capitals)


def datum_name(code, source_name):
    region = source_name.partition(",")[2].strip()
    return GRID_DATUMS.get(code) or NAMES.get(code) or family_name(source_name) + (f" ({region})" if region else "")


def datum_record(name, row, ellipsoids):
    axis, inverse_flattening = ellipsoids[row[2]]
    ellipsoid = [WGS84_A - axis, WGS84_F - 1 / inverse_flattening]
    translation = [float(row[column]) for column in (3, 5, 7)]
    if row[0].endswith("-7"):
        # The source turns the coordinate frame, the program the position; and its translation and scale lead
        # towards WGS84, the program's away from it. So all seven change sign.
        *rotation, scale = map(float, row[-4:])
        kind, values = 2, ellipsoid + [-value for value in translation + rotation + [scale * 1e6]]
    else:
        kind, values = 1, ellipsoid + translation
    return bytes([kind]) + name.encode("cp1252") + b"\0" + struct.pack(f"<{len(values)}d", *values)


def container(records):
    payload = bytearray(zlib.compress(records, 9))
    following = SEED
    for index in reversed(range(len(payload))):
        payload[index] ^= following
        following = payload[index]
    return b"C3" + bytes([SCRAMBLED | COMPRESSED, 0]) + struct.pack("<I", zlib.crc32(payload)) + payload


def grouped_records(records_by_name):
    stream = b""
    for group in GROUPS:
        stream += b"\0" + group.encode() + b"\0"
        for name in sorted(records_by_name, key=str.lower):
            if group[0] <= name[0] <= group[-1]:
                stream += records_by_name[name]
    return stream + b"\0"


def chart_codes(rows):
    """A region's code is its row's without the dash; a family's is that of its mean, or of its only row."""
    codes = {code: (code, name, description) for code, name, description in CHART_CODES}
    families = defaultdict(list)
    for code, source_name, *_ in rows:
        families[code[:3]].append(code)
    for code, source_name, *_ in rows:
        name = datum_name(code, source_name)
        if code.endswith("-M") or len(families[code[:3]]) == 1:
            codes.setdefault(code[:3], (code[:3], name, family_name(source_name) or name))
        if re.fullmatch(r"\w{3}-[A-Z]", code):
            codes.setdefault(code.replace("-", ""), (code.replace("-", ""), name, name))
    return sorted(codes.values())


def main():
    if len(sys.argv) > 1:
        source = Path(sys.argv[1])
    else:
        files = subprocess.check_output(["dpkg", "-L", "gdal-data"], text=True).split()
        source = next(Path(path).parent for path in files if path.endswith("gt_datum.csv"))
    ellipsoids = {row[-4]: (float(row[-3]), float(row[-1])) for row in read_rows(source / "gt_ellips.csv")}
    rows = [MENDED_ROWS.get(row[0], row) for row in read_rows(source / "gt_datum.csv")]
    records = {}
    for row in rows:
        name = datum_name(row[0], row[1])
        assert name not in records, name
        if row[0] not in GRID_DATUMS:
            records[name] = datum_record(name, row, ellipsoids)
    TARGET.mkdir(exist_ok=True)
    (TARGET / "datums.bin").write_bytes(container(grouped_records(records)))
    with open(TARGET / "chart_codes.csv", "w", newline="") as file:
        csv.writer(file, lineterminator="\n").writerows(chart_codes(rows))


if __name__ == "__main__":
    main()
