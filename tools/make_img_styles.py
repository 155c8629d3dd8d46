#!/usr/bin/env python3
"""Writes resources/img/styles.xml, the built-in display styles of IMG maps: a street and topographic map.

Colours are the day's, as AARRGGBB; the program dims them at dusk and by night. Pen widths and font sizes are pixels.
"""

import pathlib
from xml.sax.saxutils import quoteattr

OUT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "img" / "styles.xml"

styles = []


def style(element, **attributes):
    entry = (element, tuple(sorted(attributes.items())))
    if entry not in styles:
        styles.append(entry)
    return styles.index(entry)


def pen(color, width=1.0, dash=0):
    return style("PEN", COLOR=color, WIDTH=width, DASH=dash)


def brush(color, hatch=None):
    if hatch:
        return style("BRUSH", COLOR=color, HATCHCOLOR=hatch, TYPE=1)
    return style("BRUSH", COLOR=color)


def font(color, size, bold=False, italic=False):
    return style("FONT", COLOR=color, SIZE=size, STYLE=(1 if bold else 0) | (2 if italic else 0))


AREA_TEXT = font("0xFF5A5246", 11, italic=True)
WATER_TEXT = font("0xFF2F5F9A", 11, italic=True)
PARK_TEXT = font("0xFF3E6B2E", 11, italic=True)
STREET_TEXT = font("0xFF2B2B2B", 11)
MAJOR_TEXT = font("0xFF3A2200", 12, bold=True)
CONTOUR_TEXT = font("0xFF8A6A40", 10)
DEPTH_TEXT = font("0xFF3A6A9A", 10)
POI_TEXT = font("0xFF5A5A5A", 10)
PLACE_TEXT = font("0xFF1E1E1E", 14, bold=True)
TOWN_TEXT = font("0xFF262626", 12, bold=True)
NO_PEN = pen("0x00000000", 0)

areas = []  # code, fill, frame, text, priority, name
lines = []  # code, pen, frame, text, priority, name
points = []  # code, fill, pen, radius, text, priority, max scale, name


def area(types, fill, frame=None, text=AREA_TEXT, priority=100, hatch=None, name=None):
    for t in types:
        areas.append((t << 8, brush(fill, hatch), pen(frame, 1) if frame else None, text, priority, name))


def line(types, color, width, frame=None, frame_width=None, dash=0, text=STREET_TEXT, priority=100, name=None,
         vertex=1):
    for t in types:
        lines.append((t << 8, pen(color, width, dash), pen(frame, frame_width) if frame else None, text, priority,
                      name, vertex))


def point(codes, fill, ring="0xFFFFFFFF", radius=3, text=POI_TEXT, priority=100, max_scale=6000, name=None):
    for c in codes:
        points.append((c, brush(fill), pen(ring, 1), radius, text, priority, max_scale, name))


# Areas: large ones first (a higher priority value is drawn earlier, below).
area([0x4B], "0xFFFFFFE6", priority=250)
area([0x01, 0x02, 0x03], "0xFFF1ECE4", priority=240)
area([0x28, 0x32], "0xFFA9CCEB", "0xFF86B1DA", WATER_TEXT, 230)
area([0x52], "0xFFE6EDD8", priority=220)
area([0x53], "0xFFF2E8C8", priority=220)
area([0x4D], "0xFFF7FBFF", "0xFFB8D2EA", WATER_TEXT, 215)
area([0x14, 0x15, 0x16, 0x1E, 0x1F], "0xFFD3EBBC", "0xFFA9CF8E", PARK_TEXT, 210)
area([0x50], "0xFFBFDDA6", text=PARK_TEXT, priority=205)
area([0x4E], "0xFFDDEDC6", text=PARK_TEXT, priority=204)
area([0x4F], "0xFFDCE6BE", text=PARK_TEXT, priority=204)
area([0x51], "0xFFD6E9E4", text=WATER_TEXT, priority=203, hatch="0xFF8FB8C8")
area([0x04], "0xFFF2DCDC", "0xFFD9A9A9", priority=200)
area([0x07], "0xFFE3E1EC", "0xFFB9B5CC", priority=200)
area([0x0C], "0xFFE9DDE6", "0xFFCDB9C8", priority=200)
area([0x0D], "0xFFE7EBD2", "0xFFBFC89A", PARK_TEXT, 200)
area([0x17], "0xFFCDEBB4", "0xFFA3CF89", PARK_TEXT, 190, name="City Park")
area([0x18], "0xFFBDE3A8", "0xFF98C883", PARK_TEXT, 185)
area([0x19], "0xFFCFEBD1", "0xFF9FCBA3", PARK_TEXT, 185)
area([0x1A], "0xFFCBD9C6", "0xFF9FB39A", PARK_TEXT, 185)
area([0x08], "0xFFF4E0E0", "0xFFDAB8B8", priority=180)
area([0x0A], "0xFFF4EBCB", "0xFFD9C88F", priority=180)
area([0x0B], "0xFFF6DCDC", "0xFFDDAAAA", priority=180)
area([0x05, 0x06], "0xFFE9E9E9", "0xFFC4C4C4", priority=170)
area([0x09], "0xFFB6D5F0", "0xFF86B1DA", WATER_TEXT, 160)
area([0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45], "0xFFA9CCEB", "0xFF86B1DA", WATER_TEXT,
     150)
