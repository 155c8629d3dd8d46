#include "mapview/tracks/track_layer.h"

#include <QFontInfo>

#include "mapview/paint/map_painting.h"
#include "mapview/tracks/stamp_sheet.h"
#include "mapview/tracks/track_cache.h"
#include "platform/format.h"

namespace {

/// With more vertices in a frame of the screen than this, the tracks are stamped rather than stroked.
constexpr std::size_t MostStroked = 2000;
/// From here on, drawing the tracks costs more than laying a picture of them over the map.
constexpr std::size_t ManyVertices = 300;
/// More numbers of one track than this in view would only cover each other.
constexpr std::size_t MostLabels = 1000;
/// How far a label reaches from its point, in screen pixels.
constexpr double LabelReach = 60;

struct TOutline {
    const TMapTrack& Track;
    std::span<const TTrackVertex> Vertices;
};

/// The vertices that carry a marker or a number and lie at most `margin` outside the viewport.
std::vector<TTrackVertex> MarkedVertices(const TOutline& outline, const TMapProjection& projection, double margin) {
    const QRectF area = projection.Viewport().adjusted(-margin, -margin, margin, margin);
    std::vector<TTrackVertex> marked;
    std::ranges::copy_if(outline.Vertices, std::back_inserter(marked), [&](const TTrackVertex& vertex) {
        return vertex.Index != TTrackVertex::Unmarked && area.contains(vertex.Point);
    });
    return marked;
}

void Stroke(QPainter& painter, const TMapProjection& projection, const TOutline& outline) {
    const TMapTrack& track = outline.Track;
    if (track.LineWidth() > 0) {
        constexpr double Gap = std::numeric_limits<double>::quiet_NaN();
        std::vector<QPointF> points;
        for (const TTrackVertex& vertex : outline.Vertices) {
            if (!vertex.Joined) points.emplace_back(Gap, Gap);
            points.push_back(vertex.Point);
        }
        QPen pen = MapPen(projection, track.LineColor(), track.LineWidth());
        pen.setColor(projection.LineInk(track.LineColor(), track.InkRole()));
        painter.setPen(pen);
        DrawPolyline(painter, projection.Viewport(), points);
    }
    if (track.MarkerSize() > 0) {
        const double side = track.MarkerSize() * projection.SymbolScale();
        const QColor fill = projection.LineInk(track.FillColor(), track.InkRole());
        for (const TTrackVertex& vertex : MarkedVertices(outline, projection, side)) {
            const QPoint corner = (vertex.Point - QPointF(side, side) / 2).toPoint();
            painter.fillRect(QRectF(corner, QSizeF(side, side)), fill);
        }
    }
}

void Stamp(TStampSheet& sheet, const TMapProjection& projection, const TOutline& outline) {
    const auto& [track, vertices] = outline;
    const double scale = projection.SymbolScale();
    if (track.LineWidth() > 0)
        sheet.DrawLines(vertices, projection.LineInk(track.LineColor(), track.InkRole()), track.LineWidth() * scale);
    if (track.MarkerSize() > 0)
        sheet.DrawMarkers(vertices, projection.LineInk(track.FillColor(), track.InkRole()), track.MarkerSize() * scale);
}

void Label(QPainter& painter, const TMapProjection& projection, const TOutline& outline, const TRouteLabels& labels) {
    const double scale = projection.SymbolScale();
    const std::vector<TTrackVertex> marked = MarkedVertices(outline, projection, LabelReach * scale);
    // A screen leaves a crowd of numbers out; paper has room for every one.
    if (marked.size() > MostLabels && projection.Medium() != TMapMedium::Paper) return;
    const TPainterState state(painter);
    QFont font = labels.Font;
    font.setPixelSize(QFontInfo(font).pixelSize());
    painter.setFont(font);
    painter.scale(scale, scale);
    const double half = outline.Track.MarkerSize() / 2.0;
    const QColor letters = projection.LineInk(labels.TextColor, TInkRole::Name);
    const QColor ground = projection.Ink(labels.Background);
    const QFontMetricsF metrics(painter.fontMetrics());
    for (const TTrackVertex& vertex : marked) {
        const QString text = FormatInvariant("%3.3d", vertex.Index + 1);
        const QPoint corner = (vertex.Point / scale + QPointF(half, -half)).toPoint();
        if (labels.Ground == TLabelGround::Outline) {
            DrawOutlinedText(painter, corner, text, letters, ground);
            continue;
        }
        // The same place as the outlined letters, which stand one pixel in from the rim.
        if (labels.Ground == TLabelGround::Solid) {
            painter.fillRect(QRectF(corner, QSizeF(metrics.horizontalAdvance(text) + 2, metrics.height() + 2)), ground);
        }
        painter.setPen(letters);
        painter.drawText(QPointF(corner) + QPointF(1, 1 + metrics.ascent()), text);
    }
}

}  // namespace

