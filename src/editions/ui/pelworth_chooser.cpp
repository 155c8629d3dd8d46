/*
 * Runs the chart chooser: a tab of marine charts headed by the world base map, a lake search, and
 * a tab of charts taken in from cards. Chart rows carry the address of a record, which
 * GetSelectedMap hands back, while a lake is matched to its chart by name. While the dialog is
 * open a timer compares the charts on the cards with those seen before and asks the edition
 * services for a refresh when they differ; a watcher rebuilds the card list as results come in.
 * The constructor fixes the tab numbers 0, 1 and 2 that the other methods use.
 */
#include "editions/ui/pelworth_chooser.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "editions/edition_services.h"
#include "editions/ui/lake_search.h"
#include "maplibrary/map_library.h"
#include "mapview/cards/chart_card_folders.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/volumes.h"

namespace {

constexpr int ChooserHelp = 1200;
constexpr auto DriveCheckInterval = std::chrono::milliseconds(3000);
constexpr const char* CardChartFolder = "Selvaric/Charts";
// Column 0 of a row keeps the address of its TCvnMapInfo under this role.
constexpr int RecordRole = Qt::UserRole;
/// The length of a card's identifier, the name of its folder in the card cache.
constexpr int CardIdLength = 32;

// Holds either the ID of a marine chart or a lake's name, state and county joined by tabs;
// SelectLastMap compares it with both forms.
const TSetting<QString> LastMap{"Map", "Last Map", {}};

constexpr const char* LakeFolderNames[] = {"Northern U.S. Lakes", "Southern U.S. Lakes", "Eastern U.S. Lakes",
                                           "Western U.S. Lakes"};
constexpr const char* PelworthKey = R"(SOFTWARE\Corvane\SELVARIN-PW2\Selvarin\Folders)";
constexpr const char* PelworthOldKey = R"(SOFTWARE\Corvane\Selvarin Pelworth 2\Selvarin\Folders)";

QString Upper(const QString& path) {
    return BaseNameOf(path).toUpper();
}

/// A chart's row: sorted by the clicked column and then by the other, without regard to case. The world base map
/// stays at the head in either direction.
class TChartRow : public QTreeWidgetItem {
public:
    TChartRow(const QStringList& texts, bool atHead) : QTreeWidgetItem(texts), atHead_(atHead) {}

