#include "maplibrary/ui/library_panel.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QToolBar>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "maplibrary/jpr_writer.h"
#include "maplibrary/ui/selvarin_list.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr int HelpContext = 1200;

qint64 LeadingNumberOf(const QString& name) {
    const qsizetype digits = std::ranges::find_if_not(name, [](QChar c) { return c.isDigit(); }) - name.begin();
    bool fits = false;
    const int number = digits == 0 ? 0 : QStringView(name).first(digits).toInt(&fits);
    // A number too long to be a sheet number sorts with the names that have none.
    return fits ? number : std::numeric_limits<qint64>::max();
}

/// Maps that cannot be opened come last in both directions, and equal keys go by name.
auto OrderBy(double (*key)(const TCvnMapInfo&)) {
    return [key](TItemId first, TItemId second, Qt::SortOrder order) {
        const TCvnMapInfo *a = &TMapTree::ItemOf(first), *b = &TMapTree::ItemOf(second);
        if (a->CanOpenMapFile() != b->CanOpenMapFile()) return a->CanOpenMapFile();
        if (order == Qt::DescendingOrder) std::swap(a, b);
        return key(*a) != key(*b) ? key(*a) < key(*b) : CompareMapNames(a->Name, b->Name) < 0;
    };
}

/// Empty for a map without one.
QString DateText(const TCvnMapInfo& map) {
    return map.EditionDate != 0 ? QLocale().toString(ToQDateTime(map.EditionDate).date(), QLocale::ShortFormat)
                                : QString();
}

/// Where a map lies, when that is a disk or a server; what an entry offers, when it is one to download or to buy.
QString MapTip(const TCvnMapInfo& map) {
    const QString& file = map.FileName;
    if (file.startsWith("Marrowby-BZB:")) return Translate("MapLibrary.ForDownload", "Map Available For Download");
    if (file.startsWith("Marrowby-$$$:")) return Translate("MapLibrary.ForPurchase", "Map Available For Purchase");
    const bool isPath = file.size() > 2 && (QDir::isAbsolutePath(file) || file.startsWith(R"(\\)") || file[1] == ':');
    return isPath || file.startsWith("MARROWBY:") ? QDir::toNativeSeparators(file) : QString();
}

TItemColumn NameColumn() {
    return {.Title = Translate("F0200010", "Name"),
            .Text = OfItem<TCvnMapInfo>(&TCvnMapInfo::Name),
            .Icon = OfItem<TCvnMapInfo>(MapStateIcon)};
}

TItemColumn ScaleColumn() {
    return {.Title = Translate("F0200030", "Scale"),
            .Text = OfItem<TCvnMapInfo>([](const TCvnMapInfo& map) { return FormatScale(map.Scale); }),
            .Number = OfItem<TCvnMapInfo>([](const TCvnMapInfo& map) { return double(map.Scale); }),
            .Width = 16};
}

/// As the library window lists its maps.
std::vector<TItemColumn> LibraryColumns() {
    const auto scale = [](const TCvnMapInfo& map) { return map.Scale > 0 ? map.Scale : HUGE_VAL; };
    std::vector<TItemColumn> columns{NameColumn(), ScaleColumn()};
    columns[0].ToolTip = OfItem<TCvnMapInfo>(MapTip);
    columns[0].Width = 52;
    columns[0].Precedes = OrderBy([](const TCvnMapInfo&) { return 0.0; });
    columns[1].Precedes = OrderBy(scale);
    return columns;
}

/// Letters A to Z alike in either case, every other character by its code.
int CompareCaseBlind(const QString& a, const QString& b) {
    const auto upper = [](QChar c) {
        const char16_t code = c.unicode();
        return code >= u'a' && code <= u'z' ? char16_t(code - u'a' + u'A') : code;
    };
    const auto order = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(),
                                                              [&](QChar x, QChar y) { return upper(x) <=> upper(y); });
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int CompareDates(const TCvnMapInfo& a, const TCvnMapInfo& b) {
    return (a.EditionDate > b.EditionDate) - (a.EditionDate < b.EditionDate);
}

int CompareNamesThenDates(const TCvnMapInfo& a, const TCvnMapInfo& b) {
    const int names = CompareCaseBlind(a.Name, b.Name);
    return names != 0 ? names : CompareDates(a, b);
}

