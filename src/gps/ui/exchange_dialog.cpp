/*
 * Builds and runs the window that shows a library beside a device or file, with one tab each for
 * waypoints, routes and tracks. The constructor builds the pages, SetDevice hands over the device
 * and fits captions and buttons to it, and Execute reads the device, fills its side and runs the
 * window, so SetDevice has to come before Execute. Edits on the device side change the window's
 * own trees and set the modified mark, while deletes and folder changes on the library side act on
 * the library at once. UpdateCaptions and UpdateButtons work out the look of the window from the
 * current state and do nothing before there is a device.
 */
#include "gps/ui/exchange_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/help_button.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "gps/ui/controls.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/ui/held_selection.h"
#include "libraries/ui/select_route_dialog.h"
#include "libraries/waypoints/ui/waypoint_list.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/format.h"

namespace {

// Shared by the help button and the window's help context, so both lead to the same topic.
constexpr int ExchangeHelp = 1040;

/// What sets the waypoint, route and track pages apart, in the order of `ExchangePage`.
struct TPageKind {
    /// Begins the object names of the page's widgets.
    const char* Name;
    // Holds a key and the English text. The table is constexpr, so the translation is looked up
    // when the text is shown.
    TText TabCaption;
    // Put lets items be copied to the device and Take lets them be copied from it. A page whose
    // kind the device has neither for is hidden.
    DeviceCapability Put;
    DeviceCapability Take;
    DeviceCapability Delete;
    /// Copy the selected items to the device, all items to it, the selected items from it, all items from it.
    std::array<TText, 4> CopyCaptions;
    /// Delete one item of a GPX file, several of them, one item of a device or library, several of them.
    std::array<TText, 4> DeleteHints;
};

// Indexed by the value of ExchangePage, so the order of the rows must be that of the enum. The
// copy captions must also keep the order in which UpdateCaptions lists the buttons. Their %s is
// replaced by the device's caption.
constexpr std::array<TPageKind, 3> PageKinds{{
    {"Waypoint",
     TText{"Exchange.Waypoints", "Waypoints"},
     DeviceCapability::PutWaypoints,
     DeviceCapability::TakeWaypoints,
     DeviceCapability::DeleteWaypoints,
     {TText{"Exchange.UploadWaypoints", "Copy Selected Waypoints To %s"},
      TText{"Exchange.UploadAllWaypoints", "Copy All Waypoints To %s"},
      TText{"Exchange.DownloadWaypoints", "Copy Selected Waypoints From %s"},
      TText{"Exchange.DownloadAllWaypoints", "Copy All Waypoints From %s"}},
     {TText{"Exchange.DeleteGpxWaypoint", "Delete Selected GPX Waypoint"},
      TText{"Exchange.DeleteGpxWaypoints", "Delete Selected GPX Waypoints"},
      TText{"Exchange.DeleteWaypoint", "Delete Selected Waypoint"},
      TText{"Exchange.DeleteWaypoints", "Delete Selected Waypoints"}}},
    {"Route",
     TText{"Exchange.Routes", "Routes"},
     DeviceCapability::PutRoutes,
     DeviceCapability::TakeRoutes,
     DeviceCapability::DeleteRoutes,
     {TText{"Exchange.UploadRoutes", "Copy Selected Routes To %s"},
      TText{"Exchange.UploadAllRoutes", "Copy All Routes To %s"},
      TText{"Exchange.DownloadRoutes", "Copy Selected Routes From %s"},
      TText{"Exchange.DownloadAllRoutes", "Copy All Routes From %s"}},
     {TText{"Exchange.DeleteGpxRoute", "Delete Selected GPX Route"},
      TText{"Exchange.DeleteGpxRoutes", "Delete Selected GPX Routes"},
      TText{"Exchange.DeleteRoute", "Delete Selected Route"},
      TText{"Exchange.DeleteRoutes", "Delete Selected Routes"}}},
    {"Track",
     TText{"Exchange.Tracks", "Tracks"},
     DeviceCapability::PutTracks,
     DeviceCapability::TakeTracks,
     DeviceCapability::DeleteTracks,
     {TText{"Exchange.UploadTracks", "Copy Selected Tracks To %s"},
      TText{"Exchange.UploadAllTracks", "Copy All Tracks To %s"},
      TText{"Exchange.DownloadTracks", "Copy Selected Tracks From %s"},
      TText{"Exchange.DownloadAllTracks", "Copy All Tracks From %s"}},
     {TText{"Exchange.DeleteGpxTrack", "Delete Selected GPX Track"},
      TText{"Exchange.DeleteGpxTracks", "Delete Selected GPX Tracks"},
      TText{"Exchange.DeleteTrack", "Delete Selected Track"},
      TText{"Exchange.DeleteTracks", "Delete Selected Tracks"}}},
}};

const TPageKind& KindOf(ExchangePage page) {
    return PageKinds[static_cast<std::size_t>(page)];
}

// Each function is written for a typed waypoint, and OfItem adapts it to the item ids that the
// list works with.
std::vector<TItemColumn> DeviceWaypointColumns() {
    const auto of = [](auto function) { return OfItem<TCvnExchangeWaypoint>(function); };
    return {{.Title = Translate("G00880", "Name"),
             .Text = of([](const TCvnExchangeWaypoint& waypoint) { return waypoint.Name; }),
             .Width = 20},
            {.Title = Translate("G00890", "Comment"),
             .Text = of([](const TCvnExchangeWaypoint& waypoint) { return waypoint.Comment; }),
             .Width = 20},
            {.Title = Translate("Exchange.Time", "Time"),
             .Text = of([](const TCvnExchangeWaypoint& waypoint) { return FormatDateTimeOrNA(waypoint.Time); }),
             .Number = of([](const TCvnExchangeWaypoint& waypoint) { return waypoint.Time; }),
             .Width = 16}};
}

// Length shows the value stored in the record, which NamePointsAfterWaypoints works out when the
// route enters the device tree.
std::vector<TItemColumn> DeviceRouteColumns() {
    const auto of = [](auto function) { return OfItem<TCvnExchangeRoute>(function); };
    return {{.Title = Translate("G00880", "Name"),
             .Text = of([](const TCvnExchangeRoute& route) { return route.Name; }),
             .Width = 20},
            {.Title = Translate("Exchange.Points", "Points"),
             .Text = of([](const TCvnExchangeRoute& route) { return QString::number(route.Points.size()); }),
             .Number = of([](const TCvnExchangeRoute& route) { return static_cast<double>(route.Points.size()); }),
             .Width = 7},
            {.Title = Translate("Exchange.Length", "Length"),
             .Text = of([](const TCvnExchangeRoute& route) { return FormatDistanceFixed(route.Length); }),
             .Number = of([](const TCvnExchangeRoute& route) { return route.Length; }),
             .Width = 10}};
}

std::vector<TItemColumn> DeviceTrackColumns() {
    const auto of = [](auto function) { return OfItem<TCvnExchangeTrack>(function); };
    return {{.Title = Translate("G00880", "Name"),
             .Text = of([](const TCvnExchangeTrack& track) { return track.Name; }),
             .Width = 20},
            {.Title = Translate("Exchange.Points", "Points"),
             .Text = of([](const TCvnExchangeTrack& track) { return QString::number(track.Points.size()); }),
             .Number = of([](const TCvnExchangeTrack& track) { return static_cast<double>(track.Points.size()); }),
             .Width = 7}};
}

// Here the track itself is asked for its length, whereas the routes on the device side carry
// theirs as a stored value.
std::vector<TItemColumn> LibraryTrackColumns() {
    const auto of = [](auto function) { return OfItem<TCvn3Track>(function); };
    return {
        {.Title = Translate("G00880", "Name"), .Text = of([](TCvn3Track& track) { return track.Name; }), .Width = 20},
        {.Title = Translate("Exchange.Points", "Points"),
         .Text = of([](TCvn3Track& track) { return QString::number(track.Count()); }),
         .Number = of([](TCvn3Track& track) { return static_cast<double>(track.Count()); }),
         .Width = 7},
        {.Title = Translate("Exchange.Length", "Length"),
         .Text = of([](TCvn3Track& track) { return FormatDistanceFine(track.GetLength()); }),
         .Number = of([](TCvn3Track& track) { return track.GetLength(); }),
         .Width = 10}};
}

/// The folder that the view goes on to when `folder`, which has a parent, is deleted: the next one below the same
/// parent, else the one before it, else the parent.
TFolder& FolderShownAfter(const TFolder& folder) {
    // Of the siblings A, B and C, deleting B goes on to C and deleting C goes back to B. An only
    // child gives way to its parent.
    const auto& siblings = folder.Parent()->Children();
    // The parent owns its children through unique pointers, so the search compares the bare
    // addresses inside them.
    const auto at = std::ranges::find(siblings, &folder, &std::unique_ptr<TFolder>::get);
    if (at != siblings.end() && at + 1 != siblings.end()) return **(at + 1);
    if (at != siblings.end() && at != siblings.begin()) return **(at - 1);
    return *folder.Parent();
}

}  // namespace

