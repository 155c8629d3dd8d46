#include <QFileInfo>
#include <QPainter>
#include <QPointer>

#include <set>

#include "app/features/features.h"
#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/profile/icon_files.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "gps/gps_receiver.h"
#include "maplibrary/map_library.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "mapview/objects/map_object.h"
#include "platform/component_library.h"
#include "platform/paths.h"
#include "raster/bsb/ui/chart_photos_window.h"
#include "raster/bsb/ui/marine_window.h"

namespace {

/// The layer of the facilities' markers.
constexpr std::uint32_t MarineLayer = 4096;

/// The facilities window and the markers of the facilities it found.
class TMarineFacilitiesOnMap : public QObject {
public:
    explicit TMarineFacilitiesOnMap(AppContext& app) : app_(app), view_(app.Get<TCvnMap>()) {}

    void Toggle() {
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
        connect(window_, &TCvnBSBMarineForm::FacilitiesChanged, this, [this] { MakeMarkers(); });
        connect(window_, &TCvnBSBMarineForm::FoundChanged, this, [this] { ShowFound(); });
        connect(window_, &TCvnBSBMarineForm::ShowOnMapChanged, this, [this] { ShowFound(); });
        connect(window_, &TCvnBSBMarineForm::FacilityDblClicked, this, [this](TBSBMarine* facility) {
            if (facility) view_.CenterOn(facility->Position());
        });
        // A facility chosen is marked where the chart is; only a double click takes the chart to it.
        connect(window_, &TCvnBSBMarineForm::FacilitySelected, this, [this](TBSBMarine* facility, bool selected) {
            if (TCvnMapObject* marker = facility ? MarkerOf(facility->Key) : nullptr) {
                marker->SetCaptionStyle(selected ? TCaptionStyle::Box : TCaptionStyle::Outlined);
                if (selected) marker->BringToFront();
            }
        });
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
            // Without a fix the receiver's position is only a zero, and the distances stay unknown.
            const auto follow = [this, receiver] {
                const TLatLong position = receiver->Fix().Location;
                if (receiver->IsFixValid() && IsValidLatLong(position))
                    window_->SetReferencePosition(position.Latitude, position.Longitude);
            };
            // The distances are there at once when a fix came before the window.
            follow();
            connect(receiver, &TFixSource::OnLocationChanged, window_, follow);
        }
        if (!failed.isEmpty()) ShowMessageBox(failed.join('\n'), MessageKind::Warning);
    }

    TCvnMapObject* MarkerOf(std::uint64_t key) const {
        const auto found = markers_.find(key);
        return found == markers_.end() ? nullptr : found->second;
    }

    /// One marker a facility, made when facilities come or go. The markers know their facility by its key, since
    /// the window may free it.
    void MakeMarkers() {
        for (const auto& [key, marker] : markers_) view_.DeleteMapObject(marker);
        markers_.clear();
        if (!window_) return;
        const auto icon = FindIconFile("MARINA.BMP");
        for (const auto& facility : window_->Model().Facilities()) {
            TCvnMapObject& marker = view_.AddMapObject(MarineLayer);
            if (icon) marker.SetIconFile(*icon);
            marker.SetCaption(facility->Name);
            marker.SetCaptionPosition(TCaptionPosition::Right);
            marker.SetHint(facility->Phone);
            marker.SetPosition(facility->Position());
            marker.OnClick = [this] { window_->Present(); };
            marker.OnDblClick = [this, key = facility->Key] {
                window_->Present();
                if (const TBSBMarine* shown = window_->Model().FindByKey(key)) window_->SelectFacility(shown);
            };
            markers_[facility->Key] = &marker;
        }
        ShowFound();
    }

    /// The markers of the facilities found, while the window's switch is on; the others are hidden and keep their
    /// look.
    void ShowFound() {
        if (!window_) return;
        std::set<std::uint64_t> found;
        for (int i = 0; i < window_->GetFoundFacilityCount(); ++i) found.insert(window_->GetFoundFacility(i)->Key);
        const bool shown = window_->IsShownOnMap();
        for (const auto& [key, marker] : markers_) marker->SetHidden(!shown || !found.contains(key));
    }

    AppContext& app_;
    TCvnMap& view_;
    QPointer<TCvnBSBMarineForm> window_;
    std::map<std::uint64_t, TCvnMapObject*> markers_;
};

/// The layers of a photograph's marker and of the arrow that shows which way it looks.
constexpr std::uint32_t PictureLayer = 1024;
constexpr std::uint32_t DirectionLayer = 2048;

/// Whether the photographs window is shown when a chart with photographs opens.
const TSetting<bool> PicturesWindowVisible{"Forms\\TMaptechPicturesForm", "Visible", true};

/// An arrow pointing up, for the direction a photograph looks in.
QImage DirectionArrow() {
    QImage arrow(15, 25, QImage::Format_ARGB32_Premultiplied);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 200, 0));
    painter.drawPolygon(QPolygonF{{7.5, 0.5}, {14.5, 12}, {9.5, 12}, {9.5, 24.5}, {5.5, 24.5}, {5.5, 12}, {0.5, 12}});
    return arrow;
}

