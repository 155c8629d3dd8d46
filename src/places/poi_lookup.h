#pragma once

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "places/poi_database.h"
#include "platform/worker.h"

/// What is drawn of a database. The numbers are stored.
enum class TPoiPlotMode { None = 0, All = 1, Selected = 2 };

/// How results are ordered. The numbers are those of the column clicks.
enum class TPoiSortMode { NameUp = 0, NameDown = 1, DistanceUp = 2, DistanceDown = 3 };

/// How the category page narrows its results by a text.
enum class TPoiNameFilter { None = 0, Any = 1, Whole = 2, Start = 3 };

/// A line of the Places menu: an open database, or a file still loading (`Database` -1).
struct TPoiMenuEntry {
    QString Caption;
    int Database = -1;
};

/// The open databases, loaded one at a time in the background, and the results of the last search. The lookup window
/// and the map layer are views of it.
class TPoiLookup : public QObject {
    Q_OBJECT
public:
    TPoiLookup();
    ~TPoiLookup() override;

    /// Reads the title, drops a listed database of the same title and loads the file in the background. A file that
    /// is not a database is ignored.
    void OpenPoiFile(const QString& path);
    /// Opens the databases remembered in the settings, and reads the search page last used. One that is absent or
    /// does not load stays remembered, with its plot mode, for a later start: a drive that is not mounted costs
    /// nothing.
    void Restore();
    /// Remembers the open databases, those still waiting to load and those remembered that did not open, with their
    /// plot modes, and the search page.
    void Save() const;
    /// The lookup window's search page: 0 by category, 1 by name.
    int SearchPage() const { return searchPage_; }
    void SetSearchPage(int page) { searchPage_ = page; }

    int DatabaseCount() const { return static_cast<int>(databases_.size()); }
    TCvnPointsOfInterest* GetDatabase(int index) const;
    int IndexOf(const TCvnPointsOfInterest* database) const;
    TPoiPlotMode PlotMode(int index) const;
    void SetPlotMode(int index, TPoiPlotMode mode);
    void RemoveDatabase(int index);
    /// The titles of the files being loaded or waiting.
    QStringList PendingTitles() const;
    /// The open databases in list order, then the files still loading.
    std::vector<TPoiMenuEntry> MenuEntries() const;
    /// Draws the whole database, or nothing of it when any of it is drawn.
    void TogglePlotted(int index);
    /// The database that the searches use; -1 none.
    int CurrentIndex() const { return current_; }
    void SetCurrentIndex(int index);

    /// Replaces the results by the places of the current database that match the three selections.
    void SearchCategories(const TPoiSelection& field1, const TPoiSelection& field2, const TPoiSelection& field3);
    /// Replaces the results by the places whose name begins with the text.
    void SearchNames(const QString& text);
    /// Shows the results whose category texts lie in the given values of each field (an empty list: any). A result
    /// without a value in a narrowed field is not shown.
    void FilterByCategories(const std::array<QStringList, 3>& values);
    void FilterByName(TPoiNameFilter filter, const QString& text);
    void ShowAllResults();

    int ResultCount() const { return static_cast<int>(results_.size()); }
    int ShownCount() const { return static_cast<int>(shown_.size()); }
    const TCvnPOI& Shown(int row) const { return *shown_[row]; }
    const std::vector<const TCvnPOI*>& ShownResults() const { return shown_; }
    /// The row of the first shown result whose name begins with the text; -1 none.
    int FindShown(const QString& prefix) const;

    TPoiSortMode SortMode() const { return sortMode_; }
    void SetSortMode(TPoiSortMode mode);
    /// A click on the name column (false) or the distance column (true).
    void ToggleSort(bool distance);
    std::optional<TLatLong> Reference() const { return reference_; }
    /// The GPS position from which distances count.
    void SetReference(const TLatLong& position);

