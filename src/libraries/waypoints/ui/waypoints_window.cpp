/*
 * Builds the waypoint library's window and carries out its commands: the list and folders stand
 * above the detail pages, with tools over them and a row of counts and buttons below. User input
 * reaches the form through actions, browser callbacks and signals; the form changes the library
 * and asks the browser for the selection afresh at each use. Selection changes lead to
 * UpdateDetails, which sets title, counts, enabled states and pages in one place. MakeActions has
 * to run before the tool bar and the bottom row are made, since both use its actions. Waypoints
 * can be deleted while a question or dialog is open, so such methods hold shared pointers or look
 * their target up again afterwards.
 */
#include "libraries/waypoints/ui/waypoints_window.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QToolTip>

#include "core/commands.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "geodesy/entry/waypoint_drag.h"
#include "libraries/ui/browser_keys.h"
#include "libraries/ui/held_selection.h"
#include "libraries/ui/tool_order.h"
#include "libraries/waypoints/dragged_points.h"
#include "libraries/waypoints/photos/photo_import.h"
#include "libraries/waypoints/proximity_watch.h"
#include "libraries/waypoints/ui/links_page.h"
#include "libraries/waypoints/ui/open_links.h"
#include "libraries/waypoints/ui/select_icon_dialog.h"
#include "libraries/waypoints/ui/waypoint_list.h"
#include "libraries/waypoints/ui/waypoint_pages.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr int WindowHelp = 500;
constexpr int OptionsHelp = 530;
/// A press nearer than this to the list's left edge lies on the link marker.
constexpr int LinkMarkerWidth = 16;
// A lower bound for each side by itself: if the layout needs 420 by 300, expandedTo gives 420 by
// 400.
constexpr QSize LeastSize(356, 400);
// How long a selection of several waypoints waits before the panes follow it.
constexpr std::chrono::milliseconds DetailsDelay(100);
// Entry i names list column i, both when widths are read and when they are written, and is also
// the settings key. Another order here would give the stored widths to the wrong columns.
constexpr const char* StoredColumns[] = {"Name", "Date", "Icon"};

// The one place that names the settings branch, so that ReadColumnWidths and hideEvent use the
// same keys.
Settings ColumnSettings() {
    return AppSettings("Waypoint").Sub("Columns");
}

QString WindowTitle() {
    return Translate("Waypoints.Title", "Waypoint Library");
}

}  // namespace

// The child widgets are made in the initialiser list, so the setup methods in the body can use
// them at once. The caller's library, watch and commands are held by reference and must outlive
// the window.
TCvnWPForm::TCvnWPForm(TWaypointLibrary& library, TProximityWatch& watch, TCommandRegistry& commands, QWidget* parent)
    : TToolWindow(parent, "CvnWPForm", WindowTitle()),
      library_(library),
      watch_(watch),
      commands_(commands),
      toolBar_(Make<QToolBar>(this, "ToolBar")),
      searchEdit_(Make<QLineEdit>(this, "SearchEdit")),
      browser_(Make<TLibraryBrowser>(this, "Browser", library, WaypointColumns())),
      pages_(Make<TWaypointPages>(this, "Pages", library, watch)),
      countLabel_(Make<QLabel>(this, "CountLabel")),
      selectedLabel_(Make<QLabel>(this, "SelectedLabel")) {
    MakeActions();
    MakeToolBar();
    SetUpBrowser();
    // Edit on the details page runs the same action as the menu, so both take the same path to the
    // dialog.
    connect(pages_, &TWaypointPages::OnEdit, editAction_, &QAction::trigger);
    connect(pages_, &TWaypointPages::OnPick, this, &TCvnWPForm::SelectWaypoint);
    connect(pages_, &TWaypointPages::OnActivate, this, &TCvnWPForm::OnWaypointDblClick);

    auto* top = new QHBoxLayout;
    top->addWidget(toolBar_, 1);
    auto* splitter = Make<QSplitter>(this, "Splitter", Qt::Vertical);
    splitter->addWidget(browser_);
    splitter->addWidget(pages_);
    splitter->setStretchFactor(0, 1);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addLayout(MakeBottomRow());
    // Never below the least size, nor below what the controls need.
    setMinimumSize(LeastSize.expandedTo(layout->minimumSize()));
    // Sized from the font, so that the window grows with larger text: with an average character of
    // 7 pixels and a line height of 16 it opens at 784 by 576.
    resize(fontMetrics().averageCharWidth() * 112, fontMetrics().height() * 36);
    // The pages ask for one pixel but cannot collapse, so they get their minimum height and the
    // list gets the rest.
    splitter->setSizes({height(), 1});
    setAcceptDrops(true);
    browser_->ItemView().setFocus();
    // Comes last because it touches the labels, the pages and the actions made above.
    UpdateDetails();
}

TCvnWPForm::~TCvnWPForm() {
    // The rule captures this window, while the library lives on; left in place, the next folder
    // check would call into a destroyed object.
    library_.IsKeptFolder = {};
    // The views report their own end, when this is no window any more.
    browser_->disconnect(this);
}

