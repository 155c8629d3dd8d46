/*
 * Keeps the opened place databases, the results of the search in the current one, and the order,
 * filter and selection of what is shown. Files load one at a time from a queue: Enqueue appends,
 * StartNextLoad reads the front entry, and LoadFinished lists the outcome and starts the next.
 * Searches end in ReplaceResults; results_ owns the places, while shown_ and selected_ are bare
 * pointers into it that filtering and sorting rearrange. Listeners may hold such pointers too, so
 * FreeingPois is emitted before places or databases go. Save and Restore carry the file list
 * between runs.
 */
#include "places/poi_lookup.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

// The settings of the whole list, or with an index those of one entry, whose key is padded to
// three digits: index 7 gives "007".
Settings PlacesSettings(int index = -1) {
    const Settings places = AppSettings("Places");
    return index < 0 ? places : places.Sub(QString("%1").arg(index, 3, 10, QChar('0')));
}

// Relative paths are resolved against the working directory first, and case is ignored.
bool SameFile(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Looks the file up in the saved settings, not among the open databases, so it can answer for a
// file that is still loading or missing. The first entry with that path decides; a stored number
// outside the modes is clamped, so 7 becomes 2. A file without an entry is not plotted.
TPoiPlotMode StoredPlotMode(const QString& path) {
    const int count = PlacesSettings().ReadInt("Count");
    for (int i = 0; i < count; ++i) {
        const Settings key = PlacesSettings(i);
        if (SameFile(key.ReadString("Path"), path)) {
            return static_cast<TPoiPlotMode>(std::clamp(key.ReadInt("Plot"), 0, 2));
        }
    }
    return TPoiPlotMode::None;
}

// Without a reference the result is -1, which no real distance can be.
double PoiDistance(const TCvnPOI& poi, const std::optional<TLatLong>& reference) {
    if (!reference) return -1;
    return SolveGeodesic(*reference, poi.Location).Distance;
}

TPoiLookup::TPoiLookup() = default;

// The loader stops first because its completion calls back into this object. FreeingPois follows
// while the databases and results still exist, since the members are destroyed only after this
// body.
TPoiLookup::~TPoiLookup() {
    loader_.Stop();
    emit FreeingPois();
}

// Null for any index outside the list, including the -1 that current_ holds when nothing is open.
TCvnPointsOfInterest* TPoiLookup::GetDatabase(int index) const {
    return index >= 0 && index < DatabaseCount() ? databases_[index].Database.get() : nullptr;
}

int TPoiLookup::IndexOf(const TCvnPointsOfInterest* database) const {
    for (int i = 0; i < DatabaseCount(); ++i) {
        if (databases_[i].Database.get() == database) return i;
    }
    return -1;
}

TPoiPlotMode TPoiLookup::PlotMode(int index) const {
    return index >= 0 && index < DatabaseCount() ? databases_[index].Plot : TPoiPlotMode::None;
}

// An unknown index or an unchanged mode emits nothing. FreeingPois comes before the change, so
// listeners let go of their places while the old mode still holds.
void TPoiLookup::SetPlotMode(int index, TPoiPlotMode mode) {
    if (index < 0 || index >= DatabaseCount() || databases_[index].Plot == mode) return;
    emit FreeingPois();
    databases_[index].Plot = mode;
    emit DatabasesChanged();
    emit RedrawRequest();
}

std::vector<TPoiMenuEntry> TPoiLookup::MenuEntries() const {
    std::vector<TPoiMenuEntry> entries;
    for (int i = 0; i < DatabaseCount(); ++i) entries.push_back({databases_[i].Database->Title(), i});
    for (const QString& title : PendingTitles()) {
        // A file still loading has no index yet; its -1 is ignored by the methods that take one,
        // such as SetPlotMode.
        entries.push_back({Translate("Places.LoadingEntry", "%1 (Loading ... Please Wait)").arg(title), -1});
    }
    return entries;
}

// Selected counts as plotted, so toggling it gives None, and toggling again gives All rather than
// Selected.
void TPoiLookup::TogglePlotted(int index) {
    SetPlotMode(index, PlotMode(index) == TPoiPlotMode::None ? TPoiPlotMode::All : TPoiPlotMode::None);
}

bool TPoiLookup::PlotsShownResults() const {
    return PlotMode(current_) == TPoiPlotMode::Selected && !shown_.empty();
}

QStringList TPoiLookup::PendingTitles() const {
    QStringList titles;
    for (const TPending& pending : pending_) titles.append(pending.Title);
    return titles;
}

// The index must be valid; the callers check it. Returns whether the current database went, and
// leaves it to the caller to emit DatabasesChanged, CurrentDatabaseChanged and the redraw. The
// results must be emptied before the erase, while their database is still alive.
bool TPoiLookup::EraseDatabase(int index) {
    emit FreeingPois();
    const TCvnPointsOfInterest* gone = databases_[index].Database.get();
    // Results point into their database through their group.
    if (std::any_of(results_.begin(), results_.end(), [&](const auto& poi) { return poi->Database == gone; })) {
        ReplaceResults({});
    }
    databases_.erase(databases_.begin() + index);
    const bool wasCurrent = index == current_;
    // Keeps current_ on the same database when an earlier one goes: with three open and current_
    // 2, erasing index 0 gives 1. If the current one itself goes, its successor takes over, or the
    // new last one; erasing the only database gives -1.
    if (index < current_) --current_;
    if (current_ >= DatabaseCount()) current_ = DatabaseCount() - 1;
    return wasCurrent;
}

void TPoiLookup::RemoveDatabase(int index) {
    if (index < 0 || index >= DatabaseCount()) return;
    const bool wasCurrent = EraseDatabase(index);
    emit DatabasesChanged();
    if (wasCurrent) emit CurrentDatabaseChanged();
    emit RedrawRequest();
}

// An index of -1 is allowed and means no current database. The results go with the change, as they
// belong to the database that was searched.
void TPoiLookup::SetCurrentIndex(int index) {
    if (index < -1 || index >= DatabaseCount() || index == current_) return;
    current_ = index;
    ReplaceResults({});
    emit DatabasesChanged();
    emit CurrentDatabaseChanged();
}

// Not marked as remembered, so if the load fails the file is not kept in unopened_ and Save does
// not write it.
void TPoiLookup::OpenPoiFile(const QString& path) {
    Enqueue(path, false);
}

// Reads the title at once, so that the file can be listed by name while it waits. A file without a
// title is refused, and false tells Restore to keep it as unopened.
bool TPoiLookup::Enqueue(const QString& path, bool remembered) {
    const QString title = ReadPoiFileTitle(path);
    if (title.isEmpty()) return false;
    // A listed database of the same title goes only when the new one has loaded, so that a file that fails does not
    // cost the one that works.
    pending_.push_back({path, title, remembered});
    // If a load is running, the entry just waits; LoadFinished reaches it in turn.
    if (!loader_.IsRunning()) StartNextLoad();
    emit DatabasesChanged();
    return true;
}

// Holds remembered files that could not be opened, one entry a file, so that Save writes them
// again with their mode instead of losing them.
void TPoiLookup::KeepUnopened(const QString& path, TPoiPlotMode plot) {
    if (std::ranges::none_of(unopened_, [&](const TRemembered& kept) { return SameFile(kept.Path, path); }))
        unopened_.push_back({path, plot});
}

// The entry stays at the front of pending_ during its load, so it is still listed as loading and
// saved; LoadFinished removes it.
void TPoiLookup::StartNextLoad() {
    if (pending_.empty()) return;
    const QString path = pending_.front().Path;
    TellStatus(Translate("Places.Loading", "Loading: %1").arg(FileNameOf(path)));
    // Both lambdas share this holder. It is filled only after LoadFromFile has returned, so a load
    // that throws leaves it null, which LoadFinished takes as failure.
    auto loaded = std::make_shared<std::unique_ptr<TCvnPointsOfInterest>>();
    loader_.Start(
        [path, loaded](std::stop_token) {
            auto database = std::make_unique<TCvnPointsOfInterest>();
            database->LoadFromFile(path);
            *loaded = std::move(database);
        },
        [this, loaded](const QString& error) { LoadFinished(std::move(*loaded), error); });
}

// Handles both outcomes of the load at the front of the queue; a null database means that it
// failed.
void TPoiLookup::LoadFinished(std::unique_ptr<TCvnPointsOfInterest> database, const QString& error) {
    TellStatus({});
    const TPending done = pending_.front();
    pending_.erase(pending_.begin());
    if (database) {
        const QString title = database->Title();
        // The listed database of the same title gives way to the new copy; another current database stays so, and a
        // replaced current one is followed by its copy.
        bool removed = false;
        bool replacedCurrent = false;
        // Runs from the end because erasing an entry moves the later ones down by one.
        for (int i = DatabaseCount() - 1; i >= 0; --i) {
            if (databases_[i].Database->Title().compare(title, Qt::CaseInsensitive) != 0) continue;
            // EraseDatabase stands on the left of the || so that it is called even when
            // replacedCurrent is already true.
            replacedCurrent = EraseDatabase(i) || replacedCurrent;
            removed = true;
        }
        // The bare pointer stays valid when the unique_ptr moves into the list below. The index is
        // looked up at each report, since it shifts when other databases are removed.
        database->OnProgress = [this, told = database.get()](const QString& text) {
            emit DatabaseProgress(IndexOf(told), text);
        };
        // The file is open now, so its entry among the unopened ones has served its purpose.
        std::erase_if(unopened_, [&](const TRemembered& kept) { return SameFile(kept.Path, done.Path); });
        databases_.push_back({std::move(database), StoredPlotMode(done.Path)});
        const bool currentChanged = replacedCurrent || current_ < 0;
        // With A, B, C open and B current, a new B erases the old one, which leaves current_ at 1,
        // on C. The list becomes A, C, B and this moves current_ to 2, the new copy.
        if (replacedCurrent) current_ = DatabaseCount() - 1;
        // The first database to be opened becomes the current one.
        if (current_ < 0) current_ = 0;
        emit DatabasesChanged();
        if (currentChanged) emit CurrentDatabaseChanged();
        if (removed || databases_.back().Plot != TPoiPlotMode::None) emit RedrawRequest();
        emit Loaded(title);
    } else {
        if (done.Remembered) KeepUnopened(done.Path, StoredPlotMode(done.Path));
        emit DatabasesChanged();
        if (!error.isEmpty()) {
            const QString message = QDir::toNativeSeparators(done.Path) + ": " + error;
            // The lookup window names a remembered file that failed in its status line, even one made later.
            if (done.Remembered) statusText_ = message;
            emit LoadFailed(message, done.Remembered);
        }
    }
    // Runs after success and failure alike, so one bad file does not hold up those behind it.
    StartNextLoad();
}

// Queues the saved files in their order. Loading goes on after this returns, so the databases
// appear one by one through LoadFinished.
void TPoiLookup::Restore() {
    searchPage_ = std::clamp(PlacesSettings().ReadInt("Tab"), 0, 1);
    const int count = PlacesSettings().ReadInt("Count");
    QStringList opened;
    for (int i = 0; i < count; ++i) {
        const QString path = PlacesSettings(i).ReadString("Path");
        if (path.isEmpty()) continue;
        // A file that is missing or has no title stays remembered with its mode.
        if (!QFileInfo::exists(path) || !Enqueue(path, true)) KeepUnopened(path, StoredPlotMode(path));
        // Missing files are noted too, so the installed files below do not add the same path
        // again.
        opened << path;
    }
    // Then the places that the edition's installation brought, each once.
    QStringList installed;
    GetAppProfile().AddPlaceFiles(installed);
    for (const QString& path : installed) {
        if (!QFileInfo::exists(path) || opened.contains(path, Qt::CaseInsensitive)) continue;
        OpenPoiFile(path);
        opened << path;
    }
}

// Gathers the full list before touching the settings, because StoredPlotMode reads the very keys
// that are deleted further down.
void TPoiLookup::Save() const {
    struct TEntry {
        QString Path;
        TPoiPlotMode Plot;
    };
    std::vector<TEntry> entries;
    for (const TOpen& open : databases_) entries.push_back({open.Database->FileName(), open.Plot});
    // Files still loading keep the mode that they were remembered with.
    for (const TPending& pending : pending_) entries.push_back({pending.Path, StoredPlotMode(pending.Path)});
    for (const TRemembered& kept : unopened_) {
        // An unopened file that has since been opened or queued is already in the list and is not
        // written twice.
        if (std::ranges::none_of(entries, [&](const TEntry& entry) { return SameFile(entry.Path, kept.Path); }))
            entries.push_back({kept.Path, kept.Plot});
    }
    const int old = PlacesSettings().ReadInt("Count");
    // Deletes by the old count, so that a shorter list leaves nothing behind: going from five
    // entries to three removes 000 to 004 and writes 000 to 002.
    for (int i = 0; i < old; ++i) PlacesSettings(i).DeleteKey();
    PlacesSettings().WriteInt("Count", static_cast<int>(entries.size()));
    PlacesSettings().WriteInt("Tab", searchPage_);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Settings key = PlacesSettings(static_cast<int>(i));
        key.WriteString("Path", entries[i].Path);
        key.WriteInt("Plot", static_cast<int>(entries[i].Plot));
    }
}

