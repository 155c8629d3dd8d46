/*
 * Keeps the vessel's picture and course vector in step with the GPS receiver, and moves the view
 * after them while centring is on GPS. Each new fix first places the vessel and then, unless
 * another map is about to open, brings it into view. Placing has to come first, because it finds
 * out whether the course vector is long, which keeping in view then reads.
 */
#include "app/vessel/vessel_follower.h"

#include <QPainter>

#include "core/geo/great_circle.h"
#include "core/profile/icon_files.h"
#include "gps/gps_receiver.h"
#include "gps/gps_settings.h"
#include "mapview/map_view.h"

namespace {

constexpr std::uint32_t VesselLayer = 1;
constexpr double KmPerHourInMetresPerSecond = 3.6;

/// An arrowhead that points up; grey when the position can no longer be trusted.
QImage VesselPicture(bool current, double pixelRatio) {
    constexpr int Size = 32;
    // At a pixel ratio of 2 the image has 64 by 64 pixels, while the painter still works in 32 by
    // 32 units.
    QImage picture(QSize(Size, Size) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPolygonF arrow{{16, 3}, {25, 27}, {16, 22}, {7, 27}};
    // The dark line reaches 2 units beyond the edge and the white one drawn over it 1, so a dark
    // rim of 1 unit remains.
    painter.setPen(QPen(QColor(0, 0, 0, 150), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolygon(arrow);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(current ? QColor(225, 45, 35) : QColor(140, 140, 140));
    painter.drawPolygon(arrow);
    return picture;
}

}  // namespace

TVesselFollower::TVesselFollower(const TGpsReceiver& receiver, TCvnMap& view)
    : receiver_(receiver), view_(view), vessel_(view.AddMapObject(VesselLayer)) {
    vessel_.SetAlwaysShown(true);
    vessel_.SetShownBesideMap(true);
    RefreshLook();
    connect(&receiver, &TFixSource::OnLocationChanged, this, &TVesselFollower::HandleGpsLocation);
    connect(&receiver, &TGpsReceiver::OnStateChanged, this, &TVesselFollower::RefreshLook);
    connect(&view, &TCvnMap::OnUpdateCompass, this, &TVesselFollower::PlaceVessel);
    connect(&view, &TCvnMap::OnMapChange, this, [this] {
        PlaceVessel();
        if (receiver_.IsFixCurrent()) KeepInView();
    });
}

TVesselFollower::~TVesselFollower() {
    // The object lives in the view, so the view has to outlive the follower.
    view_.DeleteMapObject(&vessel_);
}

void TVesselFollower::SetCentring(CentreOn centring) {
    centring_ = centring;
    // Only GPS is remembered: Track and Route are saved as false, and the next follower then
    // starts with Nothing.
    CenterGps.Set(centring == CentreOn::Gps);
    if (receiver_.IsFixValid()) KeepInView();
}

void TVesselFollower::RefreshLook() {
    const bool current = receiver_.IsFixCurrent();
    const auto chosen = current ? FindIconFile(PositionIconFile.Get()) : std::nullopt;
    const QImage picture = chosen ? LoadIconDib(*chosen) : QImage();
    vessel_.SetIcon(picture.isNull() ? VesselPicture(current, view_.devicePixelRatioF()) : picture);
    // Only a live boat takes the symbols' ink: one whose fix is lost stays grey, only dimmed, so that it never looks
    // live by night or at dusk.
    vessel_.SetIconInk(current ? std::optional(TInkRole::Symbol) : std::nullopt);
    view_.CourseProjection().SetColor(CourseProjectionColor.Get());
    view_.CourseProjection().SetVisible(CourseProjectionEnabled.Get());
    PlaceVessel();
}

void TVesselFollower::HandleGpsLocation() {
    PlaceVessel();
    // If another map does open, the handler of OnMapChange brings a current fix into view
    // afterwards.
    if (centring_ == CentreOn::Gps && LoadsMapFor && LoadsMapFor(receiver_.Fix().Location)) return;
    KeepInView();
}

void TVesselFollower::PlaceVessel() {
    // Without a fix age there is no position to show; an outdated fix is still placed, but without
    // its vector.
    if (!receiver_.FixAge()) return;
    const TGpsFix& fix = receiver_.Fix();
    vessel_.SetPosition(fix.Location);
    vessel_.SetRotation(view_.BearingToScreenAngle(fix.Location, fix.Course));
    vessel_.SetHidden(false);
    longVector_ = view_.SetCourseProjection(fix.Location, receiver_.IsFixCurrent() ? Ahead() : InvalidLatLong);
}

void TVesselFollower::KeepInView() {
    if (centring_ != CentreOn::Gps) return;
    const TGpsFix& fix = receiver_.Fix();
    // The end of the vector leads the view only while the vector is short and ends on the map.
    if (const TLatLong ahead = Ahead(); CourseVectorEnabled.Get() && !longVector_ && view_.IsPositionOnMap(ahead)) {
        view_.KeepPositionInView(ahead);
        // A short vector can still reach from outside the view into its middle.
        const auto point = view_.LatLonToScreen(fix.Location);
        if (point && view_.Projection().Viewport().contains(*point)) return;
    }
    view_.KeepPositionInViewAhead(fix.Location, fix.Course);
}

TLatLong TVesselFollower::Ahead() const {
    const TGpsFix& fix = receiver_.Fix();
    // At 18 km/h and 60 seconds this gives 18 / 3.6 * 60 = 300 metres.
    const double metres = fix.Speed / KmPerHourInMetresPerSecond * CourseVectorSeconds.Get();
    const TLatLong ahead = RhumbLineDestination(fix.Location, metres, fix.Course);
    return IsValidLatLong(ahead) ? ahead : fix.Location;
}
