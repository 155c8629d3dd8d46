/*
 * Traces copied charts back to the card they came from, keeps watch on the chart files of card
 * volumes, and shows chart records in a list of two columns. A copy's path is split into card key
 * and remainder, and a lookup given by the caller turns these into the chart on the card. In the
 * list, RefreshSelvarinList either updates texts in place or rebuilds the rows, then sorts them,
 * adds the row of other charts and restores the selection. Rows hold plain pointers to records
 * they do not own, so the records must outlive the rows or the list be refreshed first.
 */
#include "maplibrary/ui/selvarin_list.h"

#include <QDir>
#include <QHeaderView>

#include "core/library/folder_tree.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "mapview/cards/chart_card_folders.h"
#include "platform/paths.h"

namespace {

constexpr int CardKeyLength = 32;
constexpr const char* ChartFolderOnCard = "Selvaric/Charts";
constexpr int IdColumnWidth = 100;

/// The key of the program's earlier version, whose chart-card settings this one still follows.
constexpr const char* EarlierProgramKey = R"(Software\Corvane\Corvane4)";

// Handed to OtherChartEntryShown below as the place to look, so that this setting is read under
// the earlier program's key.
Settings EarlierProgramSettings(const QString& section) {
    return Settings(EarlierProgramKey).Sub(section);
}

/// The card key and the rest of the path of a copied chart; nothing for another file.
std::optional<std::pair<QString, QString>> SplitCachedPath(const QString& file) {
    const QString folder = SelvarinCacheFolder();
    // Only the file's separators are changed, so the cache folder itself must come with forward
    // slashes for the prefix to match.
    const QString path = QDir::fromNativeSeparators(file);
    // At least one character must follow the key, so the path of a card's folder alone is not
    // taken for a chart. For the cache folder followed by 32 characters and "/Harbour/A.SV2", the
    // key is those 32 characters and the rest is "Harbour/A.SV2", without its leading slash.
    if (path.size() <= folder.size() + CardKeyLength || !path.startsWith(folder, Qt::CaseInsensitive)) return {};
    const QString key = path.mid(folder.size(), CardKeyLength);
    QString rest = path.mid(folder.size() + CardKeyLength);
    if (rest.startsWith('/')) rest.remove(0, 1);
    return std::pair{key, rest};
}

// Texts that differ only in case compare as equal, and the stable sort in SortRows then leaves
// them in their earlier order.
int CompareTexts(const QString& a, const QString& b) {
    return a.toCaseFolded().localeAwareCompare(b.toCaseFolded());
}

// A row to which no record was attached gives null, as its empty variant converts to a null
// pointer. The row of other charts is recognised by this alone, so a chart row must always get its
// record.
TCvnMapInfo* RecordOf(const QTreeWidgetItem* row) {
    return row ? static_cast<TCvnMapInfo*>(row->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

}  // namespace

const TSetting<bool> OtherChartEntryShown{"Selvarin", "Other Selvarin Chart", false, EarlierProgramSettings};

QString SelvarinFolderName() {
    return QStringLiteral("Selvarin\u00ae");
}

bool IsSelvarinFolder(const TFolder& folder) {
    return MarineChartsEnabled() && !folder.Parent() &&
           folder.Name().compare(SelvarinFolderName(), Qt::CaseInsensitive) == 0;
}

QString SelvarinCacheFolder() {
    // SplitCachedPath takes the length of this text as the start of the card key, so the closing
    // slash has to stay.
    return ReadChartCardDirectory() + "Corvane/Maps/Selvarin/";
}

QString CachedChartCardKey(const QString& file) {
    const auto parts = SplitCachedPath(file);
    return parts ? parts->first : QString();
}

bool IsSelvarinChartAvailable(const QString& file, const TChartLookup& lookup) {
    QString path;
    return LookupCachedSelvarinChart(file, lookup, path);
}

// There are three outcomes. A file outside the cache gives true with an empty path, which means
// that the file itself is to be used; a copy whose card is found gives true with the card's path;
// a copy whose card is not found, or for which no lookup was given, gives false with an empty
// path.
bool LookupCachedSelvarinChart(const QString& file, const TChartLookup& lookup, QString& path) {
    path.clear();
    const auto parts = SplitCachedPath(file);
    if (!parts) return true;
    const std::optional<QString> found = lookup ? lookup(parts->first, parts->second) : std::nullopt;
    if (!found) return false;
    path = *found;
    return true;
}

bool TChartCardDrives::CheckChartCardDrives() {
    QStringList charts;
    for (const TVolume& volume : volumes_ ? volumes_() : std::vector<TVolume>{}) {
        if (!IsCardVolume(volume)) continue;
        // A card without the chart folder is passed over and adds nothing to the list.
        const std::optional<QString> folder = FindPath(WithTrailingSlash(volume.Root) + ChartFolderOnCard);
        if (folder && QFileInfo(*folder).isDir()) charts << FindFiles(*folder, "*.SV2;*.SV3");
    }
    // Equal counts, with each known file found again, mean the same charts in whatever order the
    // volumes were listed. A, B against B, A is no change; A, B against A, C is one, and so is a
    // card taken out, as the count falls. The comparison must come before the new list is moved
    // into charts_.
    const bool changed = charts.size() != charts_.size() || std::ranges::any_of(charts_, [&](const QString& known) {
                             return !charts.contains(known, Qt::CaseInsensitive);
                         });
    if (changed) charts_ = std::move(charts);
    return changed;
}

TSelvarinListView::TSelvarinListView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("SelvarinListView");
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderLabels({Translate("SELVARIN-PW2-01060", "ID"), Translate("SELVARIN-PW2-01070", "Chart Name")});
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(true);
    setColumnWidth(0, IdColumnWidth);
    // Qt's own sorting stays off, because it would move the row of other charts along with the
    // rest. Clicks go to SortByColumn instead.
    connect(header(), &QHeaderView::sectionClicked, this, &TSelvarinListView::SortByColumn);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { emit ChartSelected(SelectedRecord()); });
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row) {
        if (TCvnMapInfo* record = RecordOf(row)) emit ChartActivated(*record);
    });
}

