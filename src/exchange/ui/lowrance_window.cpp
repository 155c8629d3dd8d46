/*
 * Exchanges waypoints, routes and tracks between the libraries and a Lowrance USR file that is
 * held in memory as `contents_`. Uploads copy library items into it, deletions take records out of
 * it, and downloads copy its records into the current folder of a library at once. The lists on
 * the file's side are rebuilt from `contents_` after a change, because their rows hold indexes
 * into it. The USR file itself is written only by Save and Save As, as a whole, and the window
 * then closes. Routes refer to waypoints by name, so a waypoint that a route uses is neither
 * replaced nor deleted.
 */
#include "exchange/ui/lowrance_window.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/profile/icon_files.h"
#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/ui/transfer_errors.h"
#include "core/units/measurement_text.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr int HelpContext = 2990;
/// Route points nearer than this are the waypoint.
constexpr double SamePlace = 0.1;

// The one test of equal names for the file's records: "CAMP" and "Camp" are the same waypoint,
// both when a record would be replaced and when a route point is matched to its waypoint.
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Makes room in the file's list for an item named `name`: one of that name goes when the user would replace it. The
/// question lets the library change: when the library's item is no longer there once it is answered (`isThere`), the
/// file keeps its own and the item is passed over. The name is a copy: the item may be renamed meanwhile.
template <class Record>
TCopyStep MakeRoomFor(std::vector<Record>& list, const QString name, const QString& exists, const QString& replace,
                      const std::function<bool()>& isThere) {
    const auto namesake = [&] {
        return std::ranges::find_if(list, [&](const auto& other) { return SameName(other.Name, name); });
    };
    if (namesake() == list.end()) return TCopyStep::Copy;
    // Skip and Stop return with the list untouched, so a caller can go on or break off with
    // nothing to undo. After Copy the namesake is gone and the caller adds the new record at the
    // end: replacing B in A, B, C gives A, C, B.
    const TCopyStep step = AskReplace(name + exists + replace);
    if (step != TCopyStep::Copy) return step;
    if (!isThere()) return TCopyStep::Skip;
    // Found again, rather than kept across the question.
    if (const auto same = namesake(); same != list.end()) list.erase(same);
    return step;
}

/// Takes the rows out of the file's list, from the last one up, once the user confirms `question`; true when any went.
/// A record for which `heldBack` gives a reason stays, and the user is told it: Cancel there keeps the rest too.
template <class Record>
bool DeleteConfirmed(std::vector<Record>& list, const std::vector<int>& rows, const QString& question,
                     const std::function<QString(const Record&)>& heldBack = {}) {
    // The rows must come in ascending order. Going from the last to the first keeps the remaining
    // indexes right: for rows 1 and 3, erasing 3 leaves 1 where it was, while erasing 1 first
    // would move record 3 to place 2.
    if (!ConfirmDeletion(question)) return false;
    bool any = false;
    RemoveLastFirst(
        rows.size(), [&](std::size_t item) { return heldBack ? heldBack(list[rows[item]]) : QString(); },
        [&](std::size_t item) {
            list.erase(list.begin() + rows[item]);
            any = true;
        });
    return any;
}

/// The file's record at a row of its list.
template <class Record>
std::function<const Record&(int row)> RecordAt(const std::vector<Record>& records) {
    // The return type is spelled out because the lambda would otherwise return a copy, and the
    // function would hand out a reference to a temporary. The list is captured by reference too,
    // so it must outlive the function and must not grow or shrink while a returned record is in
    // use.
    return [&records](int row) -> const Record& { return records[row]; };
}

std::vector<TItemColumn> WaypointColumns() {
    const auto of = [](TItemId id) -> const TCvnWP& { return TWaypointLibrary::ItemOf(id); };
    return {{.Title = Translate("Words.Name", "Name"),
             .Text = [of](TItemId id) { return of(id).Name(); },
             .Icon = [](TItemId) { return WaypointIcon(); }},
            {.Title = Translate("Words.Comment", "Comment"), .Text = [of](TItemId id) { return of(id).Comment(); }},
            {.Title = Translate("Words.Time", "Time"),
             .Text = [of](TItemId id) { return FormatDateTimeOrNA(of(id).Time); }}};
}