    // Qt gets a descending order by swapping the operands, so the head row must be the smallest
    // when ascending and the largest when descending. With the base map on the left the answer is
    // true for ascending and false for descending. The cast holds because rows enter these lists
    // through AddChartRow.
    bool operator<(const QTreeWidgetItem& other) const override {
        const bool ascending = treeWidget()->header()->sortIndicatorOrder() == Qt::AscendingOrder;
        const bool otherAtHead = static_cast<const TChartRow&>(other).atHead_;
        if (atHead_ != otherAtHead) return atHead_ == ascending;
        const int column = treeWidget()->sortColumn();
        // With two columns, 1 - column is the other one: a click on column 1 compares 1, then 0. A
        // third column would break this.
        for (const int compared : {column, 1 - column}) {
            if (const int order = text(compared).compare(other.text(compared), Qt::CaseInsensitive)) return order < 0;
        }
        return false;
    }

private:
    bool atHead_;
};

QTreeWidget* MakeChartList(QWidget* parent, const QString& objectName) {
    auto* list = Make<QTreeWidget>(parent, objectName);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels({Translate("SELVARIN-PW2-01060", "ID"), Translate("SELVARIN-PW2-01070", "Chart Name")});
    list->setColumnWidth(0, 100);
    list->setColumnWidth(1, 442);
    list->setSortingEnabled(true);
    list->sortByColumn(1, Qt::AscendingOrder);
    return list;
}

// The row keeps a bare pointer, so the record must stay where it is for as long as the row may be
// chosen.
QTreeWidgetItem* AddChartRow(QTreeWidget& list, const TCvnMapInfo& chart, const QString& name, bool atHead = false) {
    auto* item = new TChartRow({Upper(chart.FileName), name}, atHead);
    item->setData(0, RecordRole, QVariant::fromValue(static_cast<const void*>(&chart)));
    item->setToolTip(0, chart.FileName);
    item->setToolTip(1, chart.FileName);
    // Put in the list once it knows its place, which a sorted list asks for at once.
    list.addTopLevelItem(item);
    return item;
}

const TCvnMapInfo* RecordOf(const QTreeWidgetItem* item) {
    return item ? static_cast<const TCvnMapInfo*>(item->data(0, RecordRole).value<const void*>()) : nullptr;
}

bool StartsWithAny(const QString& path, const QStringList& folders) {
    return std::ranges::any_of(folders, [&](const QString& folder) {
        // The slash keeps C:/Maps from claiming C:/Maps2/A.SV2. Empty entries, which the folder
        // readers give for a missing setting, match nothing.
        return !folder.isEmpty() && path.startsWith(WithTrailingSlash(folder), Qt::CaseInsensitive);
    });
}

/// The folder in the card cache that holds the chart, when it lies in one; else empty.
QString CardCacheFolderOf(const QString& chart) {
    const QString cache = ReadChartCardDirectory() + "Corvane/Maps/Selvarin/";
    if (!chart.startsWith(cache, Qt::CaseInsensitive)) return {};
    // Takes the first folder name below the cache. The length test matters because ReindexCharts
    // deletes the folder returned here: a file lying directly in the cache, such as A.SV2 with its
    // 5 characters, gives an empty result and nothing is deleted.
    const QString cardId = chart.mid(cache.size()).section('/', 0, 0);
    return cardId.size() == CardIdLength ? cache + cardId : QString();
}

// File names alone are compared, since the library's file may lie in the card cache and not on the
// card. The cards are searched anew on each call.
bool ChartIsOnAttachedCard(const QString& chart) {
    return std::ranges::any_of(ListCardCharts(), [&](const QString& onCard) {
        return FileNameOf(onCard).compare(FileNameOf(chart), Qt::CaseInsensitive) == 0;
    });
}

}  // namespace

QStringList ListCardCharts() {
    QStringList charts;
    for (const TVolume& volume : ChartCardVolumes()) {
        if (!volume.Removable) continue;
        if (const auto folder = FindPath(volume.Root + CardChartFolder)) charts << FindFiles(*folder, "*.SV2;*.SV3");
    }
    return charts;
}

