#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "core/ui/library_browser.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "maplibrary/ui/library_window.h"
#include "support/app/journey.h"

namespace {

class LibraryMenus : public Journey {
protected:
    /// Pops up the map menu of the library window and, while it is open, has the library read again from its file,
    /// as the reload command does from any window; then chooses the entry of that name.
    void ChooseAfterReload(TMapLibraryPanel& panel, const QString& entry) {
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            Run("ReloadMapLibrary");
            if (QAction* action = menu->findChild<QAction*>(entry)) {
                action->trigger();
                chosen = true;
            }
            menu->close();
        });
        emit panel.Browser().ItemMenuRequested(panel.mapToGlobal(QPoint(40, 40)));
        QCoreApplication::processEvents();
        EXPECT_TRUE(chosen) << entry.toStdString();
    }
};

}  // namespace

TEST_F(LibraryMenus, UploadToGpsChosenAfterTheLibraryWasReadAgainLeavesOutTheMapsThatWentAway) {
    auto& library = App().Get<TMapLibrary>();
    const QString folder = QString("\\") + TMapLibrary::GarminFolder;
    TCvnMapInfo record;
    record.Name = "Alpine Roads";
    record.FileName = HomePath("alpine_roads.img");
    record.IsVectorMap = true;
    ASSERT_TRUE(library.AddMapToFolder(folder, record));
    library.SaveLibrary();
    Run("MapLibrary");
    library.SetCurrentFolder(*library.FindFolder(folder));
    Settle();
    TMapLibraryPanel& panel = App().Get<TCvnLibForm>().Panel();
    panel.Browser().Select({library.FindMapByPath(folder + R"(\Alpine Roads)")});
    ChooseAfterReload(panel, "UploadImgMap");
    Settle();
    // The record read again is another one: nothing is left to upload, and nothing is asked.
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(library.FindMapByPath(folder + R"(\Alpine Roads)"));
}