/// Maps of no known scale after the others, and equal among themselves.
int CompareScales(const TCvnMapInfo& a, const TCvnMapInfo& b) {
    if (a.Scale == 0 || b.Scale == 0) return (a.Scale == 0) - (b.Scale == 0);
    return a.Scale != b.Scale ? (a.Scale < b.Scale ? -1 : 1) : CompareCaseBlind(a.Name, b.Name);
}

/// By the date itself, since the text of a short date need not sort as the dates do.
int CompareDatesThenNames(const TCvnMapInfo& a, const TCvnMapInfo& b) {
    const int dates = CompareDates(a, b);
    return dates != 0 ? dates : CompareCaseBlind(a.Name, b.Name);
}

/// The descending order is the comparison turned round; maps that compare equal keep the folder's order.
auto ChoiceOrder(int (*compare)(const TCvnMapInfo&, const TCvnMapInfo&)) {
    return [compare](TItemId first, TItemId second, Qt::SortOrder order) {
        const int result = compare(TMapTree::ItemOf(first), TMapTree::ItemOf(second));
        return order == Qt::DescendingOrder ? result > 0 : result < 0;
    };
}

/// As the choice of one map lists them: with their dates and without tips, each map where its column puts it,
/// whether it opens or not.
std::vector<TItemColumn> ChoiceColumns() {
    std::vector<TItemColumn> columns{
        NameColumn(), ScaleColumn(), {.Title = Translate("G05900", "Date"), .Text = OfItem<TCvnMapInfo>(DateText)}};
    columns[0].Width = 36;
    columns[0].Precedes = ChoiceOrder(CompareNamesThenDates);
    columns[1].Precedes = ChoiceOrder(CompareScales);
    columns[2].Width = 16;
    columns[2].Precedes = ChoiceOrder(CompareDatesThenNames);
    return columns;
}

/// Folders without check boxes, which cannot be renamed.
class TReadOnlyFolderDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
        return false;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = ToolIcon(option->state.testFlag(QStyle::State_Open) ? "folder-open" : "folder");
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index).expandedTo({0, option.fontMetrics.height() * 3 / 2});
    }
};

