#include <QTreeView>

#include "core/ui/library_browser.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "maplibrary/ui/library_window.h"
#include "online/maps/online_products.h"
#include "support/app/journey.h"

TEST_F(Journey, TheLibraryShowsTheOnlineFolderWhenItsMapsAreMadeAgain) {
    auto& library = App().Get<TMapLibrary>();
    const QString online = "\\" + OnlineFolderName();
    Run("MapLibrary");
    TLibraryBrowser& browser = App().Get<TCvnLibForm>().Panel().Browser();
    QTreeView& folders = browser.FolderView();
    const auto shown = [&] { return library.FolderAt(folders.currentIndex()); };
    // At the first start the four online maps are made, and shown.
    ASSERT_TRUE(library.FindFolder(online));
    EXPECT_EQ(shown(), library.FindFolder(online));
    Settle();
    Screenshot(App().Get<TCvnLibForm>(), "library_online_folder");

    // The user deletes the folder of one of them: it is made again, and the online folder is shown once more.
    const QString german = online + "\\German Topo Map";
    folders.setCurrentIndex(library.IndexOf(library.FindFolder(german)));
    ASSERT_EQ(shown(), library.FindFolder(german));
    folders.setFocus();
    User.Message("ALL its contents");
    QTest::keyClick(&folders, Qt::Key_Delete);
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(library.FindMapByPath(german + "\\German Topo Map"));
    EXPECT_EQ(shown(), library.FindFolder(online));
    EXPECT_EQ(browser.List().rowCount(), int(TMapLibrary::ItemsOf(*library.FindFolder(online)).size()));
}
