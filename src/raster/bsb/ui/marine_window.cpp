/*
 * Shows the facilities held by a model in two lists, all of them and those found by a search on
 * services, with the services or details of the current one beside them. Each facility row carries
 * a raw pointer into the model, so rows are matched by address and must be cleared before
 * facilities are removed. Changes go to the model first, then FillLists and Search rebuild the
 * rows and signals tell the listeners. Making a found facility current does the same in the full
 * list, whose handler shows its services and reports the selection.
 */
#include "raster/bsb/ui/marine_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "geodesy/text/bearing_text.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "raster/bsb/ui/bsb_windows.h"

namespace {

constexpr int HelpContext = 547;
constexpr int SmallIcon = 16;
// The order is shared by the header labels, the detail captions and the column number given to the
// model's sort, so all of them must change together.
enum Column { NameColumn, PhoneColumn, DistanceColumn, BearingColumn };

QTreeWidget* MakeFacilityList(QWidget* parent, const QString& objectName) {
    auto* list = Make<QTreeWidget>(parent, objectName);
    list->setHeaderLabels({Translate("F0607850", "Name"), Translate("F0607860", "Phone"),
                           Translate("F0607870", "Distance"), Translate("F0607880", "Bearing")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    // The tree's own sorting stays off: a click on a header only reports the column, the model
    // orders the facilities, and the indicator is set by hand in FillLists.
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(true);
    list->header()->resizeSection(NameColumn, 150);
    list->header()->resizeSection(PhoneColumn, 100);
    return list;
}

/// True or magnetic as the user chose, with the variation the user set.
QString BearingText(double degrees) {
    // Adding 360 first brings negative angles into range: -90 gives 270, while 45 becomes 405 and
    // then 45 again. This holds for input from -360 upwards.
    return FormatHeading(std::fmod(degrees + 360, 360));
}

}  // namespace

TCvnBSBMarineForm::TCvnBSBMarineForm(QWidget* parent)
    : TToolWindow(parent, "CvnBSBMarineForm", Translate("F0607500", "Marine Facilities")) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    pages_ = Make<QTabWidget>(this, "PageControl");

    auto* facilitiesPage = new QSplitter;
    facilitiesPage->setObjectName("FacilitiesPage");
    facilitiesList_ = MakeFacilityList(this, "FacilitiesListView");
    facilitiesPage->addWidget(facilitiesList_);
    auto* servicesSide = new QSplitter(Qt::Vertical);
    servicesList_ = Make<QListWidget>(this, "ServicesListView");
    servicesList_->setViewMode(QListView::IconMode);
    servicesList_->setResizeMode(QListView::Adjust);
    otherServicesList_ = Make<QListWidget>(this, "OtherServicesListView");
    servicesSide->addWidget(servicesList_);
    servicesSide->addWidget(otherServicesList_);
    facilitiesPage->addWidget(servicesSide);
    facilitiesPage->setStretchFactor(0, 2);
    facilitiesPage->setSizes({470, 190});
    pages_->addTab(facilitiesPage, Translate("F0607830", "Marine Facilities"));

    auto* searchPage = new QSplitter;
    searchPage->setObjectName("SearchPage");
    servicesSearchList_ = Make<QTreeWidget>(this, "ServicesSearchListView");
    servicesSearchList_->setHeaderLabels({Translate("F0607930", "Services")});
    servicesSearchList_->setRootIsDecorated(false);
    servicesSearchList_->setUniformRowHeights(true);
    // The row number is the service's bit number. Search and LoadServiceIcons address the rows
    // that way, so they must not be reordered or filtered.
    for (int bit = 0; bit < MarineServiceCount; ++bit) {
        auto* item = new QTreeWidgetItem(servicesSearchList_, {MarineServiceName(bit)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    searchPage->addWidget(servicesSearchList_);
    auto* foundSide = new QWidget;
    auto* foundLayout = new QVBoxLayout(foundSide);
    foundLayout->setContentsMargins(0, 0, 0, 0);
    foundList_ = MakeFacilityList(this, "FacilitiesFoundListView");
    foundLayout->addWidget(foundList_, 1);
    auto* detailForm = new QFormLayout;
    const TText captions[] = {TText{"F0607890", "Name:"}, TText{"F0607900", "Phone:"}, TText{"F0607910", "Distance:"},
                              TText{"F0607920", "Bearing:"}};
    for (std::size_t i = 0; i < details_.size(); ++i) {
        details_[i] = Make<QLabel>(this, Format("DetailLabel%d", int(i) + 1));
        details_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detailForm->addRow(Translate(captions[i]), details_[i]);
    }
    foundLayout->addLayout(detailForm);
    searchPage->addWidget(foundSide);
    searchPage->setStretchFactor(1, 2);
    pages_->addTab(searchPage, Translate("F0607840", "Search"));

    // The loaded files are kept for the headings, not shown.
    filesList_ = Make<QTreeWidget>(this, "FilesListView");
    filesList_->hide();

    const TShowOnChartRow bottom =
        MakeShowOnChartRow(*this, Translate("F0607940", "Display marine facilities on chart"), HelpContext);
    showOnMap_ = bottom.Show;

    status_ = Make<QStatusBar>(this, "StatusBar");
    countPanel_ = new QLabel;
    headingPanel_ = new QLabel;
    status_->addWidget(countPanel_);
    status_->addWidget(headingPanel_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(bottom.Row);
    layout->addWidget(status_);
    resize(680, 440);

    // Set before the signal is connected, so that opening the window does not report a change.
    showOnMap_->setChecked(shownOnMap_);
    connect(showOnMap_, &QCheckBox::toggled, this, &TCvnBSBMarineForm::SetShownOnMap);
    // Connected after the rows are made, or each new check box would start a search. The signal
    // covers any change to a row, so a new icon starts one too.
    connect(servicesSearchList_, &QTreeWidget::itemChanged, this, [this] { Search(); });
    for (QTreeWidget* list : {facilitiesList_, foundList_}) {
        connect(list->header(), &QHeaderView::sectionClicked, this, &TCvnBSBMarineForm::SortByColumn);
        connect(list, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* item) { emit FacilityDblClicked(FacilityOf(item)); });
    }
    // FillLists blocks this signal while it rebuilds the list, so restoring the current row does
    // not report the selection again.
    connect(facilitiesList_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { ShowServicesOf(FacilityOf(current)); });
    connect(foundList_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        TBSBMarine* facility = FacilityOf(current);
        ShowDetails(facility);
        // Moving the current row of the full list runs ShowServicesOf, so a choice on the search
        // page also fills the services and marks the facility.
        if (facility) facilitiesList_->setCurrentItem(ItemOf(*facilitiesList_, facility));
    });
    ShowStatus();
}

TCvnBSBMarineForm::~TCvnBSBMarineForm() {
    // Done while the model is still alive: the list widgets are child objects and are destroyed
    // only after the members of this class.
    LetGoOfFacilities();
}

// The selection is forgotten before the lists are cleared, because clearing makes ShowServicesOf
// run with null, and it would otherwise emit FacilitySelected for a facility about to go.
void TCvnBSBMarineForm::LetGoOfFacilities() {
    // The lists and the selection point into the model.
    selected_ = nullptr;
    facilitiesList_->clear();
    foundList_->clear();
}

void TCvnBSBMarineForm::LoadFacilityFile(const QString& path) {
    // Loading comes first, so an exception leaves the rows, the icons and the heading as they were
    // and no signal is sent.
    model_.LoadFacilityFile(path);
    const TMarineFacilities::TFile& file = model_.Files().back();
    new QTreeWidgetItem(filesList_, {file.Path, file.Heading});
    headingPanel_->setText(file.Heading);
    // The icons of this file's folder replace the earlier ones for all facilities, including those
    // loaded before.
    LoadServiceIcons(FolderOf(path));
    FillLists();
    // Search emits FoundChanged, so listeners hear of the new found set before FacilitiesChanged.
    Search();
    emit FacilitiesChanged();
}

void TCvnBSBMarineForm::RemoveDuplicates() {
    LetGoOfFacilities();
    model_.RemoveDuplicates();
    FillLists();
    Search();
    emit FacilitiesChanged();
}

// The lists are empty after LetGoOfFacilities, so instead of rebuilding them this only updates the
// count and sends both signals. Ticked services stay ticked and apply to the next file loaded.
void TCvnBSBMarineForm::Clear() {
    LetGoOfFacilities();
    filesList_->clear();
    servicesList_->clear();
    otherServicesList_->clear();
    icons_ = {};
    model_.Clear();
    ShowStatus();
    emit FoundChanged();
    emit FacilitiesChanged();
}

void TCvnBSBMarineForm::LoadServiceIcons(const QString& folder) {
    icons_ = {};
    QSize largest;
    for (int bit = 0; bit < MarineServiceCount; ++bit) {
        const QString name = MarineServiceIcon(bit);
        if (name.isEmpty()) continue;
        const auto path = FindPath(QDir(folder).filePath(name));
        QImage image;
        // A picture that is missing or cannot be decoded leaves the icon null, and ShowServicesOf
        // then lists that service by name only.
        if (!path || !image.load(*path)) continue;
        icons_[std::size_t(bit)] = QIcon(QPixmap::fromImage(image));
        // Width and height grow separately: pictures of 32 x 16 and 20 x 24 give 32 x 24. The size
        // starts out invalid and stays so when no picture loads.
        largest = largest.expandedTo(image.size());
    }
    if (largest.isValid()) servicesList_->setIconSize(largest);
    for (int bit = 0; bit < MarineServiceCount; ++bit) {
        // Null icons are set as well, which removes those left from an earlier folder.
        servicesSearchList_->topLevelItem(bit)->setIcon(0, icons_[std::size_t(bit)]);
    }
    servicesSearchList_->setIconSize({SmallIcon, SmallIcon});
}

TBSBMarine* TCvnBSBMarineForm::FacilityOf(const QTreeWidgetItem* item) const {
    // The pointer was stored as a void pointer and must be read back as one. An item without the
    // data gives null.
    return item ? static_cast<TBSBMarine*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Compares addresses without following them, so a pointer kept from before a rebuild can be looked
// up. Null finds nothing, since facility rows carry a pointer.
QTreeWidgetItem* TCvnBSBMarineForm::ItemOf(QTreeWidget& list, const TBSBMarine* facility) const {
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        if (FacilityOf(list.topLevelItem(i)) == facility) return list.topLevelItem(i);
    }
    return nullptr;
}

void TCvnBSBMarineForm::FillItem(QTreeWidgetItem& item, const TBSBMarine& facility) const {
    // A negative distance marks a facility that has not been measured; it shows "n/a" in both
    // columns, as does every facility while there is no valid reference position.
    const bool known = model_.ReferenceValid() && facility.Distance >= 0;
    const QString none = Translate("G02650", "n/a");
    item.setText(NameColumn, facility.Name);
    item.setText(PhoneColumn, facility.Phone);
    item.setText(DistanceColumn, known ? FormatDistance(facility.Distance) : none);
    item.setText(BearingColumn, known ? BearingText(facility.Bearing) : none);
}

void TCvnBSBMarineForm::FillLists() {
    // Read before the rows are cleared, to make the same facility current again afterwards.
    const TBSBMarine* current = FacilityOf(facilitiesList_->currentItem());
    const QSignalBlocker quiet(facilitiesList_);
    facilitiesList_->clear();
    for (const auto& facility : model_.Facilities()) {
        auto* item = new QTreeWidgetItem(facilitiesList_);
        item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(facility.get()));
        FillItem(*item, *facility);
    }
    if (QTreeWidgetItem* item = ItemOf(*facilitiesList_, current)) facilitiesList_->setCurrentItem(item);
    const Qt::SortOrder order = model_.SortKey() < 0 ? Qt::DescendingOrder : Qt::AscendingOrder;
    for (QTreeWidget* list : {facilitiesList_, foundList_}) {
        // The sort key is the column number plus one, negative for descending: -3 gives section 2,
        // the distance, descending. Setting the indicator does not count as a header click, so no
        // new sort starts.
        list->header()->setSortIndicator(std::abs(model_.SortKey()) - 1, order);
    }
}

void TCvnBSBMarineForm::Search() {
    std::uint32_t services = 0;
    for (int bit = 0; bit < MarineServiceCount; ++bit) {
        // Ticks on rows 0 and 3 give 1 | 8 = 9.
        if (servicesSearchList_->topLevelItem(bit)->checkState(0) == Qt::Checked) services |= std::uint32_t(1) << bit;
    }
    model_.Search(services);
    // Only the list's signals are held back; those of the form still go out. The handler that
    // would blank the details does not run, hence the explicit call to ShowDetails below.
    const QSignalBlocker quiet(foundList_);
    foundList_->clear();
    for (TBSBMarine* facility : model_.Found()) {
        auto* item = new QTreeWidgetItem(foundList_);
        item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(facility));
        FillItem(*item, *facility);
    }
    ShowDetails(nullptr);
    ShowStatus();
    emit FoundChanged();
}

void TCvnBSBMarineForm::SortByColumn(int column) {
    model_.SortByColumn(column);
    Refill();
}

void TCvnBSBMarineForm::Refill() {
    FillLists();
    // The found facility stays chosen, with its details, in the new order.
    const TBSBMarine* current = FacilityOf(foundList_->currentItem());
    Search();
    // The blocker in Search is gone by now, so this runs the list's handler, which fills the
    // details again and makes the facility current in the full list too.
    if (QTreeWidgetItem* item = ItemOf(*foundList_, current)) foundList_->setCurrentItem(item);
}

void TCvnBSBMarineForm::SetReferencePosition(double lat, double lon) {
    // The rows are rebuilt only when the order changed. When just the measures did, their texts
    // are replaced in place, which keeps the selection and the scroll position.
    switch (model_.SetReferencePosition({lat, lon})) {
        case TMarineFacilities::TReferenceChange::None: return;
        case TMarineFacilities::TReferenceChange::Measured: return RefreshMeasures();
        case TMarineFacilities::TReferenceChange::Reordered: return Refill();
    }
}

void TCvnBSBMarineForm::RefreshMeasures() {
    for (QTreeWidget* list : {facilitiesList_, foundList_}) {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (const TBSBMarine* facility = FacilityOf(item)) FillItem(*item, *facility);
        }
    }
    ShowDetails(FacilityOf(foundList_->currentItem()));
}