bool Agrees(const QString& question) {
    return ShowMessageBox(question, MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

}  // namespace

namespace {

std::function<bool(const TCvnMapInfo&)>& MapAvailability() {
    static std::function<bool(const TCvnMapInfo&)> available;
    return available;
}

}  // namespace

void SetMapAvailability(std::function<bool(const TCvnMapInfo&)> available) {
    MapAvailability() = std::move(available);
}

bool IsMapAvailable(const TCvnMapInfo& map) {
    return !MapAvailability() || MapAvailability()(map);
}

namespace {

TMapPreparation& MapPreparation() {
    static TMapPreparation prepare;
    return prepare;
}

}  // namespace

void SetMapPreparation(TMapPreparation prepare) {
    MapPreparation() = std::move(prepare);
}

MapReadiness PrepareMapForOpening(TCvnMapInfo& map, const std::vector<TCvnMapInfo*>& selected, QWidget* parent) {
    return MapPreparation() ? MapPreparation()(map, selected, parent) : MapReadiness::Ready;
}

MapState StateOfMap(const TCvnMapInfo& map) {
    const bool hasFile = map.FileName != WorldMapPath && !IsMarrowbyMapId(map.FileName);
    const bool lost = hasFile && !map.FileExists();
    if (lost) return HasExtension(map.FileName, ".cap") ? MapState::Unusable : MapState::Lost;
    // A chart whose card is out is marked as not available now, even where its file could not be read without it.
    if (!IsMapAvailable(map)) return MapState::Unavailable;
    return map.CanOpenMapFile() ? MapState::Usable : MapState::Unusable;
}

QIcon MapStateIcon(const TCvnMapInfo& map) {
    // What such an entry offers, whether or not a file stands behind it.
    if (map.FileName.startsWith("Marrowby-BZB:")) return ToolIcon("cloud-download");
    if (map.FileName.startsWith("Marrowby-$$$:")) return ToolIcon("circle-dollar-sign");
    switch (StateOfMap(map)) {
        case MapState::Lost:
        case MapState::Unavailable: return ToolIcon("circle-alert");
        case MapState::Unusable: return ToolIcon("circle-x");
        default: {
            // A map that opens is marked with nothing; the room is kept, so that the names stay in line. The blank is
            // made each time: a pixmap kept in a static would outlive the application and be freed after it.
            QPixmap blank(16, 16);
            blank.fill(Qt::transparent);
            return QIcon(blank);
        }
    }
}

int CompareMapNames(const QString& a, const QString& b) {
    const qint64 first = LeadingNumberOf(a), second = LeadingNumberOf(b);
    return first != second ? (first < second ? -1 : 1) : a.toCaseFolded().localeAwareCompare(b.toCaseFolded());
}

TMapLibraryPanel::TMapLibraryPanel(TMapLibrary& library, QWidget* parent, PanelUse use)
    : QWidget(parent),
      library_(library),
      use_(use),
      toolBar_(Make<QToolBar>(this, "ToolBar")),
      browser_(Make<TLibraryBrowser>(this, "Browser", library,
                                     use == PanelUse::Picking ? ChoiceColumns() : LibraryColumns())),
      chartList_(new TSelvarinListView(browser_)) {
    browser_->addWidget(chartList_);
    chartList_->hide();
    StackToolBarOver(*this, *toolBar_, *browser_);
    ConnectBrowser();
    ConnectChartList();
    editableFolders_ = browser_->FolderView().itemDelegate();
    readOnlyFolders_ = new TReadOnlyFolderDelegate(browser_);
    if (use_ == PanelUse::Picking) {
        // Files are added in the library's own window.
        browser_->AcceptsDrop = {};
        KeepSortDirection();
    }
    AddTools();
    SetLocked(use_ == PanelUse::Picking);
    browser_->MakeFoldersFoldable();
    // The names take what the other columns leave.
    QHeaderView* header = browser_->ItemView().header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // A library read anew has all its folders closed.
    connect(&library_, &TMapLibrary::Loaded, this, [this] {
        if (isVisible()) OpenTopFolders();
    });
}

void TMapLibraryPanel::OpenTopFolders() {
    browser_->OpenTopFolders(use_ == PanelUse::Picking ? 1 : SIZE_MAX);
}

void TMapLibraryPanel::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        OpenTopFolders();
        // The folder shown may be the current one already, whose files were judged when it was last shown.
        library_.CheckCurrentFolderFiles();
        browser_->List().RefreshTexts();
    }
    QWidget::showEvent(event);
}

QAction* TMapLibraryPanel::AddFolderUpTool() {
    QAction* up =
        MakeAction(this, "FolderUpToolButton", Translate("F0300120", "Go To Parent"), ToolIcon("folder-up"), [this] {
            const TFolder* current = library_.CurrentFolder();
            if (current && current->Parent()) library_.SetCurrentFolder(*current->Parent());
        });
    const auto offerParent = [this, up] {
        const TFolder* current = library_.CurrentFolder();
        up->setEnabled(current && current->Parent());
    };
    connect(&library_, &TFolderTree::CurrentFolderChanged, up, offerParent);
    offerParent();
    return up;
}

