#include "mapview/ui/plot_marker.h"

#include <QPainter>

#include "core/profile/app_profile.h"
#include "core/profile/icon_files.h"
#include "geodesy/text/location_text.h"
#include "mapview/map_view.h"

namespace {

/// A layer that no mouse mode makes active, so that the marker never takes a click from the map.
constexpr std::uint32_t PlotLayer = 1U << 31;

/// A red ring round a dot, for when the icons folder has no picture for the marker.
QImage DrawTarget() {
    constexpr int Side = 24;
    constexpr int Density = 4;
    const QColor red(214, 40, 40);
    QImage picture(Side * Density, Side * Density, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(Density);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(Side / 2.0, Side / 2.0);
    for (const QPen& pen : {QPen(Qt::white, 5), QPen(red, 2.5)}) {
        painter.setPen(pen);
        painter.drawEllipse(QPointF(), 9, 9);
        painter.drawEllipse(QPointF(), 1, 1);
    }
    return picture;
}

TCvnMapObject& MakeMarker(TCvnMap& view) {
    TCvnMapObject& marker = view.AddMapObject(PlotLayer);
    for (const QString& name : {GetAppProfile().PlotIconFile, QString("PLOT.BMP"), QString("HIST.BMP")}) {
        if (const auto path = marker.Icon().isNull() ? FindIconFile(name) : std::nullopt) marker.SetIconFile(*path);
    }
    if (marker.Icon().isNull()) marker.SetIcon(DrawTarget());
    marker.SetCaptionPosition(TCaptionPosition::Right);
    marker.SetCaptionColor(Qt::white);
    return marker;
}

}  // namespace

void TPlotMarker::Plot(const TLatLong& where, const QString& named, bool goTo) {
    // Copies: opening a map for it may ask the user, and the caller's line or list may change meanwhile.
    const TLatLong position = where;
    const QString caption = named;
    for (const auto& prepare : BeforePlot) prepare(position);
    if (!marker_) marker_ = &MakeMarker(view_);
    marker_->SetPosition(position);
    marker_->SetHint(FormatLocation(position));
    marker_->SetCaption(caption);
    marker_->SetHidden(false);
    marker_->SetAlwaysShown(true);
    if (goTo) view_.KeepPositionInView(position);
}

void TPlotMarker::GoTo(const TLatLong& where) {
    const TLatLong position = where;
    for (const auto& prepare : BeforePlot) prepare(position);
    view_.CenterOn(position);
}

void TPlotMarker::Hide() {
    if (marker_) marker_->SetHidden(true);
}
