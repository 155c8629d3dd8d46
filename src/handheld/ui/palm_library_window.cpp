/*
 * Builds a tabbed window over one TPalmLib and turns clicks, keys and dialogs into changes of that
 * library. Data runs in a circle: an action changes the library, its Changed signal runs
 * RefreshLists, and that reads the models afresh, sets the buttons and emits OnChange. Rows can
 * move at such a refresh, so most actions carry names or paths rather than row numbers. The
 * Options page stands apart: its fields reach the library through ApplyOptions, and the enabled
 * state of the Apply button marks edits that are not yet applied.
 */
#include "handheld/ui/palm_library_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QThread>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "handheld/palm/palm_bitmap.h"
#include "handheld/palm/palm_transfer.h"
#include "handheld/ui/palm_list_model.h"
#include "handheld/ui/palm_map_dialogs.h"
#include "handheld/ui/palm_map_options.h"

using namespace PalmMapOptions;

namespace {

constexpr int LibraryHelp = 3060;
constexpr int MapsHelp = 3061;
constexpr int OptionsHelp = 3062;

// The number is the code kept in the library, not the position in the combo box. "Copy To Palm"
// stands at index 1 but has code 2, so the choice must be read with currentData() and set with
// SelectCode, not by index.
const TItem SyncItems[] = {{TText{"F0306300", "Synchronize"}, 0},
                           {TText{"F0306310", "Copy To Palm"}, 2},
                           {TText{"F0306320", "Copy To PC"}, 1},
                           {TText{"F0306330", "Mirror To Palm"}, 4},
                           {TText{"F0306340", "Mirror To PC"}, 3}};
const TItem CompressionItems[] = {{TText{"F0306390", "No Compression"}, 0},
                                  {"F0306400", "Compression", 1},
                                  {TText{"F0306401", "High Compression"}, 2}};

// A code that is not among the items makes findData give -1, which leaves the combo box without a
// choice; ApplyOptions checks for that state.
void SelectCode(QComboBox& combo, int code) {
    combo.setCurrentIndex(combo.findData(code));
}

}  // namespace

TCvnPalmLibForm::TCvnPalmLibForm(std::unique_ptr<TPalmLib> palm, QWidget* parent)
    : TToolWindow(parent, "CvnPalmLibForm", Translate("F0306000", "Palm Library")), palm_(std::move(palm)) {
    // The models come before the pages, as MakeListPage puts them into the views and compares its
    // argument with waypoints_ and routes_ to decide about dragging.
    maps_ = new TPalmListModel(*palm_, TPalmListModel::Kind::Maps, this);
    waypoints_ = new TPalmListModel(*palm_, TPalmListModel::Kind::Waypoints, this);
    routes_ = new TPalmListModel(*palm_, TPalmListModel::Kind::Routes, this);
    archive_ = new TPalmListModel(*palm_, TPalmListModel::Kind::Archive, this);

    auto* layout = new QVBoxLayout(this);
    pages_ = Make<QTabWidget>(this, "PageControl");
    // The tabs must be added in the order of the enum Page, since currentIndex() is compared with
    // its values throughout. A new tab needs its enumerator at the same place.
    pages_->addTab(MakeListPage("MapTabSheet", maps_, mapList_), Translate("F0306010", "Maps"));
    pages_->addTab(MakeListPage("WaypointTabSheet", waypoints_, waypointList_), Translate("F0306020", "Waypoints"));
    pages_->addTab(MakeListPage("RouteTabSheet", routes_, routeList_), Translate("F0306030", "Routes"));
    pages_->addTab(MakeTrackPage(), Translate("F0306040", "Track"));
    pages_->addTab(MakeListPage("MapArchiveTabSheet", archive_, archiveList_), Translate("F0306050", "Map Archive"));
    pages_->addTab(MakeOptionsPage(), Translate("F0306060", "Options"));
    layout->addWidget(pages_);
    SetHelpContext(*this, LibraryHelp);
    for (const int page : {MapsPage, ArchivePage}) SetHelpContext(*pages_->widget(page), MapsHelp);
    SetHelpContext(*pages_->widget(OptionsPage), OptionsHelp);

    auto* buttons = new QHBoxLayout;
    viewButton_ = MakeButton(this, "ViewButton", Translate("F0100450", "&View"), [this] { ViewMap(); });
    deleteButton_ = MakeButton(this, "DeleteButton", Translate("G01940", "&Delete"), [this] { DeleteSelected(); });
    auto* help = MakeButton(this, "HelpButton", Translate("G00140", "&Help..."), [this] {
        const int page = pages_->currentIndex();
        ShowHelp(page == OptionsPage ? OptionsHelp : page == MapsPage || page == ArchivePage ? MapsHelp : LibraryHelp);
    });
    buttons->addWidget(viewButton_);
    buttons->addWidget(deleteButton_);
    buttons->addStretch();
    buttons->addWidget(help);
    layout->addLayout(buttons);

    MakeMenus();
    // Connected after the tabs and buttons exist: the first addTab already emits currentChanged,
    // and PageChanged ends in UpdateButtons, which needs both buttons.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) { ReportErrors([&] { PageChanged(page); }); });
    connect(palm_.get(), &TPalmLib::Changed, this, [this] { ReportErrors([&] { RefreshLists(); }); });
    RefreshLists();
    // Comes last because it ends by disabling Apply, so the window starts with the library's
    // options on show and no edits pending.
    FillOptions();
    resize(640, 420);
}

