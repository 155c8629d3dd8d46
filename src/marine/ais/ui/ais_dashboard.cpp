/*
 * Shows the traffic in a dashboard panel with a list of vessels, the details of the selected one,
 * and pages for options, display and receiver. `RefreshVesselList` is the centre: it drops silent
 * vessels, reloads the model, then redraws the details and the status line, and it runs when the
 * traffic changes, a page is switched or the panel appears. A chosen row goes through `RowChosen`
 * to the traffic object, which holds the selection as an MMSI that `ShowSelectedVessel` reads
 * back. Changes that the program itself makes to the list stand between `BeginUpdate` and
 * `EndUpdate`, so that they do not move the map.
 */
#include "marine/ais/ui/ais_dashboard.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QToolBar>
#include <QTreeWidget>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "geodesy/text/location_text.h"
#include "gps/ui/controls.h"
#include "marine/ais/ui/ais_option_pages.h"
#include "marine/ais/ui/ais_receiver_page.h"
#include "marine/ais/ui/vessel_list_model.h"

namespace {

// These are row numbers in both `tabs_` and `pages_`, so they must follow the order of the
// `AddPage` calls in the constructor.
enum Page { AllVesselsPage, SelectedVesselPage, OptionsPage };
enum HelpContext { AllVesselsHelp = 3100, OptionsHelp, DisplayHelp, ReceiverHelp = 3104, SelectedVesselHelp };

constexpr std::chrono::seconds RefreshInterval{2};
/// Between removals of silent vessels while reports come in and the list may be hidden.
constexpr std::chrono::seconds ReportRefreshInterval{5};
constexpr int DetailRows = 7;
constexpr QSize ToolIconSize{18, 18};

/// The digits that a column has room for, unless its caption is wider.
int DigitsOf(VesselColumn column) {
    using enum VesselColumn;
    switch (column) {
        case Name:
        case ShipType:
        case Destination:
        case Status: return 22;
        case Class: return 2;
        case Eta: return 13;
        default: return 11;
    }
}

/// So that the pages do not set the least width of the main window.
QWidget* Scrolled(QWidget* content) {
    auto* area = Make<QScrollArea>(content->parentWidget(), content->objectName() + "Area");
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

}  // namespace

TAISDashFrame::TAISDashFrame(TCvnNmeaVdm& traffic, TAisInput& input, QWidget* parent)
    : TDashboardFrame(Translate("Ais01230", "AIS Vessels"), parent),
      traffic_(traffic),
      model_(new TVesselListModel(traffic, this)),
      options_(new TAisOptionPages(traffic, *this)),
      receiverPage_(Make<TAisReceiverPage>(this, "ReceiverPage", traffic, input)),
      tabs_(Make<QListWidget>(this, "PageList")),
      pages_(Make<QStackedWidget>(this, "AISPageControl")),
      centreOnSelected_(MakeAction(this, "CenterOnSelected", Translate("Ais01210", "Center On Selected Vessel"),
                                   ToolIcon("locate-fixed"),
                                   [this] {
                                       // Switching it on goes to the current row's vessel at once,
                                       // without waiting for another choice. `list_` is set by
                                       // `MakeListPage`, so this must not run before then.
                                       if (centreOnSelected_->isChecked()) RowChosen(list_->currentIndex(), true);
                                   })),
      sortColumn_(static_cast<int>(VesselColumn::Mmsi)) {
    setObjectName("AISDashFrame");
    centreOnSelected_->setCheckable(true);
    centreOnSelected_->setChecked(true);
    // One action stands on both the Options and the Display page, and resets the settings of both
    // whichever it is pressed on.
    auto* defaults =
        MakeAction(this, "DefaultSettings", Translate("Ais01180", "Default Settings"), ToolIcon("rotate-ccw"), [this] {
            // The braces build a `TAisSettings` with its defaults, which `SetSettings` also
            // stores. The option controls do not follow by themselves here, so they are loaded
            // again.
            traffic_.SetSettings({});
            LoadOptionControls();
        });
    AddPage(Translate("Ais01185", "All Vessels"), MakeListPage(), {centreOnSelected_}, AllVesselsHelp);
    AddPage(Translate("Ais01190", "Selected Vessel"), Scrolled(MakeVesselPage()), {}, SelectedVesselHelp);
    AddPage(Translate("Ais01195", "Options"), Scrolled(options_->MakeOptionsPage()), {defaults}, OptionsHelp);
    AddPage(Translate("Ais01200", "Display"), Scrolled(options_->MakeDisplayPage()), {defaults}, DisplayHelp);
    AddPage(Translate("Ais01205", "Receiver"), Scrolled(receiverPage_), receiverPage_->actions(), ReceiverHelp);

    tabs_->setSpacing(2);
    // Measured from the captions, so it has to come after the last `AddPage`.
    tabs_->setFixedWidth(tabs_->sizeHintForColumn(0) + 2 * fontMetrics().height());
    // Set before the signal is connected, so that this first choice does not start a refresh while
    // the panel is still being built.
    tabs_->setCurrentRow(AllVesselsPage);
    connect(tabs_, &QListWidget::currentRowChanged, this, [this](int page) {
        pages_->setCurrentIndex(page);
        RefreshVesselList();
    });
    DashPanel()->setLayout(RowOf({tabs_, pages_}));
    DashPanel()->layout()->setContentsMargins(4, 4, 0, 4);

    // `RefreshVesselList` may remove vessels itself, but `RemoveStaleVessels` does not raise
    // `OnChange`, so the two do not call each other in a circle.
    connect(&traffic, &TCvnNmeaVdm::OnChange, this, &TAISDashFrame::RefreshVesselList);
    connect(&traffic, &TCvnNmeaVdm::OnSentence, this, &TAISDashFrame::ShowLastSentence);
    connect(&traffic, &TCvnNmeaVdm::OnVesselsUpdated, this, [this] {
        // This signal may come very often, so removal is tried at most once in five seconds: after
        // one at second 10, the next comes at second 15 or later. The list is rebuilt here just
        // when a vessel went.
        if (Ticks() < nextRemoval_) return;
        nextRemoval_ = Ticks() + ReportRefreshInterval;
        if (traffic_.RemoveStaleVessels()) RefreshVesselList();
    });
    refreshTimer_.Start(RefreshInterval);
    LoadOptionControls();
}

void TAISDashFrame::AddPage(const QString& caption, QWidget* content, const QList<QAction*>& tools, int helpContext) {
    // The parts are named after the content: "AllVesselsPage" gives "AllVesselsPageSheet",
    // "AllVesselsPageTools" and "AllVesselsPageHelp".
    const QString name = content->objectName();
    auto* page = Make<QWidget>(pages_, name + "Sheet");
    auto* bar = Make<QToolBar>(page, name + "Tools");
    bar->setOrientation(Qt::Vertical);
    bar->setIconSize(ToolIconSize);
    bar->addActions(tools);
    bar->addAction(MakeAction(page, name + "Help", Translate("Ais00130", "Help"), ToolIcon("circle-help"),
                              [helpContext] { ShowHelp(helpContext); }));
    SetHelpContext(*page, helpContext);
    page->setLayout(RowOf({content, bar}));
    page->layout()->setContentsMargins({});
    pages_->addWidget(page);
    tabs_->addItem(caption);
}

QWidget* TAISDashFrame::MakeListPage() {
    auto* page = Make<QWidget>(this, "AllVesselsPage");
    list_ = Make<QTreeView>(page, "VesselList");
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    QHeaderView& header = *list_->header();
    header.setSectionsClickable(true);
    header.setSortIndicatorShown(true);
    header.setSortIndicator(sortColumn_, Qt::AscendingOrder);
    for (int column = 0; column < VesselColumnCount; ++column) {
        // With digits 8 pixels wide, a column of 11 digits gets 88 pixels, or the width of its
        // caption if that is more.
        const int digits = DigitsOf(static_cast<VesselColumn>(column)) * fontMetrics().horizontalAdvance('0');
        header.resizeSection(column, std::max(header.sectionSizeHint(column), digits));
    }
    connect(&header, &QHeaderView::sectionClicked, this, &TAISDashFrame::SortBy);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection& rows) {
        // The selection also changes when the program refreshes the list or picks a row. The
        // vessel is then still selected, but the map stays where it is. When rows are merely
        // deselected, `rows` is empty and the vessel chosen last is kept.
        if (!rows.isEmpty()) RowChosen(rows.front().topLeft(), centreOnSelected_->isChecked() && !IsUpdating());
    });
    // A double click centres the map even when the tool for that is off.
    connect(list_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) { RowChosen(index, true); });

    status_ = MakePlainLabel(page, "LastMessageLabel");
    status_->setWordWrap(false);
    // The width hint is ignored, or a long sentence would force the panel wider.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins({});
    column->setSpacing(2);
    column->addWidget(list_);
    column->addWidget(status_);
    return page;
}

