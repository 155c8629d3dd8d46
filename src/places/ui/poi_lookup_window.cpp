#include "places/ui/poi_lookup_window.h"

#include <QCollator>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <numeric>
#include <unordered_map>
#include <utility>

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "places/ui/poi_details_window.h"

namespace {

/// The role of a first-field item that holds the value's number in its database.
constexpr int kValueNumberRole = Qt::UserRole;

/// Values are listed by their texts, ignoring case, as the user's language orders them.
QCollator ValueOrder() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void FillValues(QListWidget& list, QStringList values) {
    const QCollator order = ValueOrder();
    std::stable_sort(values.begin(), values.end(),
                     [&order](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    list.clear();
    list.addItems(values);
}

/// The first field's values, sorted, each with its number for the related values.
void FillKinds(QListWidget& list, const TCvnPointsOfInterest& database) {
    std::vector<int> numbers(database.GetCategoryCount(1));
    std::iota(numbers.begin(), numbers.end(), 0);
    const QCollator order = ValueOrder();
    std::stable_sort(numbers.begin(), numbers.end(), [&](int a, int b) {
        return order.compare(database.GetCategoryText(1, a), database.GetCategoryText(1, b)) < 0;
    });
    list.clear();
    for (const int number : numbers) {
        auto* item = new QListWidgetItem(database.GetCategoryText(1, number), &list);
        item->setData(kValueNumberRole, number);
    }
}

int KindNumber(const QListWidgetItem* item) {
    return item ? item->data(kValueNumberRole).toInt() : -1;
}

/// The three fields of a search page side by side, each an edit above the field's values and a button that takes
/// them all. The names of the widgets number the fields from 1 and end in the page's `suffix`.
QHBoxLayout* MakeFieldBoxes(QWidget& page, const QString& suffix, std::array<QLineEdit*, 3>& edits,
                            std::array<QListWidget*, 3>& values, std::array<QToolButton*, 3>& all) {
    auto* row = new QHBoxLayout;
    for (int field = 0; field < 3; ++field) {
        const auto name = [&](const char* pattern) { return QString(pattern).arg(field + 1).arg(suffix); };
        auto* box = Make<QGroupBox>(&page, name("GroupBox%1%2"));
        edits[field] = Make<QLineEdit>(box, name("Field%1%2Edit"));
        values[field] = Make<QListWidget>(box, name("Field%1%2ListBox"));
        values[field]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        all[field] = Make<QToolButton>(box, name("Field%1%2AllButton"));
        all[field]->setText(Translate("POI00080", "ALL"));
        all[field]->setCheckable(true);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(edits[field]);
        layout->addWidget(values[field]);
        layout->addWidget(all[field]);
        row->addWidget(box);
    }
    return row;
}

}  // namespace

TPoiResultModel::TPoiResultModel(TPoiLookup& lookup, QObject* parent) : QAbstractTableModel(parent), lookup_(lookup) {
    connect(&lookup_, &TPoiLookup::ResultsChanging, this, [this] { beginResetModel(); });
    connect(&lookup_, &TPoiLookup::ResultsChanged, this, [this] { endResetModel(); });
    connect(&lookup_, &TPoiLookup::OrderChanging, this, &TPoiResultModel::Reordering);
    connect(&lookup_, &TPoiLookup::OrderChanged, this, &TPoiResultModel::Reordered);
    connect(&lookup_, &TPoiLookup::DistancesChanged, this, [this] {
        if (rowCount() > 0) emit dataChanged(index(0, 1), index(rowCount() - 1, 1), {Qt::DisplayRole});
    });
}

void TPoiResultModel::Reordering() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    held_ = persistentIndexList();
    heldPlaces_.clear();
    for (const QModelIndex& index : held_) heldPlaces_.push_back(&lookup_.Shown(index.row()));
}

void TPoiResultModel::Reordered() {
    if (!held_.isEmpty()) {
        std::unordered_map<const TCvnPOI*, int> rows;
        for (int row = 0; row < lookup_.ShownCount(); ++row) rows.emplace(&lookup_.Shown(row), row);
        QModelIndexList moved;
        for (int i = 0; i < held_.size(); ++i) moved.append(index(rows.at(heldPlaces_[i]), held_[i].column()));
        changePersistentIndexList(held_, moved);
    }
    held_.clear();
    heldPlaces_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TPoiResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : lookup_.ShownCount();
}

int TPoiResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TPoiResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lookup_.ShownCount()) return {};
    const TCvnPOI& poi = lookup_.Shown(index.row());
    if (role == Qt::TextAlignmentRole && index.column() == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    if (index.column() == 0) return poi.Name;
    if (!lookup_.Reference()) return Translate("G05490", "n/a");
    return FormatDistance(PoiDistance(poi, lookup_.Reference()));
}