// Columns for a library of `Line` items, which need a `Name` and `Points()`. The cast from the id
// is unchecked, so these columns may only go to a tree whose items are of that very type. The
// length comes in as a function because routes and tracks name theirs differently.
template <class Line>
std::vector<TItemColumn> LineColumns(std::function<double(const Line&)> length, QIcon (*icon)(),
                                     QString (*format)(double metres) = FormatDistance) {
    const auto of = [](TItemId id) -> const Line& { return *static_cast<const Line*>(id); };
    return {{.Title = Translate("Words.Name", "Name"),
             .Text = [of](TItemId id) { return of(id).Name; },
             .Icon = [icon](TItemId) { return icon(); }},
            {.Title = Translate("Words.Size", "Size"),
             .Text = [of](TItemId id) { return QString::number(std::ssize(of(id).Points())); },
             .Number = [of](TItemId id) { return double(std::ssize(of(id).Points())); },
             .Width = 6},
            {.Title = Translate("Words.Distance", "Distance"),
             .Text = [of, length, format](TItemId id) { return format(length(of(id))); },
             .Number = [of, length](TItemId id) { return length(of(id)); }}};
}

QTreeWidgetItem* Row(QTreeWidget& list, const QStringList& texts, const QIcon& icon) {
    auto* item = new QTreeWidgetItem(&list, texts);
    // The constructor has already appended the item, so the count less one is its own index: the
    // first item finds a count of 1 and stores 0. This equals the record's index only when the
    // list was cleared first and the rows are added in the order of the records.
    item->setData(0, Qt::UserRole, list.topLevelItemCount() - 1);
    item->setIcon(0, icon);
    return item;
}

}  // namespace