void TMapLibraryPanel::AddTools() {
    const auto add = [this](const char* name, const QString& caption, const QIcon& icon, std::function<void()> run) {
        QAction* action = MakeAction(this, name, caption, icon, std::move(run));
        toolBar_->addAction(action);
        return action;
    };
    toolBar_->addAction(AddFolderUpTool());
    // A choice shows the library as it is.
    if (use_ != PanelUse::Picking) {
        add("FolderNewToolButton", Translate("G05060", "New Folder"), ToolIcon("folder-plus"),
            [this] { NewFolder(false); });
    }
    toolBar_->addSeparator();
    searchEdit_ = Make<QLineEdit>(this, "SearchEdit");
    searchEdit_->setPlaceholderText(Translate("G06631", "Enter Map Name To Search For"));
    searchEdit_->installEventFilter(this);
    toolBar_->addWidget(searchEdit_);
    QAction* search = add("SearchToolButton", Translate("MapLibrary.Search", "Search For Map"), ToolIcon("search"),
                          [this] { Search(); });
    search->setShortcut(Qt::Key_F3);
    // Nothing to look for until a name is typed.
    search->setEnabled(false);
    connect(searchEdit_, &QLineEdit::textChanged, search,
            [search](const QString& text) { search->setEnabled(!text.trimmed().isEmpty()); });
    uploadGarmin_ = add("ToolButtonUploadGarmin", Translate("GARMIN-10090", "Upload Selected Maps To GPS"),
                        ToolIcon("file-output"), [this] {
                            if (uploadGarminMaps_) uploadGarminMaps_(SelectedGarminMaps());
                        });
    uploadGarmin_->setVisible(false);
    connect(browser_, &TLibraryBrowser::SelectionChanged, this, &TMapLibraryPanel::ShowUploadTool);
    // Keeps the help at the right edge.
    spacer_ = Make<QWidget>(this, "SpacerPanel");
    spacer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spacer_->installEventFilter(this);
    toolBar_->addWidget(spacer_);
    add("HelpToolButton", Translate("G00141", "Help"), ToolIcon("circle-help"), [] { ShowHelp(HelpContext); });
    SetHelpContext(*this, HelpContext);
}

/// Locked: nothing to type, tick, drag or drop, and for a choice one map at a time. Unlocked: as in the library's own
/// window.
void TMapLibraryPanel::ShowLock() {
    QTreeView& folders = browser_->FolderView();
    QTreeView& maps = browser_->ItemView();
    folders.setItemDelegate(locked_ ? readOnlyFolders_ : editableFolders_);
    for (QTreeView* view : {&folders, &maps}) {
        view->setEditTriggers(locked_ ? QAbstractItemView::NoEditTriggers : QAbstractItemView::EditKeyPressed);
        view->setDragEnabled(!locked_);
        view->setAcceptDrops(!locked_);
    }
    folders.viewport()->update();
    if (use_ != PanelUse::Picking) return;
    maps.setSelectionMode(locked_ ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    // Of several maps chosen while unlocked, the first stays chosen.
    if (const std::vector<TItemId> chosen = browser_->SelectedIds(); locked_ && chosen.size() > 1)
        browser_->Select({chosen.front()});
}

void TMapLibraryPanel::KeepSortDirection() {
    QHeaderView* header = browser_->ItemView().header();
    auto last =
        std::make_shared<std::pair<int, Qt::SortOrder>>(header->sortIndicatorSection(), header->sortIndicatorOrder());
    // The header has already turned a click on another column to ascending; it is turned back, and sorts again.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [header, last](int column, Qt::SortOrder order) {
        const Qt::SortOrder kept = last->second;
        const bool otherColumn = column != last->first;
        *last = {column, otherColumn ? kept : order};
        if (otherColumn && order != kept) header->setSortIndicator(column, kept);
    });
}

/// For a folder of Garmin maps, as its first map tells.
void TMapLibraryPanel::ShowUploadTool() {
    if (!uploadGarmin_) return;
    TItemListModel& list = browser_->List();
    const bool garmin =
        uploadGarminMaps_ && list.rowCount() > 0 && HasExtension(TMapTree::ItemOf(list.ItemAt(0)).FileName, ".img");
    uploadGarmin_->setVisible(garmin);
    uploadGarmin_->setEnabled(garmin && !SelectedGarminMaps().empty());
}

void TMapLibraryPanel::SetGarminUpload(std::function<void(const std::vector<TCvnMapInfo*>&)> upload) {
    uploadGarminMaps_ = std::move(upload);
    ShowUploadTool();
}

std::vector<TCvnMapInfo*> TMapLibraryPanel::SelectedGarminMaps() const {
    std::vector<TCvnMapInfo*> maps = SelectedMaps();
    std::erase_if(maps, [](const TCvnMapInfo* map) { return !HasExtension(map->FileName, ".img"); });
    return maps;
}