void TCvnWPForm::MakeActions() {
    // Wraps a command that needs exactly one waypoint. The selection is read when the action runs,
    // not when it is made; with none or several selected nothing happens. The command is captured
    // by value, as the action outlives this method.
    const auto onSingle = [this](auto run) {
        return [this, run] {
            if (TCvnWP* waypoint = SingleSelection()) run(*waypoint);
        };
    };
    editAction_ = MakeAction(this, "EditAction", Translate("Waypoints.Edit", "Edit..."), ToolIcon("pencil"),
                             onSingle([this](TCvnWP& waypoint) { EditWaypointProperties(waypoint); }));
    renameAction_ = MakeAction(this, "RenameAction", Translate("Waypoints.Rename", "&Rename"), {},
                               onSingle([this](TCvnWP& waypoint) { browser_->EditItemName(&waypoint); }));
    deleteAction_ = MakeAction(this, "DeleteAction", Translate("Waypoints.Delete", "&Delete"), ToolIcon("trash-2"),
                               [this] { DeleteWaypoints(SelectedWaypoints()); });
    findMapAction_ = MakeAction(this, "FindMapAction", Translate("Waypoints.FindMap", "&Find Map..."), ToolIcon("map"),
                                [this] { FindMap(); });
    parentAction_ = MakeAction(this, "ParentAction", Translate("Waypoints.GoToParent", "Go To Parent"),
                               ToolIcon("folder-up"), [this] {
                                   // The top folder has no parent, and there the command does
                                   // nothing.
                                   if (TFolder* above = library_.CurrentFolder()->Parent())
                                       library_.SetCurrentFolder(*above);
                               });
    newFolderAction_ =
        MakeAction(this, "NewFolderAction", Translate("G01830", "New Folder"), ToolIcon("folder-plus"), [this] {
            TFolder& folder = *library_.CurrentFolder();
            // The check gives no result that is looked at here, so a refusal has to leave by
            // exception. It stands before AddNewFolder, so that no folder has been added by then.
            library_.CheckFolderChange(folder);
            // The new folder's name is opened for editing at once, so the user can replace the
            // default one.
            browser_->EditFolderName(library_.AddNewFolder(folder));
        });
    newFolderAction_->setToolTip(Translate("Waypoints.NewFolder", "New Waypoint Folder"));
}

// Adds the window's own tools in a provisional order. On the first show, showEvent adds the
// registered commands and arranges the whole bar by the object names given here, so a renamed
// action must be renamed there too.
void TCvnWPForm::MakeToolBar() {
    toolBar_->setIconSize({20, 20});
    toolBar_->addAction(MakeAction(this, "NewAction", Translate("Waypoints.NewWaypoint", "New Waypoint"),
                                   ToolIcon("map-pin-plus-inside"), [this] { NewWaypoint(); }));
    uploadAction_ = MakeAction(this, "UploadAction", Translate("F0300080", "Upload to GPS"),
                               ToolIcon("arrow-up-to-line"), [this] { UploadWaypoints(); });
    downloadAction_ = MakeAction(this, "DownloadAction", Translate("F0300090", "Download from GPS"),
                                 ToolIcon("arrow-down-to-line"), [this] { DownloadWaypoints(); });
    toolBar_->addActions({uploadAction_, downloadAction_});
    // Both device actions must exist by now, since this call uses them without a test.
    UpdateDeviceButtons();
    toolBar_->addActions({newFolderAction_, parentAction_});
    toolBar_->addAction(MakeAction(this, "HelpAction", Translate("Waypoints.Help", "Help"),
                                   ToolIcon("circle-question-mark"), [] { ShowHelp(WindowHelp); }));
    SetHelpContext(*this, WindowHelp);

    // One action serves the F3 key, the icon inside the search box and Enter in it, so the three
    // search alike.
    QAction* find = MakeAction(this, "FindAction", Translate("Waypoints.FindText", "Find Text"), ToolIcon("search"),
                               [this] { FindText(); });
    find->setShortcut(Qt::Key_F3);
    searchEdit_->addAction(find, QLineEdit::TrailingPosition);
    searchEdit_->setPlaceholderText(find->text());
    connect(searchEdit_, &QLineEdit::returnPressed, find, &QAction::trigger);
}

void TCvnWPForm::UpdateDeviceButtons() {
    uploadAction_->setEnabled(Transfers.OffersUpload());
    // Download depends on the profile as well as on the transfers; upload depends on the transfers
    // alone.
    downloadAction_->setEnabled(GetAppProfile().GpsEnabled && Transfers.OffersDownload());
}