TCvnPalmLibForm::~TCvnPalmLibForm() = default;

// Builds a page with one table and stores the table in the member that the caller passes as
// `view`. The names of the page and the table are object names; a page name other than the three
// tested gets the archive's table name.
QWidget* TCvnPalmLibForm::MakeListPage(const QString& name, TPalmListModel* model, QTableView*& view) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    const QString listName = name == "MapTabSheet"        ? "MapListView"
                             : name == "WaypointTabSheet" ? "WaypointListView"
                             : name == "RouteTabSheet"    ? "RouteListView"
                                                          : "MapArchiveListView";
    view = Make<QTableView>(page, listName);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda copies the pointer out of the reference, so it keeps this table. The position
    // arrives in viewport coordinates and is mapped to the screen for the menu.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { ShowListMenu(view, view->viewport()->mapToGlobal(at)); });
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would hang on the old one.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtons(); });
    if (model == waypoints_ || model == routes_) view->setDragDropMode(QAbstractItemView::DragOnly);
    // `view` is a reference to the caller's member, so this holds for the call that fills mapList_
    // and fails for the later ones, where mapList_ already points to another table.
    if (view == mapList_) {
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { ReportErrors([&] { ViewMap(); }); });
    }
    layout->addWidget(view);
    return page;
}

QWidget* TCvnPalmLibForm::MakeTrackPage() {
    auto* page = new QWidget;
    page->setObjectName("TrackTabSheet");
    auto* form = new QFormLayout(page);
    trackName_ = Make<QLabel>(page, "TrackNameLabel");
    trackSize_ = Make<QLabel>(page, "TrackSizeLabel");
    trackDistance_ = Make<QLabel>(page, "TrackDistanceLabel");
    form->addRow(Translate("F0306150", "Name:"), trackName_);
    form->addRow(Translate("F0306160", "Size:"), trackSize_);
    form->addRow(Translate("F0306170", "Distance:"), trackDistance_);
    return page;
}

QWidget* TCvnPalmLibForm::MakeOptionsPage() {
    auto* page = new QWidget;
    page->setObjectName("OptionsTabSheet");
    auto* layout = new QHBoxLayout(page);

    auto* maps = Make<QGroupBox>(page, "MapGroupBox", Translate("F0306180", "Maps"));
    auto* mapForm = new QFormLayout(maps);
    // The second callback makes allMaps_ and adds it to the form. It has to run within this call,
    // because it captures locals by reference and allMaps_ is connected further down.
    mapOptions_ = AddMapOptionRows(
        maps, *mapForm, "Map", CompressionItems, [this] { OptionChanged(); },
        [&] {
            allMaps_ = Make<QCheckBox>(maps, "AllMapsCheckBox", Translate("F0306210", "Update all maps"));
            mapForm->addRow(allMaps_);
        });
    applyButton_ = MakeButton(maps, "ApplyButton", Translate("Palm.Apply", "Apply"), [this] { ApplyOptions(); });
    mapForm->addRow(applyButton_);
    layout->addWidget(maps);

    auto* sync = Make<QGroupBox>(page, "HotSyncGroupBox", Translate("F0306250", "Hot Sync"));
    auto* syncForm = new QFormLayout(sync);
    syncMethod_ = Make<QComboBox>(sync, "SyncComboBox");
    FillCodeCombo(*syncMethod_, SyncItems);
    userName_ = Make<QLineEdit>(sync, "PalmUserNameEdit");
    syncForm->addRow(Translate("F0306260", "Sync Method:"), syncMethod_);
    syncForm->addRow(Translate("F0306270", "User Name:"), userName_);
    layout->addWidget(sync, 0, Qt::AlignTop);

    // Connected after the combo box has its items, so that filling it does not count as an edit.
    // These two signals also fire when code sets a value, which is why filling_ exists; textEdited
    // comes from the user's typing alone, not from setText.
    connect(syncMethod_, &QComboBox::currentIndexChanged, this, [this] { OptionChanged(); });
    connect(allMaps_, &QCheckBox::toggled, this, [this] { OptionChanged(); });
    connect(userName_, &QLineEdit::textEdited, this, [this] { OptionChanged(); });
    return page;
}