// The one place where results_ changes hands. Both signals go out while the old places still
// exist, and the selection and shown_ are emptied before the assignment frees what they point to.
void TPoiLookup::ReplaceResults(TPoiList results) {
    emit FreeingPois();
    emit ResultsChanging();
    SetSelected(nullptr);
    shown_.clear();
    results_ = std::move(results);
    // Counts as a refresh, so SetReference leaves the new list in its order for the next five
    // seconds.
    lastRefresh_ = Ticks();
    // Must come before Sort, which compares the stored distances.
    Distances();
    for (const auto& poi : results_) shown_.push_back(poi.get());
    Sort();
    emit ResultsChanged();
    emit SelectionChanged();
    if (PlotMode(current_) == TPoiPlotMode::Selected) emit RedrawRequest();
}

// Returns true if the selection was hidden and has been cleared; the caller then emits
// SelectionChanged.
bool TPoiLookup::DropHiddenSelection() {
    if (!selected_ || std::find(shown_.begin(), shown_.end(), selected_) != shown_.end()) return false;
    SetSelected(nullptr);
    return true;
}

void TPoiLookup::SearchCategories(const TPoiSelection& field1, const TPoiSelection& field2,
                                  const TPoiSelection& field3) {
    Search([&](const TCvnPointsOfInterest& database) { return database.FindPois(field1, field2, field3); });
}

