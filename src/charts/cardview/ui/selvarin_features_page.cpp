/*
 * Shows the chart features around a position and settles whether port distances are measured from
 * the queried position or from the GPS. A query runs through SetQueryPosition, which asks the
 * reader for stations and then features, refills the lists and re-sorts the ports. While the GPS
 * is followed, SetGpsPosition does the measuring at each fix instead. Code here that sets the GPS
 * buttons blocks their signals first, since a toggle starts FollowGps. Feature rows hold an index
 * into the reader's current objects, so the list has to be rebuilt after a new feature query.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "charts/cards/chart_card_library.h"
#include "charts/cards/ui/station_tables_tab.h"
#include "charts/cardview/ui/dashboard_controls.h"
#include "charts/cardview/ui/selvarin_dashboard.h"
#include "core/profile/app_profile.h"
#include "core/profile/version.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/dialog.h"
#include "core/ui/message_box.h"
#include "core/units/display_settings.h"
#include "core/units/measurement_text.h"
#include "platform/clock.h"
#include "platform/launch.h"
#include "platform/settings.h"

using namespace SelvarinDashControls;

namespace {

/// The code of a panoramic photo among the features at a pixel.
constexpr std::int32_t PanoramaCode = 215;

// Objects match when their names, attribute counts and trimmed values agree in the same order. An
// attribute missing on either side makes them different. With compareNames off, attributes with
// equal values match even if they are named differently, so more objects fold into one row.
bool SameObject(const TCvnSlvQueryGeoObject& a, const TCvnSlvQueryGeoObject& b, bool compareNames) {
    if (a.Name != b.Name || a.GetAttrCount() != b.GetAttrCount()) return false;
    for (int i = 0; i < a.GetAttrCount(); ++i) {
        const auto x = a.GetAttr(i), y = b.GetAttr(i);
        if (!x || !y || x->Value.trimmed() != y->Value.trimmed()) return false;
        if (compareNames && x->Name.trimmed() != y->Name.trimmed()) return false;
    }
    return true;
}

}  // namespace

// The station counts are filled in first, so they are returned even when there are no harbour
// guides or the feature query fails; PanoramicPhoto then keeps its initial value.
TSelvarinFeaturesAt DescribeSelvarinFeaturesAt(TCvnSelvarinMap& reader, const TLatLong& position) {
    TSelvarinFeaturesAt found;
    const auto counts = reader.CountStationsAt(position);
    found.CurrentStations = counts.Current;
    found.TideStations = counts.Tide;
    if (!reader.HasHarbourGuides()) return found;
    int x = 0, y = 0;
    reader.LatLongToChartPixel(position, x, y);
    std::int32_t count = 0;
    if (Sv2GetAllSpecifiedFeatureAtGivenPositionExt(x, y, count) != 1) return found;
    for (int i = 0; i < count; ++i) {
        TSv2FeatureTexts feature;
        // The flag is true for the first feature and false for the later ones. A feature that
        // gives no information is passed over and the loop goes on to the next.
        if (Sv2GetFeatureInformationFlag(i == 0, feature) != 1) continue;
        if (feature.Code == PanoramaCode) {
            found.PanoramicPhoto = true;
            break;
        }
    }
    return found;
}

QWidget* TSelvarinDashFrame::MakeFeaturesPage() {
    auto* page = Make<QWidget>(pages_, "FeaturesTabSheet");
    auto* row = new QVBoxLayout(page);
    features_ = Make<QTreeWidget>(page, "FeatureListView");
    features_->setHeaderLabels({Translate("SelvarinDash.Feature", "Feature")});
    features_->setRootIsDecorated(false);
    featureDetails_ = Make<QTreeWidget>(page, "FeatureDetailsListView");
    featureDetails_->setHeaderLabels(
        {Translate("SelvarinDash.Attribute", "Attribute"), Translate("SelvarinDash.Value", "Value")});
    featureDetails_->setColumnWidth(0, 100);
    featureDetails_->setRootIsDecorated(false);
    featureGps_ = Button(page, "FeatureGpsButton", Translate("SelvarinDash.Gps", "GPS"), true);
    featureGps_->setToolTip(Translate("SelvarinDash.GpsHint", "Track Features Near GPS Location"));
    row->addWidget(featureGps_, 0, Qt::AlignLeft);
    row->addWidget(features_, 1);
    row->addWidget(featureDetails_, 2);
    // The details follow the current item through this signal, so ListFeatures need only restore
    // the current item to have them filled again.
    connect(features_, &QTreeWidget::currentItemChanged, this, [this] { ShowFeatureDetails(); });
    connect(featureGps_, &QToolButton::toggled, this, [this](bool on) { FollowGps(on); });
    return page;
}

// Features.

QStringList TSelvarinDashFrame::FeatureCaptions() const {
    QStringList captions;
    for (int i = 0; i < features_->topLevelItemCount(); ++i) captions << features_->topLevelItem(i)->text(0);
    return captions;
}

void TSelvarinDashFrame::ListFeatures(bool compareNames) {
    // The selection is remembered by its text, because clear() deletes the items and the new query
    // may number its objects differently.
    const QString selected = features_->currentItem() ? features_->currentItem()->text(0) : QString();
    features_->clear();
    featureDetails_->clear();
    std::vector<const TCvnSlvQueryGeoObject*> listed;
    for (int i = 0; i < reader_->GetGeoObjectCount(); ++i) {
        const TCvnSlvQueryGeoObject* object = reader_->GetGeoObject(i);
        // Each object is compared with those already listed, so the first of several equal ones
        // keeps the row. Null objects are skipped too.
        if (!object ||
            std::ranges::any_of(listed, [&](auto* other) { return SameObject(*other, *object, compareNames); }))
            continue;
        listed.push_back(object);
        auto* item = new QTreeWidgetItem(features_, {object->Name});
        // This is the reader's index, not the row number. If objects 0 and 1 are equal and 2
        // differs, the second row holds 2, and ShowFeatureDetails needs that number to find the
        // object.
        item->setData(0, Qt::UserRole, i);
        if (item->text(0) == selected) features_->setCurrentItem(item);
    }
}

void TSelvarinDashFrame::ShowFeatureDetails() {
    featureDetails_->clear();
    const QTreeWidgetItem* item = features_->currentItem();
    const auto* object = item && reader_ ? reader_->GetGeoObject(item->data(0, Qt::UserRole).toInt()) : nullptr;
    if (!object) return;
    for (int i = 0; i < object->GetAttrCount(); ++i) {
        const auto attribute = object->GetAttr(i);
        if (!attribute) continue;
        auto* row = new QTreeWidgetItem(featureDetails_, {attribute->Name.trimmed(), attribute->Value});
        // The key doubles as the fallback text, so getting it back means there is no translation.
        // An attribute "Colour" gives SEL-ATT-CODE-COLOUR; untranslated, the tip starts with plain
        // "Colour", and a non-empty value follows on its own line.
        const QString key = "SEL-ATT-CODE-" + attribute->Name.trimmed().toUpper();
        const QString tip = Translate(key, key);
        row->setToolTip(0, (tip.compare(key, Qt::CaseInsensitive) == 0 ? row->text(0) : tip) +
                               (attribute->Value.isEmpty() ? QString() : "\r\n" + attribute->Value));
    }
}

void TSelvarinDashFrame::SetQueryPosition(const TLatLong& position) {
    // A call that arrives while a query is still running, for instance from a slot of a signal
    // emitted below, is dropped rather than nested.
    if (querying_) return;
    querying_ = true;
    try {
        TDashboardFrame::SetQueryPosition(position);
        {
            // Without the blockers each setChecked that changes a button would run FollowGps,
            // which sets all three buttons and calls SetGpsValid in the middle of the query.
            const QSignalBlocker a(portsGps_), b(featureGps_), c(servicesGps_);
            portsGps_->setChecked(false);
            servicesGps_->setChecked(false);
            featureGps_->setChecked(false);
        }
        if (!IsValidLatLong(position)) {
            // No position, no stations: their lists empty and their tabs go.
            ListStations(nullptr);
        } else if (reader_) {
            const THourglass hourglass;
            reader_->QueryStations(position);
            ListStations(reader_);
            reader_->QueryFeaturesAt(position);
            ListFeatures(false);
            emit OnShowQueryMarker(position);
        }
        // The ports are sorted and measured last, when the base class has the new position and the
        // GPS buttons are off, so the distances start from the queried position.
        ResortPorts();
    } catch (...) {
        // The flag is put back before the exception goes on; otherwise one failed query would make
        // this method ignore all later ones.
        querying_ = false;
        throw;
    }
    querying_ = false;
}

void TSelvarinDashFrame::SetGpsValid(bool valid) {
    TDashboardFrame::SetGpsValid(valid);
    // The buttons are enabled at the first valid fix and stay enabled if the GPS is lost later.
    // From then on this block is skipped, so a later fix does not switch following back on by
    // itself.
    if (!portsGps_->isEnabled()) {
        portsGps_->setEnabled(valid);
        servicesGps_->setEnabled(valid);
        // Only the distances then follow the GPS: the features are not asked again at every fix.
        if (valid && !HasQueryPosition()) {
            const QSignalBlocker a(portsGps_), b(servicesGps_);
            portsGps_->setChecked(true);
            servicesGps_->setChecked(true);
        }
    }
    // Distances need a position from the source the button selects. With the button checked and
    // the GPS lost they are unknown, even if a query position exists.
    ports_.SetDistancesKnown((portsGps_->isChecked() && GetGpsValid()) ||
                             (!portsGps_->isChecked() && HasQueryPosition()));
}

void TSelvarinDashFrame::SetGpsPosition(const TLatLong& position) {
    TDashboardFrame::SetGpsPosition(position);
    if (!GetGpsValid() || !reader_) return;
    // The port is remembered rather than its row, since sorting by distance can move it. Its new
    // row is looked up after the refresh.
    const TCvnSlvPort* selected = SelectedPort();
    const TLatLong reference = DistanceReference();
    if (sortMode_ == PortSortMode::NearestFirst || sortMode_ == PortSortMode::FarthestFirst) {
        reader_->SortPortsByDistance(sortMode_ == PortSortMode::NearestFirst, reference);
    } else {
        // In name order a fix changes no rows, so only the distances are measured again.
        reader_->UpdatePortDistances(reference);
    }
    ports_.Refresh();
    if (selected) portList_->selectRow(reader_->IndexOfPort(selected));
    if (featureGps_->isChecked()) {
        reader_->QueryFeaturesAt(position);
        // Attribute names are compared here as well, a stricter test than the one used for a
        // queried position.
        ListFeatures(true);
    }
    if (pages_->currentWidget() == servicesPage_ && portsGps_->isChecked()) FillServicesList();
}

// Turning any of the three buttons moves the other two with it, under blockers so that this method
// does not call itself. Switching off with a valid GPS queries the last GPS position, so the lists
// stay filled from a fixed point.
void TSelvarinDashFrame::FollowGps(bool on) {
    const QSignalBlocker a(portsGps_), b(featureGps_), c(servicesGps_);
    portsGps_->setChecked(on);
    servicesGps_->setChecked(on);
    featureGps_->setChecked(on);
    if (on) {
        if (reader_) reader_->UpdatePortDistances(GetGpsPosition());
        emit OnHideQueryMarker();
    } else if (GetGpsValid()) {
        SetQueryPosition(GetGpsPosition());
    }
    // Passing the unchanged state again makes SetGpsValid work out whether distances are known,
    // now that the buttons have changed.
    SetGpsValid(GetGpsValid());
}

// The position is returned without a check that it is valid. That is tracked apart, through
// SetDistancesKnown, which makes the model show asterisks instead of numbers.
TLatLong TSelvarinDashFrame::DistanceReference() const {
    return portsGps_->isChecked() ? GetGpsPosition() : GetQueryPosition();
}