area([0x46, 0x47, 0x48, 0x49], "0xFFA9CCEB", "0xFF86B1DA", WATER_TEXT, 140)
area([0x4C], "0xFFC7DEF0", "0xFF86B1DA", WATER_TEXT, 140)
area([0x0E], "0xFFC9C9D2", priority=130)
area([0x13], "0xFFD9CEC3", "0xFFB8A99A", priority=120)

# Lines: minor ones first. Dashed lines are one pixel wide, which the painter draws many times faster. Roads have a casing, drawn under all fills.
line([0x1C, 0x1D], "0xFFA47BA8", 1, dash=3, text=None, priority=200)
line([0x1E], "0xFF9A5CA0", 1, dash=3, text=None, priority=200)
line([0x19, 0x2A], "0xFF8A8AC0", 1, dash=1, text=None, priority=200)
line([0x20], "0xFFC8A882", 0.8, text=CONTOUR_TEXT, priority=195, vertex=3)
line([0x21], "0xFFBF9C72", 1.1, text=CONTOUR_TEXT, priority=195, vertex=3)
line([0x22], "0xFFB08A5C", 1.5, text=CONTOUR_TEXT, priority=195, vertex=3)
line([0x23], "0xFF8FB4D8", 0.8, text=DEPTH_TEXT, priority=195, vertex=3)
line([0x24], "0xFF7AA6D0", 1.1, text=DEPTH_TEXT, priority=195, vertex=3)
line([0x25], "0xFF6596C4", 1.5, text=DEPTH_TEXT, priority=195, vertex=3)
line([0x15], "0xFF6E9FCB", 1, text=None, priority=190)
line([0x18], "0xFF6FA3D6", 1.3, text=font("0xFF2F5F9A", 10, italic=True), priority=185)
line([0x26], "0xFF6FA3D6", 1, dash=1, text=font("0xFF2F5F9A", 10, italic=True), priority=185)
line([0x1F], "0xFF6FA3D6", 3, text=font("0xFF2F5F9A", 11, italic=True), priority=180)
line([0x28], "0xFF8C8C8C", 1, dash=1, text=None, priority=175)
line([0x29], "0xFF7C7C7C", 0.8, text=None, priority=175)
line([0x2B], "0xFFC04040", 1, dash=2, text=None, priority=175)
line([0x27], "0xFFB9B9C4", 5, text=None, priority=170)
line([0x17], "0xFF9A8F84", 0.8, text=None, priority=168, name="Barrier")
line([0x16], "0xFFC8553D", 1, dash=2, priority=165)
line([0x0A], "0xFFB8905F", 1, dash=1, priority=160)
line([0x07], "0xFFFFFFFF", 2.2, "0xFFBDBDBD", 3.6, priority=150)
line([0x06], "0xFFFFFFFF", 3.6, "0xFFA9A9A9", 5.2, priority=140)
line([0x0C], "0xFFFFFFFF", 3.6, "0xFFA9A9A9", 5.2, priority=140)
line([0x08, 0x09], "0xFFF6CF7A", 3.4, "0xFFB98B3C", 5, priority=130)
line([0x05], "0xFFFFF3A8", 4.4, "0xFFA89B6C", 6, priority=120)
line([0x04], "0xFFFFF3A8", 4.2, "0xFFA89B6C", 5.8, priority=120)
line([0x03], "0xFFF9D56B", 4.8, "0xFFB38E36", 6.6, MAJOR_TEXT, 110)
line([0x0B], "0xFFF3B552", 4.4, "0xFFAE7325", 6.2, MAJOR_TEXT, 105)
line([0x02], "0xFFF3B552", 5.4, "0xFFAE7325", 7.4, MAJOR_TEXT, 100)
line([0x01], "0xFFE8893F", 6, "0xFF9C4E1E", 8, MAJOR_TEXT, 90)
line([0x14], "0xFFFFFFFF", 1, "0xFF6E6E6E", 2.6, dash=1, text=None, priority=80)
line([0x1A, 0x1B], "0xFF4A6CC8", 1, dash=1, text=font("0xFF2F4F9A", 10, italic=True), priority=80)

# Points: places are always named, other points only up close.
point(range(0x0100, 0x0500, 0x100), "0xFF303030", radius=4, text=PLACE_TEXT, priority=250, max_scale=None)
point(range(0x0500, 0x0A00, 0x100), "0xFF404040", radius=3, text=TOWN_TEXT, priority=245, max_scale=None)
point(range(0x0A00, 0x1200, 0x100), "0xFF505050", radius=2, text=font("0xFF303030", 11, bold=True), priority=240,
      max_scale=250000)
