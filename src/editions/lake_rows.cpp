#include "editions/lake_rows.h"

#include <QIcon>

#include "core/translate.h"
#include "core/ui/icons.h"
#include "platform/paths.h"

namespace {

int Compare(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive);
}

}  // namespace

TLakeRows::TLakeRows(bool highDefFirst, TDistanceText distanceText, QObject* parent)
    : QAbstractTableModel(parent), highDefFirst_(highDefFirst), distanceText_(distanceText) {}

void TLakeRows::AddLake(const TBrindmapLake& lake) {
    TLakeRow row{lake.Name,           lake.State,      lake.County, lake.Position, -1, BaseNameOf(lake.ChartFile),
                 lake.HighDefinition, lake.HighDefFile};
    if (HasReferencePosition()) row.Distance = LakeDistance(reference_, row.Position);
    lakes_.push_back(std::move(row));
    // In the order of adding until the finder sorts them, so that a long list is filled in linear time.
    if (search_.isEmpty() || Matches(lakes_.back(), search_)) {
        beginInsertRows({}, ShownCount(), ShownCount());
        shown_.push_back(LakeCount() - 1);
        endInsertRows();
    }
}

void TLakeRows::SetReferencePosition(const TLatLong& position) {
    beginResetModel();
    reference_ = position;
    for (TLakeRow& lake : lakes_) lake.Distance = HasReferencePosition() ? LakeDistance(reference_, lake.Position) : -1;
    endResetModel();
}

void TLakeRows::Search(const QString& text) {
    beginResetModel();
    search_ = text.trimmed().toUpper();
    ApplySearch();
    endResetModel();
}

void TLakeRows::ToggleSearchMode(Mode mode) {
    if (mode == Mode::All) {
        modes_ = Mode::All;
    } else {
        modes_ ^= mode;
        modes_ &= ~Modes(Mode::All);
        if (!modes_) modes_ = Mode::All;
    }
    Search(search_);
}

bool TLakeRows::MatchesOnce(const TLakeRow& lake, const QString& text) const {
    const auto in = [&](const QString& field) { return field.toUpper().contains(text); };
    if (modes_.testFlag(Mode::All)) return in(lake.Name) || in(lake.State) || in(lake.County);
    return (modes_.testFlag(Mode::Name) && in(lake.Name)) || (modes_.testFlag(Mode::State) && in(lake.State)) ||
           (modes_.testFlag(Mode::County) && in(lake.County));
}

bool TLakeRows::Matches(const TLakeRow& lake, const QString& text) const {
    if (MatchesOnce(lake, text)) return true;
    const qsizetype blank = text.indexOf(' ', 1);
    if (blank < 0) return false;
    return Matches(lake, text.left(blank).trimmed()) && Matches(lake, text.mid(blank + 1).trimmed());
}

void TLakeRows::ApplySearch() {
    shown_.clear();
    for (int index = 0; index < LakeCount(); ++index) {
        if (search_.isEmpty() || Matches(lakes_[index], search_)) shown_.push_back(index);
    }
}

bool TLakeRows::Before(const TLakeRow& a, const TLakeRow& b) const {
    if (highDefFirst_ && a.HighDefinition != b.HighDefinition) return a.HighDefinition;
    const auto byText = [](std::initializer_list<QString TLakeRow::*> fields, const TLakeRow& x, const TLakeRow& y) {
        for (const auto field : fields) {
            if (const int order = Compare(x.*field, y.*field)) return order;
        }
        return 0;
    };
    int order = 0;
    switch (sortColumn_) {
        case StateColumn: order = byText({&TLakeRow::State, &TLakeRow::Name, &TLakeRow::County}, a, b); break;
        case CountyColumn: order = byText({&TLakeRow::County, &TLakeRow::Name, &TLakeRow::State}, a, b); break;
        case DistanceColumn:
            order = a.Distance < b.Distance ? -1 : a.Distance > b.Distance ? 1 : 0;
            if (!order) order = byText({&TLakeRow::Name, &TLakeRow::State, &TLakeRow::County}, a, b);
            break;
        default: order = byText({&TLakeRow::Name, &TLakeRow::State, &TLakeRow::County}, a, b);
    }
    return ascending_ ? order < 0 : order > 0;
}

void TLakeRows::SortByColumn(int column) {
    SortBy(column, column == sortColumn_ ? !ascending_ : true);
}

void TLakeRows::SortBy(int column, bool ascending) {
    ascending_ = ascending;
    sortColumn_ = column;
    beginResetModel();
    std::ranges::stable_sort(lakes_, [this](const TLakeRow& a, const TLakeRow& b) { return Before(a, b); });
    ApplySearch();
    endResetModel();
}

int TLakeRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ShownCount();
}

int TLakeRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TLakeRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= ShownCount()) return {};
    const TLakeRow& lake = Shown(index.row());
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case NameColumn: return lake.Name;
                case StateColumn: return lake.State;
                case CountyColumn: return lake.County;
                default: return lake.Distance < 0 ? QString() : distanceText_(lake.Distance);
            }
        case Qt::DecorationRole:
            if (index.column() != NameColumn) return {};
            if (lake.HighDefinition) return ToolIcon("flag");
            return lake.Note.isEmpty() ? QVariant() : QVariant(ToolIcon("circle-dot"));
        case Qt::ToolTipRole: return lake.HighDefinition ? lake.Note : lake.ChartName;
        case Qt::TextAlignmentRole:
            return index.column() == DistanceColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        default: return {};
    }
}

QVariant TLakeRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static constexpr TText Captions[] = {TText{"Brindmap01020", "Name"}, TText{"Brindmap01030", "State"},
                                         TText{"Brindmap01040", "County"}, TText{"Brindmap01050", "Distance"}};
    return section >= 0 && section < ColumnCount ? Translate(Captions[section]) : QVariant();
}
