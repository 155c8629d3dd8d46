#!/usr/bin/env python3
"""Keeps resources/translations/<folder>.tsv in step with the keys and English texts in the code.

A row is a key and its twelve languages, tab-separated, and lives in the file of the topmost folder that uses the key.
The other languages' cells are kept. With --check nothing is written, and a table that is out of date, or a cell whose
placeholders, accelerator, tags or line breaks differ from its English, is an error. So is a text that would stay
English in every language: a literal shaped like the keys that reaches no row, because it stands where the tool does
not look, and a `Translate` of a key handed through a variable or a member, where a `TText` literal would do.
"""
import functools
import re
import sys
from collections import Counter
from xml.etree import ElementTree

from sources import ROOT, folder_uses, sources

TABLES = ROOT / "resources/translations"
IMG_TYPE_NAMES = ROOT / "resources/img/type_names.tsv"
IMG_STYLES = ROOT / "resources/img/styles.xml"
LITERAL = r'"(?:[^"\\\n]|\\.)*"'
USE = re.compile(rf'\b(?:Translate\(|TText(?:\s+\w+)?\s*(?:=\s*)?\{{)\s*"([^"]+)"\s*(?:,\s*((?:{LITERAL}\s*)+))?[)}},]')


LANGUAGES = ["English", "French", "German", "Swedish", "Spanish", "Hungarian", "Norwegian", "Italian", "Portuguese",
             "Croatian", "Finnish", "Greek"]
# Qt's %1..%99 and %L1 may change places in a translation; the C-style ones are filled in their order.
ARGUMENT = re.compile(r"%%|%L?[1-9][0-9]?|%n\b")
FORMAT = re.compile(r"%-?[0-9]*(?:\.[0-9]+)?[sdiuxXfFeEgGmnpc]")
TAG = re.compile(r"</?[A-Za-z][^<>]*>")
ENTITY = re.compile(r"&(?:[A-Za-z]+|#[0-9]+);")
ESCAPE = re.compile(r"\\.")


def accelerators(cell):
    """The characters that carry an accelerator, an & standing alone; && is a plain ampersand."""
    return [c for c in re.findall(r"&(.)", ENTITY.sub("", cell.replace("&&", ""))) if c != " "]


def cell_faults(english, cell):
    """What a translated cell lost or gained against its English: placeholders, accelerator, tags, line breaks."""
    faults = []
    bare = ARGUMENT.sub("", english), ARGUMENT.sub("", cell)
    if Counter(ARGUMENT.findall(english)) != Counter(ARGUMENT.findall(cell)):
        faults.append("placeholders %1..%9, %n or %% differ")
    if FORMAT.findall(bare[0]) != FORMAT.findall(bare[1]):
        faults.append("placeholders such as %s and %d differ")
    wanted, found = accelerators(english), accelerators(cell)
    if len(found) != len(wanted) or any(not c.isalpha() and c not in wanted for c in found):
        faults.append("needs exactly one & on a letter" if wanted else "has an & that the English lacks")
    if Counter(TAG.findall(english)) != Counter(TAG.findall(cell)):
        faults.append("HTML tags differ")
    if Counter(e.lower() for e in ESCAPE.findall(english)) != Counter(e.lower() for e in ESCAPE.findall(cell)):
        faults.append("line breaks or escapes differ")
    return faults


def translation_faults(folder, rows):
    """One line for each translated cell of a table that does not match its English."""
    faults = []
    for cells in rows:
        for language, cell in zip(LANGUAGES[1:], cells[2:]):
            if cell and (found := cell_faults(cells[1], cell)):
                faults.append(f"{folder}.tsv: {cells[0]} in {language} {', '.join(found)}")
    return faults


QUOTED = re.compile(rf"{LITERAL}|'(?:[^'\\\n]|\\.)*'")


def key_shape(text):
    """The family of a key, or None: "Palm." for "Palm.CopyTo", and "F9999999" for "F0306300". A file name such as
    "Anchor.BMP" or "Backup.new" is none."""
    if dotted := re.fullmatch(r"([A-Z][A-Za-z0-9]*)\.[A-Z][A-Za-z0-9]*[a-z][A-Za-z0-9]*", text):
        return dotted[1] + "."
    if re.fullmatch(r"[A-Z0-9][A-Za-z0-9_-]*[0-9]{2}", text) and re.search("[A-Za-z]", text):
        return re.sub("[0-9]", "9", text)
    return None


@functools.cache
def families(keys):
    """The upper-cased keys of a tuple and their shapes."""
    return {key.upper() for key in keys}, {key_shape(key) for key in keys} - {None}