void TMapLibraryPanel::ConnectBrowser() {
    // Files are dropped on a folder of the tree; the list of maps takes none.
    browser_->ListTakesDrops = false;
    browser_->AcceptsDrop = [this](const QMimeData& data) { return !locked_ && !DroppedFiles(data).isEmpty(); };
    browser_->TakeDrop = [this](const QMimeData& data, TFolder& target) {
        emit FilesDropped(DroppedFiles(data), target.Path());
    };
    connect(browser_, &TLibraryBrowser::ItemActivated, this,
            [this](TItemId map) { ReportErrors([&] { emit MapActivated(TMapTree::ItemOf(map)); }); });
    connect(browser_, &TLibraryBrowser::FolderMenuRequested, this, &TMapLibraryPanel::ShowFolderMenu);
    connect(browser_, &TLibraryBrowser::ItemMenuRequested, this, &TMapLibraryPanel::ShowMapMenu);
    connect(browser_, &TLibraryBrowser::DeleteFolderRequested, this, &TMapLibraryPanel::DeleteFolder);
    connect(browser_, &TLibraryBrowser::DeleteItemsRequested, this, &TMapLibraryPanel::DeleteMaps);
    // The list itself would copy only the current row.
    browser_->ItemView().installEventFilter(this);
    // A folder keeps its maps in the order they were last listed in, and the library file keeps it when next saved.
    const auto keepOrder = [this] {
        if (TFolder* folder = library_.CurrentFolder()) library_.ArrangeItems(*folder, browser_->List().Rows());
    };
    connect(&browser_->List(), &TItemListModel::Refilled, this, keepOrder);
    connect(&browser_->List(), &QAbstractItemModel::modelReset, this, keepOrder);
}

void TMapLibraryPanel::ConnectChartList() {
    connect(browser_, &TLibraryBrowser::SelectionChanged, chartList_, [this] {
        RefreshChartList();
        if (syncing_ || !chartList_->isVisible()) return;
        const QScopedValueRollback guard(syncing_, true);
        chartList_->SelectRecord(SelectedMap());
    });
    connect(&browser_->List(), &TItemListModel::Refilled, chartList_, [this] { RefreshChartList(); });
    connect(chartList_, &TSelvarinListView::ChartSelected, browser_, [this](TCvnMapInfo* record) {
        if (syncing_) return;
        const QScopedValueRollback guard(syncing_, true);
        browser_->Select(record ? std::vector<TItemId>{record} : std::vector<TItemId>{});
    });
    connect(chartList_, &TSelvarinListView::ChartActivated, this,
            [this](TCvnMapInfo& record) { ReportErrors([&] { emit MapActivated(record); }); });
    RefreshChartList();
}

/// The chart list takes the map list's place in the chart-card folder, with the maps that can be used now.
void TMapLibraryPanel::RefreshChartList() {
    const TFolder* folder = library_.CurrentFolder();
    const bool charts = folder && IsSelvarinFolder(*folder);
    browser_->ItemView().setVisible(!charts);
    chartList_->setVisible(charts);
    if (!charts) return;
    const TItemListModel& list = browser_->List();
    std::vector<TCvnMapInfo*> records;
    for (int row = 0; row < list.rowCount(); ++row) {
        TCvnMapInfo& map = TMapTree::ItemOf(list.ItemAt(row));
        if (StateOfMap(map) == MapState::Usable) records.push_back(&map);
    }
    chartList_->RefreshSelvarinList(records);
}

bool TMapLibraryPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == spacer_ && event->type() == QEvent::MouseButtonDblClick) {
        emit SpacerDoubleClicked();
        return true;
    }
    // Taken at the box, before a dialog around the panel can take Enter for its default button.
    if (watched == searchEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return QWidget::eventFilter(watched, event);
        Search();
        return true;
    }
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (watched != &browser_->ItemView() || !isKey || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        return QWidget::eventFilter(watched, event);
    }
    event->accept();
    if (event->type() == QEvent::KeyPress) CopyNames();
    return true;
}

/// All the names of the list, not only those selected, one a line.
void TMapLibraryPanel::CopyNames() const {
    TItemListModel& list = browser_->List();
    list.CatchUp();
    QStringList names;
    for (int row = 0; row < list.rowCount(); ++row) names << library_.NameOf(list.ItemAt(row));
    QGuiApplication::clipboard()->setText(names.join('\n'));
}