TTrackLayer::TTrackLayer() : TMapLayer(TLayerOrder::Tracks) {
    connect(this, &TMapLayer::OnChange, this, [this] { dragCache_.Discard(); });
}

TTrackLayer::~TTrackLayer() = default;

void TTrackLayer::Add(TMapTrack& track, bool first) {
    Remove(track);
    const auto entry =
        entries_.insert(first ? entries_.begin() : entries_.end(), {&track, std::make_unique<TTrackCache>()});
    connect(&track, &TMapTrack::OnPointsReplaced, this,
            [this, &track, cache = entry->Cache.get()](int start, int removed, int added) {
                cache->Replace(start, removed, added);
                if (!track.Hidden() && !OutOfSight(track, start, removed, added)) emit OnChange();
            });
    connect(&track, &TMapTrack::OnChange, this, &TMapLayer::OnChange);
    connect(&track, &QObject::destroyed, this, [this, gone = &track] { Forget(gone); });
    emit OnChange();
}

void TTrackLayer::Remove(TMapTrack& track) {
    track.disconnect(this);
    Forget(&track);
}

void TTrackLayer::Forget(const TMapTrack* track) {
    if (std::erase_if(entries_, [track](const TEntry& entry) { return entry.Track == track; }) > 0) emit OnChange();
}

std::vector<TMapTrack*> TTrackLayer::All() const {
    std::vector<TMapTrack*> tracks;
    std::ranges::transform(entries_, std::back_inserter(tracks), &TEntry::Track);
    return tracks;
}

void TTrackLayer::SetLabels(const TRouteLabels& labels) {
    labels_ = labels;
    emit OnChange();
}

void TTrackLayer::Paint(QPainter& painter, const TMapProjection& projection) {
    dragCache_.Paint(painter, projection, vertexCount_ > ManyVertices, std::bind_front(&TTrackLayer::Draw, this));
}

bool TTrackLayer::OutOfSight(const TMapTrack& track, int first, int removed, int added) const {
    // Across the date line a line is cut at the edges of the map, wherever its ends lie.
    if (!shown_ || removed != 0 || first + added != track.Count() || shown_->Plane()->IsGeographic()) return false;
    const TMapProjection& view = *shown_;
    const double margin = (LabelReach + std::max(track.LineWidth(), track.MarkerSize())) * view.SymbolScale();
    const QRectF near = view.Viewport().adjusted(-margin, -margin, margin, margin);
    // The new points and the one that their line starts from.
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    for (int i = std::max(first - 1, 0); i < track.Count(); ++i) {
        const TLatLong& location = track.Points()[i].Location;
        const auto onPlane = IsValidLatLong(location) ? view.Plane()->ToPlane(location) : std::nullopt;
        if (!onPlane) continue;
        const QPointF point = view.PlaneToDevice().map(*onPlane);
        left = std::min(left, point.x());
        top = std::min(top, point.y());
        right = std::max(right, point.x());
        bottom = std::max(bottom, point.y());
    }
    return right < near.left() || left > near.right() || bottom < near.top() || top > near.bottom();
}

void TTrackLayer::Draw(QPainter& painter, const TMapProjection& projection) {
    if (projection.Medium() == TMapMedium::Screen) shown_ = projection;
    std::vector<TOutline> outlines;
    vertexCount_ = 0;
    for (const auto& [track, cache] : entries_) {
        if (track->Hidden()) continue;
        // On paper a lone point is the mark of a line, and a track without lines prints nothing for it.
        if (projection.Medium() == TMapMedium::Paper && track->LineWidth() <= 0 && track->Count() == 1) continue;
        const double margin =
            (LabelReach + std::max(track->LineWidth(), track->MarkerSize())) * projection.SymbolScale();
        const auto vertices = cache->Outline(*track, projection, margin);
        if (!vertices.empty()) outlines.push_back({*track, vertices});
        vertexCount_ += vertices.size();
    }

    if (vertexCount_ > MostStroked && projection.Medium() == TMapMedium::Screen) {
        // A painter clipped to a part of the view, which a closed menu exposed, gets a sheet of that part.
        const QRectF area = painter.hasClipping() ? projection.Viewport() & painter.clipBoundingRect().toAlignedRect()
                                                  : projection.Viewport();
        if (area.isEmpty()) return;
        TStampSheet sheet(sheet_, area, painter.device()->devicePixelRatioF());
        for (const TOutline& outline : outlines) Stamp(sheet, projection, outline);
        painter.drawImage(area.topLeft(), sheet_);
    } else {
        for (const TOutline& outline : outlines) Stroke(painter, projection, outline);
    }
    for (const TOutline& outline : outlines) {
        if (labels_.Show && outline.Track.NumberPoints()) Label(painter, projection, outline, labels_);
    }
}