TCvn4ExchangeDlg::TCvn4ExchangeDlg(const TLibraries& libraries, QWidget* parent)
    : TDialog(parent, "ExchangeDialog", Translate("Exchange.Title", "Exchange"), QDialogButtonBox::Close),
      libraries_(libraries) {
    tabs_ = Make<QTabWidget>(this, "PageControl");
    // The tabs are added in the order of ExchangePage. StartPage and SetDevice use the page's
    // value as the tab index and depend on this.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const auto page = static_cast<ExchangePage>(i);
        // Kept as a path and not as a pointer, since the folder may be deleted while the window is
        // open. It has to be noted here, before Execute moves each library to its top folder.
        previousFolders_[i] = LibraryTree(page).CurrentFolder()->Path();
        pages_[i] = BuildPage(page, LibraryTree(page), DeviceTree(page));
        tabs_->addTab(pages_[i].Tab, Translate(PageKinds[i].TabCaption));
    }
    Body()->addWidget(tabs_, 1);

    open_ = MakeButton(this, "OpenButton", Translate("Exchange.Open", "Open GPX File"), [this] { Open(); });
    save_ = MakeButton(this, "SaveButton", Translate("Exchange.Save", "Save Changes"), [this] { Save(); });
    saveAs_ = MakeButton(this, "SaveAsButton", Translate("Exchange.SaveAs", "Save As"), [this] { SaveAs(); });
    share_ = MakeButton(this, "ShareButton", Translate("Exchange.Share", "Share on Facebook"), [this] {
        // OnlineDevice gives null for other devices. SetDevice shows the button for an online one
        // alone, and the test here keeps a click from going further without one.
        if (TOnlineFileDevice* online = OnlineDevice()) SaveOnline(*online, true);
    });
    // Stays hidden until SetDevice knows whether the device is an online one, as do the
    // description label and field below.
    share_->hide();
    auto* help = MakeButton(this, "HelpButton", Translate("Exchange.Help", "&Help"), [] { ShowHelp(ExchangeHelp); });
    SetHelpContext(*this, ExchangeHelp);
    descriptionLabel_ = MakePlainLabel(this, "DescriptionLabel");
    descriptionLabel_->setText(Translate("Exchange.Description", "Description:"));
    descriptionMemo_ = Make<QPlainTextEdit>(this, "DescriptionMemo");
    // Tab then moves on to the next control, where a text field would otherwise take it as a
    // character.
    descriptionMemo_->setTabChangesFocus(true);
    // About four lines of text, whatever the font.
    descriptionMemo_->setMaximumHeight(descriptionMemo_->fontMetrics().lineSpacing() * 4);
    descriptionLabel_->setBuddy(descriptionMemo_);
    // Every change of the text counts as a change to save, so code that fills the field has to
    // silence this signal, as ShowDescription does.
    connect(descriptionMemo_, &QPlainTextEdit::textChanged, this, [this] { SetModified(true); });
    auto* description = new QHBoxLayout;
    description->addWidget(descriptionLabel_, 0, Qt::AlignTop);
    description->addWidget(descriptionMemo_, 1);
    Body()->addLayout(description);
    descriptionLabel_->hide();
    descriptionMemo_->hide();
    auto* fileButtons = new QHBoxLayout;
    for (QPushButton* button : {open_, save_, saveAs_, share_}) fileButtons->addWidget(button);
    fileButtons->addStretch(1);
    fileButtons->addWidget(help);
    Body()->addLayout(fileButtons);
    resize(1100, 580);
}