// Asks only when some but not all listed waypoints are selected: with 3 of 10 selected the user
// chooses, while with none or all 10 selected the whole folder goes up without a question.
void TCvnWPForm::UploadWaypoints() {
    if (!Transfers.BeginUpload()) return;
    std::vector<TCvnWP*> waypoints = ListedWaypoints();
    if (waypoints.empty()) return;
    if (std::vector<TCvnWP*> selected = SelectedWaypoints(); !selected.empty() && selected.size() < waypoints.size()) {
        // Held while the question waits, since another window or the handheld's folder may delete some meanwhile.
        std::vector<std::shared_ptr<TCvnWP>> kept;
        for (const TCvnWP* waypoint : selected) kept.push_back(library_.Share(waypoint));
        const auto answer =
            ShowMessageBox(Translate("Waypoints.UploadSelected", "Upload selected waypoints?") + "\n\n" +
                               Translate("Waypoints.UploadAllHint", "Click on All to upload all waypoints in folder."),
                           MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::YesToAll,
                           {{QMessageBox::YesToAll, Translate("Formats.All", "&All")}});
        if (answer == QMessageBox::Cancel) return;
        // Drops waypoints that were deleted during the question, which are in no folder any more.
        // The shared pointers in `kept` make it valid to look at them here.
        std::erase_if(selected, [this](const TCvnWP* waypoint) { return !library_.FolderOf(waypoint); });
        // For All the folder is listed again, since the list made before the question may hold
        // deleted waypoints.
        waypoints = answer == QMessageBox::Ok ? selected : ListedWaypoints();
    }
    // The choice can have become empty while the question was open.
    if (!waypoints.empty()) Transfers.Upload(waypoints);
}

void TCvnWPForm::DownloadWaypoints() {
    // Tested here as well as for the button, because this method is public and can be called
    // without it.
    if (GetAppProfile().GpsEnabled) Transfers.BeginDownload();
}

bool TCvnWPForm::IsKept(const TFolder& folder) const {
    // With no rule set, no folder is kept. The first test matters, since calling an empty
    // std::function throws.
    return IsKeptFolder && IsKeptFolder(folder);
}

void TCvnWPForm::SetUpBrowser() {
    // The library keeps the rule, so that every window that changes its folders keeps it too.
    library_.IsKeptFolder = [this](const TFolder& folder) { return IsKept(folder); };
    // The browser hands its edits to these callbacks, and the form applies them to the library. In
    // each one the checks come before the change, so that a refused edit leaves the library as it
    // was.
    browser_->RenameFolder = [this](TFolder& folder, const QString& name) {
        library_.CheckFolderChange(folder);
        library_.RenameFolder(folder, name);
    };
    browser_->MoveFolder = [this](TFolder& folder, TFolder& target) {
        library_.CheckFolderChange(folder);
        // The target is checked too, because a kept folder takes no sub-folders, just as it may
        // not be moved itself.
        library_.CheckFolderChange(target);
        library_.MoveFolder(folder, target);
    };
    browser_->RenameItem = [this](TItemId item, const QString& name) {
        // A name of blanks alone counts as giving up the edit: the old name stays and no error is
        // raised.
        if (name.trimmed().isEmpty()) return;
        library_.CheckWaypointName(TWaypointLibrary::ItemOf(item), name);
        library_.RenameItem(item, name);
    };
    // The top folder and kept folders cannot be renamed; ShowFolderMenu uses the same condition
    // for its Rename item, and the two should stay alike.
    AddRenameKey(*this, *browser_, [this](const TFolder& folder) { return folder.Parent() && !IsKept(folder); });
    KeepCurrentCellOnName(*browser_);
    RefuseFolderDrags(*browser_, [this](const TFolder& target) { return IsKept(target); });
    browser_->MoveItems = [this](const std::vector<TItemId>& items, TFolder& target) {
        // Needs a name: an unnamed object would end on this line, before the first waypoint is
        // moved.
        const TTreeUpdate update(library_);
        for (TCvnWP* waypoint : library_.Typed(items)) library_.MoveWaypoint(*waypoint, target);
    };
    browser_->PrepareDrag = [](QMimeData& data, const std::vector<TItemId>& items) {
        // Only the first item is described as a dragged waypoint: of five dragged together, the
        // data set here holds one.
        if (!items.empty()) SetDraggedWaypoint(data, TWaypointLibrary::ItemOf(items.front()));
    };
    // Must name the same kinds of data that TakeDrop handles. The form's own dragEnterEvent asks
    // this callback too, so the whole window accepts the same drags as the list.
    browser_->AcceptsDrop = [](const QMimeData& data) {
        return !DroppedFiles(data).isEmpty() || !DraggedPoints(data).empty() || !DraggedWaypoints(data).empty();
    };
    browser_->TakeDrop = [this](const QMimeData& data, TFolder& target) { TakeDrop(data, target); };

    connect(browser_, &TLibraryBrowser::SelectionChanged, this, &TCvnWPForm::SelectionChanged);
    connect(browser_, &TLibraryBrowser::ItemActivated, this, [this](TItemId item) {
        // An activation without an item is ignored. Errors raised on the way, such as from opening
        // an attachment, are reported here rather than leaving a Qt slot as exceptions.
        if (item) ReportErrors([&] { Activate(library_.ItemOf(item)); });
    });
    connect(browser_, &TLibraryBrowser::ItemMenuRequested, this, &TCvnWPForm::ShowItemMenu);
    connect(browser_, &TLibraryBrowser::FolderMenuRequested, this, &TCvnWPForm::ShowFolderMenu);
    connect(browser_, &TLibraryBrowser::DeleteItemsRequested, this, [this] { DeleteWaypoints(SelectedWaypoints()); });
    connect(browser_, &TLibraryBrowser::DeleteFolderRequested, this, &TCvnWPForm::DeleteFolder);

    QTreeView& list = browser_->ItemView();
    // Two filters are needed: a Qt item view gets mouse and tooltip events at its viewport, but
    // key presses at the view itself.
    list.viewport()->installEventFilter(this);
    list.installEventFilter(this);
    ReadColumnWidths();
    // Another column takes over the direction that the list is sorted in; the same column turns it round.
    QHeaderView& header = *list.header();
    // Starts from what the header shows, so that the first click is compared with the true state.
    sortColumn_ = header.sortIndicatorSection();
    sortOrder_ = header.sortIndicatorOrder();
    connect(&header, &QHeaderView::sortIndicatorChanged, this, [this, &header](int column, Qt::SortOrder order) {
        // Sorted by column 0 descending, a click on column 1 may arrive as ascending. Setting the
        // indicator to column 1 descending raises this signal again; that inner call finds the
        // direction equal and stores column 1. A second click on column 1 has the same column, so
        // its new direction is kept.
        if (column != sortColumn_ && order != sortOrder_) return header.setSortIndicator(column, sortOrder_);
        sortColumn_ = column;
        sortOrder_ = order;
    });
}

