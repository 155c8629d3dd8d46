#include "libraries/tracks/ui/tracks_window.h"

#include <QMenu>
#include <QToolBar>
#include <QUrl>

#include "core/commands.h"
#include "core/objects/observers.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "platform/format.h"

namespace {

constexpr int TracksHelp = 810;
constexpr const char* TreeWidthName = "Dir Width";

QString ColumnWidthName(int column) {
    return FormatInvariant("Column %d", column);
}

std::vector<TItemColumn> TrackColumns(TTrackLibrary& library) {
    const auto of = [](auto function) { return OfItem<TCvn3Track>(function); };
    return {
        {.Title = Translate("F0300010", "Name"), .Text = of([](TCvn3Track& track) { return track.Name; }), .Width = 28},
        {.Title = Translate("F0300020", "Points"),
         .Text = of([](TCvn3Track& track) { return QString::number(track.Count()); }),
         .Number = of(&TCvn3Track::Count),
         .Width = 10},
        {.Title = Translate("F0300030", "Distance"),
         .Text = of([](TCvn3Track& track) { return FormatDistanceFine(track.GetLength()); }),
         .Number = of(&TCvn3Track::GetLength),
         .Width = 16},
        {.Title = Translate("F0300040", "Visible"),
         .Checked = of([](TCvn3Track& track) { return !track.Hidden(); }),
         .SetChecked = of([](TCvn3Track& track, bool shown) { track.SetHidden(!shown); }),
         .Width = 9},
        {.Title = Translate("G05110", "Active"),
         .Checked = of([&library](TCvn3Track& track) { return &track == library.ActiveTrack(); }),
         .SetChecked = of([&library](TCvn3Track& track, bool) { library.SetActiveTrack(&track); }),
         .Width = 9},
    };
}

QStringList LocalFiles(const QMimeData& data) {
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    return paths;
}

void AddItem(QMenu& menu, const QString& objectName, const QString& caption, std::function<void()> run) {
    menu.addAction(MakeAction(&menu, objectName, caption, {}, std::move(run)));
}

/// Adds the item unless it would change nothing.
void AddHideItem(QMenu& menu, const QString& objectName, const QString& caption, const std::vector<TCvn3Track*>& tracks,
                 bool hide) {
    if (std::ranges::count(tracks, !hide, &TCvn3Track::Hidden) == 0) return;
    AddItem(menu, objectName, caption, [tracks, hide] {
        for (TCvn3Track* track : tracks) track->SetHidden(hide);
    });
}

}  // namespace

TGPSTrackForm::TGPSTrackForm(TTrackLibrary& library, TCommandRegistry& commands, QWidget* parent)
    : TToolWindow(parent, "GPSTrackForm", Translate("G05000", "Track Library")),
      library_(library),
      commands_(commands),
      toolBar_(Make<QToolBar>(this, "ToolBar")),
      browser_(Make<TLibraryBrowser>(this, "Browser", library, TrackColumns(library))) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins({});
    layout->addWidget(toolBar_);
    layout->addWidget(browser_, 1);
    setMinimumSize(300, 150);
    resize(fontMetrics().averageCharWidth() * 104, fontMetrics().height() * 19);
    BuildToolBar();
    SetUpBrowser();
    RestoreColumns();
    UpdateActions();

    library.On(&TFolderTree::ItemRemoving, this, [this](TCvn3Track& track) { explorers_.erase(&track); });
    connect(&library, &TFolderTree::ItemChanged, this, &TGPSTrackForm::RenameExplorers);
    connect(&library, &TFolderTree::ItemMoved, this, &TGPSTrackForm::RenameExplorers);
    connect(&library, &TFolderTree::FoldersChanged, this, &TGPSTrackForm::RenameExplorers);
    connect(&library, &TTrackLibrary::OnPointPicked, this, &TGPSTrackForm::SelectPickedPoint);
    connect(&SettingsObservers(), &TCvnNotifyEventHandlerList::Notified, &browser_->List(),
            &TItemListModel::RefreshTexts);
}