void TPoiLookup::SearchNames(const QString& text) {
    Search([&text](const TCvnPointsOfInterest& database) { return database.SearchPoiNames(text); });
}

void TPoiLookup::Search(const std::function<TPoiList(const TCvnPointsOfInterest&)>& find) {
    const TCvnPointsOfInterest* database = GetDatabase(current_);
    // The old results go before the search starts, so they do not linger if there is no database
    // or the search throws.
    ReplaceResults({});
    if (!database) return;
    TellStatus(Translate("POI00330", "Searching"));
    TPoiList found;
    try {
        found = find(*database);
    } catch (...) {
        TellStatus({});
        throw;
    }
    // Each result is a clone, so the distances that are later written to it do not go into the
    // place that the search returned.
    for (auto& poi : found) poi = poi->Clone();
    ReplaceResults(std::move(found));
    TellStatus(ResultCountText());
}

void TPoiLookup::TellStatus(const QString& text) {
    statusText_ = text;
    emit Status(text);
}

QString TPoiLookup::ResultCountText() const {
    return Translate("Places.ResultCount", "%1 of %2 results").arg(ShownCount()).arg(ResultCount());
}

// Filters always start from results_, so a new filter replaces the previous one instead of
// narrowing it. The places themselves stay, and a selection that is still shown is kept.
void TPoiLookup::ShowWhere(const std::function<bool(const TCvnPOI&)>& shows) {
    emit FreeingPois();
    emit ResultsChanging();
    shown_.clear();
    for (const auto& poi : results_) {
        if (shows(*poi)) shown_.push_back(poi.get());
    }
    Sort();
    const bool dropped = DropHiddenSelection();
    emit ResultsChanged();
    if (dropped) emit SelectionChanged();
    TellStatus(ResultCountText());
    if (dropped || PlotMode(current_) == TPoiPlotMode::Selected) emit RedrawRequest();
}

