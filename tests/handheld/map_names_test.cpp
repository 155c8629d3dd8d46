#include "handheld/pocketpc/map_names.h"

#include <QLineEdit>

#include "handheld/pocketpc/ui/pocketpc_dialogs.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

TEST(PocketPcMapNames, CleanEachAsItsPlaceWants) {
    struct TCase {
        QString Name, Memory, Card, Dashed, Export;
    };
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
    EXPECT_FALSE(TPPCMapUploadDlg(nullptr, nullptr, HomePath("x")).ListMapFiles());
    TDialogScript script;
    script.Handle("PPCMapUploadDlg", [](QDialog& window) {
        auto& upload = static_cast<TPPCMapUploadDlg&>(window);
        upload.NameEdit().setText("   ");
        TDialogScript inner;
        inner.Message("Please enter a name for the Pocket PC map.");
        upload.accept();
        EXPECT_TRUE(upload.isVisible()) << "the dialog stays open";
        upload.reject();
    });
    EXPECT_FALSE(dialog.ListMapFiles());
}

}  // namespace
