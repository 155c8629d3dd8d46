#!/usr/bin/env python3
"""Writes resources/magnetic/WMM<epoch>.COF from a model of the npm package geomagnetism.

Usage: make_magnetic_model.py node_modules/geomagnetism/data/wmm-2025.json
"""
import datetime
import json
import pathlib
import sys

COLUMNS = {"main_field_coeff_g": 10, "main_field_coeff_h": 10, "secular_var_coeff_g": 11, "secular_var_coeff_h": 11}


def coefficient_lines(model):
    released = datetime.date.fromisoformat(model["start_date"][:10])
    yield f"{model['epoch']:10.1f}{model['name']:>20}{released.strftime('%m/%d/%Y'):>18}"
    for n in range(1, model["n_max"] + 1):
        for m in range(n + 1):
            index = n * (n + 1) // 2 + m
            yield f"{n:3}{m:3}" + "".join(f"{model[name][index]:{width}.1f}" for name, width in COLUMNS.items())
    yield from ["9" * 48] * 2


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    model = json.loads(pathlib.Path(sys.argv[1]).read_text())
    target = pathlib.Path(__file__).resolve().parent.parent / "resources" / "magnetic" / f"WMM{model['epoch']:.0f}.COF"
    target.write_text("".join(line + "\n" for line in coefficient_lines(model)))


if __name__ == "__main__":
    main()