QVariant TPoiResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? Translate("POI00130", "Name") : Translate("POI00140", "Distance");
}

TPoiLookupForm::TPoiLookupForm(TPoiLookup& lookup, QWidget* parent)
    : TToolWindow(parent, "PoiLookupWindow", Translate("POI00000", "Corvane - Place Names")), lookup_(lookup) {
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(Make<QLabel>(this, "PoiTitleLabel", Translate("POI00010", "Points of Interest")));
    databases_ = Make<QComboBox>(this, "PoiComboBox");
    databases_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    top->addWidget(databases_, 1);
    plot_ = Make<QComboBox>(this, "PlotComboBox");
    plot_->addItems({Translate("POI00020", "Plot None"), Translate("POI00030", "Plot Selected"),
                     Translate("POI00040", "Plot All")});
    top->addWidget(plot_);
    layout->addLayout(top);
    // The buttons have a row of their own, so that the database list keeps the width for long titles.
    auto* buttons = new QHBoxLayout;
    auto* open =
        MakeButton(this, "OpenPlacesButton", Translate("Places.Open", "Open..."), [this] { OpenPoiFileDialog(); });
    open->setToolTip(Translate("Places.OpenHint", "Open Corvane Places File"));
    buttons->addWidget(open);
    deleteButton_ = MakeButton(this, "DeleteButton", Translate("Places.Remove", "Remove"),
                               [this] { lookup_.RemoveDatabase(lookup_.CurrentIndex()); });
    deleteButton_->setToolTip(Translate("Places.RemoveHint", "Remove Places File From List"));
    deleteButton_->setEnabled(false);
    buttons->addWidget(deleteButton_);
    // An edition whose places come with it lets nobody change its files, nor choose what is plotted.
    const TAppProfile& edition = GetAppProfile();
    open->setVisible(edition.UserPlaceFiles);
    open->setEnabled(edition.UserPlaceFiles);
    deleteButton_->setVisible(edition.UserPlaceFiles);
    plot_->setVisible(edition.ShowPoiCombo);
    auto* waypoint = MakeButton(this, "NewWPButton", Translate("POI00060", "Create Waypoint"), [this] {
        if (lookup_.Selected()) emit OnCreateWaypoint();
    });
    waypoint->setToolTip(Translate("POI00060", "Create Waypoint"));
    buttons->addWidget(waypoint);
    plotButton_ = Make<QToolButton>(this, "PlotButton");
    plotButton_->setText(Translate("POI00050", "Plot Location"));
    plotButton_->setToolTip(Translate("POI00050", "Plot Location"));
    plotButton_->setCheckable(true);
    connect(plotButton_, &QToolButton::toggled, this, [this](bool down) { lookup_.SetPlotLocation(down); });
    buttons->addWidget(plotButton_);
    auto* help = MakeButton(this, "HelpButton", Translate("Places.Help", "Help"), [] { ShowHelp(2700); });
    SetHelpContext(*this, 2700);
    help->setToolTip(Translate("Places.Help", "Help"));
    buttons->addStretch();
    buttons->addWidget(help);
    layout->addLayout(buttons);

    pages_ = Make<QTabWidget>(this, "SearchPageControl");
    auto* categoryPage = new QWidget(pages_);
    auto* categoryLayout = new QVBoxLayout(categoryPage);
    categoryLayout->addLayout(MakeFieldBoxes(*categoryPage, "", edits_, fields_, all_));
    for (int field = 0; field < 3; ++field) {
        connect(edits_[field], &QLineEdit::textEdited, this,
                [this, field](const QString& text) { FieldTyped(field, text); });
        connect(fields_[field], &QListWidget::itemSelectionChanged, this, [this, field] { FieldClicked(field); });
        fields_[field]->installEventFilter(this);
        connect(all_[field], &QToolButton::toggled, this, [this, field](bool down) { AllToggled(field, down); });
    }
    auto* filterRow = new QHBoxLayout;
    filter_ = Make<QLineEdit>(categoryPage, "FilterEdit");
    filterRow->addWidget(filter_, 1);
    auto* search = Make<QToolButton>(categoryPage, "SearchButton");
    search->setText(Translate("POI00090", "Search"));
    search->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(search);
    const TText tags[] = {TText{"POI00090", "Search"}, TText{"POI00100", "Match Any"}, TText{"POI00110", "Match Whole"},
                          TText{"POI00120", "Match Start"}};
    for (int tag = 0; tag < 4; ++tag) {
        menu->addAction(Translate(tags[tag]), this, [this, search, tag, text = tags[tag]] {
            search->setText(Translate(text));
            filterTag_ = static_cast<TPoiNameFilter>(tag);
            ApplyFilter(filterTag_);
        });
    }
    search->setMenu(menu);
    connect(search, &QToolButton::clicked, this, [this] { ApplyFilter(filterTag_); });
    connect(filter_, &QLineEdit::returnPressed, search, &QToolButton::click);
    filterRow->addWidget(search);
    categoryLayout->addLayout(filterRow);
    pages_->addTab(categoryPage, Translate("POI00070", "Search By Category"));

    auto* namePage = new QWidget(pages_);
    auto* namePageLayout = new QVBoxLayout(namePage);
    auto* nameLayout = new QHBoxLayout;
    namePageLayout->addLayout(nameLayout);
    namePageLayout->addLayout(MakeFieldBoxes(*namePage, "_2", nameEdits_, nameFields_, nameAll_));
    for (int field = 0; field < 3; ++field) {
        // Only the second field's edit picks a value by typing; the others name the chosen value.
        if (field == 1) {
            connect(nameEdits_[field], &QLineEdit::textEdited, this,
                    [this](const QString& text) { NameFieldTyped(text); });
        } else {
            nameEdits_[field]->setReadOnly(true);
        }
        connect(nameFields_[field], &QListWidget::itemSelectionChanged, this,
                [this, field] { NameFieldClicked(field); });
        connect(nameAll_[field], &QToolButton::toggled, this, [this, field](bool down) {
            if (filling_) return;
            filling_ = true;
            if (down) {
                nameFields_[field]->selectAll();
            } else {
                nameFields_[field]->clearSelection();
            }
            filling_ = false;
            NameFieldClicked(field);
        });
    }
    name_ = Make<QLineEdit>(namePage, "Edit1");
    nameSearch_ =
        MakeButton(namePage, "SearchByNameButton", Translate("POI00090", "Search"), [this] { RunNameSearch(); });
    nameSearch_->setEnabled(false);
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString& text) { nameSearch_->setEnabled(text.trimmed().size() > 2); });
    connect(name_, &QLineEdit::returnPressed, this, [this] {
        if (nameSearch_->isEnabled()) RunNameSearch();
    });
    nameLayout->addWidget(name_, 1);
    nameLayout->addWidget(nameSearch_);
    pages_->addTab(namePage, Translate("POI00200", "Search By Name"));
    layout->addWidget(pages_);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    model_ = new TPoiResultModel(lookup_, this);
    results_ = Make<QTableView>(splitter, "FoundListView");
    results_->setModel(model_);
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    results_->verticalHeader()->hide();
    connect(results_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { lookup_.ToggleSort(section == 1); });
    connect(results_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { lookup_.Select(current.isValid() ? current.row() : -1); });
    resultMenu_ = Make<QMenu>(this, "PopupMenu1");
    QAction* plotAction = resultMenu_->addAction(Translate("POI00050", "Plot Location"));
    plotAction->setObjectName("PlotLocationItem");
    plotAction->setCheckable(true);
    connect(plotAction, &QAction::toggled, plotButton_, &QToolButton::setChecked);
    connect(plotButton_, &QToolButton::toggled, plotAction, &QAction::setChecked);
    QAction* waypointAction = resultMenu_->addAction(Translate("POI00060", "Create Waypoint"));
    waypointAction->setObjectName("CreateWaypointItem");
    connect(waypointAction, &QAction::triggered, this, [this] {
        if (lookup_.Selected()) emit OnCreateWaypoint();
    });
    connect(resultMenu_, &QMenu::aboutToShow, this,
            [this, waypointAction] { waypointAction->setEnabled(lookup_.Selected() != nullptr); });
    results_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(results_, &QTableView::customContextMenuRequested, this, &TPoiLookupForm::ShowResultMenu);
    connect(results_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // A copy: opening a chart for the place may ask the user, and the results may be read again meanwhile.
        const TLatLong location = lookup_.Shown(index.row()).Location;
        emit OnGotoLocation(location);
    });
    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins({});
    attributes_ = Make<QTreeWidget>(lower, "ListView1");
    attributes_->setRootIsDecorated(false);
    attributes_->setHeaderLabels({Translate("POI00150", "Attribute"), Translate("POI00160", "Value")});
    lowerLayout->addWidget(attributes_);
    attachment_ = MakeButton(lower, "AttachmentButton1", Translate("POI00170", "Display Attachment"), [this] {
        if (const TCvnPOI* poi = lookup_.Selected()) ShowDetails(*poi);
    });
    attachment_->hide();
    lowerLayout->addWidget(attachment_);
    layout->addWidget(splitter, 1);
    auto* statusBar = new QHBoxLayout;
    status_ = Make<QLabel>(this, "RzStatusPane1");
    progress_ = Make<QLabel>(this, "RzStatusPane2");
    statusBar->addWidget(status_, 1);
    statusBar->addWidget(progress_, 1);
    layout->addLayout(statusBar);
    // At least 500 wide, and never narrower than its row of buttons needs in a language of long words.
    setMinimumWidth(std::max(500, layout->minimumSize().width()));

    // A window made after the lookup started shows what its status line would have shown.
    status_->setText(lookup_.StatusText());
    connect(&lookup_, &TPoiLookup::Status, status_, &QLabel::setText);
    // A database's texts go to the second pane while it is the one searched, and are painted at once.
    connect(&lookup_, &TPoiLookup::DatabaseProgress, this, [this](int index, const QString& text) {
        QLabel* pane = index == lookup_.CurrentIndex() ? progress_ : status_;
        pane->setText(text);
        pane->repaint();
    });
    connect(&lookup_, &TPoiLookup::DatabasesChanged, this, &TPoiLookupForm::DatabasesChanged);
    connect(&lookup_, &TPoiLookup::CurrentDatabaseChanged, this, &TPoiLookupForm::DatabaseChanged);
    connect(&lookup_, &TPoiLookup::ResultsChanged, this, &TPoiLookupForm::ShowSelectedRow);
    connect(&lookup_, &TPoiLookup::SelectionChanged, this, &TPoiLookupForm::FillAttributes);
    connect(&lookup_, &TPoiLookup::Loaded, this, [this](const QString& title) {
        if (isActiveWindow() && lookup_.TellsOfLoad()) {
            ShowInformationBox(Translate("Places.HasLoaded", "%1 has been loaded.").arg(title));
        }
    });
    // One that the user opened is refused in a box; one remembered from the last run is named in the status line.
    connect(&lookup_, &TPoiLookup::LoadFailed, this, [this](const QString& message, bool remembered) {
        if (remembered) return status_->setText(message);
        ShowErrorBox(message);
    });
    connect(databases_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_) lookup_.SetCurrentIndex(index);
    });
    connect(plot_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_) return;
        const TPoiPlotMode modes[] = {TPoiPlotMode::None, TPoiPlotMode::Selected, TPoiPlotMode::All};
        lookup_.SetPlotMode(lookup_.CurrentIndex(), modes[std::clamp(index, 0, 2)]);
    });
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        lookup_.SetSearchPage(page);
        if (page == 0) RunCategorySearch();
        if (page == 1) RunNameSearch();
    });
    DatabasesChanged();
    DatabaseChanged();
}

