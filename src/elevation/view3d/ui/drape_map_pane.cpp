#include "elevation/view3d/ui/drape_map_pane.h"

#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "core/ui/tool_cursors.h"
#include "mapview/map_view.h"
#include "mapview/paint/map_layer.h"

/// Draws the camera's marker over the map, turned as the camera looks across the map's pixels.
class TDrapeMapPane::TCameraLayer : public TMapLayer {
public:
    explicit TCameraLayer(const TTerrainScene& scene) : TMapLayer(TLayerOrder::Decorations), scene_(scene) {}

    void Show(bool on) {
        shown_ = on;
        emit OnChange();
    }
    void Moved() { emit OnChange(); }

    std::optional<std::pair<QPointF, double>> Marker(const TMapProjection& projection) const {
        if (!shown_ || !scene_.HasDrape()) return std::nullopt;
        const QVector3D camera = scene_.CameraPosition();
        const QVector3D ahead = camera + scene_.ViewDirection().toVector2D().normalized().toVector3D() * 10;
        // Off the map, as over the drape's margin, the camera has no place on it.
        const TLatLong position = scene_.SceneToLatLon(camera.x(), camera.y());
        if (!projection.IsOnMap(position)) return std::nullopt;
        const auto at = projection.ToDevice(position);
        const auto towards = projection.ToDevice(scene_.SceneToLatLon(ahead.x(), ahead.y()));
        if (!at || !towards || *at == *towards) return std::nullopt;
        const QPointF step = *towards - *at;
        // Clockwise from the view's up, as the marker turns.
        return std::pair(*at, std::atan2(step.x(), -step.y()) * 180 / std::numbers::pi);
    }

    void Paint(QPainter& painter, const TMapProjection& projection) override {
        const auto marker = Marker(projection);
        if (!marker) return;
        marker_.TurnTo(marker->second);
        const QImage& picture = marker_.Picture();
        painter.drawImage(marker->first - QPointF(picture.width() / 2.0, picture.height() / 2.0), picture);
    }

private:
    const TTerrainScene& scene_;
    TCameraMarker marker_;
    bool shown_ = true;
};

TDrapeMapPane::TDrapeMapPane(const TMapKinds& kinds, TTerrainScene& scene, QWidget* parent)
    : QWidget(parent), scene_(scene), camera_(std::make_unique<TCameraLayer>(scene)) {
    setObjectName("DrapeMap");
    // As the drape seen from above, whose place it takes.
    setMinimumSize(180, 150);
    view_ = new TCvnMap(kinds, this);
    view_->setObjectName("DrapeMapView");
    view_->Layers().Add(*camera_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(view_);
    connect(view_, &TCvnMap::OnDblClick, this, [this] { FollowMapCentre(); });
    // With the hand, dragging the map carries the camera along; the pane's own moves do not come back here.
    connect(view_, &TCvnMap::OnViewChanged, this, [this] {
        if (dragging_ && !moving_) FollowMapCentre();
    });
    SetDragging(true);
    // The hand is drawn in the colours of the display mode.
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, [this] { SetDragging(dragging_); });
    connect(&scene_, &TTerrainScene::CameraChanged, this, &TDrapeMapPane::CameraMoved);
    connect(&scene_, &TTerrainScene::Changed, camera_.get(), &TCameraLayer::Moved);
}

TDrapeMapPane::~TDrapeMapPane() {
    // The view goes first, and says nothing on its way: the window's scene may have gone already.
    view_->disconnect(this);
    view_->Layers().Remove(*camera_);
    delete view_;
}

void TDrapeMapPane::Open(const TCvnMapInfo* record, const QString& fileName, const TLatLong& centre) {
    moving_ = true;
    const auto settled = qScopeGuard([this] { moving_ = false; });
    if (record) {
        view_->OpenMapRecord(*record);
    } else if (view_->GetMapFileName() != fileName) {
        view_->OpenFile(fileName);
    }
    view_->CenterOn(centre);
}

void TDrapeMapPane::ShowMarker(bool on) {
    camera_->Show(on);
}

void TDrapeMapPane::SetDragging(bool on) {
    dragging_ = on;
    // The view's own grab pans it under the left button, with the closed hand while it does.
    view_->SetMouseMode(on ? TMouseTool::Grab : TMouseTool::None);
    view_->setCursor(on ? ToolCursor(MapCursor::GrabOpen) : QCursor(Qt::ArrowCursor));
    view_->setToolTip(
        on ? Translate("3D00172",
                       "The 2D map; drag it to carry the camera along, or double-click to carry it to its centre")
           : Translate("3D00173", "The 2D map; double-click to carry the camera to its centre"));
}

void TDrapeMapPane::FollowCamera(bool on) {
    following_ = on;
    CameraMoved();
}

void TDrapeMapPane::FollowMapCentre() {
    if (!scene_.HasDrape() || !view_->HasMap()) return;
    const QPointF target = scene_.LatLonToScene(view_->GetCenter());
    const QVector3D camera = scene_.CameraPosition();
    // Within a pixel of the camera is where it already is.
    if (std::abs(target.x() - camera.x()) < 1 && std::abs(target.y() - camera.y()) < 1) return;
    moving_ = true;
    const auto settled = qScopeGuard([this] { moving_ = false; });
    scene_.MoveCamera(true, false, std::nearbyint(target.x()), std::nearbyint(target.y()), 0);
}

std::optional<std::pair<QPointF, double>> TDrapeMapPane::Marker() const {
    return camera_->Marker(view_->Projection());
}

void TDrapeMapPane::CameraMoved() {
    if (!following_ || moving_ || !scene_.HasDrape() || !view_->HasMap() || isHidden()) return;
    moving_ = true;
    const auto settled = qScopeGuard([this] { moving_ = false; });
    view_->CenterOn(scene_.GetCameraLocation());
}