// Gives each library back the folder it showed before the window opened. If that folder has gone
// meanwhile, the library stays where it is.
TCvn4ExchangeDlg::~TCvn4ExchangeDlg() {
    for (std::size_t i = 0; i < previousFolders_.size(); ++i) {
        TFolderTree& tree = LibraryTree(static_cast<ExchangePage>(i));
        if (TFolder* folder = tree.FindFolder(previousFolders_[i])) tree.SetCurrentFolder(*folder);
    }
}

// Builds one page and returns its widgets, which belong to the tab. The handlers capture the
// page's value and not `built`, because that is a local variable which is gone once the page has
// been returned.
TCvn4ExchangeDlg::TPage TCvn4ExchangeDlg::BuildPage(ExchangePage page, TFolderTree& library, TFolderTree& device) {
    const QString name = KindOf(page).Name;
    TPage built;
    // The name is singular in the table, so the added "s" makes "WaypointsTabSheet" out of
    // "Waypoint".
    built.Tab = Make<QWidget>(this, name + "sTabSheet");
    std::vector<TItemColumn> libraryColumns;
    std::vector<TItemColumn> deviceColumns;
    switch (page) {
        case ExchangePage::Waypoints:
            libraryColumns = WaypointColumns();
            deviceColumns = DeviceWaypointColumns();
            break;
        case ExchangePage::Routes:
            // The route columns need to be told how an id becomes a route, which this function
            // does for the library's routes.
            libraryColumns =
                RouteColumns(library, [](TItemId id) -> TCvnBaseRoute& { return TRouteLibrary::ItemOf(id); });
            deviceColumns = DeviceRouteColumns();
            break;
        case ExchangePage::Tracks:
            libraryColumns = LibraryTrackColumns();
            deviceColumns = DeviceTrackColumns();
            break;
    }
    built.Library = Make<TLibraryBrowser>(built.Tab, name + "LibraryBrowser", library, std::move(libraryColumns));
    built.Device = Make<TLibraryBrowser>(built.Tab, name + "DeviceBrowser", device, std::move(deviceColumns));
    built.Status = MakePlainLabel(built.Tab, name + "StatusLabel");
    built.StatusFile = MakePlainLabel(built.Tab, name + "StatusFileLabel");
    // Only an online device uses this second label; UpdateCaptions shows it then.
    built.StatusFile->hide();
    auto* status = new QHBoxLayout;
    status->addWidget(built.Status);
    status->addWidget(built.StatusFile, 1);
    // Both set-up calls need the browsers that were made above, and attach the handlers for
    // renaming, deleting and menus.
    SetUpLibraryBrowser(page, *built.Library);
    SetUpDeviceBrowser(page, *built.Device);
    for (TLibraryBrowser* browser : {built.Library, built.Device}) browser->setSizes({150, 330});

    built.DeleteInLibrary = MakeButton(built.Tab, "DeleteCorvane" + name + "Button", Translate("G01940", "&Delete"),
                                       [this, page] { DeleteLibraryItems(page); });
    auto* newFolder = MakeButton(built.Tab, "New" + name + "FolderButton", Translate("G05060", "New Folder"),
                                 [this, page] { NewLibraryFolder(page); });
    built.DeleteOnDevice = MakeButton(built.Tab, "DeleteGpx" + name + "Button", Translate("G01940", "&Delete"),
                                      [this, page] { DeleteDeviceItems(page); });

    // Columns 0 to 2 hold the library with its two buttons below, column 3 the copy buttons, and
    // columns 4 and 5 the device with its delete button and the status line.
    auto* grid = new QGridLayout(built.Tab);
    grid->addWidget(built.Library, 0, 0, 1, 3);
    grid->addWidget(built.DeleteInLibrary, 1, 0);
    grid->addWidget(newFolder, 1, 1);
    grid->addWidget(BuildCopyButtons(page, built), 0, 3);
    grid->addWidget(built.Device, 0, 4, 1, 2);
    grid->addWidget(built.DeleteOnDevice, 1, 4);
    grid->addLayout(status, 2, 4, 1, 2);
    // The spare width goes to columns 2 and 5, which hold no button. Both browsers grow alike
    // while the buttons keep their size at the left.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(5, 1);
    return built;
}