/// The photographs of the open chart, found in the "PICTURES" folder beside its folder.
class TChartPicturesOnMap : public QObject {
public:
    explicit TChartPicturesOnMap(AppContext& app) : app_(app), view_(app.Get<TCvnMap>()) {
        connect(&view_, &TCvnMap::OnMapChange, this, [this] { ReportErrors([&] { MapChanged(); }); });
    }

    bool Exists() const { return window_ != nullptr; }
    void Toggle() {
        if (!window_) return;
        const bool show = !window_->isVisible();
        if (show) {
            window_->Present();
        } else {
            window_->hide();
        }
        PicturesWindowVisible.Set(show);
    }

    /// The user who closes the window does not want it with the next chart either.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The kind first: a window being destroyed still passes its last events here, and is no longer a form then.
        if (event->type() == QEvent::Close && watched == window_) PicturesWindowVisible.Set(false);
        return false;
    }

private:
    void Forget() {
        for (TCvnMapObject* marker : markers_) view_.DeleteMapObject(marker);
        markers_.clear();
        // Freed later, not at once: the window may be amid an event of its own, such as its context menu.
        if (TMaptechPicturesForm* window = window_.data()) {
            window->removeEventFilter(this);
            window->disconnect(this);
            window->hide();
            window->deleteLater();
        }
        window_ = nullptr;
    }

    void MapChanged() {
        Forget();
        const TCvnMapInfo* record = view_.MapKind() == TMapKind::Raster ? view_.GetMapRecord() : nullptr;
        if (!record || !QFileInfo::exists(record->FileName)) return;
        const QString chartFolder = QFileInfo(record->FileName).absolutePath();
        // A copy of a disc may have the folder in any case.
        const auto found = FindPath(QFileInfo(chartFolder).dir().filePath("PICTURES"));
        const QString folder = found.value_or(QString());
        if (!found || !FolderHasPictures(folder) || !TComponentLibrary::IsAvailable(ChartPhotoComponent)) return;
        window_ = new TMaptechPicturesForm(&app_.Window);
        window_->OnFilter = [this](const TLatLong& position) { return view_.IsPositionOnMap(position); };
        connect(window_, &TMaptechPicturesForm::FindOnChart, this,
                [this](const TMaptechPictureInfo& picture) { view_.CenterOn(picture.Position); });
        connect(window_, &TMaptechPicturesForm::ShowOnChartChanged, this, [this](bool shown) {
            for (TCvnMapObject* marker : markers_) marker->SetHidden(!shown);
        });
        window_->installEventFilter(this);
        window_->LoadPictures(folder);
        if (window_->GetPictureCount() == 0) {
            delete window_.data();
            return;
        }
        PlaceMarkers();
        if (PicturesWindowVisible.Get()) window_->Present();
    }

    void PlaceMarkers() {
        const auto icon = FindIconFile("MAPTECHPICTURE.BMP");
        const auto direction = FindIconFile("MAPTECHDIRECTION.BMP");
        for (int i = 0; i < window_->GetPictureCount(); ++i) {
            const TMaptechPictureInfo* picture = window_->GetPicture(i);
            const double bearing =
                GreatCircleDistanceBearing(picture->Position, picture->SecondPosition).ForwardAzimuth;
            TCvnMapObject& marker = view_.AddMapObject(PictureLayer);
            TCvnMapObject& arrow = view_.AddMapObject(DirectionLayer);
            if (icon) marker.SetIconFile(*icon);
            if (direction) {
                arrow.SetIconFile(*direction);
            } else {
                arrow.SetIcon(DirectionArrow());
            }
            arrow.SetRotation(view_.BearingToScreenAngle(picture->Position, bearing));
            for (TCvnMapObject* object : {&marker, &arrow}) {
                object->SetHint(picture->Title);
                object->SetPosition(picture->Position);
                object->OnClick = [this, picture] { window_->SelectPicture(picture); };
                object->OnDblClick = [picture] { ShowPicture(picture->FileName); };
                object->SetHidden(!window_->IsShownOnChart());
                markers_.push_back(object);
            }
        }
    }

    AppContext& app_;
    TCvnMap& view_;
    QPointer<TMaptechPicturesForm> window_;
    std::vector<TCvnMapObject*> markers_;
};

}  // namespace

void AddBsbExtras(AppContext& app) {
    if (!GetAppProfile().HasFeature(Feature::BsbCharts)) return;
    // The markers of facilities and pictures answer a click where the user looks at the chart.
    app.Get<TMapModes>().KeepLayersActive(MarineLayer | PictureLayer | DirectionLayer, {MapMode::Zoom, MapMode::Grab});
    auto& facilities = app.Own<TMarineFacilitiesOnMap>(app);
    app.Commands
        .Add(Menu::Places, "BsbFacilities", Translate("F0100682", "BSB Marine Facilities..."),
             [&facilities] { ReportErrors([&] { facilities.Toggle(); }); })
        .CheckedWhen([&facilities] { return facilities.Shown(); });
    auto& pictures = app.Own<TChartPicturesOnMap>(app);
    app.Commands
        .Add(Menu::Places, "BsbPictures", Translate("F0100681", "BSB Pictures"), [&pictures] { pictures.Toggle(); })
        .EnabledWhen([&pictures] { return pictures.Exists(); });
}
