#include "places/ui/poi_lookup_window.h"

#include <QComboBox>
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

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "places/ui/poi_details_window.h"

TPoiResultModel::TPoiResultModel(TPoiLookup& lookup, QObject* parent) : QAbstractTableModel(parent), lookup_(lookup) {
    connect(&lookup_, &TPoiLookup::ResultsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&lookup_, &TPoiLookup::FreeingPois, this, [this] {
        beginResetModel();
        endResetModel();
    });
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
    setMinimumWidth(500);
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
    auto* boxes = new QHBoxLayout;
    for (int field = 0; field < 3; ++field) {
        auto* box = Make<QGroupBox>(categoryPage, QString("GroupBox%1").arg(field + 1));
        auto* boxLayout = new QVBoxLayout(box);
        edits_[field] = Make<QLineEdit>(box, QString("Field%1Edit").arg(field + 1));
        boxLayout->addWidget(edits_[field]);
        connect(edits_[field], &QLineEdit::textEdited, this,
                [this, field](const QString& text) { FieldTyped(field, text); });
        fields_[field] = Make<QListWidget>(box, QString("Field%1ListBox").arg(field + 1));
        fields_[field]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        all_[field] = Make<QToolButton>(box, QString("Field%1AllButton").arg(field + 1));
        all_[field]->setText(Translate("POI00080", "ALL"));
        all_[field]->setCheckable(true);
        boxLayout->addWidget(fields_[field]);
        boxLayout->addWidget(all_[field]);
        boxes->addWidget(box);
        connect(fields_[field], &QListWidget::itemSelectionChanged, this, [this, field] { FieldClicked(field); });
        connect(all_[field], &QToolButton::toggled, this, [this, field](bool down) { AllToggled(field, down); });
    }
    categoryLayout->addLayout(boxes);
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
    auto* nameBoxes = new QHBoxLayout;
    for (int field = 0; field < 3; ++field) {
        auto* box = Make<QGroupBox>(namePage, QString("GroupBox%1_2").arg(field + 1));
        auto* boxLayout = new QVBoxLayout(box);
        nameEdits_[field] = Make<QLineEdit>(box, QString("Field%1_2Edit").arg(field + 1));
        nameFields_[field] = Make<QListWidget>(box, QString("Field%1_2ListBox").arg(field + 1));
        nameFields_[field]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        nameAll_[field] = Make<QToolButton>(box, QString("Field%1_2AllButton").arg(field + 1));
        nameAll_[field]->setText(Translate("POI00080", "ALL"));
        nameAll_[field]->setCheckable(true);
        boxLayout->addWidget(nameEdits_[field]);
        boxLayout->addWidget(nameFields_[field]);
        boxLayout->addWidget(nameAll_[field]);
        nameBoxes->addWidget(box);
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
    namePageLayout->addLayout(nameBoxes);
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
        if (index.isValid()) emit OnGotoLocation(lookup_.Shown(index.row()).Location);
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
    status_ = Make<QLabel>(this, "RzStatusPane1");
    layout->addWidget(status_);

    connect(&lookup_, &TPoiLookup::Status, status_, &QLabel::setText);
    connect(&lookup_, &TPoiLookup::DatabasesChanged, this, &TPoiLookupForm::DatabasesChanged);
    connect(&lookup_, &TPoiLookup::SelectionChanged, this, &TPoiLookupForm::FillAttributes);
    connect(&lookup_, &TPoiLookup::Loaded, this, [this](const QString& title) {
        if (isActiveWindow() && lookup_.TellsOfLoad()) {
            ShowInformationBox(Translate("Places.HasLoaded", "%1 has been loaded.").arg(title));
        }
    });
    connect(databases_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_) return;
        lookup_.SetCurrentIndex(index);
        DatabaseChanged();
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
    // Editions that bring their own places files let the user neither add nor remove any, nor choose what is drawn.
    const TAppProfile& profile = GetAppProfile();
    plot_->setVisible(profile.ShowPoiCombo);
    open->setVisible(profile.UserPlaceFiles);
    open->setEnabled(profile.UserPlaceFiles);
    deleteButton_->setVisible(profile.UserPlaceFiles);
    DatabasesChanged();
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

void TPoiLookupForm::DatabasesChanged() {
    filling_ = true;
    const TCvnPointsOfInterest* current = lookup_.GetDatabase(lookup_.CurrentIndex());
    const bool same =
        databases_->count() == lookup_.DatabaseCount() && databases_->currentIndex() == lookup_.CurrentIndex();
    databases_->clear();
    for (int i = 0; i < lookup_.DatabaseCount(); ++i) databases_->addItem(lookup_.GetDatabase(i)->Title());
    for (const QString& title : lookup_.PendingTitles()) {
        status_->setText(Translate("Places.Loading", "Loading: %1").arg(title));
    }
    databases_->setCurrentIndex(lookup_.CurrentIndex());
    const TPoiPlotMode mode = lookup_.PlotMode(lookup_.CurrentIndex());
    plot_->setCurrentIndex(mode == TPoiPlotMode::All ? 2 : mode == TPoiPlotMode::Selected ? 1 : 0);
    plot_->setEnabled(current != nullptr);
    deleteButton_->setEnabled(current != nullptr && GetAppProfile().UserPlaceFiles);
    filling_ = false;
    if (!same || fields_[0]->count() != (current ? current->GetCategoryCount(1) : 0)) DatabaseChanged();
}

void TPoiLookupForm::DatabaseChanged() {
    filling_ = true;
    const TCvnPointsOfInterest* database = lookup_.GetDatabase(lookup_.CurrentIndex());
    for (int field = 0; field < 3; ++field) {
        fields_[field]->clear();
        all_[field]->setChecked(false);
        fields_[field]->setEnabled(true);
        edits_[field]->clear();
        edits_[field]->setEnabled(true);
        auto* box = static_cast<QGroupBox*>(fields_[field]->parentWidget());
        box->setTitle(database ? database->GetFieldLabel(field + 1) : QString());
        if (!database) continue;
        for (int v = 0; v < database->GetCategoryCount(field + 1); ++v) {
            fields_[field]->addItem(database->GetCategoryText(field + 1, v));
        }
        box->setVisible(database->GetCategoryCount(field + 1) > 1);
    }
    for (int field = 0; field < 3; ++field) {
        nameFields_[field]->clear();
        nameAll_[field]->setChecked(false);
        nameEdits_[field]->clear();
        for (int v = 0; v < fields_[field]->count(); ++v) nameFields_[field]->addItem(fields_[field]->item(v)->text());
        auto* box = static_cast<QGroupBox*>(nameFields_[field]->parentWidget());
        box->setTitle(database ? database->GetFieldLabel(field + 1) : QString());
        box->setVisible(nameFields_[field]->count() > 1);
    }
    filling_ = false;
    attributes_->clear();
    attachment_->hide();
    RunCategorySearch();
}

void TPoiLookupForm::FieldClicked(int field) {
    if (filling_) return;
    if (!typing_) ShowFocusedValue(field);
    const TCvnPointsOfInterest* database = lookup_.GetDatabase(lookup_.CurrentIndex());
    if (field == 0 && database && fields_[0]->currentRow() >= 0 && !all_[0]->isChecked()) {
        // The second and third lists offer the values that occur with the first one's focused value, when known.
        for (int other = 1; other < 3; ++other) {
            QStringList related;
            database->GetRelatedValues(fields_[0]->currentRow(), other + 1, related);
            if (related.isEmpty()) continue;
            filling_ = true;
            fields_[other]->clear();
            fields_[other]->addItems(related);
            filling_ = false;
        }
    }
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
        std::vector<int> rows(fields_[0]->count());
        for (int row = 0; row < fields_[0]->count(); ++row) rows[row] = row;
        for (int other = 1; other < 3 && database; ++other) {
            const QStringList related = RelatedValuesOfAll(*database, rows, other + 1);
            if (related.isEmpty()) continue;
            fields_[other]->clear();
            fields_[other]->addItems(related);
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
    const TCvnPointsOfInterest* database = lookup_.GetDatabase(lookup_.CurrentIndex());
    if (field == 0 && database && list.currentRow() >= 0 && selected.size() <= 1) {
        for (int other = 1; other < 3; ++other) {
            QStringList related;
            database->GetRelatedValues(list.currentRow(), other + 1, related);
            if (related.isEmpty()) continue;
            filling_ = true;
            nameFields_[other]->clear();
            nameFields_[other]->addItems(related);
            nameAll_[other]->setChecked(false);
            nameEdits_[other]->clear();
            filling_ = false;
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

void TPoiLookupForm::ShowFocusedValue(int field) {
    // The edit names the value only while it is the one chosen.
    const auto selected = fields_[field]->selectedItems();
    edits_[field]->setText(selected.size() == 1 ? selected.front()->text() : QString());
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
    ReportErrors([&] {
        lookup_.SearchCategories(Selection(0), Selection(1), Selection(2));
        // The chosen name filter stays on for the new results.
        if (filterTag_ != TPoiNameFilter::None) lookup_.FilterByName(filterTag_, filter_->text());
    });
}

void TPoiLookupForm::RunNameSearch() {
    ReportErrors([&] {
        // A text of fewer than three letters finds only names as short, if any.
        lookup_.SearchNames(name_->text().trimmed());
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