QWidget* TAISDashFrame::MakeVesselPage() {
    auto* page = Make<QWidget>(this, "SelectedVesselPage");
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins({});
    grid->setVerticalSpacing(2);
    for (int index = 0; index < VesselColumnCount; ++index) {
        const QString name = QString("Detail%1").arg(index);
        // Label and field share a pair of grid columns, seven rows to a pair. Index 9 gives 9 / 7
        // * 2 = 2, so its label stands in column 2, row 2, and its field in column 3.
        const int column = index / DetailRows * 2;
        // Kept in the order of `VesselColumn`; `ShowSelectedVessel` counts along with it.
        details_.push_back(Make<QLineEdit>(page, name + "Edit"));
        details_.back()->setReadOnly(true);
        grid->addWidget(Make<QLabel>(page, name + "Label", GetColumnCaption(static_cast<VesselColumn>(index))),
                        index % DetailRows, column);
        grid->addWidget(details_.back(), index % DetailRows, column + 1);
        grid->setColumnStretch(column + 1, 2);
    }
    lastPoints_ = Make<QTreeWidget>(page, "LastPntsListView");
    lastPoints_->setRootIsDecorated(false);
    lastPoints_->setHeaderLabels({Translate("G03420", "UTC"), Translate("G04340", "Location")});
    lastPoints_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The column count is read before the tree is added and so names the first free column. On the
    // next line the tree is counted already, hence the minus one.
    grid->addWidget(lastPoints_, 0, grid->columnCount(), DetailRows + 1, 1);
    grid->setColumnStretch(grid->columnCount() - 1, 5);
    // The row below the fields takes the spare height, which keeps the fields close together at
    // the top.
    grid->setRowStretch(DetailRows, 1);
    return page;
}