// Fills ToDevice and ToLibrary of `built` with two buttons each: first the one for the selected
// items, then the one for all. UpdateCaptions and UpdateButtons reach them by these positions.
QWidget* TCvn4ExchangeDlg::BuildCopyButtons(ExchangePage page, TPage& built) {
    const QString name = KindOf(page).Name;
    auto* panel = Make<QWidget>(built.Tab, name + "CopyPanel");
    auto* column = new QVBoxLayout(panel);
    column->addStretch(1);
    const auto add = [&](const QString& objectName, bool toDevice, bool all) {
        // Made without a caption, since that names the device, which is not known until SetDevice.
        // The flags are captured by value because the button outlives this call.
        auto* button = MakeButton(panel, objectName, {}, [this, page, toDevice, all] {
            toDevice ? CopyToDevice(page, all) : CopyToLibrary(page, all);
        });
        column->addWidget(button);
        (toDevice ? built.ToDevice : built.ToLibrary).push_back(button);
    };
    add("Upload" + name + "Button", true, false);
    add("UploadAll" + name + "Button", true, true);
    column->addSpacing(16);
    add("Download" + name + "Button", false, false);
    add("DownloadAll" + name + "Button", false, true);
    column->addStretch(1);
    // Wide enough for the longest caption, which the libraries' lists must not squeeze.
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return panel;
}