// A place must match in each field that has values, and one match in a field is enough: {"Food",
// "Fuel"}, {}, {"Open"} shows places of either first category that are also "Open". A place whose
// category cannot be read is hidden if that field is filtered.
void TPoiLookup::FilterByCategories(const std::array<QStringList, 3>& values) {
    ShowWhere([&values](const TCvnPOI& poi) {
        for (int field = 0; field < 3; ++field) {
            if (values[field].isEmpty()) continue;
            try {
                if (!values[field].contains(poi.GetCategoryChecked(field))) return false;
            } catch (const ECvnPOI&) {
                return false;
            }
        }
        return true;
    });
}

void TPoiLookup::FilterByName(TPoiNameFilter filter, const QString& text) {
    const QString wanted = text.toUpper();
    ShowWhere([filter, &wanted](const TCvnPOI& poi) {
        const QString name = poi.Name.toUpper();
        return filter == TPoiNameFilter::None || (filter == TPoiNameFilter::Any && name.contains(wanted)) ||
               (filter == TPoiNameFilter::Whole && name == wanted) ||
               (filter == TPoiNameFilter::Start && name.startsWith(wanted));
    });
}

void TPoiLookup::ShowAllResults() {
    FilterByName(TPoiNameFilter::None, {});
}

int TPoiLookup::FindShown(const QString& prefix) const {
    for (int row = 0; row < ShownCount(); ++row) {
        if (shown_[row]->Name.startsWith(prefix, Qt::CaseInsensitive)) return row;
    }
    return -1;
}