// `routes` and `tracks` may be null, and the window then has no page for them; waypoints are
// required. The libraries are used in place and not owned, so they must outlive the window.
TLowranceExchangeForm::TLowranceExchangeForm(QWidget* parent, TWaypointLibrary& waypoints, TRouteLibrary* routes,
                                             TTrackLibrary* tracks)
    : TDialog(parent, "LowranceExchangeForm", Translate("Lowrance.Title", "Lowrance Data Exchange"),
              QDialogButtonBox::NoButton),
      waypoints_(waypoints),
      routes_(routes),
      tracks_(tracks) {
    pages_ = Make<QTabWidget>(this, "PageControl");
    Body()->addWidget(pages_, 1);
    const auto addPage = [this](DataKind kind, TFolderTree& tree, std::vector<TItemColumn> columns,
                                const QString& title, std::function<void()> up, std::function<void()> down,
                                std::function<void()> remove) {
        // The path is kept rather than the folder, since the folder may be renamed or deleted
        // while the window is open. The browser does not exist yet at this point and is filled in
        // below.
        if (const TFolder* current = tree.CurrentFolder()) previousFolders_.emplace_back(nullptr, current->Path());
        // The window opens at the first folder; closing gives the library windows their own back.
        if (!tree.TopFolders().empty()) tree.SetCurrentFolder(*tree.TopFolders().front());
        auto* browser = MakeExchangeBrowser(tree, std::move(columns));
        // Completes the entry that this page has just added. A tree without a current folder adds
        // none, and the last entry then belongs to an earlier page that already has its browser,
        // which the test leaves alone.
        if (!previousFolders_.empty() && !previousFolders_.back().first) previousFolders_.back().first = browser;
        TExchangePage& page = libraryPages_.Add(kind);
        page.UploadItems = std::move(up);
        page.DownloadItems = std::move(down);
        page.DeleteItems = std::move(remove);
        BuildPage(kind, page, browser, title);
    };
    addPage(
        DataKind::Waypoints, waypoints_, WaypointColumns(), Translate("Lowrance.Waypoints", "Waypoints"),
        [this] { UploadWaypoints(); }, [this] { DownloadWaypoints(); }, [this] { DeleteWaypoints(); });
    if (routes_) {
        addPage(
            DataKind::Routes, *routes_,
            LineColumns<TCvnRoute>([](const TCvnRoute& route) { return route.TotalLength(); }, RouteIcon),
            Translate("Lowrance.Routes", "Routes"), [this] { UploadRoutes(); }, [this] { DownloadRoutes(); },
            [this] { DeleteRoutes(); });
    }
    if (tracks_) {
        addPage(
            DataKind::Tracks, *tracks_,
            LineColumns<TCvn3Track>([](const TCvn3Track& track) { return track.GetLength(); }, TrackIcon,
                                    FormatDistanceFine),
            Translate("Lowrance.Tracks", "Tracks"), [this] { UploadTracks(); }, [this] { DownloadTracks(); },
            [this] { DeleteTracks(); });
    }

    auto* save = Buttons()->addButton(Translate("Lowrance.Save", "&Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName("SaveButton");
    // Return saves; the file may be the one the user opened to import from, and the question before it is replaced
    // keeps it on Return, so that Return twice writes nothing.
    save->setDefault(true);
    auto* saveAs = Buttons()->addButton(Translate("Lowrance.SaveAs", "&Save As..."), QDialogButtonBox::ActionRole);
    saveAs->setObjectName("SaveAsButton");
    auto* close = Buttons()->addButton(Translate("Lowrance.Close", "&Close"), QDialogButtonBox::RejectRole);
    close->setObjectName("CancelButton");
    // Without this, Close would become the default button while it has the focus, and Return would
    // close the window instead of saving.
    close->setAutoDefault(false);
    // A button with the accept role makes the box emit `accepted`. With its receivers cut off, a
    // click on Save runs only `Save()`, and the window closes from `WriteFile` after the file has
    // been written. Otherwise a save that fails or is declined could still close it.
    disconnect(Buttons(), &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(save, &QPushButton::clicked, this, [this] { ReportErrors([this] { Save(); }); });
    connect(saveAs, &QPushButton::clicked, this, [this] { ReportErrors([this] { SaveAs(); }); });
    AddHelpButton(*this, HelpContext);
    resize(fontMetrics().averageCharWidth() * 130, fontMetrics().height() * 30);
    FillLists();
}

// Runs before the base class deletes the child widgets, so the browsers can still be asked for
// their trees. A folder that is no longer found under its old path is passed over, and that tree
// stays at the folder it shows.
TLowranceExchangeForm::~TLowranceExchangeForm() {
    for (const auto& [browser, path] : previousFolders_) {
        if (!browser) continue;
        if (TFolder* folder = browser->Tree().FindFolder(path)) browser->Tree().SetCurrentFolder(*folder);
    }
}

void TLowranceExchangeForm::BuildPage(DataKind kind, TExchangePage& page, TLibraryBrowser* browser,
                                      const QString& title) {
    // The object names are built from the title without its accelerator mark: "&Waypoints" gives
    // "WaypointsTabSheet" and "UploadWaypointsButton".
    const QString prefix = title.simplified().remove('&');
    const bool waypoints = kind == DataKind::Waypoints;
    page.SelectionChanged = [this] { RefreshButtons(); };
    QWidget* sheet = page.Build(
        browser,
        {.SheetName = prefix + "TabSheet",
         .LibraryTitle = GetAppProfile().GetProductName(),
         .OtherTitle = "Lowrance",
         .OtherName = "LowranceGroupBox",
         .UploadName = "Upload" + prefix + "Button",
         .DownloadName = "Download" + prefix + "Button",
         .DeleteName = "Delete" + prefix + "Button",
         .ListName = "Lowrance" + prefix + "ListView",
         .Columns = waypoints ? QStringList{Translate("Words.Name", "Name"), Translate("Words.Comment", "Comment"),
                                            Translate("Words.Time", "Time")}
                              : QStringList{Translate("Words.Name", "Name"), Translate("Words.Size", "Size"),
                                            Translate("Words.Distance", "Distance")},
         .UploadTip = Translate("Lowrance.Upload", "Copy to the Lowrance file"),
         .DownloadTip = Translate("Lowrance.Download", "Copy to Corvane"),
         .DeleteTip = Translate("Lowrance.Delete", "Delete from the Lowrance file"),
         .CopyCaption = Translate("Lowrance.CopyTo", "&Copy to Corvane")});
    // Within a file, a double click copies as the buttons do.
    connect(page.List, &QTreeWidget::itemDoubleClicked, this, [&page] { page.DownloadItems(); });
    connect(browser, &TLibraryBrowser::ItemActivated, this, [&page] { page.UploadItems(); });
    pages_->addTab(sheet, title);
}

void TLowranceExchangeForm::LoadUsrFile(const QString& path) {
    // The old contents go before anything is read. A path with no file behind it therefore leaves
    // an empty window under that name, ready to be filled and saved, and a read that throws leaves
    // no records of the previous file under the new name.
    contents_ = {};
    MarkModified(false);
    fileName_ = path;
    setWindowTitle(Translate("Lowrance.Title", "Lowrance Data Exchange") + " - " + FileNameOf(path));
    FillLists();
    if (!QFileInfo(path).isFile()) return;
    TLowranceData file;
    file.LoadFromFile(path);
    contents_ = ToUsrContents(file);
    if (DebugIcons.Get()) {
        for (TCvnExchangeWaypoint& waypoint : contents_.Waypoints) {
            // The index is counted from the first USR symbol, starting at one: an `IconIndex`
            // equal to `FirstUsrSymbol` gives bitmap 1, the next one 2.
            waypoint.IconFile = SaveDebugBitmap(waypoint.IconIndex - (FirstUsrSymbol - 1));
        }
    }
    FillLists();
}

void TLowranceExchangeForm::ShowPage(int page) {
    // By the kind of data, since a window without a route library has no routes page.
    const DataKind kind = page == RoutesPage   ? DataKind::Routes
                          : page == TracksPage ? DataKind::Tracks
                                               : DataKind::Waypoints;
    const TExchangePage* wanted = libraryPages_.Find(kind);
    if (!wanted) return;
    // The tab is found by the list it contains, as its position depends on which libraries the
    // window was given: without routes, tracks are the second tab and not the third. A kind that
    // has no page leaves the current tab as it is.
    for (int index = 0; index < pages_->count(); ++index) {
        if (pages_->widget(index)->isAncestorOf(wanted->List)) pages_->setCurrentIndex(index);
    }
}

// Must run after each change to `contents_` and before the user can act on a list again: a row
// left from before would point to another record, or past the end.
void TLowranceExchangeForm::FillLists() {
    const TExchangePage* waypointPage = libraryPages_.Find(DataKind::Waypoints);
    if (!waypointPage) return;
    QTreeWidget& waypoints = *waypointPage->List;
    waypoints.clear();
    for (const TCvnExchangeWaypoint& waypoint : contents_.Waypoints) {
        Row(waypoints, {waypoint.Name, waypoint.Comment, FormatDateTimeOrNA(waypoint.Time)}, WaypointIcon());
    }
    const auto lineRows = [](QTreeWidget& list, const auto& lines, auto length, const QIcon& icon) {
        list.clear();
        for (const auto& line : lines) {
            Row(list, {line.Name, QString::number(line.Points.size()), FormatDistance(length(line))}, icon);
        }
    };
    const auto pathLength = [](const auto& line) {
        double metres = 0;
        // Adds up the legs between neighbouring points. Starting at 1 gives no legs for a line of
        // one point or none, so its length is 0, and three points give two legs.
        for (std::size_t index = 1; index < line.Points.size(); ++index) {
            metres += GreatCircleDistanceBearing(line.Points[index - 1].Location, line.Points[index].Location).Distance;
        }
        return metres;
    };
    // The page may be asked for only when its library was given, since the constructor adds it
    // under the same condition.
    if (routes_) lineRows(*libraryPages_.Of(DataKind::Routes).List, contents_.Routes, pathLength, RouteIcon());
    if (tracks_) lineRows(*libraryPages_.Of(DataKind::Tracks).List, contents_.Tracks, pathLength, TrackIcon());
    RefreshButtons();
}

void TLowranceExchangeForm::RefreshButtons() {
    libraryPages_.RefreshButtons();
}

// The end of a deletion that took something out. The uploads mark each copied item themselves and
// fill the lists once after their loop.
void TLowranceExchangeForm::Changed() {
    MarkModified(true);
    FillLists();
}

bool TLowranceExchangeForm::IsNameUsedByRoute(const QString& name) const {
    return std::ranges::any_of(contents_.Routes, [&](const TCvnExchangeRoute& route) {
        return std::ranges::any_of(route.Points, [&](const auto& point) { return SameName(point.Name, name); });
    });
}

// Copies the selected library waypoints into the file's contents. A name that a route of the file
// uses is refused before any question of replacing it, because the route's point would then name a
// waypoint at another place. Breaking off keeps what was copied so far, and the lists are filled
// either way.
void TLowranceExchangeForm::UploadWaypoints() {
    auto& list = contents_.Waypoints;
    for (const auto& held : waypoints_.Hold(libraryPages_.Of(DataKind::Waypoints).Library->SelectedIds())) {
        // The questions below let the library change between waypoints.
        if (!waypoints_.FolderOf(held.get())) continue;
        const TCvnWP* waypoint = held.get();
        const QString name = waypoint->Name();
        if (IsNameUsedByRoute(name)) {
            // True goes on with the next selected waypoint, false ends the upload; this one is
            // left out in both cases.
            if (!ErrorGoesOn(name +
                             Translate("Lowrance.InRoute",
                                       ": A waypoint with this name already exists in a "
                                       "route.\r\n\r\n") +
                             Translate("Lowrance.NotCopied", "The waypoint will not be copied."))) {
                break;
            }
            continue;
        }
        const TCopyStep step =
            MakeRoomFor(list, name, Translate("Lowrance.Exists", ": This waypoint already exists.\r\n\r\n"),
                        Translate("Lowrance.Replace", "Replace the existing waypoint?"),
                        [&] { return waypoints_.FolderOf(waypoint) != nullptr; });
        if (step == TCopyStep::Stop) break;
        if (step == TCopyStep::Skip) continue;
        TCvnExchangeWaypoint record = ToExchangeRecord(*waypoint);
        record.Depth = 0;
        list.push_back(std::move(record));
        MarkModified(true);
    }
    FillLists();
}

void TLowranceExchangeForm::DownloadWaypoints() {
    TFolder* folder = waypoints_.CurrentFolder();
    if (!folder) return;
    // Unlike an upload, a download never replaces: a record whose name is taken is reported and
    // left out. Only the current folder is searched, so the same name in another folder is no
    // obstacle. The file's contents do not change, so the window is not marked as modified.
    CopyNewRecords<TCvnExchangeWaypoint>(
        libraryPages_.Of(DataKind::Waypoints).SelectedRows(), RecordAt(contents_.Waypoints),
        [&](const QString& name) { return waypoints_.FindWaypointInFolder(folder, name) != nullptr; },
        Translate("Lowrance.Exists", ": This waypoint already exists.\r\n\r\n") +
            Translate("Lowrance.NotCopied", "The waypoint will not be copied."),
        [&](const TCvnExchangeWaypoint& record) {
            TCvnWP& waypoint = waypoints_.AddWaypoint(folder, record.Name, record.Location, record.Altitude);
            waypoint.SetComment(record.Comment);
            waypoint.Description = record.Description;
            waypoint.Altitude = record.Altitude;
            waypoint.Time = record.Time;
            waypoint.SetProximity(record.Proximity);
            waypoint.IconIndex = record.IconIndex;
            // Kept only when there is such a picture.
            waypoint.SetIconFile(record.IconFile);
        });
}

void TLowranceExchangeForm::DeleteWaypoints() {
    // Gives the reason for which a waypoint must stay, or an empty string when it may go. The
    // routes are looked through afresh for each waypoint, so deleting the last route that names it
    // frees it.
    const auto inRoute = [this](const TCvnExchangeWaypoint& waypoint) {
        return IsNameUsedByRoute(waypoint.Name)
                   ? waypoint.Name +
                         Translate("Lowrance.PartOfRoute", ": This waypoint is part of a route, and cannot be deleted.")
                   : QString();
    };
    if (DeleteConfirmed<TCvnExchangeWaypoint>(
            contents_.Waypoints, libraryPages_.Of(DataKind::Waypoints).SelectedRows(),
            Translate("Lowrance.DeleteWaypoints", "Delete selected Lowrance waypoints?"), inRoute)) {
        Changed();
    }
}

void TLowranceExchangeForm::UploadRoutes() {
    auto& list = contents_.Routes;
    for (const auto& held : routes_->Hold(libraryPages_.Of(DataKind::Routes).Library->SelectedIds())) {
        if (!routes_->FolderOf(held.get())) continue;
        TCvnRoute* route = held.get();
        // The route that the user chose to replace goes back to its place when its successor cannot be made.
        const auto namesake =
            std::ranges::find_if(list, [&](const auto& other) { return SameName(other.Name, route->Name); });
        const auto place = namesake - list.begin();
        std::optional<TCvnExchangeRoute> replaced;
        if (namesake != list.end()) replaced = *namesake;
        const std::size_t before = list.size();
        const TCopyStep step =
            MakeRoomFor(list, route->Name, Translate("Lowrance.RouteExists", ": This route already exists.\r\n\r\n"),
                        Translate("Lowrance.ReplaceRoute", "Replace the existing route?"),
                        [&] { return routes_->FolderOf(route) != nullptr; });
        if (step == TCopyStep::Stop) break;
        if (step == TCopyStep::Skip) continue;
        std::optional<TCvnExchangeRoute> record = RouteOfFileWaypoints(*route);
        if (!record) {
            // A list shorter than before shows that the old route was erased. With three routes
            // and the namesake at index 1, two are left, and the copy goes back in at index 1,
            // between the same neighbours.
            if (list.size() < before && replaced) list.insert(list.begin() + place, std::move(*replaced));
            // The waypoints that came before for it stay in the list.
            ShowMessageBox(
                route->Name +
                    Translate("Lowrance.NotCreated", ": Some waypoints from this route could not be created.\r\n\r\n") +
                    Translate("Lowrance.CheckNames",
                              "Please check to make sure different waypoints with the same name as the\r\nsource route "
                              "waypoints do not already exist in the Lowrance data."),
                MessageKind::Error, QMessageBox::Ok | QMessageBox::Cancel);
            // A route that cannot be made ends the whole upload; the routes copied before it stay.
            break;
        }
        list.push_back(std::move(*record));
        MarkModified(true);
    }
    FillLists();
}

/// Each point names the file's waypoint nearest to it within `SamePlace`, or brings in the library waypoint there
/// (after `LinkPointsToLibrary` gives every point one). Null when a point finds neither, or when the library's
/// waypoint there is named as another waypoint of the file.
std::optional<TCvnExchangeRoute> TLowranceExchangeForm::RouteOfFileWaypoints(TCvnRoute& route) {
    // Linked before the record is taken, since the record is a copy of the route and would not
    // show links made later. The route is not const for this reason.
    route.LinkPointsToLibrary(waypoints_);
    TCvnExchangeRoute record = ToExchangeRecord(route);
    auto& waypoints = contents_.Waypoints;
    for (TCvnExchangeRoutePoint& point : record.Points) {
        const TCvnExchangeWaypoint* nearest = nullptr;
        // In metres. The limit is also the first value to beat: with waypoints at 0.07 and 0.04
        // the first is taken and then gives way to the second, while one at exactly 0.1 is not the
        // same place.
        double best = SamePlace;
        for (const TCvnExchangeWaypoint& waypoint : waypoints) {
            const double distance = GreatCircleDistanceBearing(waypoint.Location, point.Location).Distance;
            if (distance < best) {
                best = distance;
                // Points into the vector, which may move when a waypoint is added. It is therefore
                // looked up anew for each point, and a waypoint is added only when there was no
                // such pointer to keep.
                nearest = &waypoint;
            }
        }
        if (nearest) {
            point.Name = nearest->Name;
        } else {
            const TCvnWP* there = FindWaypointAt(waypoints_, point.Location);
            // Route points are told apart by name alone, so a second waypoint of the same name
            // would make the point ambiguous.
            if (!there || std::ranges::any_of(waypoints,
                                              [&](const auto& other) { return SameName(other.Name, there->Name()); })) {
                return std::nullopt;
            }
            TCvnExchangeWaypoint added = ToExchangeRecord(*there);
            added.Depth = 0;
            point.Name = added.Name;
            // Later points see the waypoint added here: a route that goes from A to B and back to
            // A brings A in once, and its last point finds it by its place.
            waypoints.push_back(std::move(added));
            MarkModified(true);
        }
        // From here on the point refers to the file's waypoint by its name, and no longer to one
        // of the library.
        point.Waypoint.reset();
    }
    return record;
}

void TLowranceExchangeForm::DownloadRoutes() {
    const TFolder* folder = routes_->CurrentFolder();
    if (!folder) return;
    CopyNewRecords<TCvnExchangeRoute>(
        libraryPages_.Of(DataKind::Routes).SelectedRows(), RecordAt(contents_.Routes),
        [&](const QString& name) { return routes_->FindItem(*folder, name) != nullptr; },
        Translate("Lowrance.RouteThere", ": A route with this name already exists.\r\n\r\n") +
            Translate("Lowrance.RouteNotCopied", "The route will not be copied."),
        [&](const TCvnExchangeRoute& record) {
            TCvnRoute& route = routes_->NewRouteInFolderPath(record.Name, folder->Path());
            for (const TCvnExchangeRoutePoint& point : record.Points) {
                TLatLong location = point.Location;
                // A point without a usable position takes that of the file's waypoint with its
                // name. When there is none either, the point is left out and the rest of the route
                // is still made.
                if (!IsValidLatLong(location)) {
                    const auto named = std::ranges::find_if(
                        contents_.Waypoints, [&](const auto& waypoint) { return SameName(waypoint.Name, point.Name); });
                    if (named == contents_.Waypoints.end()) continue;
                    location = named->Location;
                }
                TCvnRoutePoint& added = route.AddPoint(location, point.Name);
                // The waypoint found with the point's name comes first. If it is missing or too
                // far off, the nearest one by place alone is tried: a hit 5000 metres away gives
                // way to one at 0.05 metres. When that is not within `SamePlace` either, the point
                // keeps its own position and name without a link.
                auto hit = waypoints_.FindNearestWaypoint(location, point.Name);
                if (!hit || hit->Distance >= SamePlace) hit = waypoints_.FindNearestWaypoint(location);
                if (hit && hit->Distance < SamePlace) added.SetWaypoint(hit->Waypoint);
            }
        });
}

void TLowranceExchangeForm::DeleteRoutes() {
    if (DeleteConfirmed(contents_.Routes, libraryPages_.Of(DataKind::Routes).SelectedRows(),
                        Translate("Lowrance.DeleteRoutes", "Delete selected Lowrance routes?"))) {
        Changed();
    }
}

void TLowranceExchangeForm::UploadTracks() {
    auto& list = contents_.Tracks;
    // Works as the upload of waypoints does, but a track stands alone: no route names it and it
    // needs no waypoints, so only its name can stand in the way.
    for (const auto& held : tracks_->Hold(libraryPages_.Of(DataKind::Tracks).Library->SelectedIds())) {
        if (!tracks_->FolderOf(held.get())) continue;
        const TCvn3Track* track = held.get();
        const TCopyStep step =
            MakeRoomFor(list, track->Name, Translate("Lowrance.TrackExists", ": This track already exists.\r\n\r\n"),
                        Translate("Lowrance.ReplaceTrack", "Replace the existing track?"),
                        [&] { return tracks_->FolderOf(track) != nullptr; });
        if (step == TCopyStep::Stop) break;
        if (step == TCopyStep::Skip) continue;
        list.push_back(ToExchangeRecord(*track));
        MarkModified(true);
    }
    FillLists();
}

void TLowranceExchangeForm::DownloadTracks() {
    const TFolder* folder = tracks_->CurrentFolder();
    if (!folder) return;
    CopyNewRecords<TCvnExchangeTrack>(
        libraryPages_.Of(DataKind::Tracks).SelectedRows(), RecordAt(contents_.Tracks),
        [&](const QString& name) { return tracks_->FindItem(*folder, name) != nullptr; },
        Translate("Lowrance.TrackThere", ": A track with this name already exists.\r\n\r\n") +
            Translate("Lowrance.TrackNotCopied", "The track will not be copied."),
        [&](const TCvnExchangeTrack& record) {
            // The new track gets only the name and the points of the record.
            tracks_->NewTrackInFolderPath(record.Name, folder->Path()).SetPoints(record.Points);
        });
}

void TLowranceExchangeForm::DeleteTracks() {
    if (DeleteConfirmed(contents_.Tracks, libraryPages_.Of(DataKind::Tracks).SelectedRows(),
                        Translate("Lowrance.DeleteTracks", "Delete selected Lowrance tracks?"))) {
        Changed();
    }
}

// The order matters: the bytes, then the copy of the old file, then the new file, and only then
// the mark and the closing. An exception on the way skips the last two, so the window stays open
// with its changes still counted as unsaved.
void TLowranceExchangeForm::WriteFile() {
    // Built whole first: a list too long for the file leaves the old one as it was. The old file is copied aside, not
    // moved, so that a card that is full or pulled out still holds it under its own name.
    const QByteArray bytes = WriteUsrFile(contents_);
    if (QFileInfo(fileName_).isFile()) CopyFileSafely(fileName_, MakeBackupFileName(fileName_));
    SaveFile(fileName_, bytes);
    MarkModified(false);
    accept();
}

// Asks whenever the file is there, even if nothing was changed, since the write replaces it as a
// whole. Without a file name it goes to Save As, and any answer but OK returns to the open window.
void TLowranceExchangeForm::Save() {
    if (fileName_.isEmpty()) {
        SaveAs();
        return;
    }
    if (QFileInfo::exists(fileName_) &&
        ShowMessageBox(FileNameOf(fileName_) +
                           Translate("Lowrance.FileExists", ": Lowrance file already exists.\r\n\r\n") +
                           Translate("Lowrance.ReplaceFile", "Replace existing file?"),
                       MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel, 0,
                       QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    WriteFile();
}

void TLowranceExchangeForm::SaveAs() {
    const auto chosen = ChooseFileToSave(this, {Translate("Lowrance.SaveTitle", "Save Lowrance Navigation Information"),
                                                {Translate("Lowrance.Files", "Lowrance Files") + " (*.USR)",
                                                 Translate("Words.AllFiles", "All Files") + " (*)"},
                                                fileName_});
    if (!chosen) return;
    fileName_ = chosen->Path;
    WriteFile();
}

// Escape ends up here too, as `QDialog` turns it into a rejection. A successful save does not: it
// clears the mark and accepts. What was downloaded is already in the libraries and is not lost by
// closing.
void TLowranceExchangeForm::reject() {
    if (Modified() &&
        ShowMessageBox(Translate("Lowrance.Modified",
                                 "Lowrance information has been modified.\r\n\r\nClicking \"Ok\" will lose changes."),
                       MessageKind::Warning, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    TDialog::reject();
}

// Returns once the window is closed. If reading the file throws, the exception leaves here before
// the window has been shown, and its destructor still gives the library windows their folders
// back.
void ExchangeUsrFile(const TExchangeRequest& request) {
    const TLibraries& libraries = request.Libraries;
    TLowranceExchangeForm window(request.Owner, libraries.Waypoints, &libraries.Routes, &libraries.Tracks);
    // An export opens the file it names as an import does, to add to what it holds; Save asks before it replaces it.
    window.LoadUsrFile(request.Path);
    window.ShowPage(request.Page == DataKind::Routes   ? TLowranceExchangeForm::RoutesPage
                    : request.Page == DataKind::Tracks ? TLowranceExchangeForm::TracksPage
                                                       : TLowranceExchangeForm::WaypointsPage);
    window.Execute();
}