void TCvn4ExchangeDlg::SetUpLibraryBrowser(ExchangePage page, TLibraryBrowser& browser) {
    // Folders keep their place: moving them is the library window's business. Top-level folders keep their names.
    browser.MoveFolder = {};
    // CheckFolderChange comes first and has no result, so it can refuse only by throwing, and the
    // name then stays as it was. A top-level folder is passed over without a message.
    browser.RenameFolder = [this, page, &tree = browser.Tree()](TFolder& folder, const QString& name) {
        CheckFolderChange(page, folder);
        if (folder.Parent()) tree.RenameFolder(folder, name);
    };
    connect(&browser, &TLibraryBrowser::ItemMenuRequested, this, [this, page, &browser](const QPoint& at) {
        ShowItemMenu(browser, at, [this, page] { DeleteLibraryItems(page); });
    });
    connect(&browser, &TLibraryBrowser::FolderMenuRequested, this, [this, page, &browser](const QPoint& at) {
        TFolder* folder = browser.Tree().CurrentFolder();
        if (!folder) return;
        QMenu menu(this);
        menu.setObjectName("TreePopupMenu");
        const bool isTop = folder->Parent() == nullptr;
        // Qt does not carry exceptions out of a slot, so work that may throw runs inside
        // ReportErrors.
        menu.addAction(Translate("G01940", "&Delete"), this,
                       [this, page] { ReportErrors([&] { DeleteLibraryFolder(page); }); })
            ->setEnabled(!isTop);
        menu.addAction(Translate("G01950", "&Rename"), this, [&browser, folder] { browser.EditFolderName(*folder); })
            ->setEnabled(!isTop);
        menu.addAction(Translate("F0010210", "&New Folder"), this,
                       [this, page] { ReportErrors([&] { NewLibraryFolder(page); }); });
        // exec returns when the menu has closed, so the menu may live on the stack and the folder
        // pointer is needed no longer than that.
        menu.exec(at);
    });
    connect(&browser, &TLibraryBrowser::SelectionChanged, this, &TCvn4ExchangeDlg::UpdateButtons);
    connect(&browser, &TLibraryBrowser::DeleteItemsRequested, this,
            [this, page] { ReportErrors([&] { DeleteLibraryItems(page); }); });
    connect(&browser, &TLibraryBrowser::DeleteFolderRequested, this,
            [this, page] { ReportErrors([&] { DeleteLibraryFolder(page); }); });
}

// Serves both sides of the window; `remove` is what tells them apart. The selection is read once,
// before the menu opens, and decides which entries are enabled.
void TCvn4ExchangeDlg::ShowItemMenu(TLibraryBrowser& browser, const QPoint& at, const std::function<void()>& remove) {
    const std::vector<TItemId> selected = browser.SelectedIds();
    QMenu menu(this);
    menu.setObjectName("ListPopupMenu");
    menu.addAction(Translate("G01940", "&Delete"), this, [remove] { ReportErrors(remove); })
        ->setEnabled(!selected.empty());
    // Enabled for exactly one selected item, so front() is not reached with an empty selection.
    menu.addAction(Translate("G01950", "&Rename"), this,
                   [&browser, selected] { browser.EditItemName(selected.front()); })
        ->setEnabled(selected.size() == 1);
    menu.addAction(Translate("Exchange.SelectAll", "Select &All"), this,
                   [&browser] { browser.ItemView().selectAll(); });
    menu.exec(at);
}

// Tracks leave the switch and reach the last return, so that every path gives a tree. With no
// default, compilers can point out a page that the switch has missed.
TFolderTree& TCvn4ExchangeDlg::DeviceTree(ExchangePage page) {
    switch (page) {
        case ExchangePage::Waypoints: return waypoints_;
        case ExchangePage::Routes: return routes_;
        case ExchangePage::Tracks: break;
    }
    return tracks_;
}

// May be const and still give a tree that can be changed, because TLibraries refers to the
// libraries and does not contain them.
TFolderTree& TCvn4ExchangeDlg::LibraryTree(ExchangePage page) const {
    switch (page) {
        case ExchangePage::Waypoints: return libraries_.Waypoints;
        case ExchangePage::Routes: return libraries_.Routes;
        case ExchangePage::Tracks: break;
    }
    return libraries_.Tracks;
}