void TAISDashFrame::SortBy(int column) {
    // `exchange` stores the new column and returns the old one. A second click on the same column
    // turns the order round; another column keeps the present direction, so after descending MMSIs
    // the names come descending too.
    if (std::exchange(sortColumn_, column) == column) descending_ = !descending_;
    const Qt::SortOrder order = descending_ ? Qt::DescendingOrder : Qt::AscendingOrder;
    list_->header()->setSortIndicator(column, order);
    model_->sort(column, order);
}

void TAISDashFrame::RowChosen(const QModelIndex& index, bool centre) {
    const TNmeaVdmVessel* vessel = model_->VesselAt(index);
    if (!vessel) return;
    traffic_.SelectVessel(vessel->Mmsi);
    ShowSelectedVessel();
    // `vessel` is still used here, so nothing called above may remove stale vessels. The map goes
    // to the position as drawn, which may be the dead-reckoned one.
    if (centre && vessel->HasValidPosition()) emit OnShowPosition(traffic_.PositionOf(*vessel, NowUtc()));
}

void TAISDashFrame::ShowSelectedVessel() {
    const auto mmsi = traffic_.SelectedMmsi();
    const TNmeaVdmVessel* selected = mmsi ? traffic_.FindVessel(*mmsi) : nullptr;
    // The page stands for a row of the list: a vessel that the list leaves out, such as a class B one that is no
    // longer dangerous while those are hidden, leaves it empty.
    const TNmeaVdmVessel* vessel = selected && traffic_.IsShown(*selected) ? selected : nullptr;
    for (int column = 0; QLineEdit * edit : details_) {
        // The count moves on as the text is fetched, before the `continue` below, so a field that
        // is skipped does not put the later ones out of step.
        const QString text = vessel ? GetColumnText(*vessel, static_cast<VesselColumn>(column++)).trimmed() : QString();
        // Setting the same text again would undo what the user has marked in the field, for
        // instance to copy it.
        if (text == edit->text()) continue;
        edit->setText(text);
        edit->setCursorPosition(0);
        // Qt takes a tool tip that looks like HTML for rich text. Converted this way, a '<' sent
        // by a vessel shows as it is.
        edit->setToolTip(Qt::convertFromPlainText(text));
    }
    // The rows are reused, so that the list stays where the user scrolled it.
    const int count = vessel ? static_cast<int>(vessel->History().size()) : 0;
    while (lastPoints_->topLevelItemCount() > count) delete lastPoints_->topLevelItem(count);
    for (int row = 0; row < count; ++row) {
        // Reads the history backwards: of three points, row 0 shows index 2 and row 2 shows index
        // 0.
        const TAisNavPoint& point = vessel->History()[count - 1 - row];
        QTreeWidgetItem* item = lastPoints_->topLevelItem(row);
        if (!item) item = new QTreeWidgetItem(lastPoints_);
        const QDateTime time = ToQDateTime(point.Time);
        item->setText(0, QLocale().toString(time.date(), QLocale::ShortFormat) + time.toString(" HH:mm:ss"));
        item->setText(1, IsValidLatLong(point.Position) ? FormatLocation(point.Position) : NoValueText);
    }
}