std::vector<TCvnMapInfo*> TSelvarinListView::Records() const {
    std::vector<TCvnMapInfo*> records;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (TCvnMapInfo* record = RecordOf(topLevelItem(row))) records.push_back(record);
    }
    return records;
}

TCvnMapInfo* TSelvarinListView::SelectedRecord() const {
    const QList<QTreeWidgetItem*> rows = selectedItems();
    return rows.isEmpty() ? nullptr : RecordOf(rows.front());
}

// A null record skips the loop, and a record not in the list runs through it; both end with
// nothing selected. Records are compared by address and not read, so a pointer kept from before a
// refill will do.
void TSelvarinListView::SelectRecord(const TCvnMapInfo* record) {
    for (int row = 0; record && row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        if (RecordOf(item) != record) continue;
        setCurrentItem(item);
        scrollToItem(item);
        return;
    }
    clearSelection();
}

// The count alone is not enough: two charts and the row of other charts make three rows, just as
// three charts without it do, so the last row is checked as well. The order of the records is not
// compared.
bool TSelvarinListView::SelvarinListChanged(const std::vector<TCvnMapInfo*>& records, bool otherRow) const {
    if (topLevelItemCount() != int(records.size()) + int(otherRow) || (OtherChartRow() != nullptr) != otherRow)
        return true;
    return std::ranges::any_of(Records(),
                               [&](TCvnMapInfo* shown) { return std::ranges::find(records, shown) == records.end(); });
}

QTreeWidgetItem* TSelvarinListView::OtherChartRow() const {
    // In an empty list the index is -1, for which Qt gives null.
    QTreeWidgetItem* last = topLevelItem(topLevelItemCount() - 1);
    return last && !RecordOf(last) ? last : nullptr;
}