// Takes ownership of the device. This must come before Execute, which uses the device without
// asking whether there is one.
void TCvn4ExchangeDlg::SetDevice(std::unique_ptr<TCvnDevice> device) {
    device_ = std::move(device);
    device_->OnProgress = [this](const TDeviceProgress& progress) {
        // The text goes to all three pages, so it is seen whichever tab is open. At the end the
        // labels are emptied, and UpdateCaptions writes the file or device name there again.
        for (const TPage& page : pages_) page.Status->setText(progress.Show ? progress.Text : QString());
        // A device that counts its steps gets the progress window, from its first message to its end.
        if (!progress.Show) return progress_.reset();
        // A message without a range, such as lowest 0 and highest 0, opens no window and shows in
        // the status labels alone. Once the window is open, such messages still reach it.
        if (progress.Highest <= progress.Lowest && !progress_) return;
        if (!progress_) progress_ = std::make_unique<TProgressForm>(this);
        // A later message without a range leaves the range set before in place.
        if (progress.Highest > progress.Lowest) {
            progress_->SetMin(progress.Lowest);
            progress_->SetMax(progress.Highest);
        }
        // A negative position means that the message gives none, so the bar stays where it was.
        if (progress.Position >= 0) progress_->SetPosition(progress.Position);
        progress_->SetMessage(progress.Text);
        progress_->show();
    };
    // A page shows where the device can take or give its kind of item.
    for (std::size_t i = 0; i < PageKinds.size(); ++i)
        tabs_->setTabVisible(static_cast<int>(i), device_->Has(PageKinds[i].Put) || device_->Has(PageKinds[i].Take));
    open_->setVisible(device_->IsFile());
    saveAs_->setVisible(device_->IsFile());
    share_->setVisible(OnlineDevice() != nullptr);
    descriptionLabel_->setVisible(OnlineDevice() != nullptr);
    descriptionMemo_->setVisible(OnlineDevice() != nullptr);
    // Runs once the device is in place, so the field shows that device's own description, or
    // nothing if it has none to offer.
    ShowDescription();
    open_->setText(OnlineDevice() ? Translate("Exchange.OpenOnline", "Open Online File")
                                  : Translate("Exchange.Open", "Open GPX File"));
    UpdateCaptions();
    UpdateButtons();
}

// Works because the tabs stand in the order of ExchangePage. Hidden tabs keep their index.
void TCvn4ExchangeDlg::StartPage(ExchangePage page) {
    tabs_->setCurrentIndex(static_cast<int>(page));
}

bool TCvn4ExchangeDlg::Execute(bool read) {
    // A file that does not exist yet is not read. Other devices are read whenever `read` is set.
    if (read && (!device_->IsFile() || QFileInfo::exists(device_->FileName))) {
        // Lasts for the read alone, so the pointer is back to normal when the window or a warning
        // comes up.
        const THourglass wait;
        device_->ReadDevice();
    }
    // Runs even when nothing was read, and then shows whatever the device's data already holds.
    FillDeviceSide();
    // Each library opens at its top folder; closing gives the library windows their own folders back.
    libraries_.Waypoints.SetCurrentFolder(libraries_.Waypoints.MainFolder());
    libraries_.Routes.SelectRootFolder();
    libraries_.Tracks.SelectRootFolder();
    // Has to follow the filling, so that the window opens with nothing to save. It also updates
    // the buttons, now that both sides have their rows.
    SetModified(false);
    return TDialog::Execute();
}

// Empties the window's trees; the device and the libraries are not touched.
void TCvn4ExchangeDlg::Clear() {
    waypoints_.Clear();
    routes_.Clear();
    tracks_.Clear();
}

// Asks no question, since it takes the items out of the window's tree and not from the device
// itself. The change is marked as one still to be saved.
void TCvn4ExchangeDlg::DeleteDeviceItems(ExchangePage page) {
    const std::vector<TItemId> rows = DeviceSide(page).SelectedIds();
    if (rows.empty()) return;
    TFolderTree& tree = DeviceTree(page);
    // Keeps the list from being filled again for each removed item. The ids were copied above, so
    // a changing selection does not disturb the loop.
    const TTreeUpdate update(tree);
    for (TItemId row : rows) tree.RemoveItem(row);
    SetModified(true);
}

void TCvn4ExchangeDlg::DeleteLibraryItems(ExchangePage page) {
    const std::vector<TItemId> selected = LibrarySide(page).SelectedIds();
    // Taken before the question is asked, because the library can change while it waits. Remaining
    // then gives the items that are still there.
    const THeldSelection held(LibraryTree(page), selected);
    // An empty selection is tested first, so that no question comes up about nothing.
    if (selected.empty() ||
        !Confirm(Translate("Exchange.DeleteLibraryItems", "Delete the selected items from the library?"))) {
        return;
    }
    if (page == ExchangePage::Waypoints) {
        // A waypoint whose delete is refused stays, here as in the waypoints window and where it is mirrored.
        const QStringList refusals = libraries_.Waypoints.DeleteWaypoints(TWaypointLibrary::Typed(held.Remaining()));
        // Thrown after the call has gone through all the waypoints, so one refusal does not keep
        // the others from being deleted. The message has one line for each refusal.
        if (!refusals.isEmpty()) throw ECorvane(refusals.join('\n'));
        return;
    }
    const TTreeUpdate update(LibraryTree(page));
    // Waypoints have returned above, so this loop meets routes and tracks only.
    for (TItemId row : held.Remaining()) {
        switch (page) {
            case ExchangePage::Waypoints: break;
            case ExchangePage::Routes: libraries_.Routes.DeleteRoute(&TRouteLibrary::ItemOf(row)); break;
            case ExchangePage::Tracks: libraries_.Tracks.DeleteTrack(&TTrackLibrary::ItemOf(row)); break;
        }
    }
}