TGPSTrackForm::~TGPSTrackForm() {
    browser_->disconnect(this);
    hide();
}

void TGPSTrackForm::BuildToolBar() {
    const auto add = [this](const QString& name, const QString& caption, const QIcon& icon, std::function<void()> run) {
        QAction* action = MakeAction(this, name, caption, icon, std::move(run));
        toolBar_->addAction(action);
        return action;
    };
    toolBar_->setIconSize({20, 20});
    newTrack_ = add("NewTrackButton", Translate("G05050", "New Track"), ToolIcon("plus"),
                    [this] { browser_->EditItemName(&library_.NewTrackInSelectedFolder()); });
    details_ =
        add("DetailsButton", Translate("G05040", "Track Details"), ToolIcon("table"), [this] { ToggleExplorer(); });
    details_->setCheckable(true);
    trash_ = add("TrashButton", {}, ToolIcon("trash-2"), [this] { DeleteSelected(); });
    toolBar_->addSeparator();
    up_ = add("UpTreeButton", Translate("F0300120", "Go To Parent"), ToolIcon("folder-up"),
              [this] { library_.SetCurrentFolder(*library_.CurrentFolder()->Parent()); });
    newFolder_ =
        add("NewFolderButton", Translate("G05060", "New Folder"), ToolIcon("folder-plus"), [this] { NewFolder(); });
    add("HelpSpeedButton", Translate("G00141", "Help"), ToolIcon("circle-help"), [] { ShowHelp(TracksHelp); });
}

void TGPSTrackForm::SetUpBrowser() {
    browser_->RenameItem = [this](TItemId track, const QString& name) {
        RenameTrack(TTrackLibrary::ItemOf(track), name);
    };
    browser_->MoveItems = [this](const std::vector<TItemId>& tracks, TFolder& target) {
        MoveTracks(TTrackLibrary::Typed(tracks), target);
    };
    browser_->AcceptsDrop = [](const QMimeData& data) { return !LocalFiles(data).isEmpty(); };
    browser_->TakeDrop = [this](const QMimeData& data, TFolder& target) {
        library_.SetCurrentFolder(target);
        emit FilesDropped(LocalFiles(data));
    };
    connect(browser_, &TLibraryBrowser::SelectionChanged, this, &TGPSTrackForm::UpdateActions);
    connect(browser_, &TLibraryBrowser::ItemActivated, this,
            [this](TItemId track) { ShowTrackExplorer(TTrackLibrary::ItemOf(track)); });
    connect(browser_, &TLibraryBrowser::ItemMenuRequested, this, &TGPSTrackForm::ShowTrackMenu);
    connect(browser_, &TLibraryBrowser::FolderMenuRequested, this, &TGPSTrackForm::ShowFolderMenu);
    connect(browser_, &TLibraryBrowser::DeleteItemsRequested, trash_, &QAction::trigger);
    connect(browser_, &TLibraryBrowser::DeleteFolderRequested, this,
            [this] { ReportErrors([this] { DeleteFolder(); }); });
}

void TGPSTrackForm::RestoreColumns() {
    const Settings stored = AppSettings(objectName());
    QTreeView& list = browser_->ItemView();
    for (int column = 0; column < browser_->List().columnCount(); ++column) {
        list.setColumnWidth(column, stored.ReadInt(ColumnWidthName(column), list.columnWidth(column)));
    }
    if (const int tree = stored.ReadInt(TreeWidthName); tree > 0)
        browser_->setSizes({tree, std::max(width() - tree, 1)});
}

void TGPSTrackForm::showEvent(QShowEvent* event) {
    if (!std::exchange(commandsAdded_, true)) commands_.Fill(*toolBar_, Menu::TracksWindow);
    TToolWindow::showEvent(event);
}

void TGPSTrackForm::hideEvent(QHideEvent* event) {
    const Settings stored = AppSettings(objectName());
    stored.WriteInt(TreeWidthName, browser_->sizes().front());
    for (int column = 0; column < browser_->List().columnCount(); ++column) {
        stored.WriteInt(ColumnWidthName(column), browser_->ItemView().columnWidth(column));
    }
    TToolWindow::hideEvent(event);
}