TBSBMarine* TCvnBSBMarineForm::GetFoundFacility(int index) const {
    return index >= 0 && index < GetFoundFacilityCount() ? model_.Found()[std::size_t(index)] : nullptr;
}

void TCvnBSBMarineForm::SelectFacility(const TBSBMarine* facility) {
    // Page 1 is the search page, by the order in which the constructor adds the tabs. A facility
    // missing from that page's list leaves the selection alone.
    QTreeWidget* list = pages_->currentIndex() == 1 ? foundList_ : facilitiesList_;
    if (QTreeWidgetItem* item = ItemOf(*list, facility)) {
        list->setCurrentItem(item);
        list->scrollToItem(item);
    }
}

void TCvnBSBMarineForm::ShowServicesOf(TBSBMarine* facility) {
    if (QApplication::closingDown()) return;
    // The old facility is reported as deselected before the new one is stored and reported.
    // Passing the same facility again sends no deselection.
    if (selected_ && selected_ != facility) emit FacilitySelected(selected_, false);
    selected_ = facility;
    servicesList_->clear();
    otherServicesList_->clear();
    if (!facility) return;
    // An index outside the loaded files leaves the heading as it is.
    if (facility->SourceItem >= 0 && facility->SourceItem < int(model_.Files().size())) {
        headingPanel_->setText(model_.Files()[std::size_t(facility->SourceItem)].Heading);
    }
    for (int bit = 0; bit < MarineServiceCount; ++bit) {
        // Services of 5 has bits 0 and 2 set, so those two services are listed.
        if (!(facility->Services & (std::uint32_t(1) << bit))) continue;
        const QIcon& icon = icons_[std::size_t(bit)];
        if (!icon.isNull()) {
            new QListWidgetItem(icon, MarineServiceName(bit), servicesList_);
        } else {
            new QListWidgetItem(MarineServiceName(bit), otherServicesList_);
        }
    }
    emit FacilitySelected(facility, true);
}

void TCvnBSBMarineForm::ShowDetails(const TBSBMarine* facility) {
    // A temporary item that belongs to no list, so that the details get the same texts as the
    // rows.
    QTreeWidgetItem item;
    if (facility) FillItem(item, *facility);
    for (std::size_t i = 0; i < details_.size(); ++i) details_[i]->setText(facility ? item.text(int(i)) : QString());
}

void TCvnBSBMarineForm::ShowStatus() {
    // Counts all loaded facilities, not just the found ones.
    countPanel_->setText(Format(Translate("Marine.Count", "%d facilities"), int(model_.Facilities().size())));
}

bool TCvnBSBMarineForm::IsShownOnMap() const {
    return shownOnMap_;
}

void TCvnBSBMarineForm::SetShownOnMap(bool shown) {
    if (shown == shownOnMap_) return;
    // Kept before the box is set, so that the box's own signal finds nothing left to change.
    shownOnMap_ = shown;
    // After a click the box already has this state and emits nothing more, so either way
    // ShowOnMapChanged is sent once.
    showOnMap_->setChecked(shown);
    emit ShowOnMapChanged(shown);
}
