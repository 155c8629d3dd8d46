#include "app/ui/library_folders_dialog.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/help_button.h"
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
};

const std::array<TPlace, 5> Places{{
    {"MapDirectoryEdit", "Maps", GetMapLibraryFolder, "MapLibrary/", TText{"F0303410", "Maps:"},
     TText{"F0303470", "Select Map Directory"}},
    {"WPFileEdit", "Waypoint", GetWaypointsFolder, "MapLibrary/", TText{"F0303420", "Waypoints:"},
     TText{"Libraries.WaypointFolder", "Select Waypoint Directory"}},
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

}  // namespace

TLibrariesDlg::TLibrariesDlg(QWidget* parent)
    : TDialog(parent, "LibrariesDlg", Translate("F0303400", "Set Library Directories")) {
    QFormLayout* form = AddForm();
    for (std::size_t i = 0; i < Places.size(); ++i) {
        QLineEdit* edit = edits_[i] = Make<QLineEdit>(this, Places[i].EditName, ChosenFolder(Places[i]));
        edit->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(MakeButton(this, edit->objectName() + "Button", "...", [this, edit, i] {
            if (const auto folder = ChooseFolder(this, Translate(Places[i].Title), edit->text()))
                edit->setText(*folder);
        }));
        form->addRow(Translate(Places[i].Caption), row);
    }
    Body()->addWidget(
        MakeButton(this, "SetBaseDirButton", Translate("F0303460", "Set Base Directory"), [this] { SetBaseFolder(); }),
        0, Qt::AlignLeft);
    AddHelpButton(*this, 1280);
}

void TLibrariesDlg::SetBaseFolder() {
    const auto base = ChooseFolder(this, Translate("F0303460", "Set Base Directory"),
                                   FolderOf(QDir::cleanPath(edits_.front()->text())));
    if (!base) return;
    for (std::size_t i = 0; i < Places.size(); ++i) {
        edits_[i]->setText(WithTrailingSlash(*base) + Places[i].BelowBase);
        ForceFolders(edits_[i]->text());
    }
}

void TLibrariesDlg::Apply() {
    std::vector<std::pair<const char*, QString>> changes;
    for (std::size_t i = 0; i < Places.size(); ++i) {
        const QString folder = WithTrailingSlash(edits_[i]->text().trimmed());
        if (folder == ChosenFolder(Places[i])) continue;
        if (!QDir::isAbsolutePath(folder) || !QDir(folder).exists()) {
            throw ECorvane(Format(Translate("Libraries.NoSuchFolder", "The folder \"%s\" does not exist."), folder));
        }
        changes.emplace_back(Places[i].Setting, folder);
    }
    for (const auto& [setting, folder] : changes) AppSettings("Directory").WriteString(setting, folder);
    changed_ = !changes.empty();
}