std::vector<TCvn3Track*> TGPSTrackForm::SelectedTracks() const {
    return TTrackLibrary::Typed(browser_->SelectedIds());
}

void TGPSTrackForm::SelectTrack(TCvn3Track& track) {
    browser_->Select({&track});
}

void TGPSTrackForm::SetLocked(bool locked) {
    browser_->setEnabled(!locked);
    UpdateActions();
}

void TGPSTrackForm::UpdateActions() {
    const std::vector<TCvn3Track*> selected = SelectedTracks();
    const bool open = browser_->isEnabled();
    const TFolder* folder = library_.CurrentFolder();
    details_->setEnabled(!selected.empty());
    details_->setChecked(!selected.empty() && ExplorerOf(selected.front()));
    trash_->setEnabled(open && !selected.empty());
    trash_->setText(selected.size() > 1 ? Translate("G05057", "Delete Selected Tracks")
                                        : Translate("G05056", "Delete Selected Track"));
    up_->setEnabled(open && folder && folder->Parent());
    newTrack_->setEnabled(open);
    newFolder_->setEnabled(open);
    if (isVisible()) commands_.Refresh();
}

void TGPSTrackForm::ShowFolderMenu(const QPoint& at) {
    TFolder& folder = *library_.CurrentFolder();
    QMenu menu(this);
    menu.setObjectName("TrackPopupMenu");
    AddItem(menu, "NewFolder1", Translate("F0010210", "&New Folder"), [this] { NewFolder(); });
    menu.addSeparator();
    if (folder.Parent()) {
        AddItem(menu, "Rename1", Translate("G01950", "&Rename") + "\tF2",
                [this, &folder] { browser_->EditFolderName(folder); });
        AddItem(menu, "Delete1", Translate("G01940", "&Delete"), [this] { DeleteFolder(); });
        menu.addSeparator();
    }
    const std::vector<TCvn3Track*> tracks = library_.AllItems(&folder);
    AddHideItem(menu, "HideAll1", Translate("F0010220", "&Hide All"), tracks, true);
    AddHideItem(menu, "ShowAll1", Translate("F0010230", "&Show All"), tracks, false);
    menu.exec(at);
}

void TGPSTrackForm::ShowTrackMenu(const QPoint& at) {
    const std::vector<TCvn3Track*> selected = SelectedTracks();
    QMenu menu(this);
    menu.setObjectName("ListPopupMenu");
    AddItem(menu, "NewTrack1", Translate("G05100", "&New Track"), [this] { newTrack_->trigger(); });
    if (!selected.empty()) AddItem(menu, "Delete3", Translate("G01940", "&Delete"), [this] { DeleteSelected(); });
    if (selected.size() == 1) {
        AddItem(menu, "Rename2", Translate("G01950", "&Rename") + "\tF2",
                [&] { browser_->EditItemName(selected.front()); });
    }
    menu.addSeparator();
    AddItem(menu, "SelectAll1", Translate("G01960", "Select &All"), [this] { browser_->ItemView().selectAll(); });
    menu.addSeparator();
    AddHideItem(menu, "Hide1", Translate("G01970", "&Hide"), selected, true);
    AddHideItem(menu, "Show1", Translate("G01980", "&Show"), selected, false);
    menu.addSeparator();
    emit FillingTrackMenu(menu);
    menu.exec(at);
}

void TGPSTrackForm::NewFolder() {
    browser_->EditFolderName(library_.AddSubFolder(*library_.CurrentFolder()));
}