void TCvn4ExchangeDlg::DeleteLibraryFolder(ExchangePage page) {
    const TFolder* asked = LibraryTree(page).CurrentFolder();
    // Top-level folders stay; the folder goes from the view only when the library has let it go.
    if (!asked || !asked->Parent()) return;
    // Checked before the question, so the user is not asked to confirm something that is then
    // refused.
    CheckFolderChange(page, *asked);
    // `asked` may be a dangling pointer once the question is answered, so the folder is remembered
    // by its path and looked up again.
    const QString path = asked->Path();
    if (!Confirm(Translate("Waypoints.DeleteFolder", "Delete folder and all subfolders?"))) return;
    // Another window or the handheld's mirror may have taken the folder while the question waited.
    TFolder* folder = LibraryTree(page).FindFolder(path);
    if (!folder) return;
    // Moves the view away while the folder still has its siblings to choose from. Done after the
    // delete, `folder` would no longer be there to ask.
    LibraryTree(page).SetCurrentFolder(FolderShownAfter(*folder));
    switch (page) {
        case ExchangePage::Waypoints: libraries_.Waypoints.DeleteFolderContents(*folder); break;
        case ExchangePage::Routes: libraries_.Routes.DeleteFolder(*folder); break;
        case ExchangePage::Tracks: libraries_.Tracks.DeleteFolder(*folder); break;
    }
}

// Adds the folder below the current one, makes it current and opens its name for editing. If the
// check refuses, it throws before anything has been added.
void TCvn4ExchangeDlg::NewLibraryFolder(ExchangePage page) {
    TFolderTree& tree = LibraryTree(page);
    TFolder* parent = tree.CurrentFolder();
    if (!parent) return;
    CheckFolderChange(page, *parent);
    TFolder& folder = tree.AddNewFolder(*parent);
    tree.SetCurrentFolder(folder);
    LibrarySide(page).EditFolderName(folder);
}

// Routes and tracks have no such check, so their folders can be changed freely.
void TCvn4ExchangeDlg::CheckFolderChange(ExchangePage page, const TFolder& folder) const {
    if (page == ExchangePage::Waypoints) libraries_.Waypoints.CheckFolderChange(folder);
}

// QDialog turns Escape and a request to close the window into this call too. When ConfirmSave
// gives false, the window stays open and keeps the changes.
void TCvn4ExchangeDlg::reject() {
    if (ConfirmSave()) TDialog::reject();
}

// Also refreshes the buttons when the value stays the same. Edits to the device side call it
// afterwards, and Copy All and Delete then follow the new contents.
void TCvn4ExchangeDlg::SetModified(bool modified) {
    modified_ = modified;
    // Qt's modified mark of the window, without the title's placeholder: the program's close path asks about it.
    setAttribute(Qt::WA_WindowModified, modified);
    UpdateButtons();
}

void TCvn4ExchangeDlg::ShowDescription() {
    const TOnlineFileDevice* online = OnlineDevice();
    // Without this, filling in the text would count as an edit by the user and mark the window as
    // modified.
    const QSignalBlocker quiet(descriptionMemo_);
    descriptionMemo_->setPlainText(online ? online->Description : QString());
}