void TCvnWPForm::ReadColumnWidths() {
    QTreeView& list = browser_->ItemView();
    for (int column = 0; const char* name : StoredColumns) {
        // A column without a stored width keeps the one it has.
        const int width = ColumnSettings().ReadInt(name, list.columnWidth(column));
        // Raised to the header's minimum, so that a stored 0 cannot leave a column too narrow to
        // see or grasp.
        list.setColumnWidth(column++, std::max(width, list.header()->minimumSectionSize()));
    }
}

QLayout* TCvnWPForm::MakeBottomRow() {
    auto* row = new QHBoxLayout;
    row->addWidget(countLabel_);
    // Takes the spare width, which pushes the buttons to the right edge.
    row->addWidget(selectedLabel_, 1);
    row->addWidget(MakeButton(this, "NewButton", Translate("Waypoints.New", "&New..."), [this] { NewWaypoint(); }));
    row->addWidget(MakeButton(this, "ImportButton", Translate("Waypoints.ImportPhotos", "Import jpg..."),
                              [this] { ChoosePhotos(); }));
    for (const auto& [action, name] : {std::pair(findMapAction_, "FindMapButton"), {deleteAction_, "DeleteButton"}}) {
        QPushButton* button = MakeButton(this, name, action->text(), [run = action] { run->trigger(); });
        // The button has no state of its own but follows the action, so UpdateDetails sets only
        // the action. A button shown or enabled directly would be overruled at the action's next
        // change.
        connect(action, &QAction::changed, button, [button, shown = action] {
            button->setEnabled(shown->isEnabled());
            button->setVisible(shown->isVisible());
        });
        row->addWidget(button);
    }
    // The panes and buttons keep their whole texts, so that the window's least size holds them.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setMinimumWidth(button->sizeHint().width());
    const QFontMetrics metrics = countLabel_->fontMetrics();
    // Measured with a sample count of five digits, so the row does not shift as counts grow, in
    // whatever language the text is.
    countLabel_->setMinimumWidth(
        metrics.horizontalAdvance(Format(Translate("Waypoints.Count", "%d Waypoints"), 88888)));
    selectedLabel_->setMinimumWidth(
        metrics.horizontalAdvance(Format(Translate("Waypoints.Selected", "%d Selected"), 88888)));
    return row;
}

std::vector<TCvnWP*> TCvnWPForm::SelectedWaypoints() const {
    return library_.Typed(browser_->SelectedIds());
}

std::vector<TCvnWP*> TCvnWPForm::ListedWaypoints() const {
    TItemListModel& list = browser_->List();
    // The model may lag behind the library; its rows are read only after it has caught up.
    list.CatchUp();
    std::vector<TCvnWP*> waypoints;
    // ItemAt gives a null item past the last row, which ends the loop.
    for (int row = 0; TItemId item = list.ItemAt(row); ++row) waypoints.push_back(&library_.ItemOf(item));
    return waypoints;
}

TCvnWP* TCvnWPForm::SingleSelection() const {
    const std::vector<TCvnWP*> selected = SelectedWaypoints();
    return selected.size() == 1 ? selected.front() : nullptr;
}