void TMapLibraryPanel::SetLocked(bool locked) {
    locked = locked || use_ == PanelUse::Picking;
    if (locked) browser_->EndNameEdit(false);
    locked_ = locked;
    ShowLock();
    if (locked_) {
        browser_->RenameItem = {};
        browser_->RenameFolder = {};
        browser_->MoveItems = {};
        browser_->MoveFolder = {};
        return;
    }
    browser_->RenameItem = [this](TItemId map, const QString& name) {
        library_.RenameMap(TMapTree::ItemOf(map), name);
    };
    browser_->RenameFolder = std::bind_front(&TFolderTree::RenameFolder, &library_);
    browser_->MoveItems = [this](const std::vector<TItemId>& maps, TFolder& target) {
        library_.MoveMaps(TMapTree::Typed(maps), target);
    };
    browser_->MoveFolder = std::bind_front(&TFolderTree::MoveFolder, &library_);
}

TCvnMapInfo* TMapLibraryPanel::SelectedMap() const {
    return browser_->SelectedCount() == 1 ? &TMapTree::ItemOf(browser_->SelectedIds().front()) : nullptr;
}

std::vector<TCvnMapInfo*> TMapLibraryPanel::SelectedMaps() const {
    return TMapTree::Typed(browser_->SelectedIds());
}

void TMapLibraryPanel::OpenSelectedMap() {
    if (TCvnMapInfo* map = SelectedMap()) ReportErrors([&] { emit MapActivated(*map); });
}

void TMapLibraryPanel::ShowFolderMenu(const QPoint& at) {
    QMenu menu(this);
    if (locked_) {
        menu.setObjectName("TreeLockedPopupMenu");
        if (library_.CurrentFolder()) emit FillingFolderMenu(menu);
        ShowFilledMenu(menu, at);
        return;
    }
    menu.setObjectName("TreePopupMenu");
    menu.addAction(Translate("MapLibrary.NewFolder", "&New Folder"), [this] { NewFolder(false); })
        ->setObjectName("NewFolderAction");
    menu.addAction(Translate("MapLibrary.NewTopFolder", "New &Top Level Folder"), [this] { NewFolder(true); })
        ->setObjectName("NewTopFolderAction");
    if (library_.CurrentFolder()) {
        menu.addSeparator();
        menu.addAction(Translate("MapLibrary.Delete", "&Delete"), [this] { DeleteFolder(); })
            ->setObjectName("DeleteFolderAction");
        menu.addAction(Translate("MapLibrary.Rename", "&Rename"),
                       [this] { browser_->EditFolderName(*library_.CurrentFolder()); })
            ->setObjectName("RenameFolderAction");
        emit FillingFolderMenu(menu);
    }
    menu.exec(at);
}

/// With nothing selected, only for the commands on the folder's maps as a whole, when there are any.
void TMapLibraryPanel::ShowMapMenu(const QPoint& at) {
    QMenu menu(this);
    if (locked_ || browser_->SelectedCount() == 0) {
        menu.setObjectName(locked_ ? "ListLockedPopupMenu" : "ListPopupMenu");
        emit FillingMapMenu(menu);
        ShowFilledMenu(menu, at);
        return;
    }
    menu.setObjectName("ListPopupMenu");
    menu.addAction(Translate("MapLibrary.Delete", "&Delete"), [this] { DeleteMaps(); })
        ->setObjectName("DeleteMapsAction");
    QAction* rename =
        menu.addAction(Translate("MapLibrary.Rename", "&Rename"), [this] { browser_->EditItemName(SelectedMap()); });
    rename->setObjectName("RenameMapAction");
    rename->setEnabled(SelectedMap());
    if (JprWritingEnabled) {
        menu.addSeparator();
        menu.addAction(Translate("MapLibrary.CreateJpr", "Create &Jpr File"),
                       [this] { ReportErrors([this] { WriteJprFiles(); }); })
            ->setObjectName("CreateJprAction");
    }
    emit FillingMapMenu(menu);
    menu.exec(at);
}

void TMapLibraryPanel::ShowFilledMenu(QMenu& menu, const QPoint& at) {
    // The fillers open with a separator; a menu that starts with one would show a bare line.
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions) {
        if (!action->isSeparator()) break;
        menu.removeAction(action);
    }
    if (!menu.isEmpty()) menu.exec(at);
}

