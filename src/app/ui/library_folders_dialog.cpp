#include "app/ui/library_folders_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "core/ui/prompts.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

struct TPlace {
    const char* EditName;
    const char* Setting;
    QString (*Current)();
    const char* BelowBase;
    TText Caption;
    TText Title;
    /// The file that the field names in the folder, for the one place that is a file.
    const char* File = nullptr;
};

/// The waypoint library is its file CURRENT.WPT; the field names the file, and the folder is kept.
constexpr char WaypointFile[] = "CURRENT.WPT";

const std::array<TPlace, 5> Places{{
    {"MapDirectoryEdit", "Maps", GetMapLibraryFolder, "MapLibrary/", TText{"F0303410", "Maps:"},
     TText{"F0303470", "Select Map Directory"}},
    {"WPFileEdit", "Waypoint", GetWaypointsFolder, "MapLibrary/", TText{"F0303420", "Waypoints:"},
     TText{"F0303510", "Select Waypoint File"}, WaypointFile},
    {"RouteDirectoryEdit", "Route", GetRoutesFolder, "MapLibrary/Routes/", TText{"F0303430", "Routes:"},
     TText{"F0303480", "Select Route Directory"}},
    {"TrackDirectoryEdit", "Track", GetTracksFolder, "MapLibrary/Tracks/", TText{"F0303440", "Tracks:"},
     TText{"F0303490", "Select Track Directory"}},
    {"ElevationDirectoryEdit", "ElevationData", GetElevationsFolder, "Elevations/", TText{"F0303450", "Elevation"},
     TText{"F0303500", "Select Elevation Directory"}},
}};

QString ChosenFolder(const TPlace& place) {
    const QString chosen = AppSettings("Directory").ReadString(place.Setting);
    return chosen.isEmpty() ? place.Current() : WithTrailingSlash(chosen);
}

/// What the field shows of a folder.
QString FieldText(const TPlace& place, const QString& folder) {
    return place.File ? WithTrailingSlash(folder) + place.File : folder;
}

/// The folder that a field's text names: for the waypoint file, the folder of the file, or the folder itself.
QString FolderOfField(const TPlace& place, const QString& text) {
    const QString trimmed = text.trimmed();
    if (!place.File || trimmed.isEmpty() || QFileInfo(trimmed).isDir()) return WithTrailingSlash(trimmed);
    return FolderOf(trimmed);
}

}  // namespace

TLibrariesDlg::TLibrariesDlg(QWidget* parent)
    : TDialog(parent, "LibrariesDlg", Translate("F0303400", "Set Library Directories")) {
    QFormLayout* form = AddForm();
    for (std::size_t i = 0; i < Places.size(); ++i) {
        const TPlace& place = Places[i];
        QLineEdit* edit = edits_[i] = Make<QLineEdit>(this, place.EditName, FieldText(place, ChosenFolder(place)));
        edit->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(MakeButton(this, edit->objectName() + "Button", "...", [this, i] { Browse(i); }));
        form->addRow(Translate(Places[i].Caption), row);
    }
    Body()->addWidget(
        MakeButton(this, "SetBaseDirButton", Translate("F0303460", "Set Base Directory"), [this] { SetBaseFolder(); }),
        0, Qt::AlignLeft);
    AddHelpButton(*this, 1280);
}

void TLibrariesDlg::Browse(std::size_t index) {
    const TPlace& place = Places[index];
    QLineEdit& edit = *edits_[index];
    if (place.File) {
        const QString filter = Translate("F0303520", "Current Waypoint File") + " (" + place.File + ')';
        // The file of a folder that is new to the waypoints is made when they are first saved.
        if (const auto file = ChooseFileToOpenOrCreate(this, {Translate(place.Title), {filter}, edit.text()})) {
            edit.setText(FolderOf(file->Path) + place.File);
        }
        return;
    }
    // The dialog opens in the folder that the field names, which is made first when it is not there yet.
    const QString folder = edit.text().trimmed();
    if (QDir::isAbsolutePath(folder) && !QFileInfo(folder).isDir()) QDir().mkdir(folder);
    if (const auto chosen = ChooseFolder(this, Translate(place.Title), folder)) edit.setText(*chosen);
}

void TLibrariesDlg::SetBaseFolder() {
    const auto base = ChooseFolder(this, Translate("F0303460", "Set Base Directory"),
                                   FolderOf(QDir::cleanPath(edits_.front()->text())));
    if (!base) return;
    for (std::size_t i = 0; i < Places.size(); ++i) {
        const QString folder = WithTrailingSlash(*base) + Places[i].BelowBase;
        edits_[i]->setText(FieldText(Places[i], folder));
        ForceFolders(folder);
    }
}

void TLibrariesDlg::Apply() {
    std::vector<TLibraryFolderChange> changes;
    for (std::size_t i = 0; i < Places.size(); ++i) {
        const QString folder = FolderOfField(Places[i], edits_[i]->text());
        if (folder == ChosenFolder(Places[i])) continue;
        if (!QDir::isAbsolutePath(folder) || !QDir(folder).exists()) {
            throw ECorvane(Format(Translate("Libraries.NoSuchFolder", "The folder \"%s\" does not exist."), folder));
        }
        changes.push_back({static_cast<LibraryPlace>(i), folder});
    }
    changes_ = std::move(changes);
}

void TLibrariesDlg::Store(const TLibraryFolderChange& change) {
    AppSettings("Directory").WriteString(Places.at(static_cast<std::size_t>(change.Place)).Setting, change.Folder);
    // The library is in its new folder already, and saves there from now on: the next start must find it there, even
    // after a crash. The library stays moved; the flush every second tries again.
    try {
        Settings::Flush();
    } catch (const EFileError& error) {
        ShowErrorBox(error.Message() + "\n\n" +
                     Format(Translate("Libraries.FolderNotStored",
                                      "The library is kept in %s now, but the settings could not be saved: unless they "
                                      "can be before the program ends, the next start reads the library from its old "
                                      "folder."),
                            change.Folder));
    }
}