// The current row need not be selected: Ctrl+click can deselect a row and leave the focus on it.
// Such a row is passed over for the first selected one.
TCvnWP* TCvnWPForm::FocusedSelection() const {
    const QItemSelectionModel& selection = *browser_->ItemView().selectionModel();
    const QModelIndex current = selection.currentIndex();
    if (current.isValid() && selection.isRowSelected(current.row(), current.parent())) {
        if (const TItemId item = browser_->List().ItemAt(current.row())) return &library_.ItemOf(item);
    }
    const std::vector<TCvnWP*> selected = SelectedWaypoints();
    return selected.empty() ? nullptr : selected.front();
}

void TCvnWPForm::SelectWaypoint(TCvnWP& waypoint) {
    browser_->Select({&waypoint});
}

void TCvnWPForm::RefreshTexts() {
    browser_->List().RefreshTexts();
    UpdateDetails();
}

void TCvnWPForm::SelectionChanged() {
    // While many rows are being selected, the panes are not rebuilt for each step; the timer's
    // callback later does the same two steps as below.
    if (browser_->SelectedCount() > 1) return detailsTimer_.StartOnce(DetailsDelay);
    // An update still waiting from an earlier selection of several would otherwise repeat the work
    // and raise the signal a second time.
    detailsTimer_.Stop();
    UpdateDetails();
    RaiseSelected();
}

void TCvnWPForm::RaiseSelected() {
    if (const std::vector<TCvnWP*> selected = SelectedWaypoints(); !selected.empty())
        emit OnWaypointSelected(*selected.front());
}

// Brings whatever depends on the selection or the current folder into step. It can be called at
// any time after construction, and callers use it when they cannot wait for the timer.
void TCvnWPForm::UpdateDetails() {
    const std::vector<TCvnWP*> selected = SelectedWaypoints();
    const bool single = selected.size() == 1;
    const TFolder* folder = library_.CurrentFolder();
    setWindowTitle(single ? WindowTitle() + " - " + library_.PathOf(selected.front()) : WindowTitle());
    countLabel_->setText(Format(Translate("Waypoints.Count", "%d Waypoints"), browser_->List().rowCount()));
    selectedLabel_->setText(Format(Translate("Waypoints.Selected", "%d Selected"), selected.size()));
    for (QAction* action : {editAction_, renameAction_}) action->setEnabled(single);
    findMapAction_->setEnabled(single);
    // Asked on each update, because a receiver may connect to the signal after the window is made.
    findMapAction_->setVisible(isSignalConnected(QMetaMethod::fromSignal(&TCvnWPForm::OnFindMap)));
    deleteAction_->setEnabled(!selected.empty());
    // There may be no current folder, hence the test before its parent or the rule is asked.
    parentAction_->setEnabled(folder && folder->Parent());
    newFolderAction_->setEnabled(folder && !IsKept(*folder));
    pages_->Show(selected);
    // A hidden window leaves the commands alone; showEvent calls this method again.
    if (isVisible()) commands_.Refresh();
}

void TCvnWPForm::Activate(TCvnWP& waypoint) {
    // Copied before the signal, since a receiver may change or delete the waypoint; after the
    // signal it is not touched any more.
    const QStringList links = waypoint.Links();
    emit OnWaypointDblClick(waypoint);
    // Reading the mark also clears it, so one double click opens the attachments once and a later
    // Enter does not.
    if (std::exchange(pressedOnLinkMarker_, false)) OpenWaypointAttachments(links, parentWidget());
}

void TCvnWPForm::NewWaypoint() {
    // Where the receiver was last, also while its fix is lost. Without a receiver, or before its first fix, the
    // middle of the map shown: a waypoint at 0, 0 would lie far from anything the user looks at.
    const auto& viewCentre = GetAppProfile().GetViewCentreHandler;
    // The fallback is worked out even when the receiver has a position, as value_or takes a
    // finished value. With neither a position nor a handler the result is the invalid position,
    // which the next line replaces by a default one.
    const TLatLong position = watch_.LastPosition().value_or(viewCentre ? viewCentre() : InvalidLatLong);
    NewWaypoint(IsValidLatLong(position) ? position : TLatLong());
}

void TCvnWPForm::NewWaypoint(const TLatLong& position) {
    // The waypoint is in the library while its dialog is open, so it could be deleted from
    // elsewhere; the shared pointer keeps the reference valid for the steps after the dialog.
    const auto waypoint = library_.Share(&library_.AddWaypointAt(position));
    if (Edit(*waypoint, Translate("Waypoints.NewWaypoint", "New Waypoint"))) {
        SelectWaypoint(*waypoint);
    } else {
        library_.DeleteWaypoint(*waypoint);
    }
}

bool TCvnWPForm::EditWaypointProperties(TCvnWP& waypoint) {
    return Edit(waypoint, Translate("Waypoints.EditWaypoint", "Edit Waypoint"));
}