void TSelvarinListView::AddOtherChartRow() {
    auto* item = new QTreeWidgetItem(this, {Translate("Selvarin.OtherChart", "Other Selvarin\u00ae Chart...")});
    item->setFirstColumnSpanned(true);
    // It stands for no chart, so it can be neither chosen nor opened.
    item->setFlags(Qt::NoItemFlags);
}

void TSelvarinListView::RefreshSelvarinList(const std::vector<TCvnMapInfo*>& records) {
    // Asked at each refill, as the folder's list is, so that a change of the setting shows at the next.
    const bool otherRow = OtherChartEntryShown.Get();
    if (!SelvarinListChanged(records, otherRow)) {
        // Names may have changed in place.
        for (int row = 0; row < topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = topLevelItem(row);
            if (const TCvnMapInfo* record = RecordOf(item)) {
                item->setText(0, BaseNameOf(record->FileName));
                item->setText(1, record->Name);
            }
        }
        return;
    }
    // Must be read before clear(), which destroys the rows and the selection with them.
    const TCvnMapInfo* selected = SelectedRecord();
    // Keeps the refill silent: neither the clearing nor the new selection sends ChartSelected.
    // Whoever needs the outcome asks SelectedRecord afterwards.
    const QSignalBlocker quiet(this);
    setUpdatesEnabled(false);
    clear();
    for (TCvnMapInfo* record : records) {
        auto* item = new QTreeWidgetItem(this, {BaseNameOf(record->FileName), record->Name});
        item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(record));
    }
    // Sorted before the row of other charts is added, so that this row lands at the end.
    SortRows();
    if (otherRow) AddOtherChartRow();
    SelectRecord(selected);
    setUpdatesEnabled(true);
}

void TSelvarinListView::SortByColumn(int column) {
    // Columns are counted from 1 here, since a 0 could not carry the sign for descending. From
    // unsorted, a click on column 1 gives 2, a second click gives -2, and a click on column 0 then
    // gives 1. Clicks never lead back to unsorted.
    sortState_ = column + 1 == std::abs(sortState_) ? -sortState_ : column + 1;
    // SortRows takes the rows out of the widget, which loses the selection, so it is remembered by
    // record and set again.
    const TCvnMapInfo* selected = SelectedRecord();
    SortRows();
    SelectRecord(selected);
    ShowSortArrows();
}

void TSelvarinListView::ShowSortArrows() {
    for (int column = 0; column < columnCount(); ++column) {
        QIcon icon;
        // The other columns get an empty icon, which removes the arrow of the column sorted
        // before.
        if (column + 1 == std::abs(sortState_)) icon = ToolIcon(sortState_ > 0 ? "arrow-up" : "arrow-down");
        headerItem()->setIcon(column, icon);
    }
}

void TSelvarinListView::SortRows() {
    if (sortState_ == 0) return;
    // The rows belong to this list from the moment they are taken out until addTopLevelItems gives
    // them back, so nothing in between may return early.
    QList<QTreeWidgetItem*> rows;
    while (topLevelItemCount() > 0) rows << takeTopLevelItem(0);
    // The row of other charts stays last.
    const auto charts = std::ranges::stable_partition(rows, [](const QTreeWidgetItem* row) { return RecordOf(row); });
    const int state = sortState_;
    // Sorts just the part before the first row without a record, which is where the partition's
    // result begins. Descending order swaps the two rows instead of negating the answer; negated,
    // two equal texts would each come before the other, which a sort does not allow. Charts with
    // equal names thus keep the ID order of an earlier sort.
    std::stable_sort(rows.begin(), charts.begin(), [state](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        switch (state) {
            case 1: return CompareTexts(a->text(0), b->text(0)) < 0;
            case -1: return CompareTexts(b->text(0), a->text(0)) < 0;
            case -2: return CompareTexts(b->text(1), a->text(1)) < 0;
            default: return CompareTexts(a->text(1), b->text(1)) < 0;
        }
    });
    addTopLevelItems(rows);
}
