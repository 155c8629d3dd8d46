/*
 * Runs the track library's window, in which folders and tracks are created, renamed, moved,
 * hidden, deleted and explored. The browser's callbacks and signals, the tool buttons and the
 * context menu lead to methods that act on the library, which holds the tracks. Tracks and folders
 * may go while a question is open, so the deletions find their targets anew after each one. A name
 * that is already taken is reported by throwing an `ECorvane` with the text for the user.
 */
#include "libraries/tracks/ui/tracks_window.h"

#include <QKeyEvent>
#include <QMenu>

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/ui/sound.h"
#include "core/units/measurement_text.h"
#include "libraries/ui/held_selection.h"

namespace {

constexpr int TracksHelp = 810;
// Positions in the list that `TrackColumns` returns, counting from 0. They must change with the
// order there, or `ClickCell` would act on the wrong column.
constexpr int VisibleColumn = 3;
constexpr int ActiveColumn = 4;

std::vector<TItemColumn> TrackColumns(TTrackLibrary& library) {
    // Adapts a function on a track to the item ids that the browser works with.
    const auto of = [](auto function) { return OfItem<TCvn3Track>(function); };
    return {
        {.Title = Translate("F0300010", "Name"), .Text = of([](TCvn3Track& track) { return track.Name; }), .Width = 16},
        {.Title = Translate("F0300020", "Points"),
         .Text = of([](TCvn3Track& track) { return QString::number(track.Count()); }),
         .Number = of(&TCvn3Track::Count),
         .Width = 10},
        {.Title = Translate("F0300030", "Distance"),
         .Text = of([](TCvn3Track& track) { return FormatDistanceFine(track.GetLength()); }),
         .Number = of(&TCvn3Track::GetLength),
         .Width = 16},
        // Each box is labelled with its word while it is ticked; a click anywhere in the cell acts (`ClickCell`).
        {.Title = Translate("F0300040", "Visible"),
         .Text = of([](TCvn3Track& track) { return track.Hidden() ? QString() : Translate("F0300040", "Visible"); }),
         .Checked = of([](TCvn3Track& track) { return !track.Hidden(); }),
         .Width = 12},
        {.Title = Translate("G05110", "Active"),
         .Text = of([&library](TCvn3Track& track) {
             // Asked of the library at each call, so the mark follows the active track. The
             // reference needs the library to outlive the columns.
             return &track == library.ActiveTrack() ? Translate("G05110", "Active") : QString();
         }),
         .Checked = of([&library](TCvn3Track& track) { return &track == library.ActiveTrack(); }),
         .Width = 12},
    };
}

/// Refuses the typed characters that a track's name may not hold with a beep, also where no name is being edited.
class TRefusedKeys : public QObject {
public:
    TRefusedKeys(QString refused, QObject* parent) : QObject(parent), refused_(std::move(refused)) {}

protected:
    // Returning true swallows the key, and false passes it on. With the characters set below, "?"
    // gives a tone and goes no further, while "a" passes.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // The size test must come first: arrow keys and the like have no text, and an empty string
        // counts as contained in every string.
        if (text.size() != 1 || !refused_.contains(text)) return false;
        PlayTone(AlertTone::Notice);
        return true;
    }

private:
    QString refused_;
};

}  // namespace

TGPSTrackForm::TGPSTrackForm(TTrackLibrary& library, TCommandRegistry& commands, QWidget* parent)
    : TLineExplorerWindow({.ObjectName = "GPSTrackForm",
                           .Title = Translate("G05000", "Track Library"),
                           .FolderMenuName = "TrackPopupMenu",
                           .Tools = Menu::TracksWindow,
                           .ToolOrder = {"ImportTracks", "ExportTracks", "PrintTracks", "ShapeExportButton",
                                         "ImportBikeTracks", "-", "UploadButton", "DownloadButton", "DetailsButton",
                                         "TrackProfile", "NewTrackButton", "*", ">", "TrashButton", "-", "UpTreeButton",
                                         "NewFolderButton", "TracksQuenlinkExchange", "HelpSpeedButton"},
                           .Columns = TrackColumns(library),
                           .LineOf = [](TItemId id) -> TCvnBaseLine& { return TTrackLibrary::ItemOf(id); }},
                          library, commands, parent) {
    BuildToolBar();
    SetUpBrowser();
    // Comes last because it uses `newTrack_`, which `BuildToolBar` creates. The qualifier makes
    // plain that a call from a constructor does not reach an override in a derived class.
    TGPSTrackForm::UpdateActions();
}

