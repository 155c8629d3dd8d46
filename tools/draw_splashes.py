#!/usr/bin/env python3
"""Draws the splash pictures into resources/splash. They hold no words: the splash screen writes those."""
import math
from pathlib import Path

WIDTH, HEIGHT = 640, 380
FOLDER = Path(__file__).resolve().parent.parent / "resources" / "splash"


def polygon(points, style):
    return f'<polygon points="{" ".join(f"{x:.1f},{y:.1f}" for x, y in points)}" {style}/>'


def polar(x, y, radius, degrees):
    return x + radius * math.sin(math.radians(degrees)), y - radius * math.cos(math.radians(degrees))


def contours(x, y, step, count, seed, ink):
    for ring in range(1, count + 1):
        def radius(degrees):
            a = math.radians(degrees)
            return step * ring * (1 + .16 * math.sin(2 * a + seed + ring * .13) + .08 * math.sin(3 * a + 2 * seed)
                                  + .04 * math.sin(7 * a + ring * .3))
        yield polygon([polar(x, y, radius(d), d) for d in range(0, 360, 3)],
                      f'fill="{ink}" fill-opacity=".035" stroke="{ink}" stroke-opacity=".2" stroke-width=".8"')


def compass(x, y, radius, ink, accent):
    for scale in (1, .84):
        yield f'<circle cx="{x}" cy="{y}" r="{radius * scale:.1f}" fill="none" stroke="{ink}" stroke-opacity=".6"/>'
    for degrees in range(0, 360, 5):
        inner = .88 if degrees % 30 == 0 else .95
        yield polygon([polar(x, y, radius * inner, degrees), polar(x, y, radius, degrees)],
                      f'stroke="{ink}" stroke-opacity=".7"')
    for degrees in (45, 135, 225, 315, 90, 180, 270, 0):
        tip = polar(x, y, radius * (.5 if degrees % 90 else .8), degrees)
        for side, opacity in ((-45, .95), (45, .5)):
            yield polygon([(x, y), tip, polar(x, y, radius * .15, degrees + side)],
                          f'fill="{ink if degrees else accent}" fill-opacity="{opacity * (.6 if degrees % 90 else 1):.2f}"')


def route(points, accent, fill):
    yield (f'<polyline points="{" ".join(f"{x},{y}" for x, y in points)}" fill="none" stroke="{accent}" '
           'stroke-width="2" stroke-dasharray="7 5"/>')
    for x, y in points[1:-1]:
        yield f'<circle cx="{x}" cy="{y}" r="4.5" fill="{fill}" stroke="{accent}" stroke-width="2"/>'
    x, y = points[-1]
    yield polygon([polar(x, y, r, 62 + d) for r, d in ((14, 0), (11, 140), (4, 180), (11, 220))], f'fill="{accent}"')


def draw(name, dark, light, ink, accent):
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" viewBox="0 0 {WIDTH} {HEIGHT}">',
        f'<defs><linearGradient id="sky" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="{dark}"/>'
        f'<stop offset="1" stop-color="{light}"/></linearGradient></defs>',
        f'<rect width="{WIDTH}" height="{HEIGHT}" fill="url(#sky)"/>',
        *contours(620, 330, 30, 9, 1.0, ink), *contours(130, 300, 20, 5, 4.0, ink),
        *route([(-10, 250), (90, 200), (205, 238), (290, 215), (352, 182)], accent, dark),
        *compass(502, 160, 100, ink, accent),
        f'<rect y="{HEIGHT - 74}" width="{WIDTH}" height="74" fill="{dark}" fill-opacity=".8"/>',
        "</svg>\n"]
    (FOLDER / f"{name}.svg").write_text("\n".join(parts))


draw("cvn_enc_splash", "#08213a", "#17628a", "#cfeaf5", "#ffb347")
draw("cvn_ob_splash", "#10291f", "#3a7355", "#dcf0dc", "#ffc857")
draw("cvn_img_small", "#ffffff", "#e2eaf0", "#3c5a72", "#d9772b")