point([0x1400, 0x1500, 0x1E00, 0x2800], "0x00000000", "0x00000000", 0, font("0xFF6A5A6A", 12, italic=True), 230,
      max_scale=None)
point([0x6200, 0x1C0B], "0xFF5A8AC0", "0xFF3A6A9A", 1, DEPTH_TEXT, 150, max_scale=100000)
point([0x6300, 0x6616], "0xFF8A5A2A", "0xFF5A3A1A", 2, font("0xFF6A4A2A", 10), 150, max_scale=100000)
point([0x2A00], "0xFFE0803A", priority=120)
point([0x2B00], "0xFF3A6FC0", priority=120)
point([0x2C00, 0x2D00], "0xFFB05AA8", priority=120)
point([0x2E00], "0xFFC8563E", priority=120)
point([0x2F00], "0xFF6A6A6A", priority=110)
point([0x2F01, 0x4400], "0xFF8A3A8A", priority=125)
point([0x2F08, 0x2F17], "0xFF2E7BD0", "0xFF1F4F88", 3, priority=125, max_scale=12000)
point([0x2F0B, 0x4D00], "0xFF3A6FD0", priority=115)
point([0x3000, 0x3001, 0x3002, 0x4B00], "0xFFD03030", priority=130, max_scale=12000)
point([0x2C0B, 0x6404], "0xFF606060", priority=120)
point([0x6400, 0x6500, 0x6600], "0xFF7A7A7A", radius=2, priority=100)
point([0x6500 + s for s in (0x03, 0x0C, 0x0D, 0x10)], "0x00000000", "0x00000000", 0, WATER_TEXT, 140,
      max_scale=200000)
point([0x1600, 0x1700, 0x1800, 0x1900, 0x1A00, 0x1B00, 0x1C00], "0xFFD04A9A", priority=140, max_scale=100000)


def attrs(**values):
    return "".join(f" {k}={quoteattr(str(v))}" for k, v in values.items() if v is not None)


def text_of(value):
    return -1 if value is None else value


def main():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!-- Written by tools/make_img_styles.py: edit that, not this. -->',
           '<CORVANEGARMINDISPLAY NAME="Default" BACKGROUND="0x00B9FFFF">']
    for code, _, _, _, priority, name in areas:
        out.append(f"  <CODE{attrs(TYPE=0, CODETYPE=code >> 8, CODESUBTYPE=0, PRIORITY=priority, NAME=name)}/>")
    for code, _, _, _, priority, name, _ in lines:
        out.append(f"  <CODE{attrs(TYPE=1, CODETYPE=code >> 8, CODESUBTYPE=0, PRIORITY=priority, NAME=name)}/>")
    for code, _, _, _, _, priority, _, name in points:
        out.append(f"  <CODE{attrs(TYPE=2, CODETYPE=code >> 8, CODESUBTYPE=code & 0xFF, PRIORITY=priority, NAME=name)}/>")
    for element, values in styles:
        out.append(f"  <{element}{attrs(**dict(values))}/>")
    for code, fill, frame, text, _, _ in areas:
        out.append(f"  <AREA{attrs(CODE=code, BRUSH=fill, PEN=text_of(frame), DRAWFRAMES=str(frame is not None).lower(), FONT=text_of(text))}/>")
    for code, stroke, frame, text, _, _, vertex in lines:
        out.append(f"  <LINE{attrs(CODE=code, LINEPEN=stroke, FRAMEPEN=text_of(frame), DRAWFRAMES=str(frame is not None).lower(), FONT=text_of(text), LABELPOSITION=1, VERTEX=vertex, OPAQUEBACKGROUND='false', BOX='false')}/>")
    for code, fill, ring, radius, text, _, max_scale, _ in points:
        scales = {"MAXSCALE": max_scale, "MINSCALE": 0} if max_scale else {}
        out.append(f"  <POINT{attrs(CODE=code, BRUSH=fill, PEN=ring, RADIUS=radius, FONT=text_of(text), POSITION=1, **scales)}/>")
    # The fallbacks of codes without a style of their own.
    out.append(f"  <AREA{attrs(CODE=0, BRUSH=brush('0xFFE4E0D8'), PEN=pen('0xFFC8C0B4'), DRAWFRAMES='true', FONT=AREA_TEXT)}/>")
    out.append(f"  <LINE{attrs(CODE=0, LINEPEN=pen('0xFF8C8C8C', 1), FRAMEPEN=-1, DRAWFRAMES='false', FONT=STREET_TEXT, LABELPOSITION=1, VERTEX=1, OPAQUEBACKGROUND='false', BOX='false')}/>")
    out.append(f"  <POINT{attrs(CODE=0, BRUSH=brush('0xFF8C8C8C'), PEN=pen('0xFF505050'), RADIUS=2, FONT=POI_TEXT, POSITION=1, MAXSCALE=25000, MINSCALE=0)}/>")
    out.append("</CORVANEGARMINDISPLAY>")
    OUT.write_text("\n".join(out) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