// Covers the hidden results too, so that ShowWhere can sort after a change of filter without
// computing distances again.
void TPoiLookup::Distances() {
    for (const auto& poi : results_) poi->Distance = PoiDistance(*poi, reference_);
}

// Emits nothing itself; callers must announce the change before and after, since rows move to
// other places.
void TPoiLookup::Sort() {
    // Names compare as the user's language orders them, ignoring case; each name's key is made once a sort. The key
    // of the folded name ignores case in every locale, the plain "C" one too.
    const QCollator collator;
    struct TEntry {
        QCollatorSortKey Name;
        const TCvnPOI* Poi;
    };
    std::vector<TEntry> entries;
    entries.reserve(shown_.size());
    for (const TCvnPOI* poi : shown_) entries.push_back({collator.sortKey(poi->Name.toCaseFolded()), poi});
    const bool known = reference_.has_value();
    const auto names = [](const TEntry& a, const TEntry& b) { return a.Name.compare(b.Name); };
    // Without a reference every pair ties here, so a sort by distance falls back to names.
    const auto distances = [known](const TEntry& a, const TEntry& b) {
        if (!known || a.Poi->Distance == b.Poi->Distance) return 0;
        return a.Poi->Distance < b.Poi->Distance ? -1 : 1;
    };
    // The other key breaks ties, in the same direction.
    const bool byDistance = sortMode_ == TPoiSortMode::DistanceUp || sortMode_ == TPoiSortMode::DistanceDown;
    const bool down = sortMode_ == TPoiSortMode::NameDown || sortMode_ == TPoiSortMode::DistanceDown;
    // DistanceDown puts A at 5, B at 5 and C at 9 in the order C, B, A, as the tie on 5 is broken
    // by name downwards as well. Places equal in both keys keep their former order.
    std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        int c = byDistance ? distances(a, b) : names(a, b);
        if (c == 0) c = byDistance ? names(a, b) : distances(a, b);
        return down ? c > 0 : c < 0;
    });
    for (std::size_t i = 0; i < entries.size(); ++i) shown_[i] = entries[i].Poi;
}

