#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeView>

#include <functional>

#include "elevation/data/elevation_sources.h"
#include "elevation/ui/elevation_library_window.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "support/app/journey.h"

namespace {

/// A source list file of three grids that the user imported, then damaged as each case says.
class DamagedSourceList : public Journey {
protected:
    QString ListFile() const { return ElevationFolder() + "Corvane.ell"; }

    static void WriteGrids(const QString& folder, const QStringList& names) {
        for (const QString& name : names) {
            WriteHomeFile(folder + '/' + name, "ncols 2\nnrows 2\nxllcorner 7\nyllcorner 43\ncellsize 0.5\n1 2\n3 4\n");
        }
    }

    /// Imports every grid of the folder below HOME through the library window's Import button; `afterwards` queues
    /// what the user is to meet after choosing them.
    void ImportGrids(const QString& folder, const std::function<void()>& afterwards = {}) {
        auto& window = App().Get<TElevLibForm>();
        User.Accept("DirSelectDlg",
                    [&](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath(folder)); });
        User.Handle("SelectBILFilesForm", [](QDialog& dialog) { Press(dialog, "ImportAllButton"); });
        if (afterwards) afterwards();
        Child<QComboBox>(window, "ImportFileType_ComboBox").setCurrentIndex(5);
        Press(window, "ImportButton");
    }

    /// The list file of the grids a, b and c, imported by the user in that order.
    QByteArray ListOfThreeGrids() {
        Run("ElevationLibrary");
        for (const QString grid : {"a", "b", "c"}) {
            WriteGrids(grid, {grid + ".asc"});
            ImportGrids(grid);
        }
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(Listed(), (QStringList{"a.asc", "b.asc", "c.asc"}));
        return ReadWholeFile(ListFile());
    }

    QStringList Listed() {
        QStringList names;
        for (const auto& source : SharedSourceList().Sources()) names << FileNameOf(source->FileName);
        names.sort();
        return names;
    }

    /// The text of the next message box, which OK closes.
    void Told(QString& text, const QString& screenshot) {
        User.Handle("MessageBox", [&text, screenshot](QDialog& dialog) {
            auto& box = static_cast<QMessageBox&>(dialog);
            text = box.text();
            Screenshot(box, screenshot);
            box.button(QMessageBox::Ok)->click();
        });
    }

    static QByteArray NameOf(const QString& grid) { return QDir::toNativeSeparators(HomePath(grid)).toLatin1(); }
    static qsizetype EntryOf(const QByteArray& list, const QString& grid) {
        // The type id (two bytes) and the name's tag and length (two more) come before the name.
        return list.indexOf(NameOf(grid)) - 4;
    }
};

struct TDamage {
    const char* Case;
    std::function<QByteArray(const QByteArray&)> Damage;
    QStringList Read;
    /// What the messages say of the sources left out.
    QStringList Missing;
};