void TPoiLookupForm::showEvent(QShowEvent* event) {
    TToolWindow::showEvent(event);
    pages_->setCurrentIndex(lookup_.SearchPage());
}

void TPoiLookupForm::OpenPoiFileDialog() {
    const auto chosen = ChooseFileToOpen(this, {Translate("POI00310", "Open Points of Interest"),
                                                {Translate("Places.CpiFiles", "Corvane Points Of Interest (*.CPI)"),
                                                 Translate("Places.PoiFiles", "Old Corvane Points Of Interest (*.POI)"),
                                                 Translate("Places.AllFiles", "All Files (*)")}});
    if (chosen) lookup_.OpenPoiFile(chosen->Path);
}

// The lists and results follow the current database only when it changes; another file that loads, goes or is
// replaced leaves the search under way as it is.
void TPoiLookupForm::DatabasesChanged() {
    filling_ = true;
    const TCvnPointsOfInterest* current = lookup_.GetDatabase(lookup_.CurrentIndex());
    databases_->clear();
    for (int i = 0; i < lookup_.DatabaseCount(); ++i) databases_->addItem(lookup_.GetDatabase(i)->Title());
    databases_->setCurrentIndex(lookup_.CurrentIndex());
    const TPoiPlotMode mode = lookup_.PlotMode(lookup_.CurrentIndex());
    plot_->setCurrentIndex(mode == TPoiPlotMode::All ? 2 : mode == TPoiPlotMode::Selected ? 1 : 0);
    plot_->setEnabled(current != nullptr);
    deleteButton_->setEnabled(current != nullptr && GetAppProfile().UserPlaceFiles);
    filling_ = false;
}