TGPSTrackForm::~TGPSTrackForm() {
    // Cut before hiding, so that the browser's own signals no longer reach this object while it is
    // being taken apart.
    Browser().disconnect(this);
    hide();
}

void TGPSTrackForm::BuildToolBar() {
    // The track is in the library before its name is edited, so it has the library's default name
    // until the user gives another.
    newTrack_ = AddTool("NewTrackButton", Translate("G05050", "New Track"), ToolIcon("plus"),
                        [this] { Browser().EditItemName(&library_.NewTrackInSelectedFolder()); });
    AddLineTools(Translate("G05040", "Track Details"), {}, Transfers, [this] { return SelectedTracks(); });
    AddFolderTools(Translate("G05060", "New Folder"), TracksHelp);
}

void TGPSTrackForm::SetUpBrowser() {
    // Renaming in the list goes through the check for namesakes instead of straight to the
    // library.
    Browser().RenameItem = [this](TItemId track, const QString& name) {
        RenameTrack(TTrackLibrary::ItemOf(track), name);
    };
    // A track's name becomes part of file and folder names when it is exported or sent.
    Browser().RefusedNameCharacters = R"(*/:?\)";
    // The filter copies the characters, so they must be set before it is made. It belongs to this
    // window and goes with it.
    Browser().ItemView().installEventFilter(new TRefusedKeys(Browser().RefusedNameCharacters, this));
    Browser().MoveItems = [this](const std::vector<TItemId>& tracks, TFolder& target) {
        MoveTracks(TTrackLibrary::Typed(tracks), target);
    };
    connect(&Browser(), &TLibraryBrowser::ItemActivated, this,
            [this](TItemId track) { ShowTrackExplorer(TTrackLibrary::ItemOf(track)); });
    connect(&Browser().ItemView(), &QAbstractItemView::clicked, this, &TGPSTrackForm::ClickCell);
    connect(&Browser(), &TLibraryBrowser::ItemMenuRequested, this, &TGPSTrackForm::ShowTrackMenu);
}

void TGPSTrackForm::ClickCell(const QModelIndex& cell) {
    const TItemId item = Browser().List().ItemAt(cell.row());
    // The row may hold no track, and a disabled browser must not let a click change one.
    if (!item || !Browser().isEnabled()) return;
    TCvn3Track& track = TTrackLibrary::ItemOf(item);
    if (cell.column() == VisibleColumn) track.SetHidden(!track.Hidden());
    // Visible toggles, but this passes on the clicked track whatever its state, so a click does
    // not switch the active track off.
    if (cell.column() == ActiveColumn) library_.SetActiveTrack(&track);
}

std::vector<TCvn3Track*> TGPSTrackForm::SelectedTracks() const {
    return TTrackLibrary::Typed(Browser().SelectedIds());
}

void TGPSTrackForm::SelectTrack(TCvn3Track& track) {
    Browser().Select({&track});
}

void TGPSTrackForm::UpdateActions() {
    const std::vector<TCvn3Track*> selected = SelectedTracks();
    // Only the first selected track is asked for an open explorer. The test for an empty selection
    // guards `front`, which needs an element.
    EnableLineTools(selected.size(), !selected.empty() && ExplorerOf(selected.front()), Transfers);
    DeleteTool().setText(selected.size() > 1 ? Translate("G05057", "Delete Selected Tracks")
                                             : Translate("G05056", "Delete Selected Track"));
    newTrack_->setEnabled(Browser().isEnabled());
    TLineLibraryWindow::UpdateActions();
}

void TGPSTrackForm::ShowTrackMenu(const QPoint& at) {
    const std::vector<TCvn3Track*> selected = SelectedTracks();
    QMenu menu(this);
    menu.setObjectName("ListPopupMenu");
    // Goes through the tool's action, so the item does nothing while that action is disabled.
    AddItem(menu, "NewTrack1", Translate("G05100", "&New Track"), [this] { newTrack_->trigger(); });
    if (!selected.empty()) AddItem(menu, "Delete3", Translate("G01940", "&Delete"), [this] { DeleteSelected(); });
    AddSelectionItems(menu);
    // Listeners add their items during this signal, below the window's own. The menu lives on the
    // stack and is gone when this method returns, so they must not keep it.
    emit FillingTrackMenu(menu);
    menu.exec(at);
}

