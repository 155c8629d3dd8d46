#!/usr/bin/env python3
"""Keeps resources/translations/<folder>.tsv in step with the keys and English texts in the code.

A row is a key and its twelve languages, tab-separated, and lives in the file of the topmost folder that uses the key.
The other languages' cells are kept. With --check nothing is written, and a table that is out of date is an error.
"""
import re
import sys

from sources import ROOT, folder_uses, sources

TABLES = ROOT / "resources/translations"
LITERAL = r'"(?:[^"\\\n]|\\.)*"'
USE = re.compile(rf'\b(?:Translate\(|TText(?:\s+\w+)?\s*(?:=\s*)?\{{)\s*"([^"]+)"\s*(?:,\s*((?:{LITERAL}\s*)+))?[)}},]')


def cell_of(literals):
    """The table's form of adjacent C++ literals, or None for a text that the table's escapes cannot hold."""
    text = "".join(literal[1:-1] for literal in re.findall(LITERAL, literals))
    text = re.sub(r"\\u([0-9A-Fa-f]{4})", lambda code: chr(int(code[1], 16)), text)
    text = re.sub(r"\\([\"'?])", r"\1", text)
    return None if re.search(r"\\[^nr]", text) else text


def texts_in_code(faults):
    """Maps each upper-cased key to (folder, key, English cell, path)."""
    texts, bare = {}, {}
    for folder in folder_uses():
        for path, code in sources(folder):
            for key, literals in USE.findall(code):
                cell = cell_of(literals)
                if cell is None:
                    faults.append(f"{path}: {key} holds a tab, a backslash or a byte escape; add those outside the text")
                elif not cell:
                    bare[key] = path
                elif (first := texts.setdefault(key.upper(), (folder, key, cell, path)))[2] != cell:
                    faults.append(f'{key} is "{first[2]}" in {first[3]} but "{cell}" in {path}')
    faults += [f"{path}: {key} has no English text" for key, path in bare.items() if key.upper() not in texts]
    return texts


def main(check):
    faults = []
    stored = {path.stem: path.read_text() for path in TABLES.glob("*.tsv")}
    rows = [line.split("\t") for table in stored.values() for line in table.splitlines()]
    translations = {cells[0].upper(): cells[2:] for cells in rows if cells[2:]}
    wanted = dict.fromkeys(stored, "")
    for upper, (folder, key, english, _) in sorted(texts_in_code(faults).items()):
        wanted[folder] = wanted.get(folder, "") + "\t".join([key, english, *translations.get(upper, [])]) + "\n"
    for folder, table in wanted.items():
        if table == stored.get(folder):
            continue
        if check:
            faults.append(f"{folder}.tsv is out of date: run tools/update_texts.py")
        else:
            TABLES.mkdir(parents=True, exist_ok=True)
            (TABLES / f"{folder}.tsv").write_text(table)
    return "\n".join(faults) or None


sys.exit(main("--check" in sys.argv))