void TCvnPalmLibForm::MakeMenus() {
    listMenu_ = new QMenu(this);
    listMenu_->setObjectName("PopupMenu1");
    deleteAction_ = MakeAction(listMenu_, "Delete2", Translate("G01940", "&Delete"), ToolIcon("trash-2"),
                               [this] { DeleteSelected(); });
    deleteAction_->setShortcut(QKeySequence::Delete);
    deleteAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    undeleteAction_ = MakeAction(listMenu_, "Undelete1", Translate("F0306280", "Undelete"), ToolIcon("undo-2"),
                                 [this] { UndeleteSelected(); });
    viewAction_ =
        MakeAction(listMenu_, "View1", Translate("F0100450", "&View"), ToolIcon("eye"), [this] { ViewMap(); });
    QAction* selectAll =
        MakeAction(listMenu_, "SelectAll1", Translate("G01960", "Select &All"), {}, [this] { SelectAll(); });
    selectAll->setShortcut(QKeySequence::SelectAll);
    selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    listMenu_->addActions({deleteAction_, undeleteAction_, viewAction_});
    listMenu_->addSeparator();
    listMenu_->addAction(selectAll);
    // The window gets these two actions as well, so their keys work while the menu is closed. They
    // serve the archive too: DeleteSelected passes on to DeleteArchived there, and SelectAll takes
    // the list of the current page. The archive menu's own actions therefore carry no shortcuts.
    addActions({deleteAction_, selectAll});
    // The menu enables Delete for its rows only; the Delete key afterwards acts on any selection again.
    connect(listMenu_, &QMenu::aboutToHide, deleteAction_, [this] { deleteAction_->setEnabled(true); });

    archiveMenu_ = new QMenu(this);
    archiveMenu_->setObjectName("MapArchivePopupMenu");
    archiveMenu_->addAction(MakeAction(archiveMenu_, "Copytoactivemaps1", Translate("F0306290", "Copy to active maps"),
                                       {}, [this] { CopyToActiveMaps(); }));
    archiveMenu_->addSeparator();
    archiveMenu_->addAction(
        MakeAction(archiveMenu_, "SelectAll2", Translate("G01960", "Select &All"), {}, [this] { SelectAll(); }));
    archiveMenu_->addSeparator();
    archiveMenu_->addAction(MakeAction(archiveMenu_, "Delete1", Translate("G01940", "&Delete"), ToolIcon("trash-2"),
                                       [this] { DeleteArchived(); }));
}

// Lists -------------------------------------------------------------------------------------------------------------

void TCvnPalmLibForm::RefreshLists() {
    const THourglass hourglass;
    waypoints_->Refresh();
    routes_->Refresh();
    // The labels are emptied first, so they stay blank when the library has no track or just
    // deleted ones. Otherwise the first track that is not deleted is shown and the loop stops.
    trackName_->clear();
    trackSize_->clear();
    trackDistance_->clear();
    for (int i = 0; i < palm_->GetTrackCount(); ++i) {
        const TPalmTrack& track = palm_->GetTrack(i);
        if (track.Status == TPalmStatus::Deleted) continue;
        trackName_->setText(track.Name);
        trackSize_->setText(QString::number(track.GetPointCount()));
        trackDistance_->setText(FormatDistance(track.GetDistance()));
        break;
    }
    // The order matters: the archive's Refresh reads the names and paths of the rows in maps_ to
    // know which files to leave out, so maps_ must be up to date by then.
    maps_->Refresh();
    archive_->Refresh(maps_);
    // With Apply disabled nothing is being edited, so the sync method can follow the library. With
    // edits pending, the user's choice is left alone. filling_ keeps SelectCode from enabling
    // Apply through OptionChanged.
    if (!applyButton_->isEnabled()) {
        filling_ = true;
        SelectCode(*syncMethod_, palm_->SyncMethod());
        filling_ = false;
    }
    // Needed here because a model reset clears the selection without emitting selectionChanged.
    UpdateButtons();
    emit OnChange();
}

