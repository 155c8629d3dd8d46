#pragma once

#include <QAbstractTableModel>

#include "core/units/measurement_text.h"
#include "editions/lake_catalogue.h"

/// One lake of a lake finder.
struct TLakeRow {
    QString Name;
    QString State;
    QString County;
    TLatLong Position;
    /// Metres from the reference position; -1 when there is none.
    double Distance = -1;
    /// The chart file's name without its extension.
    QString ChartName;
    bool HighDefinition = false;
    /// The high-definition twin's chart, or a note that the chooser shows.
    QString Note;
};

/// The lakes of a lake finder, searched and sorted. The view shows those that pass the search.
class TLakeRows : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, StateColumn, CountyColumn, DistanceColumn, ColumnCount };
    enum class Mode { All = 1, Name = 2, State = 4, County = 8 };
    Q_DECLARE_FLAGS(Modes, Mode)

    /// Writes a distance in metres in the user's units.
    using TDistanceText = QString (*)(double metres);

    /// With `highDefFirst`, high-definition lakes come first in every order.
    explicit TLakeRows(bool highDefFirst, TDistanceText distanceText = FormatDistanceFixed, QObject* parent = nullptr);

    void AddLake(const TBrindmapLake& lake);
    void Reserve(std::size_t count) { lakes_.reserve(count); }
    /// An invalid position gives every lake the distance -1.
    void SetReferencePosition(const TLatLong& position);
    bool HasReferencePosition() const { return IsValidLatLong(reference_); }

    void Search(const QString& text);
    Modes SearchModes() const { return modes_; }
    /// All alone sets All; the others switch themselves and drop All; none left is All.
    void ToggleSearchMode(Mode mode);
    /// The same column again reverses the order; another starts ascending.
    void SortByColumn(int column);
    void SortBy(int column, bool ascending);
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return ascending_; }

    /// Of the shown rows.
    const TLakeRow& Shown(int row) const { return lakes_.at(shown_.at(row)); }
    int ShownCount() const { return static_cast<int>(shown_.size()); }
    int LakeCount() const { return static_cast<int>(lakes_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool Matches(const TLakeRow& lake, const QString& text) const;
    bool MatchesOnce(const TLakeRow& lake, const QString& text) const;
    bool Before(const TLakeRow& a, const TLakeRow& b) const;
    void ApplySearch();

    bool highDefFirst_;
    TDistanceText distanceText_;
    std::vector<TLakeRow> lakes_;
    std::vector<int> shown_;
    QString search_;
    Modes modes_ = Mode::All;
    TLatLong reference_ = InvalidLatLong;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TLakeRows::Modes)
