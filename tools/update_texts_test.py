#!/usr/bin/env python3
"""Cases of the check that a translated cell keeps the placeholders, accelerator, tags and line breaks of its English."""
import unittest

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


if __name__ == "__main__":
    unittest.main()
