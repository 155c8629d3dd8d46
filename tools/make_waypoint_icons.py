#!/usr/bin/env python3
"""Writes resources/waypoint_icons: a drawing for each icon, and the table of the files that the program makes of it.

The glyphs come from the npm packages @mapbox/maki and @rapideditor/temaki, in the node_modules folder of NODE_PATH.
"""
import os
import re
import shutil
from pathlib import Path

from sources import ROOT

TARGET = ROOT / "resources/waypoint_icons"
MODULES = Path(os.environ.get("NODE_PATH", "node_modules"))
FAMILIES = {"maki": (MODULES / "@mapbox/maki", "LICENSE.txt"), "temaki": (MODULES / "@rapideditor/temaki", "LICENSE.md")}

SEA, LAND, TOWN, FOOD, ROAD = "#1565c0", "#2e7d32", "#6a4c93", "#d9660a", "#455a64"
RED, GREEN, BLUE, AMBER, BLACK, WHITE = "#d32f2f", "#1b9e3e", "#1e6fe0", "#f5b301", "#212121", "#fff"


def glyph(name, colour):
    """A family's glyph, white on a rounded square."""
    family, _, name = name.rpartition(":")
    text = (FAMILIES[family or "maki"][0] / f"icons/{name}.svg").read_text()
    side = float(re.search(r'viewBox="0 0 ([\d.]+)', text).group(1))
    outlines = [re.sub(r"(&#\w+;|\s)+", " ", outline) for outline in re.findall(r'\sd="([^"]+)"', text)]
    paths = "".join(f'<path d="{outline}"/>' for outline in outlines)
    return badge(colour, f'<g fill="#fff" transform="translate(4.5 4.5) scale({15 / side:g})">{paths}</g>')


def badge(colour, content):
    return f'<rect x="1.5" y="1.5" width="21" height="21" rx="5" fill="{colour}" stroke="#fff"/>{content}'


def shape(outline, colour):
    """A plain shape with a light halo and a dark edge, so that it shows on any map."""
    return (f'<g stroke-linejoin="round"><path d="{outline}" fill="#fff" stroke="#fff" stroke-width="3.5"/>'
            f'<path d="{outline}" fill="{colour}" stroke="{BLACK}"/></g>')


def dot(radius, colour):
    return (f'<circle cx="12" cy="12" r="{radius + 1.5}" fill="#fff" stroke="{BLACK}" stroke-opacity=".6"/>'
            f'<circle cx="12" cy="12" r="{radius}" fill="{colour}"/>')


def target(colour):
    rings = '<circle cx="12" cy="12" r="8"/><path d="M12 1.5v6m0 9v6M1.5 12h6m9 0h6"/>'
    return "".join(f'<g fill="none" stroke="{ink}" stroke-width="{width}" stroke-linecap="round">{rings}</g>'
                   for ink, width in [(WHITE, 4), (colour, 2)]) + f'<circle cx="12" cy="12" r="1.3" fill="{colour}"/>'


def buoy(colour, band=None):
    body = shape("M10 3h4l2.5 14H20v3H4v-3h3.500z", colour)
    return body + (f'<path d="M9.400 9h5.200l.8 4.500H8.600z" fill="{band}"/>' if band else "")


DIAMOND, SQUARE, FLAG = "M12 4l8 8-8 8-8-8z", "M6 6h12v12H6z", "M6 3l14 5-12 5v8H6z"
PIN = "M12 21C9 16 6 13 6 9a6 6 0 0 1 12 0c0 4-3 7-6 12z"
STROKES = 'fill="none" stroke="#fff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"'