void TPoiLookupForm::DatabaseChanged() {
    filling_ = true;
    const TCvnPointsOfInterest* database = lookup_.GetDatabase(lookup_.CurrentIndex());
    // Both pages start with only the kinds listed; the other lists follow the kind chosen.
    const auto reset = [database](const std::array<QListWidget*, 3>& lists, const std::array<QToolButton*, 3>& all,
                                  const std::array<QLineEdit*, 3>& edits) {
        for (int field = 0; field < 3; ++field) {
            lists[field]->clear();
            all[field]->setChecked(false);
            lists[field]->setEnabled(true);
            edits[field]->clear();
            edits[field]->setEnabled(true);
            auto* box = static_cast<QGroupBox*>(lists[field]->parentWidget());
            box->setTitle(database ? database->GetFieldLabel(field + 1) : QString());
            if (!database) continue;
            // A single kind is chosen at once and needs no box; another field has one only when it offers a choice.
            const int count = database->GetCategoryCount(field + 1);
            box->setVisible(field == 0 ? count != 1 : count > 1);
        }
        if (database) FillKinds(*lists[0], *database);
    };
    reset(fields_, all_, edits_);
    reset(nameFields_, nameAll_, nameEdits_);
    if (database && database->GetCategoryCount(1) == 1) {
        fields_[0]->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        nameFields_[0]->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        FollowFocusedKind(fields_, edits_);
        FollowFocusedKind(nameFields_, nameEdits_);
        nameAll_[0]->setChecked(true);
    }
    filling_ = false;
    attributes_->clear();
    attachment_->hide();
    RunCategorySearch();
}