// The order of the addTab calls is a contract: Apply, SelectLastMap, LakeTabActive and
// GetSelectedMap go by index. The marine list is filled here at the end, the card list later by
// BuildPlugAndPlayList.
TSelvarinPelworthLakesDialog::TSelvarinPelworthLakesDialog(QWidget* parent, TChartLists lists)
    : TDialog(parent, "SelvarinPelworthLakesDialog",
              Translate("SELVARIN-PW2-01000", "Selvarin\u00ae Pelworth 2 - Open Map"),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help),
      lists_(lists) {
    tabs_ = Make<QTabWidget>(this, "PageControl");
    orvel_ = MakeChartList(this, "OrvelListView");
    tabs_->addTab(orvel_, Translate("SELVARIN-PW2-01020", "Marine Charts (Orvel)"));

    lakes_ = new TLakeSearchPanel(this, rows_);
    tabs_->addTab(lakes_, Translate("SELVARIN-PW2-01030", "Lake Maps (Brindmap\u00ae)"));

    auto* flashPage = Make<QWidget>(this, "FlashTabSheet");
    auto* flashLayout = new QVBoxLayout(flashPage);
    flash_ = MakeChartList(flashPage, "FlashListView");
    flashLayout->addWidget(flash_, 1);
    auto* reindex = Make<QToolButton>(flashPage, "ReindexButton");
    reindex->setText(Translate("SELVARIN-PW2-01100", "Reindex"));
    reindex->setToolTip(reindex->text());
    reindex->setPopupMode(QToolButton::InstantPopup);
    auto* menu = Make<QMenu>(reindex, "ReindexMenu");
    QAction* again = menu->addAction(Translate("SELVARIN-PW2-01110", "Reindex flash memory charts"), [this] {
        if (ShowMessageBox(
                Translate("SELVARIN-PW2-01200", "Charts on currently attached flash memory cards will be reindexed."),
                MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
            ReindexCharts(false);
    });
    again->setObjectName("ReindexItem");
    again->setToolTip(Translate("SELVARIN-PW2-01120", "Takes in the charts of the attached cards again."));
    QAction* reset = menu->addAction(Translate("SELVARIN-PW2-01130", "Reset all Plug-And-Play charts."), [this] {
        if (ShowMessageBox(Translate("SELVARIN-PW2-01210",
                                     "All previously imported Plug-And-Play charts will be reset\n\nThe original flash "
                                     "memory cards will be required to reindex the charts."),
                           MessageKind::Warning, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
            ReindexCharts(true);
    });
    reset->setObjectName("ResetItem");
    reset->setToolTip(Translate("SELVARIN-PW2-01140", "Forgets every chart taken in from a card."));
    menu->setToolTipsVisible(true);
    reindex->setMenu(menu);
    flashLayout->addWidget(reindex, 0, Qt::AlignLeft);
    tabs_->addTab(flashPage, Translate("SELVARIN-PW2-01040", "Selvarin\u00ae Plug-and-Play Chip"));
    Body()->addWidget(tabs_, 1);

    checking_ =
        Make<QLabel>(this, "CheckingLabel", Translate("SELVARIN-PW2-01050", "Checking for Plug-and-Play charts"));
    checking_->hide();
    Body()->addWidget(checking_);

    connect(lakes_, &TLakeSearchPanel::SelectionChanged, this, &TSelvarinPelworthLakesDialog::RecordLakeSelection);
    connect(lakes_, &TLakeSearchPanel::Chosen, this, &TDialog::accept);
    for (QTreeWidget* list : {orvel_, flash_}) {
        connect(list, &QTreeWidget::itemDoubleClicked, this, &TDialog::accept);
    }
    connect(Buttons(), &QDialogButtonBox::helpRequested, this, [] { ShowHelp(ChooserHelp); });
    SetHelpContext(*this, ChooserHelp);
    driveTimer_.setParent(this);
    driveTimer_.setObjectName("DriveCheckTimer");
    driveTimer_.setInterval(DriveCheckInterval);
    connect(&driveTimer_, &QTimer::timeout, this, &TSelvarinPelworthLakesDialog::CheckRemovableDrives);
    BuildOrvelList();
}

// Gives one entry per name in LakeFolderNames. The old key is consulted when the new value is
// empty or its folder is gone; if the old key has no value either, the first answer stays, which
// may be empty.
QStringList TSelvarinPelworthLakesDialog::LakeFolders() const {
    QStringList folders;
    for (const char* name : LakeFolderNames) {
        QString folder = Settings(PelworthKey, SettingsScope::Machine).ReadString(name);
        if (folder.isEmpty() || !QDir(folder).exists()) {
            if (auto old = Settings(PelworthOldKey, SettingsScope::Machine).Find(name)) folder = *old;
        }
        folders << folder;
    }
    return folders;
}

QStringList TSelvarinPelworthLakesDialog::OrvelFolders() const {
    QStringList folders;
    // For each key the value in the default scope wins over the machine's, and a key without
    // either adds an empty entry.
    for (const QString& key : {AppSettings("Selvarin").Sub("Folders").Key(), QString(PelworthOldKey)}) {
        auto folder = Settings(key).Find("Orvel");
        if (!folder) folder = Settings(key, SettingsScope::Machine).Find("Orvel");
        folders << folder.value_or(QString());
    }
    return folders;
}

void TSelvarinPelworthLakesDialog::BuildOrvelList() {
    orvel_->clear();
    if (lists_.Default && !lists_.Default->empty()) {
        AddChartRow(*orvel_, lists_.Default->front(), Translate("SELVARIN-PW2-01010", "World Base Map"), true);
    }
    if (lists_.Orvel) {
        for (const TCvnMapInfo& chart : *lists_.Orvel) AddChartRow(*orvel_, chart, chart.Name);
    }
}

// Updates the card list in place, so that rows which stay keep their selection. It gathers the
// charts that qualify, drops rows whose chart is not among them, adds the missing ones and sorts
// again. Without a library the list is left as it is.
void TSelvarinPelworthLakesDialog::BuildPlugAndPlayList() {
    const TEditionServices& services = EditionServices();
    if (!services.Library) return;
    const THourglass busy;
    const QStringList orvelFolders = OrvelFolders();
    const QStringList lakeFolders = LakeFolders();
    std::vector<const TCvnMapInfo*> charts;
    for (const char* extension : {".SV2", ".SV3"}) {
        for (const TCvnMapInfo* chart : services.Library->ListMapsByExtension(extension)) {
            if (!QFile::exists(chart->FileName) || StartsWithAny(chart->FileName, lakeFolders)) continue;
            if (services.IsChartFileOffered && !services.IsChartFileOffered(chart->FileName)) continue;
            charts.push_back(chart);
        }
    }
    for (int row = flash_->topLevelItemCount() - 1; row >= 0; --row) {
        // Rows are compared by address alone, so a record that the library has dropped is not
        // read. Going from the end keeps the remaining row numbers right after a removal.
        if (!std::ranges::count(charts, RecordOf(flash_->topLevelItem(row)))) delete flash_->takeTopLevelItem(row);
    }
    for (const TCvnMapInfo* chart : charts) {
        bool shown = false;
        for (int row = 0; row < flash_->topLevelItemCount() && !shown; ++row)
            shown = RecordOf(flash_->topLevelItem(row)) == chart;
        // Charts in the marine folders are kept out at this point, when a row would be added.
        if (!shown && !StartsWithAny(chart->FileName, orvelFolders)) AddChartRow(*flash_, *chart, chart->Name);
    }
    flash_->sortItems(flash_->sortColumn(), flash_->header()->sortIndicatorOrder());
}

void TSelvarinPelworthLakesDialog::ShowCheckingLabel() {
    const auto& running = EditionServices().ChartCardScanRunning;
    checking_->setVisible(running && running());
}

void TSelvarinPelworthLakesDialog::CheckRemovableDrives() {
    // If the refresh lets the event loop run, a timer tick can enter here again; such a call
    // returns at once. The guard clears the flag on any way out, an exception included.
    if (std::exchange(checkingDrives_, true)) return;
    const auto done = qScopeGuard([this] { checkingDrives_ = false; });
    QStringList charts = ListCardCharts();
    // The size test catches additions, the search catches replacements: from A, B to A, C the
    // count stays 2 but B is missing.
    const bool changed = charts.size() != cardCharts_.size() ||
                         std::ranges::any_of(cardCharts_, [&](const QString& path) { return !charts.contains(path); });
    if (changed) {
        cardCharts_ = std::move(charts);
        if (EditionServices().RefreshChartCards) EditionServices().RefreshChartCards();
    }
    ShowCheckingLabel();
}

void TSelvarinPelworthLakesDialog::ReindexCharts(bool reset) {
    const TEditionServices& services = EditionServices();
    if (services.CloseChartCardChart) services.CloseChartCardChart();
    QStringList paths;
    // The names are copied out before anything is removed, since the rows only point at records of
    // the library.
    for (int row = 0; row < flash_->topLevelItemCount(); ++row) paths << RecordOf(flash_->topLevelItem(row))->FileName;
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        // Without reset, a chart whose card is absent is kept, as nothing attached could supply it
        // again.
        if (!reset && !ChartIsOnAttachedCard(*path)) continue;
        if (services.Library) services.Library->RemoveMapFile(*path);
        // Charts of one card share a folder, so it may already be gone when the second chart is
        // reached.
        if (const QString card = CardCacheFolderOf(*path); !card.isEmpty() && QDir(card).exists()) {
            ReportErrors([&] { DeleteFolderTree(card); });
        }
    }
    flash_->clear();
    // With the memory of seen charts emptied, the next drive check finds the attached charts
    // changed and asks for a refresh.
    cardCharts_.clear();
    BuildPlugAndPlayList();
}

bool TSelvarinPelworthLakesDialog::Execute() {
    if (EditionServices().RefreshChartCards) EditionServices().RefreshChartCards();
    lakes_->PrepareToShow();
    BuildPlugAndPlayList();
    // The list follows each scan's results once the library has taken them in.
    QMetaObject::Connection watch;
    if (const auto& watchCards = EditionServices().WatchChartCards) {
        watch = watchCards(this, [this] {
            ShowCheckingLabel();
            BuildPlugAndPlayList();
        });
    }
    const auto unwatch = qScopeGuard([&watch] { QObject::disconnect(watch); });
    ShowCheckingLabel();
    // Needs the card list built: the lake tab when asked for, else the card tab if it has rows,
    // else the marine tab.
    tabs_->setCurrentIndex(openOnLakes_ ? 1 : flash_->topLevelItemCount() == 0 ? 0 : 2);
    orvel_->sortByColumn(1, Qt::AscendingOrder);
    flash_->sortByColumn(1, Qt::AscendingOrder);
    // Looks at once instead of waiting 3 seconds for the first tick.
    CheckRemovableDrives();
    driveTimer_.start();
    const bool chosen = TDialog::Execute();
    driveTimer_.stop();
    return chosen;
}

// A chart chosen on the card tab is not stored, so the setting keeps its earlier value.
void TSelvarinPelworthLakesDialog::Apply() {
    RecordLakeSelection();
    if (tabs_->currentIndex() == 0) {
        if (const QTreeWidgetItem* item = orvel_->currentItem()) LastMap.Set(item->text(0));
    } else if (tabs_->currentIndex() == 1) {
        if (const TLakeRow* lake = lakes_->SelectedLake())
            LastMap.Set(lake->Name + '\t' + lake->State + '\t' + lake->County);
    }
}

bool TSelvarinPelworthLakesDialog::SelectLastMap() {
    const QString last = LastMap.Get();
    if (last.isEmpty()) return false;
    // The dialog need not have been shown yet, so the lists are filled here before they are
    // searched. A marine ID is tried before the lakes.
    lakes_->PrepareToShow();
    BuildPlugAndPlayList();
    for (int row = 0; row < orvel_->topLevelItemCount(); ++row) {
        if (orvel_->topLevelItem(row)->text(0) == last) {
            tabs_->setCurrentIndex(0);
            orvel_->setCurrentItem(orvel_->topLevelItem(row));
            return true;
        }
    }
    for (int row = 0; row < rows_.ShownCount(); ++row) {
        const TLakeRow& lake = rows_.Shown(row);
        if (lake.Name + '\t' + lake.State + '\t' + lake.County == last) {
            tabs_->setCurrentIndex(1);
            lakes_->SelectShownRow(row);
            RecordLakeSelection();
            return true;
        }
    }
    return false;
}

// Keeps the last single lake: with none or several rows selected, the name and position stay as
// they were.
void TSelvarinPelworthLakesDialog::RecordLakeSelection() {
    if (const TLakeRow* lake = lakes_->SelectedLake()) {
        chartName_ = lake->ChartName;
        position_ = lake->Position;
    }
}

bool TSelvarinPelworthLakesDialog::LakeTabActive() const {
    return tabs_->currentIndex() == 1;
}

const TCvnMapInfo* TSelvarinPelworthLakesDialog::GetSelectedMap() const {
    switch (tabs_->currentIndex()) {
        case 0: return RecordOf(orvel_->currentItem());
        case 2: return RecordOf(flash_->currentItem());
        default: break;
    }
    // A lake row carries the chart's name rather than a record, so the chart is searched for in
    // the Brindmap list; a lake whose chart is not in it gives null.
    const TLakeRow* lake = lakes_->SelectedLake();
    if (!lake || !lists_.Brindmap) return nullptr;
    for (const TCvnMapInfo& chart : *lists_.Brindmap) {
        if (BaseNameOf(chart.FileName).compare(lake->ChartName, Qt::CaseInsensitive) == 0) return &chart;
    }
    return nullptr;
}
