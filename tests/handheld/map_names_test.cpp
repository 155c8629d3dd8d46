/*
 * Checks how names for Pocket PC maps are cleaned, and how the upload dialog exports a selection
 * under such a name. The dialogs are modal, so a TDialogScript must be set up before the call that
 * opens one; its handler runs while the dialog is open, and a nested script answers what accept()
 * brings up in turn. The exported file is then opened as a map and compared with the size that the
 * scale dialog promised.
 */
#include "handheld/pocketpc/map_names.h"

#include <QGuiApplication>
#include <QLineEdit>

#include "geodesy/entry/number_edits.h"
#include "handheld/pocketpc/ui/pocketpc_dialogs.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "mapview/print/ui/print_dialogs.h"
#include "raster/cx4/cx4_map.h"
#include "support/dialog_script.h"
#include "support/mapview/map_view_test.h"
#include "support/test_support.h"

namespace {

TEST(PocketPcMapNames, CleanEachAsItsPlaceWants) {
    struct TCase {
        QString Name, Memory, Card, Dashed, Export;
    };
    // Memory and Card drop some characters where Export puts an underscore, and Dashed keeps
    // slashes and outer blanks. Card also stops at 31 characters: 30 y, two blanks and more are
    // cut to 30 y and one blank, and that blank goes too, so trimming has to come after the cut.
    const TCase cases[] = {
        {"Harbour: N/W", "Harbour_ N_W", "Harbour_ N_W", "Harbour- N/W", "Harbour_ N_W"},
        {" a$b*c;d?e\\f|g ", "abcdef_g", "abcdef_g", " a-b-c-d-e-f-g ", "a_b_c_d_e_f_g"},
        {"Tab\there", "Tabhere", "Tabhere", "Tab-here", "Tab_here"},
        {QString(40, 'x'), QString(40, 'x'), QString(31, 'x'), QString(40, 'x'), QString(40, 'x')},
        {QString(30, 'y') + "  z" + QString(8, 'w'), QString(30, 'y') + "  z" + QString(8, 'w'), QString(30, 'y'),
         QString(30, 'y') + "  z" + QString(8, 'w'), QString(30, 'y') + "  z" + QString(8, 'w')},
        {QString::fromUtf8("Fjärd · Ö"), QString::fromUtf8("Fjärd · Ö"), QString::fromUtf8("Fjärd · Ö"),
         QString::fromUtf8("Fjärd · Ö"), QString::fromUtf8("Fjärd · Ö")},
    };
    for (const TCase& each : cases) {
        EXPECT_EQ(CleanMapFileName(each.Name), each.Memory) << each.Name.toStdString();
        EXPECT_EQ(CleanMapFileName31(each.Name), each.Card) << each.Name.toStdString();
        EXPECT_EQ(DashMapName(each.Name), each.Dashed) << each.Name.toStdString();
        EXPECT_EQ(CleanExportMapName(each.Name), each.Export) << each.Name.toStdString();
    }
}

TEST(PocketPcMapExport, RefusesANameOfBlanks) {
    TMapKinds kinds;
    TCvnMap view(kinds);
    TPPCMapUploadDlg dialog(nullptr, &view, HomePath("exported"));
    // Without a map view the call returns false at once; no script is waiting here to answer a
    // dialog.
    EXPECT_FALSE(TPPCMapUploadDlg(nullptr, nullptr, HomePath("x")).ListMapFiles());
    TDialogScript script;
    script.Handle("PPCMapUploadDlg", [](QDialog& window) {
        auto& upload = static_cast<TPPCMapUploadDlg&>(window);
        upload.NameEdit().setText("   ");
        TDialogScript inner;
        inner.Message("Please enter a name for the Pocket PC map.");
        upload.accept();
        EXPECT_TRUE(upload.isVisible()) << "the dialog stays open";
        // The refused name keeps the dialog open, so it has to be closed here for ListMapFiles to
        // return.
        upload.reject();
    });
    EXPECT_FALSE(dialog.ListMapFiles());
}

class PocketPcVectorExport : public MapViewTest {};

/// A vector map's selection goes to the Pocket PC at the scale that the user chooses in "PDA Scale", starting from the
/// window's: the picture has the size that the dialog shows, and its edge is the selection's. Cancel there writes
/// nothing and leaves the dialog open.
TEST_F(PocketPcVectorExport, ASelectionOfAVectorMapIsDrawnAtTheScaleChosen) {
    // The corners lie 100 pixels apart each way in the window, so at the window's own scale the
    // picture should be about 100 pixels wide.
    const TLatLong first = At(150, 100), second = At(250, 200);
    View.SetSelection(first, second);
    const QString path = HomePath("exported/Island.CX4");
    // Runs one export in a fresh dialog. The answer sets up the script for what accept() will open
    // and may store the size shown there, which is returned for comparison with the file.
    const auto prepare = [&](const std::function<void(TDialogScript&, QSize&)>& answer) {
        TPPCMapUploadDlg dialog(nullptr, &View, HomePath("exported"));
        QSize shown;
        TDialogScript user;
        user.Handle("PPCMapUploadDlg", [&](QDialog& window) {
            auto& upload = static_cast<TPPCMapUploadDlg&>(window);
            upload.NameEdit().setText("Island");
            TDialogScript inner;
            answer(inner, shown);
            upload.accept();
            EXPECT_TRUE(inner.Finished());
            // Cancelling the scale leaves this dialog open, and ListMapFiles would not return
            // until it is closed.
            if (upload.isVisible()) upload.reject();
        });
        dialog.ListMapFiles();
        EXPECT_TRUE(user.Finished());
        return shown;
    };
    for (const int times : {1, 4}) {
        const QSize shown = prepare([&](TDialogScript& inner, QSize& size) {
            // The first round writes the file, so the second is asked about the existing name
            // before the scale.
            if (QFile::exists(path)) inner.Message("Map name already exists");
            inner.Accept("PalmScaleDlg", [&](QDialog& dialog) {
                // The user is asked without the wait cursor.
                EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
                auto& scale = Child<TCvnIntEdit>(dialog, "CvnIntEdit1");
                EXPECT_EQ(scale.Value(), View.GetVectorScale());
                // The value is a scale denominator: a quarter of it makes the picture four times
                // as wide, about 400 pixels.
                scale.SetValue(scale.Value() / times);
                size = dynamic_cast<TPalmScaleDlg&>(dialog).ImageSizeAt(scale.Value());
            });
        });
        const TCx4Map map(path);
        EXPECT_EQ(map.ImageSize(), shown);
        EXPECT_NEAR(shown.width(), 100 * times, 15 * times);
        // The island's pixel must lie at the same share of the picture as its position between the
        // selection's edges. Rows count southwards, hence the latitude is taken from the first
        // corner down. The tolerance of half a pixel grows with the enlargement.
        const TDoublePoint island = map.LatLonToPixel(TTestMap::Island);
        EXPECT_NEAR(
            island.X,
            shown.width() * (TTestMap::Island.Longitude - first.Longitude) / (second.Longitude - first.Longitude),
            0.5 * times);
        EXPECT_NEAR(island.Y,
                    shown.height() * (first.Latitude - TTestMap::Island.Latitude) / (first.Latitude - second.Latitude),
                    0.5 * times);
    }
    // With the file gone, its absence at the end proves that Cancel wrote nothing, and no question
    // about the name comes up.
    QFile::remove(path);
    prepare([](TDialogScript& inner, QSize&) { inner.Reject("PalmScaleDlg"); });
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