# The icons that the program asks for by name: drawing, files, side in pixels.
MARKERS = {
    "waypoint": (dot(5, RED) + '<circle cx="12" cy="12" r="1.700" fill="#fff"/>', ["00000000"], 24),
    "position": (dot(7.5, BLUE) + '<circle cx="12" cy="12" r="2.500" fill="#fff"/>', ["00000001"], 24),
    "overboard": (dot(9.5, RED) + '<path d="M12 2v20M2 12h20" stroke="#fff" stroke-width="4" transform="rotate(45 12 12)"/>'
                  f'<circle cx="12" cy="12" r="4.500" fill="#fff" stroke="{BLACK}"/>', ["MOB"], 24),
    "track-point": (dot(5, AMBER), ["TRACK"], 24),
    "plot": (target(RED), ["PLOT"], 24),
    "plot-large": (target(RED), ["PlotLarge"], 32),
    "history": (target(ROAD), ["HIST"], 24),
    "marina": (glyph("temaki:sailboat", SEA), ["MARINA"], 24),
    "picture": (glyph("attraction", TOWN), ["MAPTECHPICTURE"], 24),
    "direction": (shape("M12 3l7 17-7-4-7 4z", AMBER), ["MAPTECHDIRECTION"], 24),
}

# The user's choice: name, drawing, Garmin symbol numbers.
SYMBOLS = [
    ("Anchor", glyph("harbor", SEA), [0]),
    ("Boat", glyph("temaki:boat", SEA), []),
    ("Boat Ramp", glyph("slipway", SEA), [150]),
    ("Buoy", glyph("temaki:buoy", SEA), [1, 9, 17]),
    ("Diving", glyph("temaki:scuba_diving", SEA), [4, 5]),
    ("Fish", glyph("aquarium", SEA), [7]),
    ("Light", glyph("lighthouse", SEA), [12]),
    ("Swimming", glyph("swimming", SEA), [163]),
    ("Dam", glyph("dam", SEA), [164]),
    ("Drinking Water", glyph("drinking-water", SEA), [154]),
    ("Wreck", badge(SEA, f'<path d="M5 17h14M7 17l-1-5 11 5M11 14l3-8M11.500 8l4 1.500" {STROKES}/>'), [19]),
    ("Buoy Amber", buoy(AMBER), [22, 28]), ("Buoy Black", buoy(BLACK), [23]), ("Buoy Blue", buoy(BLUE), [24]),
    ("Buoy Green", buoy(GREEN), [25]), ("Buoy Green Red", buoy(GREEN, RED), [26]),
    ("Buoy Green White", buoy(GREEN, WHITE), [27]), ("Buoy Red", buoy(RED), [29]),
    ("Buoy Red Green", buoy(RED, GREEN), [30]), ("Buoy Red White", buoy(RED, WHITE), [31]),
    ("Buoy White", buoy(WHITE), [33]),
    ("Diamond Green", shape(DIAMOND, GREEN), [2]), ("Diamond Red", shape(DIAMOND, RED), [3]),
    ("Square Blue", shape(SQUARE, BLUE), [8290]), ("Square Green", shape(SQUARE, GREEN), [15, 8291]),
    ("Square Red", shape(SQUARE, RED), [16, 8292]),
    ("Flag Blue", shape(FLAG, BLUE), [178, 8284]), ("Flag Green", shape(FLAG, GREEN), [8285]),
    ("Flag Red", shape(FLAG, RED), [8286]),
    ("Pin Blue", shape(PIN, BLUE), [8287]), ("Pin Green", shape(PIN, GREEN), [8288]), ("Pin Red", shape(PIN, RED), [8289]),
    ("Dot", dot(3, BLACK), [36]),
    ("Cross", badge(ROAD, f'<path d="M8 8l8 8m0-8l-8 8" {STROKES}/>'), [179]),
    ("Danger", glyph("danger", RED), [14]), ("Caution", glyph("caution", RED), [166]),
    ("Restricted", glyph("roadblock", RED), [165, 167]), ("First Aid", glyph("hospital", RED), [156]),
    ("Pharmacy", glyph("pharmacy", RED), [8212]),
    ("Camp", glyph("campsite", LAND), [151]), ("Caravan", glyph("temaki:camper_trailer", LAND), [8215]),
    ("Park", glyph("park", LAND), [159]), ("Forest", glyph("park-alt1", LAND), [8245]),
    ("Picnic", glyph("picnic-site", LAND), [160]), ("Viewpoint", glyph("viewpoint", LAND), [161]),
    ("Summit", glyph("mountain", LAND), [8246]), ("Trail", glyph("temaki:pedestrian", LAND), [175, 8196]),
    ("Hunting", glyph("temaki:hunting_blind", LAND), [171]), ("Skiing", glyph("skiing", LAND), [162, 8251]),
    ("Beach", glyph("beach", LAND), [8244]), ("Golf", glyph("golf", LAND), [8197]),
    ("Bicycle", glyph("bicycle", LAND), [8293]), ("Mine", glyph("temaki:pick_hammer", LAND), [174]),
    ("Geocache", glyph("gift", LAND), [8255]), ("Geocache Found", glyph("gift", FOOD), [8256]),
    ("Restaurant", glyph("restaurant", FOOD), [11]), ("Bar", glyph("beer", FOOD), [13]),
    ("Fast Food", glyph("fast-food", FOOD), [8208, 8213]), ("Shop", glyph("grocery", FOOD), [172, 8218]),
    ("House", glyph("home", TOWN), [10]), ("Bank", glyph("bank", TOWN), [6]), ("Lodging", glyph("lodging", TOWN), [173]),
    ("Toilets", glyph("toilet", TOWN), [152]), ("Shower", glyph("temaki:shower", TOWN), [153]),
    ("Telephone", glyph("telephone", TOWN), [155]), ("Information", glyph("information", TOWN), [157]),
    ("Town", glyph("city", TOWN), [8198, 8199, 8200]), ("Building", glyph("building", TOWN), [8234]),
    ("Church", glyph("religious-christian", TOWN), [8236]), ("Museum", glyph("museum", TOWN), [8211]),
    ("Post", glyph("post", TOWN), [8214]), ("School", glyph("school", TOWN), [8216]),
    ("Police", glyph("police", TOWN), [8249]),
    ("Fuel", glyph("fuel", ROAD), [8, 8220]), ("Car", glyph("car", ROAD), [170]),
    ("Parking", glyph("parking", ROAD), [158]), ("Exit", glyph("entrance", ROAD), [177]),
    ("Bridge", glyph("bridge", ROAD), [8233]), ("Tunnel", glyph("tunnel", ROAD), [8243]),
    ("Airport", glyph("airport", ROAD), [16384]), ("Tower", glyph("communications-tower", ROAD), [37, 16391]),
]
MARKER_SYMBOLS = {"waypoint": [18], "overboard": [21]}
# The sixteen symbols of the oldest receivers, by number.
OLD_SYMBOLS = "dot house fuel car fish boat anchor wreck exit danger flag-blue camp cross hunting first-aid trail".split()


def main():
    icons = {name: (drawing, files, side, MARKER_SYMBOLS.get(name, [])) for name, (drawing, files, side) in MARKERS.items()}
    icons |= {name.lower().replace(" ", "-"): (drawing, [name], 24, numbers) for name, drawing, numbers in SYMBOLS}
    shutil.rmtree(TARGET, ignore_errors=True)
    TARGET.mkdir()
    for family, (package, licence) in FAMILIES.items():
        shutil.copyfile(package / licence, TARGET / f"LICENSE-{family}")
    table = []
    for name, (drawing, files, side, numbers) in icons.items():
        (TARGET / f"{name}.svg").write_text(
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" viewBox="0 0 24 24">{drawing}</svg>\n')
        files = files + [f"Garmin/{model}/{number:05}" for model in ["Garmin", "Garmin60C"] for number in numbers]
        if name in OLD_SYMBOLS:
            files += [f"GAR2+{OLD_SYMBOLS.index(name):03}", f"Garmin/IIPlus/{OLD_SYMBOLS.index(name):05}"]
        table.append("\t".join([name] + [f"{file}.BMP" for file in files]) + "\n")
    (TARGET / "files.tsv").write_text("".join(table))


main()