// The user is told, on opening the library, which sources the list lost; the first change keeps the file as it was
// under a name that says so, and tells again, and the list saved in its place holds what was read and the change.
TEST_F(DamagedSourceList, ADamagedListIsToldAndKeptAsideBeforeTheFirstSaveReplacesIt) {
    const std::vector<TDamage> cases{
        {"cut short in its third source",
         [](const QByteArray& list) { return list.left(EntryOf(list, "c/c.asc") + 4 + NameOf("c/c.asc").size() + 2); },
         {"a.asc", "b.asc"},
         {"Sources missing from the library: 1", "c.asc"}},
        {"holding a source of a kind that a later version wrote",
         [](QByteArray list) {
             list[EntryOf(list, "b/b.asc") + 1] = char(-7);
             return list;
         },
         {"a.asc"},
         {"Sources missing from the library: 2", "b.asc", "c.asc"}},
        {"with a damaged count",
         [](QByteArray list) {
             list[1] = char(-128);
             return list;
         },
         {},
         {"as far as they could be read", "a.asc", "b.asc", "c.asc"}},
    };
    for (const TDamage& damage : cases) {
        SCOPED_TRACE(damage.Case);
        const QByteArray whole = ListOfThreeGrids();
        Quit();
        const QByteArray damaged = damage.Damage(whole);
        SaveFile(ListFile(), damaged);
        Start();

        QString opened;
        Told(opened, "elevation_list_damaged_told");
        Run("ElevationLibrary");
        EXPECT_EQ(Listed(), damage.Read);
        WriteGrids("more", {"d.asc"});
        QString saved;
        ImportGrids("more", [&] { Told(saved, "elevation_list_damaged_kept"); });
        EXPECT_TRUE(User.Finished()) << "the loss was not told";
        EXPECT_THAT(opened.toStdString(), testing::HasSubstr("could not be read in full"));
        const QString copy = ListFile() + ".damaged";
        EXPECT_THAT(saved.toStdString(), testing::HasSubstr(QDir::toNativeSeparators(copy).toStdString()));
        for (const QString& missing : damage.Missing) {
            EXPECT_THAT(opened.toStdString(), testing::HasSubstr(missing.toStdString()));
            EXPECT_THAT(saved.toStdString(), testing::HasSubstr(missing.toStdString()));
        }
        ASSERT_TRUE(QFileInfo::exists(copy));
        EXPECT_EQ(ReadWholeFile(copy), damaged) << "the file as it was is not kept";
        Screenshot(App().Get<TElevLibForm>(), "elevation_library_list_kept_aside");

        // Once kept, the list is the user's own again: a removal saves without a word.
        auto& sources = Child<QTreeView>(App().Get<TElevLibForm>(), "FilesListView");
        sources.selectionModel()->select(sources.model()->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        User.Message("Remove file from elevation library?", QMessageBox::Yes);
        Press(App().Get<TElevLibForm>(), "DeleteButton");
        EXPECT_TRUE(User.Finished());
        EXPECT_FALSE(QFileInfo::exists(ListFile() + ".damaged-2"));
        Restart();
        // The first row went: the first source that was read, or else the new one.
        QStringList kept = damage.Read;
        kept << "d.asc";
        kept.removeFirst();
        EXPECT_EQ(Listed(), kept) << "the saved list is not what was read and changed";

        Quit();
        QFile::remove(copy);
        QFile::remove(ListFile());
        Start();
    }
}

// The import from the previous version does not copy its list over a current one that could not be read; over none
// it does.
TEST_F(DamagedSourceList, TheImportFromThePreviousVersionLeavesACurrentListThatCouldNotBeRead) {
    const QByteArray whole = ListOfThreeGrids();
    Quit();
    // The previous version's list holds the first grid only.
    QByteArray previous = whole.left(EntryOf(whole, "b/b.asc"));
    previous[1] = 1;
    SaveFile(GetCommonAppDataFolder() + "Corvane/Elevations/Corvane.ell", previous);
    Settings(R"(Software\Corvane\Corvane3)").Sub("Elevation").WriteInt("Count", 1);
    QByteArray damaged = whole;
    damaged[1] = char(-128);
    SaveFile(ListFile(), damaged);
    Start();
    const auto importPrevious = [&] {
        User.Accept("ImportCvn3Dlg",
                    [](QDialog& dialog) { EXPECT_TRUE(Child<QCheckBox>(dialog, "ElevationsCheckBox").isChecked()); });
    };
    importPrevious();
    User.Message("could not be read in full");
    User.Message("The elevation source list of the previous version was not taken over");
    Run("ImportPreviousLibraries");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(ReadWholeFile(ListFile()), damaged) << "the previous version's list was copied over the current one";

    QFile::remove(ListFile());
    importPrevious();
    Run("ImportPreviousLibraries");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(Listed(), QStringList{"a.asc"}) << "the previous version's list was not taken over a missing one";
}

}  // namespace