void TPoiLookupForm::ShowSelectedRow() {
    const std::vector<const TCvnPOI*>& shown = lookup_.ShownResults();
    const auto place = std::find(shown.begin(), shown.end(), lookup_.Selected());
    if (!lookup_.Selected() || place == shown.end()) return;
    const QModelIndex row = model_->index(static_cast<int>(place - shown.begin()), 0);
    results_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TPoiLookupForm::FollowFocusedKind(const std::array<QListWidget*, 3>& lists,
                                       const std::array<QLineEdit*, 3>& edits) {
    const TCvnPointsOfInterest* database = lookup_.GetDatabase(lookup_.CurrentIndex());
    const int kind = KindNumber(lists[0]->currentItem());
    const THourglass busy;
    const bool wasFilling = std::exchange(filling_, true);
    for (int other = 1; other < 3; ++other) {
        // A kind without related values empties the list, which then stands for any value.
        QStringList related;
        if (database && kind >= 0) database->GetRelatedValues(kind, other + 1, related);
        FillValues(*lists[other], related);
        edits[other]->clear();
    }
    filling_ = wasFilling;
}

void TPoiLookupForm::FieldClicked(int field) {
    if (filling_) return;
    if (!typing_) ShowClickedValue(field);
    if (field == 0 && !all_[0]->isChecked()) FollowFocusedKind(fields_, edits_);
    RunCategorySearch();
}

void TPoiLookupForm::AllToggled(int field, bool down) {
    fields_[field]->setEnabled(!down);
    edits_[field]->setEnabled(!down);
    if (!down || filling_) {
        if (!filling_) RunCategorySearch();
        return;
    }
    filling_ = true;
    edits_[field]->clear();
    const TCvnPointsOfInterest* database = lookup_.GetDatabase(lookup_.CurrentIndex());
    if (field == 0) {
        // Every kind: the other lists offer what occurs with any of them.
        fields_[0]->selectAll();
        std::vector<int> kinds;
        for (int row = 0; row < fields_[0]->count(); ++row) kinds.push_back(KindNumber(fields_[0]->item(row)));
        for (int other = 1; other < 3; ++other) {
            FillValues(*fields_[other], database ? RelatedValuesOfAll(*database, kinds, other + 1) : QStringList());
            edits_[other]->clear();
        }
    } else {
        fields_[field]->clearSelection();
    }
    filling_ = false;
    RunCategorySearch();
}

void TPoiLookupForm::NameFieldClicked(int field) {
    if (filling_) return;
    QListWidget& list = *nameFields_[field];
    const auto selected = list.selectedItems();
    if (!typing_) nameEdits_[field]->setText(selected.size() == 1 ? selected.front()->text() : QString());
    if (field == 0) {
        FollowFocusedKind(nameFields_, nameEdits_);
        for (int other = 1; other < 3; ++other) {
            const QSignalBlocker quiet(nameAll_[other]);
            nameAll_[other]->setChecked(false);
        }
    }
    {
        const QSignalBlocker quiet(nameAll_[field]);
        nameAll_[field]->setChecked(list.count() > 0 && selected.size() == list.count());
    }
    RunNameSearch();
}

void TPoiLookupForm::NameFieldTyped(const QString& text) {
    if (text.isEmpty()) return;
    typing_ = true;
    SelectStarting(*nameFields_[1], text);
    NameFieldClicked(1);
    typing_ = false;
}

void TPoiLookupForm::SelectStarting(QListWidget& list, const QString& text) {
    QStringList values;
    for (int i = 0; i < list.count(); ++i) values.append(list.item(i)->text());
    const int row = FirstValueStarting(values, text);
    const QSignalBlocker quiet(list);
    list.clearSelection();
    if (row >= 0) {
        list.setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        list.scrollToItem(list.item(row));
    } else {
        list.setCurrentItem(nullptr);
    }
}

void TPoiLookupForm::ShowClickedValue(int field) {
    if (field == 0) {
        const QListWidgetItem* clicked = fields_[0]->currentItem();
        edits_[0]->setText(clicked ? clicked->text() : QString());
        return;
    }
    // A second or third field's edit names the value only while it is the one chosen.
    const auto selected = fields_[field]->selectedItems();
    edits_[field]->setText(selected.size() == 1 ? selected.front()->text() : QString());
}

bool TPoiLookupForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (int field = 0; field < 3; ++field) {
            const QListWidgetItem* focused = fields_[field]->currentItem();
            if (watched == fields_[field] && focused && fields_[field]->selectedItems().size() <= 1) {
                edits_[field]->setText(focused->text());
            }
        }
    }
    return TToolWindow::eventFilter(watched, event);
}