void TGPSTrackForm::DeleteFolder() {
    TFolder& folder = *library_.CurrentFolder();
    if (folder.Parent()) {
        if (!Confirm(Translate("G01840", "Delete folder and all subfolders?"))) return;
        const TFolder* logging = library_.FolderOf(library_.ActiveTrack());
        if (logging && folder.Contains(*logging) &&
            ShowMessageBox(Translate("G05150", "Delete Active Track"), MessageKind::Confirmation,
                           QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
            return;
        }
    }
    library_.DeleteFolder(folder);
}

void TGPSTrackForm::DeleteSelected() {
    const std::vector<TCvn3Track*> selected = SelectedTracks();
    if (!Confirm(selected.size() > 1 ? Translate("G05190", "Delete the selected tracks?")
                                     : Translate("G05180", "Delete the selected track?"))) {
        return;
    }
    const TTreeUpdate update(library_);
    for (TCvn3Track* track : selected) library_.DeleteTrack(track);
}

void TGPSTrackForm::RenameTrack(TCvn3Track& track, const QString& name) {
    const TCvn3Track* namesake = library_.FindTrackInFolder(library_.FolderOf(&track), name);
    if (namesake && namesake != &track) throw ECorvane(Translate("G05160", "A track with this name already exists"));
    library_.RenameTrack(track, name);
}

void TGPSTrackForm::MoveTracks(const std::vector<TCvn3Track*>& tracks, TFolder& target) {
    QStringList refused;
    for (TCvn3Track* track : tracks) {
        if (target.HasItemNamed(track->Name)) {
            refused << track->Name + ": " + Translate("G05120", "Track Already Exists");
        } else {
            library_.MoveItem(track, target);
        }
    }
    if (!refused.isEmpty()) throw ECorvane(refused.join('\n'));
}

TTrackExplorer* TGPSTrackForm::ExplorerOf(const TCvn3Track* track) const {
    const auto found = explorers_.find(track);
    return found == explorers_.end() ? nullptr : found->second.get();
}

void TGPSTrackForm::ToggleExplorer() {
    TCvn3Track& track = *SelectedTracks().at(0);
    if (TTrackExplorer* explorer = ExplorerOf(&track)) {
        explorer->close();
    } else {
        ShowTrackExplorer(track);
    }
}

TTrackExplorer& TGPSTrackForm::ShowTrackExplorer(TCvn3Track& track) {
    if (!ExplorerOf(&track)) OpenExplorer(track);
    TTrackExplorer& explorer = *ExplorerOf(&track);
    explorer.Present();
    SelectPickedPoint();
    UpdateActions();
    return explorer;
}

void TGPSTrackForm::OpenExplorer(TCvn3Track& track) {
    // A sibling, so that it shows while this window is hidden.
    auto& explorer = explorers_[&track] = std::make_unique<TTrackExplorer>(track, Services, parentWidget());
    RenameExplorers();
    if (isVisible()) explorer->move(frameGeometry().bottomLeft());
    connect(explorer.get(), &TTrackExplorer::OnPointDblClick, this, &TGPSTrackForm::OnShowTrackPoint);
    connect(explorer.get(), &TTrackExplorer::OnExplorerClose, this, [this, &track] { ExplorerClosed(track); });
    connect(explorer.get(), &TTrackExplorer::OnPointSelect, this, [this, &track](int index) {
        library_.Pick(index < 0 ? std::nullopt : std::optional(TTrackPick{&track, index}));
    });
    emit ExplorerOpened(*explorer);
}

void TGPSTrackForm::ExplorerClosed(TCvn3Track& track) {
    // It is still handling its own closing.
    TTrackExplorer* explorer = explorers_.extract(&track).mapped().release();
    explorer->disconnect(this);
    explorer->deleteLater();
    if (const auto picked = library_.Picked(); picked && picked->Track == &track) library_.Pick({});
    UpdateActions();
}

void TGPSTrackForm::RenameExplorers() {
    for (const auto& [track, explorer] : explorers_) explorer->setWindowTitle(library_.PathOf(track));
}

void TGPSTrackForm::SelectPickedPoint() {
    const auto picked = library_.Picked();
    TTrackExplorer* explorer = picked ? ExplorerOf(picked->Track) : nullptr;
    if (!explorer) return;
    const auto run = explorer->Grid().Selection();
    if (!run || run->First != picked->Index) explorer->Grid().SelectPoint(picked->Index);
}