bool TCvnWPForm::Edit(TCvnWP& waypoint, const QString& title) {
    // Keeps the waypoint alive until the dialog's result has been written to it.
    const auto keptAlive = library_.Share(&waypoint);
    // A hidden window cannot sensibly carry a dialog, so its parent does when editing is started
    // from elsewhere.
    TSelectIconDlg dialog(isVisible() ? this : parentWidget(), title, LookOf(waypoint));
    dialog.SetWaypoint(waypoint);
    if (!dialog.Execute()) return false;
    // The look is set only after the user confirms; a cancelled dialog returns before this.
    SetLook(waypoint, dialog.Look());
    return true;
}

void TCvnWPForm::EditWaypointDefaults() {
    TSelectIconDlg dialog(parentWidget(), Translate("Waypoints.OptionsTitle", "Waypoint Options"),
                          DefaultWaypointLook());
    dialog.SetHelpContext(OptionsHelp);
    if (dialog.Execute()) SetDefaultWaypointLook(dialog.Look());
}

void TCvnWPForm::DeleteWaypoints(const std::vector<TCvnWP*>& waypoints) {
    if (waypoints.empty()) return;
    const QString question = waypoints.size() == 1 ? Translate("Waypoints.DeleteOne", "Delete Waypoint?")
                                                   : Translate("Waypoints.DeleteSeveral", "Delete Waypoints?");
    // Made before the question, so that waypoints deleted while it is open drop out of Remaining
    // instead of being used after their end.
    const THeldSelection chosen(library_, waypoints);
    if (!Confirm(question)) return;
    // A waypoint whose delete is refused stays, here as where it is mirrored.
    const QStringList refusals = library_.DeleteWaypoints(TWaypointLibrary::Typed(chosen.Remaining()));
    if (!refusals.isEmpty()) ShowErrorBox(refusals.join('\n'));
}

void TCvnWPForm::DeleteFolder() {
    // Refused before the question, so the user is not asked to confirm something that cannot be
    // done.
    if (IsKept(*library_.CurrentFolder())) return ShowErrorBox(TWaypointLibrary::KeptFolderError().Message());
    // The path is remembered instead of the folder's address, which may be gone after the
    // question. If no folder has that path by then, nothing is deleted.
    const QString path = library_.CurrentFolder()->Path();
    if (!Confirm(Translate("Waypoints.DeleteFolder", "Delete folder and all subfolders?"))) return;
    // An alarm or a download may have made another folder the current one meanwhile.
    if (TFolder* folder = library_.FindFolder(path)) library_.DeleteFolderContents(*folder);
}

void TCvnWPForm::ShowItemMenu(const QPoint& at) {
    // With several selected the timed update may still be waiting, and the menu would show the
    // enabled states of the earlier selection.
    UpdateDetails();
    QMenu menu(this);
    menu.setObjectName("ListPopupMenu");
    menu.addActions({editAction_, renameAction_, deleteAction_});
    QAction* findMap =
        MakeAction(&menu, "FindMapItem", findMapAction_->text(), findMapAction_->icon(), [this] { FindMap(); });
    findMap->setEnabled(SingleSelection());
    // Relies on UpdateDetails above, which has just set whether the action is visible.
    findMap->setVisible(findMapAction_->isVisible());
    menu.addAction(findMap);
    menu.addSeparator();
    menu.addAction(MakeAction(&menu, "SelectAllAction", Translate("Waypoints.SelectAll", "Select &All"), {},
                              [this] { browser_->ItemView().selectAll(); }));
    menu.addSeparator();
    // Raised before the menu opens and after the last separator, so appended items form their own
    // group. The menu ends with this method, so receivers must not keep it.
    emit FillingItemMenu(menu);
    menu.exec(at);
}

void TCvnWPForm::ShowFolderMenu(const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName("TreePopupMenu");
    const auto add = [&](const char* name, const QString& caption, std::function<void(TFolder&)> run) {
        // The folder is looked up when the item is chosen, not when the menu is built.
        menu.addAction(MakeAction(&menu, name, caption, {}, [this, run] { run(*library_.CurrentFolder()); }));
    };
    menu.addAction(newFolderAction_);
    menu.addSeparator();
    if (library_.CurrentFolder()->Parent() && !IsKept(*library_.CurrentFolder())) {
        add("RenameFolderAction", renameAction_->text(), [this](TFolder& folder) { browser_->EditFolderName(folder); });
    }
    add("DeleteFolderAction", deleteAction_->text(), [this](TFolder&) { DeleteFolder(); });
    menu.addSeparator();
    // Both are always there; each is enabled only where it would change something.
    const std::vector<TCvnWP*> below = library_.AllItems(library_.CurrentFolder());
    add("HideAllAction", Translate("Waypoints.HideAll", "Hide All"),
        [this](TFolder& folder) { library_.SetFolderHidden(folder, true); });
    // Acts on the item added just before, so nothing may be added in between. With one of three
    // waypoints hidden both items are enabled, with all three hidden only Show All, and in an
    // empty folder neither.
    menu.actions().back()->setEnabled(
        std::ranges::any_of(below, [](const TCvnWP* waypoint) { return !waypoint->Hidden(); }));
    add("ShowAllAction", Translate("Waypoints.ShowAll", "Show All"),
        [this](TFolder& folder) { library_.SetFolderHidden(folder, false); });
    menu.actions().back()->setEnabled(
        std::ranges::any_of(below, [](const TCvnWP* waypoint) { return waypoint->Hidden(); }));
    menu.exec(at);
}

