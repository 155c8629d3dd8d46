/*
 * Exercises the folder tree together with the browser that shows it, so that changes to the tree
 * are also checked in the visible list. The fixture builds both anew for each test, and two model
 * testers watch the tree and the list during every change. Tests fill the tree through Add or
 * FolderOfPath, change it, and compare the resulting paths and rows as text.
 */
#include "core/library/folder_tree.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include "core/ui/library_browser.h"
#include "platform/errors.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

struct TThing {
    QString Name;
    double Size = 0;
};

class FolderTree : public testing::Test {
protected:
    FolderTree() { Browser.show(); }

    // Folders missing from the path are created on the way, so a test needs no separate step for
    // them.
    TThing& Add(const QString& path, const QString& name, double size = 0) {
        return Tree.Add(Tree.FolderOfPath(path), std::make_shared<TThing>(name, size));
    }

    QStringList Paths() const {
        QStringList paths;
        for (const TFolder* folder : Tree.Folders()) paths << folder->Path();
        return paths;
    }

    QStringList Listed() {
        Settle();
        QStringList names;
        for (int row = 0; row < Browser.List().rowCount(); ++row)
            names << Browser.List().index(row, 0).data().toString();
        return names;
    }

    // Needs an open name editor in the view, so EditItemName comes first. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void TypeName(QTreeView& view, const QString& name) {
        auto* editor = view.findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
    }

    // The order of these members matters: the browser refers to the tree and the testers to both,
    // so the tree is built first and destroyed last.
    TItemTree<TThing> Tree{&TThing::Name, [](TThing& thing, const QString& name) { thing.Name = name; }};
    TLibraryBrowser Browser{Tree,
                            {{.Title = "Name", .Text = OfItem<TThing>(&TThing::Name)},
                             {.Title = "Size", .Number = OfItem<TThing>(&TThing::Size)}},
                            nullptr};
    // In Fatal mode a broken model rule ends the program at the change that caused it.
    QAbstractItemModelTester TreeRules{&Tree, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester ListRules{&Browser.List(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(FolderTree, KeepsFoldersInOrderAndTheirNamesUnique) {
    // Names match whatever their case and keep their first spelling: "Tracks\\B\\deep" lands in
    // the existing b. The leading backslash is optional.
    for (const char* path : {"Palm", "\\Tracks\\b", "tracks\\A", "Tracks\\B\\deep", "Tracks\\c"})
        Tree.FolderOfPath(path);
    EXPECT_EQ(Paths().join(' '), R"(\Tracks \Tracks\A \Tracks\b \Tracks\b\deep \Tracks\c \Palm)");

    TFolder& a = *Tree.FindFolder("TRACKS\\a");
    TFolder& b = *Tree.FindFolder("Tracks\\b");
    // Refused in turn: a name that a sibling has in another case, a name with the path separator,
    // a move into the folder's own child, and a path that names no folder.
    EXPECT_THROW(Tree.RenameFolder(a, "B"), ECorvane);
    EXPECT_THROW(Tree.RenameFolder(a, "x\\y"), ECorvane);
    EXPECT_THROW(Tree.MoveFolder(b, *b.FindChild("deep")), ECorvane);
    EXPECT_THROW(Tree.FolderOfPath("\\"), ECorvane);

    Tree.RenameFolder(a, "bb");
    Tree.MoveFolder(*Tree.FindFolder("Tracks\\c"), b);
    Tree.AddNewFolder(a);
    EXPECT_EQ(Tree.AddNewFolder(a).Name(), "New Folder (1)");
    // Removes both new folders but keeps the folder it is called on, so the empty bb is still
    // listed.
    Tree.DeleteEmptyFolders(a);
    EXPECT_EQ(Paths().join(' '), R"(\Tracks \Tracks\b \Tracks\b\c \Tracks\b\deep \Tracks\bb \Palm)");
}

TEST_F(FolderTree, RemovingAFolderAnnouncesItsItemsAndMovesOn) {
    // After the removal this pointer serves only as a key to look up. The test does not read
    // through it.
    const TThing* gone = &Add("Top\\a\\below", "one");
    Add("Top\\a", "two");
    Add("Top\\b", "three");
    Tree.SetCurrentFolder(*Tree.FindFolder("Top\\a\\below"));
    QStringList announced;
    // PathOf still works inside the handler because the announcement comes before the item leaves
    // the tree. Items in deeper folders are announced first.
    Tree.On(&TFolderTree::ItemRemoving, &Tree, [&](TThing& thing) { announced << Tree.PathOf(&thing); });

    Tree.RemoveFolder(*Tree.FindFolder("Top\\a"));

    EXPECT_EQ(announced.join(' '), R"(\Top\a\below\one \Top\a\two)");
    EXPECT_EQ(Tree.FolderOf(gone), nullptr);
    // The current folder was inside the removed one, and the list has moved on to its neighbour
    // Top\b.
    EXPECT_EQ(Listed(), QStringList{"three"});
    Tree.Clear();
    EXPECT_EQ(Tree.CurrentFolder(), nullptr);
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(FolderTree, TheSelectionStaysWithItsItemWhileTheListChanges) {
    TThing& m = Add("Top", "m", 3);
    TThing& z = Add("Top", "Z", 2);
    Browser.Select({&m});
    Add("Top", "a", 10);
    EXPECT_EQ(Listed().join(' '), "a m Z");
    Browser.ItemView().sortByColumn(1, Qt::AscendingOrder);
    // Sizes sort as numbers, 2, 3, 10. As text, 10 would come first.
    EXPECT_EQ(Listed().join(' '), "Z m a");
    Tree.RemoveItem(&z);
    // m has moved from row 0 to row 1 and back, so a selection kept by row would have been lost on
    // the way.
    EXPECT_EQ(Browser.SelectedIds(), std::vector<TItemId>{&m});
}

TEST_F(FolderTree, RenamingAndDraggingNeverMakeTwoOfAName) {
    TThing& buoy = Add("Top", "buoy");
    Add("Top", "rock");
    Add("Top\\sub", "Cove");
    TFolder& sub = *Tree.FindFolder("Top\\sub");

    TDialogScript user;
    // Only ROCK may bring up this message. The later cove is free in Top, as Cove lies in the
    // folder sub.
    user.Message("already in use");
    Browser.EditItemName(&buoy);
    TypeName(Browser.ItemView(), "ROCK");
    Browser.EditItemName(&buoy);
    TypeName(Browser.ItemView(), "cove");
    EXPECT_EQ(Tree.FindItem(*Tree.CurrentFolder(), "COVE"), &buoy);

    Browser.Drop(TLibraryDrag(Tree, {&buoy}), sub);
    // In sub the name does clash with Cove, so the drop adds a number instead of failing.
    EXPECT_EQ(Tree.PathOf(&buoy), "\\Top\\sub\\cove (1)");
    EXPECT_EQ(Listed(), QStringList{"rock"});
}

}  // namespace