void TPoiLookup::SetSortMode(TPoiSortMode mode) {
    sortMode_ = mode;
    emit OrderChanging();
    Sort();
    emit OrderChanged();
}

// Changing to the other key starts upwards: from NameDown, asking for distance gives DistanceUp,
// and asking again DistanceDown.
void TPoiLookup::ToggleSort(bool distance) {
    if (distance) {
        SetSortMode(sortMode_ == TPoiSortMode::DistanceUp ? TPoiSortMode::DistanceDown : TPoiSortMode::DistanceUp);
    } else {
        SetSortMode(sortMode_ == TPoiSortMode::NameUp ? TPoiSortMode::NameDown : TPoiSortMode::NameUp);
    }
}

void TPoiLookup::SetReference(const TLatLong& position) {
    reference_ = position;
    // Large lists keep their order, and no list is sorted more often than every five seconds; the rows compute
    // their distances as they are painted, so they are painted at each position.
    const std::chrono::milliseconds now = Ticks();
    if (shown_.size() < 20000 && (!lastRefresh_ || now - *lastRefresh_ >= std::chrono::seconds(5))) {
        lastRefresh_ = now;
        Distances();
        const bool up = sortMode_ == TPoiSortMode::DistanceUp;
        const auto before = [up](const TCvnPOI* a, const TCvnPOI* b) {
            return up ? a->Distance < b->Distance : a->Distance > b->Distance;
        };
        // Sorts only if the new distances broke the order, which spares listeners a reordering
        // when nothing moved. Neighbours at equal distance count as ordered.
        if ((up || sortMode_ == TPoiSortMode::DistanceDown) && !std::is_sorted(shown_.begin(), shown_.end(), before)) {
            emit OrderChanging();
            Sort();
            emit OrderChanged();
        }
    }
    emit DistancesChanged();
}

// A row outside the shown list clears the selection.
void TPoiLookup::Select(int row) {
    const TCvnPOI* poi = row >= 0 && row < ShownCount() ? shown_[row] : nullptr;
    if (poi == selected_) return;
    SetSelected(poi);
    emit SelectionChanged();
    emit RedrawRequest();
}

// Updates the plotted mark only; SelectionChanged is left to the callers, which emit it once their
// lists are consistent. ClearPlot goes out only if something was selected before.
void TPoiLookup::SetSelected(const TCvnPOI* poi) {
    const bool had = selected_ != nullptr;
    selected_ = poi;
    if (!plotLocation_) return;
    if (poi) {
        emit PlotLocation(poi->Location);
    } else if (had) {
        emit ClearPlot();
    }
}

// Switching on marks the present selection at once, without waiting for the next one.
void TPoiLookup::SetPlotLocation(bool on) {
    if (on == plotLocation_) return;
    plotLocation_ = on;
    if (on && selected_) emit PlotLocation(selected_->Location);
    if (!on) emit ClearPlot();
}

// Joins the related values of all given indexes, each once, in the order of first appearance: A, B
// and then B, C give A, B, C.
QStringList RelatedValuesOfAll(const TCvnPointsOfInterest& database, const std::vector<int>& field1Indexes, int field) {
    QStringList values;
    for (const int index : field1Indexes) {
        QStringList related;
        database.GetRelatedValues(index, field, related);
        for (const QString& value : related) {
            if (!values.contains(value)) values.append(value);
        }
    }
    return values;
}

int FirstValueStarting(const QStringList& values, const QString& text) {
    // Every value starts with an empty text, so without this check the first one would match.
    if (text.isEmpty()) return -1;
    for (int i = 0; i < values.size(); ++i) {
        if (values[i].startsWith(text, Qt::CaseInsensitive)) return i;
    }
    return -1;
}