void TCvnWPForm::FindMap() {
    TCvnWP* waypoint = FocusedSelection();
    if (!waypoint) return;
    const bool askEdition = !(QApplication::keyboardModifiers() & Qt::ShiftModifier);
    // Shift skips the edition map and goes straight to the signal. Without Shift the signal is
    // raised only if no edition map was opened.
    if (!askEdition || !GetAppProfile().OpenEditionMapAt(waypoint->Location(), 0)) emit OnFindMap(*waypoint);
}

// Finds the next match: first below the selection in this folder, then in the next folder with the
// text. Since the match becomes the selection, pressing F3 again moves on from it.
void TCvnWPForm::FindText() {
    const QString text = searchEdit_->text().trimmed();
    if (text.isEmpty()) return searchEdit_->setFocus();
    const auto matches = [&](const TCvnWP* waypoint) { return MatchText(*waypoint, text) != TextMatch::None; };

    std::vector<TCvnWP*> listed = ListedWaypoints();
    const std::vector<TCvnWP*> selected = SelectedWaypoints();
    // With rows A to D and B selected, the search begins at C, so the present match is not found
    // again.
    const auto start = selected.empty() ? listed.begin() : std::ranges::find(listed, selected.front()) + 1;
    auto found = std::find_if(start, listed.end(), matches);
    if (found == listed.end()) {
        TFolder* folder = NextFolderWithText(library_, text);
        if (!folder) return QApplication::beep();
        library_.SetCurrentFolder(*folder);
        // The current folder has changed, so the old list and its iterators no longer apply.
        listed = ListedWaypoints();
        found = std::ranges::find_if(listed, matches);
        if (found == listed.end()) return;
    }
    SelectWaypoint(**found);
    if (MatchText(**found, text) == TextMatch::Description) {
        pages_->ShowInDescription(text);
    } else {
        // The match lies outside the description, so the first page is shown.
        pages_->setCurrentIndex(0);
    }
}

void TCvnWPForm::ChoosePhotos() {
    const QStringList filters = LinkFilters();
    const QStringList paths = ChooseFilesToOpen(
        this,
        {Translate("G02210", "Import Kodak Images"), {filters.first(), filters.last()}, pages_->Links().LinkFolder});
    if (paths.isEmpty()) return;
    // The folder is shared with the links page, so the next choice there or here starts where
    // these photos were.
    pages_->Links().LinkFolder = FolderOf(paths.first());
    // Each photo becomes a waypoint, or joins one that lies near it; one without a position is reported at once.
    const auto stillCreate = [](const TCvnWP& nearest) {
        return Confirm(
            Format(Translate("G02220", "%s is less than 50 m from the import image.\nStill create the new waypoint?"),
                   nearest.Name()));
    };
    // Without the camera maker's component only Exif positions are read: the first photo without one says why, once.
    std::optional<QString> componentProblem = CameraComponentProblem();
    for (const QString& path : paths) {
        try {
            // No waypoint is passed to link to, so a photo without a position is reported even
            // when something is selected.
            if (!ImportPhotoOrSound(library_, path, nullptr, stillCreate)) {
                QString text = FileNameOf(path) + Translate("G02230", ": No Georeferencing Information");
                // The exchange empties the optional, so later photos give the short message alone.
                if (componentProblem) text += "\n\n" + *std::exchange(componentProblem, std::nullopt);
                ShowErrorBox(text);
            }
        } catch (const ECorvane& error) {
            // Caught inside the loop, so one unreadable file does not stop the others.
            ShowErrorBox(error.Message());
        }
    }
}

void TCvnWPForm::ImportFiles(const QStringList& paths) {
    // A dropped photo with a position is a new waypoint at once. Without one, a photo or sound joins the focused
    // one of the selected waypoints; with none selected the user is told. Of other files only waypoint files are read.
    const auto selected = library_.Share(FocusedSelection());
    // Dropping asks nothing: where the Import button would ask about a waypoint close by, a drop
    // makes a new one.
    const auto alwaysCreate = [](const TCvnWP&) { return true; };
    QStringList problems;
    for (const QString& path : paths) {
        try {
            if (IsPhoto(path) || IsSound(path)) {
                if (!ImportPhotoOrSound(library_, path, selected.get(), alwaysCreate)) {
                    problems << FileNameOf(path) +
                                    Translate(
                                        "Waypoints.DropNotLinked",
                                        ": No Georeferencing Information, and no waypoint is selected to link it to");
                }
            } else if (HasExtension(path, ".WPT")) {
                emit OnImportFile(path);
            }
        } catch (const ECorvane& error) {
            problems << error.Message();
        }
    }
    // Messages are gathered and shown in one box. Duplicates go first, so that they take up no
    // places: 30 messages of which 5 differ are shown as 5 lines, while of 20 different ones the
    // first 12 are shown.
    constexpr int MostShown = 12;
    problems.removeDuplicates();
    if (!problems.isEmpty()) ShowWarningBox(problems.mid(0, MostShown).join('\n'));
}