// Gives null on the Track and Options pages, which have no list; SelectedRows, SelectedCaptions
// and SelectAll accept that.
QTableView* TCvnPalmLibForm::CurrentList() const {
    switch (pages_->currentIndex()) {
        case MapsPage: return mapList_;
        case WaypointsPage: return waypointList_;
        case RoutesPage: return routeList_;
        case ArchivePage: return archiveList_;
        default: return nullptr;
    }
}

// The selection model gives rows in the order of selection, so they are sorted here.
// CopyToActiveMaps relies on ascending order when it walks them backwards.
std::vector<int> TCvnPalmLibForm::SelectedRows(const QTableView* view) const {
    std::vector<int> rows;
    if (!view) return rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::ranges::sort(rows);
    return rows;
}

// Captions stay valid as keys when a refresh moves the rows, so the deleting and undeleting loops
// work on them.
QStringList TCvnPalmLibForm::SelectedCaptions() const {
    QStringList captions;
    const QTableView* view = CurrentList();
    if (!view) return captions;
    const auto* model = static_cast<const TPalmListModel*>(view->model());
    for (const int row : SelectedRows(view)) captions << model->Caption(row);
    return captions;
}

void TCvnPalmLibForm::UpdateButtons() {
    const int page = pages_->currentIndex();
    const std::vector<int> selected = SelectedRows(CurrentList());
    viewButton_->setEnabled(page == MapsPage && selected.size() == 1);
    // The Track page has no selection, so the number of tracks decides there. On the Options page
    // the selection is empty and Delete is disabled.
    deleteButton_->setEnabled(page == TrackPage ? palm_->GetTrackCount() > 0 : !selected.empty());
    viewButton_->setVisible(page == MapsPage);
}

void TCvnPalmLibForm::ShowListMenu(QTableView* view, const QPoint& at) {
    if (view == archiveList_) {
        archiveMenu_->popup(at);
        return;
    }
    const auto* model = static_cast<const TPalmListModel*>(view->model());
    bool anyDeleted = false, anyKept = false;
    // A mixed selection sets both flags: with one pending and one deleted waypoint, Delete and
    // Undelete are both enabled.
    for (const int row : SelectedRows(view)) {
        (model->Row(row).Status == TPalmStatus::Deleted ? anyDeleted : anyKept) = true;
    }
    // Tables other than the archive share this menu, so View is hidden outside the map list and
    // its state is set afresh each time the menu opens.
    viewAction_->setVisible(view == mapList_);
    viewAction_->setEnabled(SelectedRows(view).size() == 1);
    deleteAction_->setEnabled(anyKept);
    undeleteAction_->setEnabled(anyDeleted);
    listMenu_->popup(at);
}

void TCvnPalmLibForm::SelectAll() {
    if (QTableView* view = CurrentList()) view->selectAll();
}

