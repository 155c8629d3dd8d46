#include <QFileInfo>
#include <QTreeView>
#include <QTreeWidget>

#include "app/maps/map_opener.h"
#include "maplibrary/import/ui/import_map_dialog.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "platform/paths.h"
#include "support/app/journey.h"

namespace {

class MapImportJourney : public Journey {
protected:
    TMapLibrary& Library() { return App().Get<TMapLibrary>(); }
    TCvnMap& View() { return App().Get<TCvnMap>(); }
};

TEST_F(MapImportJourney, ChartsOfAFolderAreImportedUnderBsbAndOpen) {
    REQUIRE_SAMPLES();
    int listed = 0;
    User.Accept("ImportMapDlg", [&](QDialog& dialog) {
        auto& import = static_cast<TImportMapDlg&>(dialog);
        import.ScanFolder(SamplePath("bsb"));
        listed = import.RowCount();
        auto* list = import.findChild<QTreeWidget*>("MapList");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QString file = list->topLevelItem(i)->text(0);
            list->topLevelItem(i)->setSelected(file == "11361_4.KAP" || file == "SanDiego_2.KAP");
        }
        auto* tree = import.findChild<QTreeView*>("FolderTree");
        EXPECT_EQ(tree->currentIndex().data().toString(), "bsb");
        Screenshot(dialog, "import_bsb_charts");
    });
    const std::size_t before = Library().ItemCount();
    Run("ImportBsbCharts");
    ASSERT_TRUE(User.Finished());
    EXPECT_GE(listed, 6);
    ASSERT_EQ(Library().ItemCount(), before + 2);
    TCvnMapInfo* chart = Library().FindMapByFileName("11361_4.KAP");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Name, "11361_4  HEAD OF PASSES");
    EXPECT_TRUE(Library().PathOf(chart).contains("BSB")) << Library().PathOf(chart).toStdString();

    App().Get<TMapOpener>().OpenLibraryMap(*chart);
    EXPECT_EQ(FileNameOf(View().GetMapFileName()), "11361_4.KAP");
    Screenshot(Window(), "import_bsb_opened");

    // The folder is remembered for the next import.
    User.Reject("ImportMapDlg", [&](QDialog& dialog) {
        EXPECT_EQ(QFileInfo(static_cast<TImportMapDlg&>(dialog).LastFolder()).canonicalFilePath(),
                  QFileInfo(SamplePath("bsb")).canonicalFilePath());
    });
    Run("ImportBsbCharts");
}

}  // namespace