void TAISDashFrame::RefreshVesselList() {
    // Comes before the model is refreshed, so that the rows are made from the vessels that remain.
    traffic_.RemoveStaleVessels();
    BeginUpdate();
    model_->Refresh();
    EndUpdate();
    ShowSelectedVessel();
    ShowLastSentence();
}

void TAISDashFrame::ShowLastSentence() {
    if (traffic_.LastSentence().empty()) return;
    status_->setText(Translate("Ais.LastMessage", "Last AIS Msg") + ' ' +
                     QString::fromLatin1(traffic_.LastSentence().c_str()));
}

bool TAISDashFrame::SelectVesselAt(const TLatLong& position, double degreesPerPixel,
                                   const std::function<void()>& present) {
    const TNmeaVdmVessel* vessel = traffic_.FindVesselAt(position, degreesPerPixel);
    if (!vessel) return false;
    // The number is kept instead of the pointer, because the refresh below may remove the vessel
    // that the pointer leads to.
    const int mmsi = vessel->Mmsi;
    // Called once a vessel has been found, so a click on empty water changes nothing in the panel.
    if (present) present();
    tabs_->setCurrentRow(AllVesselsPage);
    // Needed although switching the page refreshes too: when the list page is already open, the
    // row does not change and no signal comes.
    RefreshVesselList();
    // Marks the choice as the program's own, so the map is not centred on a vessel that was just
    // picked at its position.
    BeginUpdate();
    list_->setCurrentIndex(model_->IndexOfMmsi(mmsi));
    EndUpdate();
    list_->scrollTo(list_->currentIndex());
    list_->setFocus();
    return true;
}

void TAISDashFrame::ShowOptionsPage() {
    tabs_->setCurrentRow(OptionsPage);
}

void TAISDashFrame::ChangePort() {
    receiverPage_->ChangePort();
}

void TAISDashFrame::LoadOptionControls() {
    options_->LoadOptionControls();
}

void TAISDashFrame::showEvent(QShowEvent* event) {
    TDashboardFrame::showEvent(event);
    // Brings the list up to date at once, since time may have passed while the panel was hidden.
    RefreshVesselList();
}