void TCvnPalmLibForm::DeleteSelected() {
    const int page = pages_->currentIndex();
    if (page == ArchivePage) {
        DeleteArchived();
        return;
    }
    if (page == TrackPage) {
        // Asks first, as this clears the whole track store rather than a selection; the other
        // lists are marked without a question.
        if (ShowMessageBox(Translate("Palm.ClearTrack", "Clear Palm Track"), MessageKind::Confirmation,
                           QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok) {
            const TPalmUpdate update(*palm_);
            palm_->DeleteAllTracks();
        }
        return;
    }
    // The captions are copied before the first change, because a refresh would reset the selection
    // they come from.
    const QStringList captions = SelectedCaptions();
    const TPalmUpdate update(*palm_);
    for (const QString& caption : captions) {
        // Goes through the window's own DeleteWaypoint, which shows the error for a waypoint in
        // use and returns, so the rest of the selection is still handled.
        if (page == WaypointsPage) DeleteWaypoint(caption);
        if (page == MapsPage) palm_->DeleteMap(caption);
        if (page == RoutesPage) palm_->DeleteRoute(caption);
    }
}

// Works by marking the entries as pending again. It passes on the whole selection, including rows
// that were not deleted.
void TCvnPalmLibForm::UndeleteSelected() {
    const int page = pages_->currentIndex();
    const QStringList captions = SelectedCaptions();
    const TPalmUpdate update(*palm_);
    for (const QString& caption : captions) {
        if (page == WaypointsPage) palm_->MarkWaypointPending(caption);
        if (page == MapsPage) palm_->MarkMapPending(caption);
        if (page == RoutesPage) palm_->MarkRoutePendingByName(caption);
    }
}

void TCvnPalmLibForm::ViewMap() {
    const std::vector<int> rows = SelectedRows(mapList_);
    // The double click and the menu arrive here without the button's check, so page and selection
    // are tested again.
    if (pages_->currentIndex() != MapsPage || rows.size() != 1) return;
    TPalmMapRec copy;
    {
        // The entry is copied inside the update's scope, and the scope ends before the dialog
        // opens. The dialog edits the copy, so the pointer from FindMap is not used while the
        // library may change.
        const TPalmUpdate update(*palm_);
        const TPalmMapRec* entry = palm_->FindMap(maps_->Caption(rows[0]));
        if (!entry) return;
        copy = *entry;
    }
    TPalmMapDlg dialog(this);
    dialog.SetMap(copy);
    // The organiser's program may delete the map while the dialog is open; it must not come back at OK.
    dialog.StillListed = [this, name = copy.Name] {
        const TPalmMapRec* entry = palm_->FindMap(name);
        return entry && entry->Status != TPalmStatus::Deleted;
    };
    if (!dialog.Execute()) return;
    palm_->AddOrUpdateMap(dialog.Map());
}

void TCvnPalmLibForm::CopyToActiveMaps() {
    const std::vector<int> rows = SelectedRows(archiveList_);
    const TPalmUpdate update(*palm_);
    // From the last row to the first, as RemoveRow shifts the rows behind it. With rows 1 and 3
    // selected, 3 goes first and 1 still names the same map.
    for (const int row : rows | std::views::reverse) {
        palm_->AddOrUpdateMap(archive_->Row(row).Archived);
        archive_->RemoveRow(row);
    }
}

// Collects the paths, asks, and then looks for them in the list as it is after the answer. A file
// that can't be removed keeps its row and is noted; the error for all of these is thrown after the
// loop, so one failure does not stop the other deletions.
void TCvnPalmLibForm::DeleteArchived() {
    // The paths, not the rows: the list is read afresh whenever another program writes the organiser's folder, as it
    // may while the question is open.
    QStringList paths;
    for (const int row : SelectedRows(archiveList_)) paths << archive_->Row(row).Archived.Path;
    if (paths.isEmpty()) return;
    if (ShowMessageBox(Translate("F0306430", "Delete the selected maps from your hard disk?"),
                       MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    // Only those still in the archive: a map that the organiser took meanwhile stays.
    QStringList failed;
    // Backwards, so that removing a row leaves the indexes still to be visited unchanged.
    for (int row = archive_->rowCount() - 1; row >= 0; --row) {
        const QString path = archive_->Row(row).Archived.Path;
        if (!paths.contains(path)) continue;
        // A file that is already gone counts as deleted, and its row is removed as well.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            failed << path;
            continue;
        }
        archive_->RemoveRow(row);
    }
    if (!failed.isEmpty()) {
        throw EFileError(Translate("Palm.NotDeleted", "These maps could not be deleted:") + '\n' + failed.join('\n'));
    }
}

// Calls of other windows
// ------------------------------------------------------------------------------------------------

void TCvnPalmLibForm::AddWaypoint(const TCvnBaseWaypoint& waypoint) {
    CopyPcWaypoint(*palm_, waypoint);
}

void TCvnPalmLibForm::AddRoute(const TCvnBaseRoute& route, const std::function<bool(const TCvnBaseWaypoint&)>& isCopy) {
    AddPcRoute(*palm_, route, isCopy);
}

void TCvnPalmLibForm::AddTrack(const TCvnBaseTrack& track) {
    AddPcTrack(*palm_, track);
}

// Turns an ECorvane error into a message box and false; errors of other types pass to the caller.
bool TCvnPalmLibForm::DeleteWaypoint(const QString& name) {
    try {
        DeletePalmWaypoint(*palm_, name);
        return true;
    } catch (const ECorvane& error) {
        ShowMessageBox(error.Message(), MessageKind::Error);
        return false;
    }
}

void TCvnPalmLibForm::DeleteRoute(const QString& name) {
    const TPalmUpdate update(*palm_);
    palm_->DeleteRoute(name);
}

void TCvnPalmLibForm::DeleteTrack(const QString& name) {
    const TPalmUpdate update(*palm_);
    palm_->DeleteTrack(name);
}

void TCvnPalmLibForm::ShowOptions() {
    pages_->setCurrentIndex(OptionsPage);
}

void TCvnPalmLibForm::ShowMaps() {
    // A change of tab runs PageChanged, so when options are unsaved this call can raise the
    // question and end on the Options page after all.
    pages_->setCurrentIndex(MapsPage);
}

// Options
// ---------------------------------------------------------------------------------------------------------------

void TCvnPalmLibForm::FillOptions() {
    // While filling_ is set, OptionChanged ignores the signals of the fields, so loading the
    // library's values does not look like an edit.
    filling_ = true;
    userName_->setText(palm_->UserName());
    mapOptions_.Show(palm_->PixelFormat(), palm_->Compression(), PlaceOptionLevels(palm_->ZoomLevels()));
    SelectCode(*syncMethod_, palm_->SyncMethod());
    allMaps_->setChecked(palm_->UpdateAllMaps());
    applyButton_->setEnabled(false);
    filling_ = false;
}

void TCvnPalmLibForm::OptionChanged() {
    if (!filling_) applyButton_->setEnabled(true);
}

void TCvnPalmLibForm::ApplyOptions() {
    // Without a chosen sync method there is no code to store: currentData() would be empty and
    // toInt() would give 0, a valid code for another method.
    if (syncMethod_->currentIndex() < 0) return;
    {
        const TPalmUpdate update(*palm_);
        palm_->SetUserName(userName_->text());
        palm_->SetSyncMethod(static_cast<std::uint8_t>(syncMethod_->currentData().toInt()));
        mapOptions_.ApplyTo(*palm_);
        palm_->SetUpdateAllMaps(allMaps_->isChecked());
        // Stands after the setters, so that it runs with the new settings in place.
        if (palm_->UpdateAllMaps()) ReencodeAllMaps(*palm_);
    }
    // Disabled after the update has ended. Until then a RefreshLists leaves the combo box alone,
    // and an exception above leaves the edits marked as unsaved.
    applyButton_->setEnabled(false);
}

// Gives true at once when nothing is pending. Yes applies, Cancel gives false, and No drops the
// edits in one of two ways, depending on `closing`.
bool TCvnPalmLibForm::AskToApply(bool closing) {
    if (!applyButton_->isEnabled()) return true;
    const auto answer =
        ShowMessageBox(Translate("F0306420", "Options have been changed.\r\nApply Changes?"), MessageKind::Confirmation,
                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Yes) {
        ApplyOptions();
    } else if (closing) {
        // Puts the library's values back into the fields at once, since no change of page will do
        // it when the window closes.
        FillOptions();
    } else {
        // Clearing the mark is enough here: PageChanged fills the fields again when the user
        // returns to the Options page.
        applyButton_->setEnabled(false);
    }
    return true;
}

// Runs when the tab has already changed, so lastPage_ tells where the user came from. If the user
// cancels, the tab is set back with signals blocked, which keeps this method from running again,
// and lastPage_ remains OptionsPage.
void TCvnPalmLibForm::PageChanged(int page) {
    if (lastPage_ == OptionsPage && page != OptionsPage && !AskToApply(false)) {
        const QSignalBlocker blocker(pages_);
        pages_->setCurrentIndex(OptionsPage);
        return;
    }
    if (page == OptionsPage && lastPage_ != OptionsPage) FillOptions();
    lastPage_ = page;
    UpdateButtons();
}

// Cancel in the question ignores the event and skips the base class, so the window stays open with
// its edits.
void TCvnPalmLibForm::closeEvent(QCloseEvent* event) {
    bool stay = false;
    ReportErrors([&] { stay = !AskToApply(true); });
    if (stay) {
        event->ignore();
        return;
    }
    TToolWindow::closeEvent(event);
}