// Writes every text that depends on the device: title, copy buttons, status line and Save button.
// It runs when a device is set and again after each fill.
void TCvn4ExchangeDlg::UpdateCaptions() {
    if (!device_) return;
    const QString side = device_->Caption();
    const QString own = device_->WindowTitle();
    // A title of the device's own comes first, then the fixed one for files, then one made from
    // the caption, as "Plotter Exchange" for a device called "Plotter".
    setWindowTitle(!own.isEmpty()      ? own
                   : device_->IsFile() ? Translate("Exchange.GpxTitle", "GPX Exchange")
                                       : Format(Translate("Exchange.DeviceTitle", "%s Exchange"), side));
    for (int i = 0; i < 3; ++i) {
        const TPage& page = pages_[i];
        // Must keep the order of CopyCaptions: selected and all to the device, then selected and
        // all from it.
        const std::array buttons{page.ToDevice[0], page.ToDevice[1], page.ToLibrary[0], page.ToLibrary[1]};
        for (std::size_t k = 0; k < buttons.size(); ++k) {
            buttons[k]->setText(Format(Translate(PageKinds[i].CopyCaptions[k]), side));
            // Some styles give the longest caption no room to breathe.
            buttons[k]->setMinimumWidth(buttons[k]->fontMetrics().horizontalAdvance(buttons[k]->text()) + 24);
        }
        page.Status->setText(device_->IsFile() ? QDir::toNativeSeparators(device_->FileName) : side);
        const TOnlineFileDevice* online = OnlineDevice();
        // An online device replaces the text set just above: the host stands in the first label
        // and the file name in the second.
        if (online) {
            page.Status->setText(online->HostName());
            page.StatusFile->setText(online->FileName);
        }
        page.StatusFile->setVisible(online != nullptr);
        // The frames set host and file name apart. For other devices they are taken off again, so
        // the result does not depend on what was shown before.
        for (QLabel* panel : {page.Status, page.StatusFile})
            panel->setFrameStyle(online ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    }
    // SaysSave lets a device that is not a file use the word Save as well; the rest say Upload.
    save_->setText(device_->IsFile() || device_->SaysSave ? Translate("Exchange.Save", "Save Changes")
                                                          : Translate("Exchange.Upload", "Upload Changes"));
}

// Works out the state of every button afresh from the selections, the trees and what the device
// can do, so it can be called after any change and in any order with others.
void TCvn4ExchangeDlg::UpdateButtons() {
    if (!device_) return;
    for (int i = 0; i < 3; ++i) {
        const TPage& page = pages_[i];
        // The two sides count differently because Copy All does. To the device it takes the rows
        // of the folder shown, so the list counts here; from the device it takes every folder, so
        // the next line counts the whole tree.
        const bool hasLibraryRows = page.Library->List().rowCount() > 0;
        const bool hasDeviceRows = page.Device->Tree().ItemCount() > 0;
        const int librarySelected = page.Library->SelectedCount();
        const int deviceSelected = page.Device->SelectedCount();
        const bool hasFolder = LibraryTree(static_cast<ExchangePage>(i)).CurrentFolder() != nullptr;
        const TPageKind& kind = PageKinds[i];
        const bool canPut = device_->Has(kind.Put);
        const bool canTake = device_->Has(kind.Take);
        page.ToDevice[0]->setEnabled(canPut && librarySelected > 0);
        page.ToDevice[1]->setEnabled(canPut && hasLibraryRows);
        // Copying into the library needs a current folder to put the items in; CopyToLibrary does
        // nothing without one.
        page.ToLibrary[0]->setEnabled(canTake && hasFolder && deviceSelected > 0);
        page.ToLibrary[1]->setEnabled(canTake && hasFolder && hasDeviceRows);
        page.DeleteInLibrary->setEnabled(librarySelected > 0);
        page.DeleteOnDevice->setEnabled(device_->Has(kind.Delete) && deviceSelected > 0);
        // No selection counts as one here, so the hint is in the singular until two items are
        // selected.
        const bool one = deviceSelected < 2;
        // The first two hints are for a file and the last two for a device. Three items selected
        // in a file give the hint at index 1.
        page.DeleteOnDevice->setToolTip(
            Translate(device_->IsFile() ? kind.DeleteHints[one ? 0 : 1] : kind.DeleteHints[one ? 2 : 3]));
        // The library has no wording of its own and shares the device's hints, at index 2 and 3.
        page.DeleteInLibrary->setToolTip(Translate(kind.DeleteHints[librarySelected < 2 ? 2 : 3]));
    }
    save_->setEnabled(modified_);
    // Stands after the loop because it overrules what was set there and in the constructor's
    // defaults for an online device.
    if (const TOnlineFileDevice* online = OnlineDevice()) {
        // Sharing allows no other file, and sends only KMZ files.
        open_->setEnabled(!online->ShareMode);
        saveAs_->setEnabled(!online->ShareMode);
        // A plain Save is the way out of share mode.
        save_->setEnabled(modified_);
        // The name is put in lower case first, so "Trip.KMZ" qualifies too. In share mode the
        // button is enabled whatever the name.
        share_->setEnabled(online->ShareMode || online->FileName.toLower().contains(".kmz"));
        for (const TPage& page : pages_) {
            // Share mode takes away deleting on the device side even where the device can do it
            // and items are selected.
            if (online->ShareMode) page.DeleteOnDevice->setEnabled(false);
        }
    }
}