def stray_keys(code, keys):
    """The literals of `code` shaped like one of `keys` that are none of them (case-blind), each with its line."""
    known, shapes = families(tuple(keys))
    found = []
    for literal in QUOTED.finditer(code):
        text = literal[0][1:-1]
        if literal[0][0] == '"' and text.upper() not in known and key_shape(text) in shapes:
            found.append((code.count("\n", 0, literal.start()) + 1, text))
    return found


CALL = re.compile(r"(?<![\w.>:])Translate\(")
LITERAL_ONLY = re.compile(rf"(?:{LITERAL}\s*)+")


def arguments(code, start):
    """The top-level arguments of the call whose parenthesis opens just before `start`."""
    found, depth, begin, at = [], 0, start, start
    while at < len(code):
        if quoted := QUOTED.match(code, at):
            at = quoted.end()
            continue
        if code[at] in "([{":
            depth += 1
        elif code[at] in ")]}":
            if depth == 0:
                return [*found, code[begin:at].strip()]
            depth -= 1
        elif code[at] == "," and depth == 0:
            found.append(code[begin:at].strip())
            begin = at + 1
        at += 1
    return found


def handed_keys(code):
    """(line, key) of each `Translate(key, english)` whose key is a member, a name that holds a literal handed in (a
    `const char*` or an element of a structured binding), or is put together there from a literal. A key that a
    function or a variable builds at run time is left alone."""
    passed = set(re.findall(r"\bconst\s+char\s*\*\s*(\w+)", code))
    for names in re.findall(r"\[\s*(\w+(?:\s*,\s*\w+)+)\s*\]\s*:", code):
        passed.update(re.split(r"\s*,\s*", names))
    found = []
    for call in CALL.finditer(code):
        given = arguments(code, call.end())
        key = given[0] if len(given) == 2 else ""
        assembled = re.search(LITERAL, key) and not LITERAL_ONLY.fullmatch(key)
        if re.search(r"(?:\.|->)\w+$", key) or key in passed or assembled:
            found.append((code.count("\n", 0, call.start()) + 1, given[0]))
    return found


def untranslated(keys):
    """A line for each text of the code that would reach no row of the tables."""
    faults = []
    for folder in folder_uses():
        for path, code in sources(folder):
            if path.stem == "translate" and path.parent.name == "core":
                continue
            faults += [f'{path}:{line}: "{text}" looks like a key but reaches no table; write it as a TText literal'
                       for line, text in stray_keys(code, keys)]
            faults += [f"{path}:{line}: Translate of {key}; write the key and English as a TText literal where it "
                       "is given" for line, key in handed_keys(code)]
    return faults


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


def img_type_names(faults):
    """The rows of the IMG map type names, whose keys the code forms at run time, in the table img_types.

    They come from the table of type names and from the names that the built-in display styles give their codes.
    """
    path = IMG_TYPE_NAMES.relative_to(ROOT)
    names = [line.split("\t") for line in IMG_TYPE_NAMES.read_text().splitlines() if line]
    kinds = ["AREA", "LINE", "POINT"]
    for code in ElementTree.parse(IMG_STYLES).getroot().iter("CODE"):
        kind, type_, subtype = (int(code.get(name, 0)) for name in ("TYPE", "CODETYPE", "CODESUBTYPE"))
        if "NAME" in code.attrib and 0 <= kind < len(kinds):
            key = f"GARMIN-{kinds[kind]}-{type_:03d}" + (f"-{subtype:03d}" if kind == 2 else "")
            names.append([key, code.get("NAME")])
    texts = {}
    for key, english in names:
        if (first := texts.setdefault(key.upper(), ("img_types", key, english, path)))[2] != english:
            faults.append(f'{key} is "{first[2]}" in {path} but "{english}" in {IMG_STYLES.relative_to(ROOT)}')
    return texts


def main(check):
    faults = []
    stored = {path.stem: path.read_text() for path in TABLES.glob("*.tsv")}
    rows = [line.split("\t") for table in stored.values() for line in table.splitlines()]
    if check:
        for folder, table in sorted(stored.items()):
            faults += translation_faults(folder, [line.split("\t") for line in table.splitlines()])
    translations = {cells[0].upper(): cells[2:] for cells in rows if cells[2:]}
    wanted = dict.fromkeys(stored, "")
    texts = texts_in_code(faults)
    if check:
        faults += untranslated([key for _, key, _, _ in texts.values()])
    for upper, (folder, key, english, _) in sorted((texts | img_type_names(faults)).items()):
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


if __name__ == "__main__":
    sys.exit(main("--check" in sys.argv))