void TCvnWPForm::TakeDrop(const QMimeData& data, TFolder& target) {
    // Must come first: neither ImportFiles nor AddWaypointAt is told the folder, and waypoint
    // files are read into the current one.
    library_.SetCurrentFolder(target);
    ImportFiles(DroppedFiles(data));
    const TTreeUpdate update(library_);
    for (const auto& [location, altitude] : DraggedPoints(data)) library_.AddWaypointAt(location, altitude);
    for (const TDraggedWaypoint& dragged : DraggedWaypoints(data)) {
        TCvnWP& waypoint = library_.AddWaypoint(&target, dragged.Name, dragged.Location);
        waypoint.Altitude = dragged.Altitude;
        waypoint.SetComment(dragged.Comment);
        waypoint.Description = dragged.Description;
        // A time of 0 means that the drag carried none; the new waypoint then keeps the time it
        // was made with.
        if (dragged.Time != 0) waypoint.Time = dragged.Time;
        // Several fields are assigned directly, so the change is announced once, after the last of
        // them.
        waypoint.Changed();
    }
}

void TCvnWPForm::showEvent(QShowEvent* event) {
    // The tool bar is filled on the first show only; a second filling would add the commands
    // again.
    if (!std::exchange(filled_, true)) {
        commands_.Fill(*toolBar_, Menu::WaypointsWindow);
        // The search box takes the room between the tools at the left and those at the right.
        ArrangeTools(
            *toolBar_,
            {"ImportWaypoints", "ExportWaypoints", "PrintWaypoints", "-", "UploadAction", "DownloadAction", "-",
             "NewAction", "*", ">", "ParentAction", "NewFolderAction", "WaypointsQuenlinkExchange", "HelpAction"},
            searchEdit_);
    }
    // Worked out again because the commands added to the tool bar may have widened what the layout
    // needs.
    setMinimumSize(LeastSize.expandedTo(layout()->minimumSize()));
    ReadColumnWidths();
    UpdateDeviceButtons();
    UpdateDetails();
    TToolWindow::showEvent(event);
}

// Widths are stored whenever the window hides, and showEvent reads them back under the same names.
void TCvnWPForm::hideEvent(QHideEvent* event) {
    for (int column = 0; const char* name : StoredColumns) {
        ColumnSettings().WriteInt(name, browser_->ItemView().columnWidth(column++));
    }
    TToolWindow::hideEvent(event);
}

bool TCvnWPForm::eventFilter(QObject* watched, QEvent* event) {
    QTreeView& list = browser_->ItemView();
    // Only the double click over the marker opens the attachments: every other press, its release and the keys
    // (Enter also activates the row) forget where the mouse was.
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The filter runs before the view handles the event, so the mark is set by the time the
        // row's activation reaches Activate. With a width of 16, x = 15 lies on the marker and x =
        // 16 does not.
        pressedOnLinkMarker_ = static_cast<QMouseEvent*>(event)->position().x() < LinkMarkerWidth;
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
               event->type() == QEvent::KeyPress) {
        pressedOnLinkMarker_ = false;
    } else if (event->type() == QEvent::ToolTip && watched == list.viewport()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const TItemId item = browser_->List().ItemAt(list.indexAt(help->pos()).row());
        // The hint is escaped, so that a name such as "A<B" shows as typed, and the paragraph
        // style keeps its line breaks.
        const QString hint =
            item ? "<p style='white-space:pre'>" + WaypointHint(library_.ItemOf(item)).toHtmlEscaped() : QString();
        // Away from the rows the hint is empty, and Qt then hides a tooltip still on screen.
        QToolTip::showText(help->globalPos(), hint, &list);
        // Ends the event here, so that the view does not put its own tooltip in place of this one.
        return true;
    }
    // The mouse and key branches only take note; their events go on to the list as usual.
    return TToolWindow::eventFilter(watched, event);
}

void TCvnWPForm::dragEnterEvent(QDragEnterEvent* event) {
    event->setAccepted(browser_->AcceptsDrop(*event->mimeData()));
}

void TCvnWPForm::dropEvent(QDropEvent* event) {
    // Reported as a copy, since a source that is told of a move may delete its originals.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // A drop beside the list has no folder under it, so it goes to the current one by way of the
    // browser.
    browser_->Drop(*event->mimeData(), *library_.CurrentFolder());
}