    const TCvnPOI* Selected() const { return selected_; }
    void Select(int row);
    /// The selected database's plot mode, which "Plot Selected" draws the shown results for.
    bool PlotsShownResults() const;
    /// While on, the selected result is marked on the map and the mark follows the selection.
    void SetPlotLocation(bool on);
    /// The text of the lookup window's status line: the last `Status`, or the failure of a remembered file since.
    const QString& StatusText() const { return statusText_; }
    /// Whether a finished load is worth a message: only when more than one database is listed.
    bool TellsOfLoad() const { return DatabaseCount() > 1; }

signals:
    void DatabasesChanged();
    /// Another database, or none, is now the one searched.
    void CurrentDatabaseChanged();
    /// The shown results are about to become others, and when changed they are.
    void ResultsChanging();
    void ResultsChanged();
    /// The shown results are about to be put in another order, and when reordered they are; they stay the same.
    void OrderChanging();
    void OrderChanged();
    /// The reference position moved: the distances shown are to be painted again.
    void DistancesChanged();
    /// Before places that others may point at are freed.
    void FreeingPois();
    /// What is drawn has changed.
    void RedrawRequest();
    void SelectionChanged();
    void Status(const QString& text);
    /// What a listed database is doing, or an empty text when it is done.
    void DatabaseProgress(int index, const QString& text);
    /// A database finished loading.
    void Loaded(const QString& title);
    /// A file could not be loaded: why, with its name. One remembered from the last run stays listed for the next.
    void LoadFailed(const QString& message, bool remembered);
    /// Mark this result's position on the map.
    void PlotLocation(const TLatLong& position);
    /// Take the mark away.
    void ClearPlot();

private:
    struct TOpen {
        std::unique_ptr<TCvnPointsOfInterest> Database;
        TPoiPlotMode Plot = TPoiPlotMode::None;
    };
    struct TPending {
        QString Path;
        QString Title;
        /// From the remembered list, which keeps it should it fail to load.
        bool Remembered = false;
    };
    struct TRemembered {
        QString Path;
        TPoiPlotMode Plot = TPoiPlotMode::None;
    };

    /// False when the file is no database.
    bool Enqueue(const QString& path, bool remembered);
    void KeepUnopened(const QString& path, TPoiPlotMode plot);
    void StartNextLoad();
    void LoadFinished(std::unique_ptr<TCvnPointsOfInterest> database, const QString& error);
    using TPoiList = std::vector<std::unique_ptr<TCvnPOI>>;

    void ReplaceResults(TPoiList results);
    /// Replaces the results by copies of what `find` finds in the current database, all shown.
    void Search(const std::function<TPoiList(const TCvnPointsOfInterest&)>& find);
    /// "n of m results".
    QString ResultCountText() const;
    void TellStatus(const QString& text);
    /// Ends the selection of a result that is no longer shown; true when it did.
    bool DropHiddenSelection();
    /// Shows the results that `shows` keeps, in the order of the sort, and says how many they are.
    void ShowWhere(const std::function<bool(const TCvnPOI&)>& shows);
    void Sort();
    void Distances();
    /// Frees a listed database. The current one stays current; when it is the one that goes, the one after it (or
    /// before it, at the end) takes its place. True when it was the current one.
    bool EraseDatabase(int index);
    void SetSelected(const TCvnPOI* poi);

    std::vector<TOpen> databases_;
    int current_ = -1;
    int searchPage_ = 0;
    std::vector<std::unique_ptr<TCvnPOI>> results_;
    std::vector<const TCvnPOI*> shown_;
    const TCvnPOI* selected_ = nullptr;
    bool plotLocation_ = false;
    TPoiSortMode sortMode_ = TPoiSortMode::NameUp;
    std::optional<TLatLong> reference_;
    std::optional<std::chrono::milliseconds> lastRefresh_;
    QString statusText_;
    std::vector<TPending> pending_;
    std::vector<TRemembered> unopened_;
    TWorker loader_;
};

/// The stored plot mode of a file, from the remembered list.
TPoiPlotMode StoredPlotMode(const QString& path);
/// The field-2 or field-3 values that occur with any of the field-1 values, in order of first appearance.
QStringList RelatedValuesOfAll(const TCvnPointsOfInterest& database, const std::vector<int>& field1Indexes, int field);
/// The index of the first value that begins with the text, ignoring case; -1 none or for an empty text.
int FirstValueStarting(const QStringList& values, const QString& text);
/// Metres, or -1 without a reference.
double PoiDistance(const TCvnPOI& poi, const std::optional<TLatLong>& reference);