void TPoiLookupForm::FieldTyped(int field, const QString& text) {
    if (text.isEmpty()) return;
    typing_ = true;
    SelectStarting(*fields_[field], text);
    FieldClicked(field);
    typing_ = false;
}

void TPoiLookupForm::ShowResultMenu(const QPoint& point) {
    resultMenu_->popup(results_->viewport()->mapToGlobal(point));
}

TPoiSelection TPoiLookupForm::Selection(int field) const {
    QListWidget& list = *fields_[field];
    if (list.count() <= 1) return {QString()};
    TPoiSelection selection;
    if (all_[field]->isChecked()) {
        for (int i = 0; i < list.count(); ++i) selection.append(list.item(i)->text());
        return selection;
    }
    for (const QListWidgetItem* item : list.selectedItems()) selection.append(item->text());
    return selection;
}

void TPoiLookupForm::RunCategorySearch() {
    const THourglass busy;
    ReportErrors([&] {
        lookup_.SearchCategories(Selection(0), Selection(1), Selection(2));
        // The chosen name filter stays on for the new results.
        if (filterTag_ != TPoiNameFilter::None) lookup_.FilterByName(filterTag_, filter_->text());
    });
}

void TPoiLookupForm::RunNameSearch() {
    const THourglass busy;
    ReportErrors([&] {
        // The text goes as typed, so that "Port " passes "Portsmouth" by; fewer than three letters find only names
        // as short, if any.
        lookup_.SearchNames(name_->text());
        // The name page's value lists narrow what the search found.
        std::array<QStringList, 3> values;
        for (int field = 0; field < 3; ++field) {
            for (const QListWidgetItem* item : nameFields_[field]->selectedItems()) values[field].append(item->text());
        }
        lookup_.FilterByCategories(values);
    });
}

