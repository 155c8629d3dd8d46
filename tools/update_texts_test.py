#!/usr/bin/env python3
"""Cases of the check that a translated cell keeps the placeholders, accelerator, tags and line breaks of its English."""
import tempfile
import unittest
from pathlib import Path
from unittest import mock

import update_texts
from update_texts import cell_faults, translation_faults


class CellFaults(unittest.TestCase):
    def test_cells_that_keep_what_the_english_needs(self):
        for english, cell in [
            ("Delete %d waypoints?", "Supprimer %d points de route ?"),
            ("Move %1 to %2", "%2 : %1 verschieben"),
            ("%s of %d (%.0n K)", "%s sur %d (%.0n K)"),
            ("6% of 100%%", "6 % de 100%%"),
            ("&Waypoints", "&Wegpunkte"),
            ("&Waypoints", "Points de &route"),
            ("Tracks & routes", "Traces et routes"),
            ("<b>Depth</b> &amp; height", "<b>Profondeur</b> &amp; hauteur"),
            ("Line one\\nLine two", "Ligne un\\nligne deux"),
        ]:
            with self.subTest(cell=cell):
                self.assertEqual(cell_faults(english, cell), [])

    def test_cells_that_lose_or_gain_something(self):
        for english, cell, fault in [
            ("Delete %d waypoints?", "Supprimer des points de route ?", "%s and %d"),
            ("Found %s in %d", "Trouvé %d dans %s", "%s and %d"),
            ("Move %1 to %2", "%1 verschieben", "%1..%9"),
            ("Move %1 to %1", "%1 nach %2", "%1..%9"),
            ("100%%", "100%", "%1..%9"),
            ("&Waypoints", "Wegpunkte", "exactly one &"),
            ("&Waypoints", "&Weg&punkte", "exactly one &"),
            ("&Waypoints", "Punti di rotta &1", "exactly one &"),
            ("Waypoints", "&Wegpunkte", "lacks"),
            ("<b>Depth</b>", "<b>Profondeur", "HTML"),
            ("Line one\\nLine two", "Ligne un ligne deux", "line breaks"),
        ]:
            with self.subTest(cell=cell):
                self.assertTrue(any(fault in found for found in cell_faults(english, cell)), cell_faults(english, cell))

    def test_each_fault_names_the_table_the_key_and_the_language(self):
        rows = [["G1", "&Open %1", "&Ouvrir %1", "", "", "Abrir %1"], ["G2", "Close"], ["G3", "Close", "Fermer"]]
        self.assertEqual(translation_faults("app", rows),
                         ["app.tsv: G1 in Spanish needs exactly one & on a letter"])


class ImgTypeNames(unittest.TestCase):
    def rows(self, names, styles):
        with tempfile.TemporaryDirectory(dir=update_texts.ROOT) as folder:
            (Path(folder) / "names.tsv").write_text(names)
            (Path(folder) / "styles.xml").write_text(f"<CORVANEGARMINDISPLAY>{styles}</CORVANEGARMINDISPLAY>")
            with mock.patch.multiple(update_texts, IMG_TYPE_NAMES=Path(folder) / "names.tsv",
                                     IMG_STYLES=Path(folder) / "styles.xml"):
                faults = []
                texts = update_texts.img_type_names(faults)
                return {key: (table, english) for key, (table, _, english, _) in texts.items()}, faults

    def test_the_type_names_and_the_names_of_the_styles_become_rows_of_their_own_table(self):
        texts, faults = self.rows("GARMIN-AREA-001\tCity\nGARMIN-POINT-042-001\tAmerican Restaurant\n",
                                  '<CODE TYPE="1" CODETYPE="23" NAME="Barrier"/><CODE TYPE="2" CODETYPE="100"'
                                  ' CODESUBTYPE="3" NAME="Cemetery"/><CODE TYPE="0" CODETYPE="2"/>')
        self.assertEqual(faults, [])
        self.assertEqual(texts, {"GARMIN-AREA-001": ("img_types", "City"),
                                 "GARMIN-POINT-042-001": ("img_types", "American Restaurant"),
                                 "GARMIN-LINE-023": ("img_types", "Barrier"),
                                 "GARMIN-POINT-100-003": ("img_types", "Cemetery")})

    def test_a_style_that_renames_a_type_is_a_fault(self):
        _, faults = self.rows("GARMIN-AREA-019\tMan Made Area\n", '<CODE TYPE="0" CODETYPE="19" NAME="Building"/>')
        self.assertEqual(len(faults), 1)
        self.assertIn("GARMIN-AREA-019", faults[0])


if __name__ == "__main__":
    unittest.main()