/// Also while locked, when the new folder keeps the name that it is given here.
void TMapLibraryPanel::NewFolder(bool atTopLevel) {
    if (TFolder* parent = atTopLevel ? nullptr : library_.CurrentFolder()) {
        TFolder& folder = library_.AddNewFolder(*parent);
        library_.SetChecked(folder, parent->Checked());
        browser_->EditFolderName(folder);
        return;
    }
    const QString plain = Translate("G01830", "New Folder");
    QString name = plain;
    for (int count = 1; library_.FindFolder(name); ++count) name = Format(TFolderTree::DefaultNumbering, plain, count);
    browser_->EditFolderName(library_.FolderOfPath(name));
}

void TMapLibraryPanel::DeleteFolder() {
    if (locked_ || !library_.CurrentFolder()) return;
    const QString path = library_.CurrentFolder()->Path();
    if (!Agrees(Format(Translate("G09670", "Erase %s and ALL its contents?"), library_.CurrentFolder()->Name())))
        return;
    const TTreeUpdate update(library_);
    if (TFolder* folder = library_.FindFolder(path)) library_.RemoveFolder(*folder);
}

void TMapLibraryPanel::DeleteMaps() {
    if (locked_ || browser_->SelectedCount() == 0) return;
    // The maps chosen when the question came, kept while it is open: a scan may refill the list meanwhile, and only
    // those of them still in the library go.
    const auto held = library_.Hold(browser_->SelectedIds());
    if (!Agrees(Translate("G09690", "Delete selected maps?"))) return;
    const TTreeUpdate update(library_);
    for (const auto& map : held) {
        if (library_.FolderOf(map.get())) library_.RemoveItem(map.get());
    }
}

void TMapLibraryPanel::WriteJprFiles() {
    std::vector<std::pair<QString, QByteArray>> files;
    for (const TCvnMapInfo* map : SelectedMaps()) {
        // A file that is there already, in whatever case, is the one the map is read with, and the one replaced.
        const QString path = JprFileName(map->FileName);
        if (const auto text = EncodeJprFile(*map)) files.emplace_back(path, *text);
    }
    for (const auto& [path, text] : files) {
        const bool replace =
            !QFileInfo::exists(path) || Agrees(QDir::toNativeSeparators(path) + ":\n\n" +
                                               Translate("MapLibrary.JprExists", "File already exists, overwrite?"));
        if (replace) SaveFile(path, text);
    }
}

void TMapLibraryPanel::Search() {
    const QString text = searchEdit_->text().trimmed();
    if (text.isEmpty()) return;
    const QString notFound = Translate("MapLibrary.NotFound", "Map Not Found");
    const std::vector<TItemId> selected = browser_->SelectedIds();
    if (SelectMatch(text, selected.empty() ? 0 : browser_->List().RowOf(selected.front()) + 1)) return;

    std::vector<TFolder*> later = library_.Folders();
    if (!later.empty()) later.erase(later.begin(), std::ranges::find(later, library_.CurrentFolder()) + 1);
    if (SelectMatchIn(later, text)) return;
    if (!Agrees(notFound + ".\n\n" + Translate("MapLibrary.SearchAgain", "Search from start of library?"))) return;
    if (!SelectMatchIn(library_.Folders(), text)) ShowInformationBox(notFound);
}

bool TMapLibraryPanel::SelectMatch(const QString& text, int fromRow) {
    TItemListModel& list = browser_->List();
    list.CatchUp();
    for (int row = fromRow; row < list.rowCount(); ++row) {
        if (!library_.NameOf(list.ItemAt(row)).contains(text, Qt::CaseInsensitive)) continue;
        browser_->Select({list.ItemAt(row)});
        return true;
    }
    return false;
}

bool TMapLibraryPanel::SelectMatchIn(const std::vector<TFolder*>& folders, const QString& text) {
    const auto matches = [&](TItemId map) { return library_.NameOf(map).contains(text, Qt::CaseInsensitive); };
    for (TFolder* folder : folders) {
        if (std::ranges::none_of(folder->ItemIds(), matches)) continue;
        library_.SetCurrentFolder(*folder);
        return SelectMatch(text, 0);
    }
    return false;
}