void TPoiLookupForm::ApplyFilter(TPoiNameFilter filter) {
    if (filter != TPoiNameFilter::None) {
        lookup_.FilterByName(filter, filter_->text());
        return;
    }
    if (lookup_.ShownCount() != lookup_.ResultCount()) lookup_.ShowAllResults();
    const int row = lookup_.FindShown(filter_->text());
    if (row >= 0) {
        results_->selectRow(row);
        results_->scrollTo(model_->index(row, 0));
    }
}

void TPoiLookupForm::FillAttributes() {
    attributes_->clear();
    const TCvnPOI* poi = lookup_.Selected();
    attachment_->setVisible(poi && poi->HasAttachment() && poi->AttachmentKind == 1);
    if (!poi) return;
    for (int i = 0; i < poi->AttributeCount(); ++i) {
        if (!poi->IsAttributeShown(i)) continue;
        auto* row = new QTreeWidgetItem(attributes_);
        row->setText(0, poi->GetAttributeLabel(i));
        row->setText(1, poi->GetAttributeDisplayValue(i));
    }
    attributes_->resizeColumnToContents(0);
}

void TPoiLookupForm::ShowDetails(const TCvnPOI& poi) {
    if (!details_) details_ = new TCvnPoiDetailsForm(this);
    ReportErrors([&] {
        details_->ShowPoi(poi);
        details_->Present();
    });
}
