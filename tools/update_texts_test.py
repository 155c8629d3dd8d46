#!/usr/bin/env python3
"""Cases of the check that a translated cell keeps the placeholders, accelerator, tags and line breaks of its English,
and that no text of the code stands where the tables never see it."""
import tempfile
import unittest
from pathlib import Path
from unittest import mock

import update_texts
from update_texts import cell_faults, handed_keys, stray_keys, translation_faults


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


class TextsThatReachNoTable(unittest.TestCase):
    KEYS = ["G00150", "F0306310", "Palm.CopyTo", "Swiss01010", "SELVARIN-PW1-00010"]

    def test_literals_shaped_like_keys_that_no_table_holds(self):
        code = """const TItem Items[] = {{"F0306300", "Synchronize", 0},
                               {"g00150", "Known in another case", 1}};
            return {8, "Palm.Grey256", "256 Shades of Grey"};
            {"ch", "Swiss02000", "Switzerland"}, {"SELVARIN-PW2-00020", "Chart"};"""
        self.assertEqual(stray_keys(code, self.KEYS),
                         [(1, "F0306300"), (3, "Palm.Grey256"), (4, "Swiss02000"), (4, "SELVARIN-PW2-00020")])

    def test_literals_that_only_look_like_text(self):
        code = """Make<QCheckBox>(this, "SmallScaleCheckBox"); Setting{"Map", "VectorBufferWidth", 1024};
            FormatInvariant("GARMIN-AREA-%3.3d", type); const QString file = "MOB.BMP", backup = "Backup.new";
            Open("Waypoints.PWP"); Find("Export.TIF"); Abbreviation("Al.Oc"); "G0015"; "2000"; "Notes.txt";
            const char quote = '"'; Name("Q1234567");"""
        self.assertEqual(stray_keys(code, self.KEYS), [])

    def test_translate_of_a_key_handed_through(self):
        code = """void Check(const char* key, const char* message) { throw Error(Translate(key, message)); }
            for (const TItem& item : items) combo.addItem(Translate(item.Key, item.English), item.Code);
            for (const auto& [key, english, code] : items) Add(Translate(key, english));
            Show(Translate(tags[tag].first, tags[tag].second));
            Show(Translate(FindRegion(code)->Key, FindRegion(code)->English));
            Add(Translate(QString("SEL%1").arg(2400 + 10 * i, 5, 10, QChar('0')), groups[i]));"""
        self.assertEqual([line for line, _ in handed_keys(code)], [1, 2, 3, 4, 5, 6])

    def test_translate_of_literals_texts_and_keys_built_at_run_time(self):
        code = """Translate("G00150", "Change..."); Translate(item.Caption); Translate(TText{"G1", "A, b"});
            const QString key = FormatInvariant("GARMIN-POINT-%3.3d", type); Translate(key, english);
            Translate(LayerKey(info), info.Name); transform.Translate(-x, -y); QTransform::fromTranslate(a, b);
            Translate("G00150" "0", "Split" " literal");"""
        self.assertEqual(handed_keys(code), [])


if __name__ == "__main__":
    unittest.main()