void TGPSTrackForm::NewFolder() {
    Browser().EditFolderName(library_.AddSubFolder(*library_.CurrentFolder()));
}

void TGPSTrackForm::DeleteFolder() {
    const QString path = library_.CurrentFolder()->Path();
    // Looked up again after each question, for another window or the handheld's folder may take it meanwhile.
    const auto folder = [this, &path] { return library_.FindFolder(path); };
    // Only a folder that has a parent raises the questions; one without goes straight to the
    // library's `DeleteFolder`.
    if (folder()->Parent()) {
        if (!Confirm(Translate("G01840", "Delete folder and all subfolders?")) || !folder()) return;
        // The second question comes up only when the active track lies inside the folder. Without
        // a folder for that track, the first answer is enough.
        const TFolder* logging = library_.FolderOf(library_.ActiveTrack());
        if (logging && folder()->Contains(*logging) &&
            ShowMessageBox(Translate("G05150", "Delete Active Track"), MessageKind::Confirmation,
                           QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
            return;
        }
    }
    // The last lookup covers the second question: a folder that went meanwhile gives null, and
    // nothing is deleted.
    if (TFolder* gone = folder()) library_.DeleteFolder(*gone);
}

void TGPSTrackForm::DeleteSelected() {
    // Keeps the selection across the questions. `Remaining` is read again after each, so if one of
    // three chosen tracks goes while a question is open, the other two are deleted.
    const THeldSelection selected(library_, SelectedTracks());
    if (!Confirm(selected.Remaining().size() > 1 ? Translate("G05190", "Delete the selected tracks?")
                                                 : Translate("G05180", "Delete the selected track?"))) {
        return;
    }
    // The track being recorded goes only when the user agrees a second time, as with its folder.
    const auto tracks = TTrackLibrary::Typed(selected.Remaining());
    if (std::ranges::find(tracks, library_.ActiveTrack()) != tracks.end() &&
        ShowMessageBox(Translate("G05150", "Delete Active Track"), MessageKind::Confirmation,
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    // Lives to the end of the method, so it spans the whole loop of deletions.
    const TTreeUpdate update(library_);
    for (TCvn3Track* track : TTrackLibrary::Typed(selected.Remaining())) library_.DeleteTrack(track);
}

// Names need to be unique only within a folder. Finding the track itself is no conflict, so
// confirming its present name passes. The check precedes the change, so a refused name leaves the
// track as it was.
void TGPSTrackForm::RenameTrack(TCvn3Track& track, const QString& name) {
    const TCvn3Track* namesake = library_.FindTrackInFolder(library_.FolderOf(&track), name);
    if (namesake && namesake != &track) {
        throw ECorvane(Translate("G05160", "A track with this name already exists"));
    }
    library_.RenameTrack(track, name);
}

void TGPSTrackForm::MoveTracks(const std::vector<TCvn3Track*>& tracks, TFolder& target) {
    // Nothing is moved into a kept folder. When the first track comes from a folder that is not
    // kept, the optional callback is called with it; otherwise the drop has no effect.
    if (IsKept(target)) {
        if (CopyIntoKeptFolder && !tracks.empty() && !IsKept(*library_.FolderOf(tracks.front()))) {
            CopyIntoKeptFolder(*tracks.front());
        }
        return;
    }
    // A refusal does not stop the others, and the error is thrown once at the end: of A, B and C,
    // with B's name taken in the target, A and C are moved and the message names B.
    QStringList refused;
    for (TCvn3Track* track : tracks) {
        // Tested again for each track, since one moved a moment ago may have taken the name.
        if (target.HasItemNamed(track->Name)) {
            refused << track->Name + ": " + Translate("G05120", "Track Already Exists");
        } else {
            library_.MoveItem(track, target);
        }
    }
    if (!refused.isEmpty()) throw ECorvane(refused.join('\n'));
}

void TGPSTrackForm::OpenExplorer(TCvn3Track& track) {
    // The explorer keeps a reference to `Services`, which must therefore outlive it. Its parent is
    // this window's parent, so it is not a child of this window.
    TTrackExplorer& explorer = AddExplorer(track, std::make_unique<TTrackExplorer>(track, Services, parentWidget()));
    connect(&explorer, &TTrackExplorer::OnPointDblClick, this, &TGPSTrackForm::OnShowTrackPoint);
    // Announced after the explorer is registered and connected, so that listeners get one that is
    // ready for use.
    emit ExplorerOpened(explorer);
}
