/*
 * Shows marine facilities in a window and as markers on the map, behind a checkable Places command
 * that exists only with the BsbCharts feature. The window is made and its files are loaded on the
 * first toggle. From then on its signals drive the map: a change of the found list or of the
 * switch rebuilds the markers, and a selection restyles one. Clicks on a marker lead back to the
 * window.
 */
#include <QPointer>

#include "app/features/features.h"
#include "core/profile/app_profile.h"
#include "core/profile/icon_files.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "gps/gps_receiver.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "mapview/objects/map_object.h"
#include "raster/bsb/ui/marine_window.h"

namespace {

/// The layer of the facilities' markers.
constexpr std::uint32_t MarineLayer = 4096;

/// The facilities window and the markers of the facilities it found.
class TMarineFacilitiesOnMap : public QObject {
public:
    explicit TMarineFacilitiesOnMap(AppContext& app) : app_(app), view_(app.Get<TCvnMap>()) {}

    void Toggle() {
        // The QPointer turns null when the window is destroyed, so the next toggle makes a new
        // one.
        if (!window_) Create();
        if (window_->isVisible()) {
            window_->hide();
        } else {
            window_->Present();
        }
    }

    bool Shown() const { return window_ && window_->isVisible(); }

private:
    void Create() {
        const THourglass hourglass;
        window_ = new TCvnBSBMarineForm(&app_.Window);
        // Connected before the files are loaded below, so that a change signalled during loading
        // already reaches PlaceMarkers.
        connect(window_, &TCvnBSBMarineForm::FoundChanged, this, [this] { PlaceMarkers(); });
        connect(window_, &TCvnBSBMarineForm::ShowOnMapChanged, this, [this] { PlaceMarkers(); });
        connect(window_, &TCvnBSBMarineForm::FacilityDblClicked, this, [this](TBSBMarine* facility) {
            if (facility) view_.CenterOn(facility->Position());
        });
        connect(window_, &TCvnBSBMarineForm::FacilitySelected, this, [this](TBSBMarine* facility, bool selected) {
            if (TCvnMapObject* marker = MarkerOf(facility)) {
                marker->SetCaptionStyle(selected ? TCaptionStyle::Box : TCaptionStyle::Outlined);
                if (selected) marker->BringToFront();
            }
        });
        // A file that throws ECorvane does not stop the rest; the messages are gathered and shown
        // in one box after everything is set up.
        QStringList failed;
        for (const QString& file : app_.Get<TMapLibrary>().ListMarineFacilityFiles()) {
            try {
                window_->LoadFacilityFile(file);
            } catch (const ECorvane& error) {
                failed << error.Message();
            }
        }
        window_->RemoveDuplicates();
        if (auto* receiver = app_.Find<TGpsReceiver>()) {
            // With the window as context, the connection ends when the window is destroyed, so the
            // handler never meets a null window_.
            connect(receiver, &TFixSource::OnLocationChanged, window_, [this, receiver] {
                const TLatLong position = receiver->Fix().Location;
                window_->SetReferencePosition(position.Latitude, position.Longitude);
            });
        }
        if (!failed.isEmpty()) ShowMessageBox(failed.join('\n'), MessageKind::Warning);
    }

    // Compares addresses only and does not read the facility, so null or a facility without a
    // marker simply gives null.
    TCvnMapObject* MarkerOf(const TBSBMarine* facility) const {
        const auto found = markers_.find(facility);
        return found == markers_.end() ? nullptr : found->second;
    }

    /// One marker a found facility, hidden while the window's switch is off.
    void PlaceMarkers() {
        // The map holds plain pointers, so the markers are deleted through the view before their
        // entries are dropped.
        for (const auto& [facility, marker] : markers_) view_.DeleteMapObject(marker);
        markers_.clear();
        if (!window_) return;
        const bool shown = window_->IsShownOnMap();
        const auto icon = FindIconFile("marina.svg");
        for (int i = 0; i < window_->GetFoundFacilityCount(); ++i) {
            TBSBMarine* facility = window_->GetFoundFacility(i);
            TCvnMapObject& marker = view_.AddMapObject(MarineLayer);
            if (icon) marker.SetIconFile(*icon);
            marker.SetCaption(facility->Name);
            marker.SetHint(facility->Phone);
            marker.SetPosition(facility->Position());
            marker.OnClick = [this] { window_->Present(); };
            marker.OnDblClick = [this, facility] {
                window_->Present();
                window_->SelectFacility(facility);
            };
            // Markers are made even while the switch is off, so MarkerOf finds them and a
            // selection can still style them.
            marker.SetHidden(!shown);
            markers_[facility] = &marker;
        }
    }

    AppContext& app_;
    TCvnMap& view_;
    QPointer<TCvnBSBMarineForm> window_;
    std::map<const TBSBMarine*, TCvnMapObject*> markers_;
};

}  // namespace

void AddBsbMarine(AppContext& app) {
    if (!GetAppProfile().HasFeature(Feature::BsbCharts)) return;
    auto& facilities = app.Own<TMarineFacilitiesOnMap>(app);
    app.Commands
        .Add(Menu::Places, "BsbFacilities", Translate("F0100682", "BSB Marine Facilities..."),
             [&facilities] { ReportErrors([&] { facilities.Toggle(); }); })
        .CheckedWhen([&facilities] { return facilities.Shown(); });
}
