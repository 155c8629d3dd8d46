#include "vector/img/img_drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <map>
#include <span>
#include <tuple>
#include <unordered_map>

#include "mapview/paint/map_projection.h"
#include "platform/numbers.h"
#include "vector/img/img_file.h"
#include "vector/img/img_labels.h"
#include "vector/img/img_query.h"
#include "vector/img/img_styles.h"

namespace {

/// Room for the halo around a label's text.
constexpr double SpriteMargin = 2;
constexpr std::size_t MaxLabelSprites = 4000;
constexpr std::size_t MaxTextSizes = 20000;
/// Device pixels.
constexpr double BandHeight = 64;

/// The place of a point within its pixel, in quarters.
QPointF Phase(const QPointF& point) {
    return {std::round((point.x() - std::floor(point.x())) * 4) / 4,
            std::round((point.y() - std::floor(point.y())) * 4) / 4};
}

QPoint Floor(const QPointF& point) {
    return {int(std::floor(point.x())), int(std::floor(point.y()))};
}

QRect TurnedBounds(const QRectF& text, double angle, const QPointF& origin) {
    QTransform turn;
    turn.translate(origin.x(), origin.y());
    turn.rotate(angle);
    turn.translate(-origin.x(), -origin.y());
    return turn.mapRect(text).toAlignedRect();
}

/// The pens, brushes and fonts of one pass, made once each.
class TStyleCache {
public:
    TStyleCache(const TCvnGarminResources& resources, const TMapProjection& projection, TImgTextSizes* sizes)
        : resources_(resources), projection_(projection), sizes_(sizes) {}

    std::optional<QPen> Pen(int index, int alpha) { return Thinned<TCvnPen>(pens_, index, alpha); }
    std::optional<QBrush> Brush(int index, int alpha) { return Thinned<TCvnBrush>(brushes_, index, alpha); }
    const TCvnVectorFont* Font(int index) const { return resources_.GetStyleAs<TCvnVectorFont>(index); }
    /// Width and height of a text in a font.
    QSize Measure(int index, const QString& text) {
        const TImgTextKey key{index, projection_.SymbolScale(), text};
        if (sizes_) {
            if (const auto found = sizes_->find(key); found != sizes_->end()) return found->second;
            if (sizes_->size() > MaxTextSizes) sizes_->clear();
        }
        // In the very font that the label is drawn in, so that its room is that of its text.
        const QFontMetrics metrics =
            *Cached(metrics_, index, 0, [&] { return QFontMetrics(Font(index)->For(projection_)); });
        const QSize size(metrics.horizontalAdvance(text), metrics.height());
        if (sizes_) sizes_->emplace(key, size);
        return size;
    }

private:
    /// The pen or brush of a style at the given opacity; none when the resources have no such style.
    template <class Style, class Value>
    std::optional<Value> Thinned(std::vector<std::pair<std::pair<int, int>, Value>>& cache, int index, int alpha) {
        const Style* style = resources_.GetStyleAs<Style>(index);
        if (!style) return std::nullopt;
        return Cached(cache, index, alpha, [&] {
            Style thinned = *style;
            thinned.Opacity = alpha;
            return thinned.For(projection_);
        });
    }
    template <class Value, class Make>
    static std::optional<Value> Cached(std::vector<std::pair<std::pair<int, int>, Value>>& cache, int index, int alpha,
                                       Make make) {
        const auto key = std::pair(index, alpha);
        for (const auto& [k, value] : cache) {
            if (k == key) return value;
        }
        cache.emplace_back(key, make());
        return cache.back().second;
    }

    const TCvnGarminResources& resources_;
    const TMapProjection& projection_;
    std::vector<std::pair<std::pair<int, int>, QPen>> pens_;
    std::vector<std::pair<std::pair<int, int>, QBrush>> brushes_;
    std::vector<std::pair<std::pair<int, int>, QFontMetrics>> metrics_;
    TImgTextSizes* sizes_;
};

/// The drawing of phases of one map. Without `objects` it only collects the labels, without `labels` it only draws.
class TImgPainter {
public:
    TImgPainter(TGarminImgFile& file, QPainter* objects, const TMapProjection& projection, double scale,
                TCvnGarminScreenLabels* labels, int phase)
        : file_(file),
          labels_(labels),
          objects_(objects),
          projection_(projection),
          scale_(scale),
          styles_(*file.Resources(), projection, labels ? file.TextSizes(phase) : nullptr),
          rect_(projection.Viewport().toAlignedRect()),
          geographic_(projection.Plane()->IsGeographic()),
          toDevice_(projection.PlaneToDevice()) {}

    /// Draws the phases (`TImgPhase` bits) of one level, in the subdivisions from `groups.first` to before
    /// `groups.second`.
    void Run(int zoom, int phases, std::pair<int, int> groups);

private:
    QPointF ToDevice(const QPointF& lonLat) const {
        if (geographic_) return toDevice_.map(lonLat);
        return projection_.ToDevice(TLatLong{lonLat.y(), lonLat.x()}).value_or(QPointF(qQNaN(), qQNaN()));
    }
    /// Converts, dropping points within `PixelStep` of the last kept one.
    const QPolygonF& Convert(const std::vector<QPointF>& vertices);
    void DrawArea(const TCvnGarminPolygon& area);
    /// First the frames of all lines, then the lines themselves with their labels.
    void DrawLine(const TCvnGarminPolyline& line, bool frames);
    void DrawPoint(const TCvnGarminPoint& point);
    void PlaceLineLabel(const TCvnGarminResource& resource, const QString& text);
    void Collect(const TCvnGarminResource& resource, const QString& text, const QRect& rect);

    TGarminImgFile& file_;
    TCvnGarminScreenLabels* labels_;
    QPainter* objects_;
    const TMapProjection& projection_;
    double scale_;
    TStyleCache styles_;
    QRect rect_;
    bool geographic_;
    QTransform toDevice_;
    /// Consecutive objects of one style are drawn as one path, which the painter rasterises many times faster.
    struct TBatch {
        const TCvnGarminResource* Style = nullptr;
        bool Frames = false;
        QPainterPath Path;
        std::optional<QPen> Pen;
        std::optional<QBrush> Brush;
        /// The objects by the band of the device they begin in. The painter rasterises a path band by band, each
        /// band going over the whole path again, so paths that each cover few bands are many times faster.
        std::map<int, QPainterPath> Bands;
        /// Translucent objects stay in one path, so that where they overlap they are not laid on twice.
        bool Banded = true;
        /// The labels of the batch's lines, laid over them.
        std::vector<TCvnGarminLabel> Labels;
    };
    QPainterPath& BandOf(const QPolygonF& shape);
    void Batch(const TCvnGarminResource* style, bool frames, const std::optional<QPen>& pen,
               const std::optional<QBrush>& brush);
    void Flush();
    const QImage& PointSprite(const TCvnGarminResource& resource);

    QPolygonF screen_;
    TBatch batch_;
    std::vector<std::pair<const TCvnGarminResource*, QImage>> sprites_;
};

void TImgPainter::Batch(const TCvnGarminResource* style, bool frames, const std::optional<QPen>& pen,
                        const std::optional<QBrush>& brush) {
    if (batch_.Style == style && batch_.Frames == frames) return;
    Flush();
    batch_.Style = style;
    batch_.Frames = frames;
    batch_.Pen = pen;
    batch_.Brush = brush;
    batch_.Banded = (!pen || pen->brush().isOpaque()) && (!brush || brush->isOpaque());
}

QPainterPath& TImgPainter::BandOf(const QPolygonF& shape) {
    const double top = batch_.Banded && !shape.isEmpty() ? std::ranges::min(shape, {}, &QPointF::y).y() : 0;
    QPainterPath& path = batch_.Bands[std::isfinite(top) ? int(std::clamp(top / BandHeight, -1e6, 1e6)) : 0];
    path.setFillRule(Qt::WindingFill);
    return path;
}

/// An opaque solid outline at least a pixel wide covers the stair steps of an aliased fill, which is several times
/// faster to rasterise.
bool CoversEdges(const std::optional<QPen>& pen) {
    return pen && pen->style() == Qt::SolidLine && pen->color().alpha() == 255 && pen->widthF() >= 1;
}

void TImgPainter::Flush() {
    if (!objects_) return;
    QPainter& objects = *objects_;
    const bool aliasedFill = batch_.Brush && CoversEdges(batch_.Pen) && objects.testRenderHint(QPainter::Antialiasing);
    for (const auto& [band, path] : batch_.Bands) {
        if (aliasedFill) {
            objects.setPen(Qt::NoPen);
            objects.setBrush(*batch_.Brush);
            objects.setRenderHint(QPainter::Antialiasing, false);
            objects.drawPath(path);
            objects.setRenderHint(QPainter::Antialiasing, true);
            objects.setPen(*batch_.Pen);
            objects.setBrush(Qt::NoBrush);
        } else {
            objects.setPen(batch_.Pen.value_or(Qt::NoPen));
            objects.setBrush(batch_.Brush.value_or(Qt::NoBrush));
        }
        objects.drawPath(path);
    }
    if (!batch_.Labels.empty()) {
        objects.save();
        objects.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const TCvnGarminLabel& label : batch_.Labels) {
            file_.LineLabelSprites().Draw(objects, label, projection_, std::nullopt, file_.TextAlpha);
        }
        objects.restore();
    }
    batch_ = {};
}

const QImage& TImgPainter::PointSprite(const TCvnGarminResource& resource) {
    for (const auto& [style, sprite] : sprites_) {
        if (style == &resource) return sprite;
    }
    const auto pen = styles_.Pen(resource.PenIndex, file_.PointAlpha);
    const auto brush = styles_.Brush(resource.BrushIndex, file_.PointAlpha);
    const double r = resource.Radius * projection_.SymbolScale();
    const double width = pen ? pen->widthF() : 0;
    const qreal ratio = objects_->device() ? objects_->device()->devicePixelRatioF() : 1;
    const int side = Ceil(2 * r + width + 2);
    QImage sprite(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(ratio);
    sprite.fill(Qt::transparent);
    // The brush fills the circle: the default styles give points their colour there, around which their white pen
    // alone would be lost on the land.
    if (pen || brush) {
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen.value_or(Qt::NoPen));
        painter.setBrush(brush.value_or(Qt::NoBrush));
        painter.drawEllipse(QPointF(side / 2.0, side / 2.0), r, r);
    }
    sprites_.emplace_back(&resource, std::move(sprite));
    return sprites_.back().second;
}

const QPolygonF& TImgPainter::Convert(const std::vector<QPointF>& vertices) {
    screen_.clear();
    const double step = file_.PixelStep;
    for (const QPointF& vertex : vertices) {
        const QPointF point = ToDevice(vertex);
        if (!screen_.isEmpty() && std::abs(point.x() - screen_.back().x()) <= step &&
            std::abs(point.y() - screen_.back().y()) <= step)
            continue;
        screen_.append(point);
    }
    return screen_;
}

void TImgPainter::Run(int zoom, int phases, std::pair<int, int> range) {
    const auto& all = file_.Subdivisions();
    const auto at = [&](int i) { return all.begin() + std::clamp<std::ptrdiff_t>(i, 0, std::ssize(all)); };
    const std::span<const TGarminImgFileGroupDef> groups(at(range.first), at(std::max(range.first, range.second)));
    const TCvnGarminResources& resources = *file_.Resources();
    for (const TGarminImgFileGroupDef& group : groups) {
        if (group.ZoomLevel != zoom || !(phases & AreasPhase)) continue;
        for (const TCvnGarminPolygon& area : group.PolygonList) {
            if (file_.TakesArea(area) && !resources.IsHidden(TImgKind::Area, area.Code)) DrawArea(area);
        }
    }
    Flush();
    // The casings of all roads go below all their fills, so that crossings read as joins.
    for (const bool frames : {true, false}) {
        if (!(phases & (frames ? FramesPhase : LinesPhase))) continue;
        const bool minor = phases & (frames ? MinorFramesPhase : MinorLinesPhase);
        const bool major = phases & (frames ? MajorFramesPhase : MajorLinesPhase);
        for (const TGarminImgFileGroupDef& group : groups) {
            if (group.ZoomLevel != zoom) continue;
            for (const TCvnGarminPolyline& line : group.PolylineList) {
                // A line whose box misses the view still fills the land, but has nothing to draw here.
                if (!file_.TakesLine(line) || !LatLongBoxesIntersect(line.Box, file_.ViewBounds)) continue;
                if (!(resources.LinePriority(line.Code) < MajorLinePriority ? major : minor)) continue;
                DrawLine(line, frames);
            }
        }
        Flush();
    }
    for (const TGarminImgFileGroupDef& group : groups) {
        if (group.ZoomLevel != zoom || !(phases & PointsPhase)) continue;
        for (const TCvnGarminPoint& point : group.PointList) {
            if (file_.TakesPoint(point)) DrawPoint(point);
        }
    }
}

void TImgPainter::DrawArea(const TCvnGarminPolygon& area) {
    const TCvnGarminResource* resource = file_.Resources()->FindResourceOrDefault(TImgKind::Area, area.Code);
    if (!resource || !resource->InScale(scale_)) return;
    const QPolygonF& polygon = Convert(area.Vertices);
    const std::optional<QBrush> brush = styles_.Brush(resource->BrushIndex, file_.AreaAlpha);
    const std::optional<QPen> pen =
        resource->DrawFrames ? styles_.Pen(resource->PenIndex, file_.AreaAlpha) : std::nullopt;
    // A style that neither fills nor frames the area still names it.
    if (objects_ && (brush || pen)) {
        Batch(resource, false, pen, brush);
        // All rings turn one way, so that overlapping areas of one style fill as one under the winding rule.
        double twiceArea = 0;
        for (qsizetype i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            twiceArea += (polygon[j].x() - polygon[i].x()) * (polygon[j].y() + polygon[i].y());
        }
        QPainterPath& path = BandOf(polygon);
        if (twiceArea < 0) {
            path.moveTo(polygon.back());
            for (qsizetype i = polygon.size() - 2; i >= 0; --i) path.lineTo(polygon[i]);
            path.closeSubpath();
        } else {
            path.addPolygon(polygon);
            path.closeSubpath();
        }
    }
    const QString text = AreaLabelText(area.Code, area.Label);
    if (text.isEmpty() || !labels_ || !styles_.Font(resource->FontIndex)) return;
    const QSize size = styles_.Measure(resource->FontIndex, text);
    const QRectF box = polygon.boundingRect();
    if (rect_.width() <= size.width() || rect_.height() <= size.height() || box.width() <= size.width() ||
        box.height() <= size.height())
        return;
    const QPoint centre = box.center().toPoint();
    Collect(*resource, text, QRect(centre - QPoint(size.width() / 2, size.height() / 2), size));
}

void TImgPainter::DrawLine(const TCvnGarminPolyline& line, bool frames) {
    const TCvnGarminResource* resource = file_.Resources()->FindResourceOrDefault(TImgKind::Line, line.Code);
    if (!resource || !resource->InScale(scale_) || (frames && !resource->DrawFrames)) return;
    const std::optional<QPen> pen = styles_.Pen(frames ? resource->FramePenIndex : resource->PenIndex, file_.LineAlpha);
    const QString text = frames ? QString() : LineLabelText(line.Code, line.Label);
    const TCvnVectorFont* font = styles_.Font(resource->FontIndex);
    const bool labelled = !text.isEmpty() && font && font->Color.alpha() != 0 && file_.TextAlpha != 0;
    if (!objects_ || (!labelled && !pen)) return;
    const QPolygonF& polyline = Convert(line.Vertices);
    Batch(resource, frames, pen, std::nullopt);
    if (pen && !polyline.isEmpty()) {
        QPainterPath& path = BandOf(polyline);
        path.moveTo(polyline.front());
        for (qsizetype i = 1; i < polyline.size(); ++i) path.lineTo(polyline[i]);
    }
    if (labelled) PlaceLineLabel(*resource, text);
}

/// Along each chosen segment of the line just converted that is as long as the text, reading left to right; or, for
/// position 0, level at the centre of the line's box. Each goes with the line's batch, over its lines, and under
/// whatever is drawn after them.
void TImgPainter::PlaceLineLabel(const TCvnGarminResource& resource, const QString& text) {
    const QSize size = styles_.Measure(resource.FontIndex, text);
    const double w = size.width(), h = size.height();
    const auto add = [&](const QRect& rect, double angle, const QPointF& origin) {
        if (rect.isEmpty()) return;
        batch_.Labels.push_back(
            {rect, *styles_.Font(resource.FontIndex), text, angle, origin, resource.OpaqueBackground, resource.Box});
    };
    if (resource.LabelPosition == 0) {
        if (rect_.width() <= w || rect_.height() <= h) return;
        const QRect rect((screen_.boundingRect().center() - QPointF(w / 2, h / 2)).toPoint(), size);
        add(rect, 0, rect.topLeft());
        return;
    }
    if (resource.LabelPosition != 1 || screen_.size() < 2) return;
    qsizetype longest = 0;
    double longestSquared = 0;
    for (qsizetype i = 0; i + 1 < screen_.size(); ++i) {
        const QPointF d = screen_[i + 1] - screen_[i];
        if (const double squared = QPointF::dotProduct(d, d); squared > longestSquared) {
            longestSquared = squared;
            longest = i;
        }
    }
    if (longestSquared <= 0) return;
    const int mode = resource.VertexMode;
    for (qsizetype i = 0; i + 1 < screen_.size(); ++i) {
        const bool chosen = mode == 1   ? i == longest
                            : mode == 2 ? true
                            : mode == 3 ? i % 2 == 0
                                        : mode == 4 && i % 3 == 0;
        if (!chosen) continue;
        QPointF start = screen_[i], end = screen_[i + 1];
        if (end.x() < start.x()) std::swap(start, end);
        const QPointF d = end - start;
        const double length = std::hypot(d.x(), d.y());
        if (length < w || length <= 0 || !std::isfinite(length)) continue;
        const double angle = qRadiansToDegrees(std::atan2(d.y(), d.x()));
        const QPointF along = d / length;
        const QPointF normal(-along.y(), along.x());
        const QPointF origin = start + along * ((length - w) / 2) - normal * (h / 2);
        const QRect rect = TurnedBounds(QRectF(origin, QSizeF(w, h)), angle, origin);
        // Partly in view is enough: the part within is read.
        if (rect_.intersects(rect.adjusted(-1, -1, 1, 1))) add(rect, angle, origin);
    }
}

void TImgPainter::Collect(const TCvnGarminResource& resource, const QString& text, const QRect& rect) {
    TCvnGarminLabel label{rect, *styles_.Font(resource.FontIndex), text};
    label.Origin = rect.topLeft();
    labels_->AddLabel(label);
}

void TImgPainter::DrawPoint(const TCvnGarminPoint& point) {
    const TCvnGarminResource* resource = file_.Resources()->FindResourceOrDefault(TImgKind::Point, point.Code);
    if (!resource || !resource->InScale(scale_)) return;
    const QPointF at = ToDevice(point.Position);
    if (!std::isfinite(at.x())) return;
    const double scale = projection_.SymbolScale();
    QSizeF icon;
    if (!resource->Icon.isNull()) {
        icon = QSizeF(resource->Icon.size()) * scale;
        if (objects_) {
            objects_->setOpacity(file_.PointAlpha / 255.0);
            // Its bottom-left colour is the key of what is not the icon; the stored icon keeps it.
            objects_->drawImage(QRectF(at - QPointF(icon.width() / 2, icon.height() / 2), icon),
                                InkedImage(WithColorKey(resource->Icon), projection_));
            objects_->setOpacity(1);
        }
    } else if (resource->LabelPosition != 4 && objects_) {
        const QImage& sprite = PointSprite(*resource);
        const QSizeF size = sprite.deviceIndependentSize();
        objects_->drawImage(QPointF(Round(at.x() - size.width() / 2), Round(at.y() - size.height() / 2)), sprite);
    }
    const QString text = PointLabelText(point.Code, point.Label);
    if (text.isEmpty() || !labels_ || !styles_.Font(resource->FontIndex)) return;
    const QSize size = styles_.Measure(resource->FontIndex, text);
    const int w = size.width(), h = size.height();
    if (rect_.width() <= w || rect_.height() <= h || !QRectF(rect_).contains(at)) return;
    // Above and to the left the text keeps a pixel from the point itself, to the right and below a pixel from its
    // circle; beside an icon it keeps two pixels from the icon on every side.
    const int px = Round(at.x()), py = Round(at.y());
    const int r = Round(resource->Radius * scale);
    const bool iconic = !icon.isEmpty();
    const int cx = int(icon.width()) / 2 + 2, cy = int(icon.height()) / 2 + 2;
    const int halfW = Round(w / 2.0), halfH = Round(h / 2.0);
    QPoint origin;
    switch (resource->LabelPosition) {
        case 0: origin = {px - halfW, iconic ? py - h - cy : py - h - 1}; break;
        case 1: origin = {iconic ? px + cx : px + r + 1, py - halfH}; break;
        case 2: origin = {px - halfW, iconic ? py + cy : py + r + 1}; break;
        case 3: origin = {iconic ? px - w - cx : px - 1 - w, py - halfH}; break;
        case 4: origin = {px - halfW, py - halfH}; break;
        default: return;
    }
    Collect(*resource, text, QRect(origin, size));
}

}  // namespace

bool TCvnGarminScreenLabels::AddLabel(const TCvnGarminLabel& label) {
    if (label.Text.isEmpty() || label.Font.Color.alpha() == 0 || label.Rect.isEmpty()) return false;
    labels_.push_back(label);
    placed_ = false;
    return true;
}

void TCvnGarminScreenLabels::Place() {
    if (placed_) return;
    placed_ = true;
    if (!CollisionCheck) return;
    // Cells of the device, each listing the placed labels that reach into it.
    constexpr int Cell = 64;
    std::unordered_map<std::int64_t, std::vector<QRect>> cells;
    const auto each = [&](const QRect& rect, const auto& visit) {
        for (int y = rect.top() / Cell - 1; y <= rect.bottom() / Cell; ++y) {
            for (int x = rect.left() / Cell - 1; x <= rect.right() / Cell; ++x) {
                if (visit(cells[std::int64_t(y) << 32 | std::uint32_t(x)])) return true;
            }
        }
        return false;
    };
    std::vector<TCvnGarminLabel> placed;
    for (TCvnGarminLabel& label : labels_) {
        // A pixel more on each side, so that a label that only touches one already placed gives way too.
        const QRect touching = label.Rect.adjusted(-1, -1, 1, 1);
        const bool collides = each(touching, [&](const std::vector<QRect>& taken) {
            return std::ranges::any_of(taken, [&](const QRect& other) { return other.intersects(touching); });
        });
        if (collides) continue;
        each(label.Rect, [&](std::vector<QRect>& taken) {
            taken.push_back(label.Rect);
            return false;
        });
        placed.push_back(std::move(label));
    }
    labels_ = std::move(placed);
}

TImgLabelSprites::TSprite TImgLabelSprites::Sprite(const TCvnGarminLabel& label, const TMapProjection& projection,
                                                   std::optional<QColor> halo, int opacity, qreal ratio) {
    const TCvnVectorFont& font = label.Font;
    const QColor ink = projection.Ink(font.Color);
    const QPointF phase = label.Angle == 0 ? QPointF() : Phase(label.Origin);
    const TSpriteKey key{label.Text,
                         font.Name,
                         font.Size,
                         font.Style,
                         ink.rgba(),
                         opacity,
                         halo ? std::optional(projection.Ink(*halo).rgba()) : std::nullopt,
                         ratio,
                         projection.SymbolScale(),
                         label.Angle,
                         phase.x(),
                         phase.y(),
                         label.Background,
                         label.Box};
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = sprites_.find(key); found != sprites_.end()) return found->second;
    }
    TSprite sprite = Make(label, projection, halo, opacity, ratio);
    const std::lock_guard lock(mutex_);
    // Kept across frames, within reason.
    if (sprites_.size() > MaxLabelSprites) sprites_.clear();
    sprites_.emplace(key, sprite);
    return sprite;
}

TImgLabelSprites::TSprite TImgLabelSprites::Make(const TCvnGarminLabel& label, const TMapProjection& projection,
                                                 std::optional<QColor> halo, int opacity, qreal ratio) {
    const TCvnVectorFont& font = label.Font;
    QImage measure(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter probe(&measure);
    TCvnVectorFont thinned = font;
    thinned.Opacity = opacity;
    thinned.Select(probe, projection);
    const QFontMetricsF metrics(probe.font());
    const QFont chosen = probe.font();
    const QPen textPen = probe.pen();
    probe.end();
    const double margin = SpriteMargin * projection.SymbolScale();
    const QSizeF size(metrics.horizontalAdvance(label.Text) + 2 * margin, metrics.height() + 2 * margin);
    QImage sprite((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(ratio);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(chosen);
    const QPointF baseline(margin, margin + metrics.ascent());
    if (label.Background || label.Box) {
        const QRectF ground(margin, margin, metrics.horizontalAdvance(label.Text), metrics.height());
        QColor white = projection.Ink(Qt::white), black = projection.Ink(Qt::black);
        white.setAlpha(opacity);
        black.setAlpha(opacity);
        if (label.Background) painter.fillRect(ground, white);
        if (label.Box) {
            painter.setPen(QPen(black, projection.SymbolScale()));
            painter.drawRect(ground);
        }
    }
    if (halo) {
        // The halo stays whole, so that a faded label still reads over the map.
        painter.setPen(projection.Ink(*halo));
        const double step = projection.SymbolScale();
        for (const QPointF offset : {QPointF(-1, -1), QPointF(0, -1), QPointF(1, -1), QPointF(1, 0), QPointF(-1, 0),
                                     QPointF(-1, 1), QPointF(0, 1), QPointF(1, 1)}) {
            painter.drawText(baseline + offset * step, label.Text);
        }
    }
    painter.setPen(textPen);
    painter.drawText(baseline, label.Text);
    painter.end();
    if (label.Angle == 0) return {std::move(sprite), -QPoint(Round(margin), Round(margin))};
    // Turned once here, at the label's place within its pixel, so that every frame lays it down as a plain copy.
    QTransform turn;
    turn.translate(Phase(label.Origin).x(), Phase(label.Origin).y());
    turn.rotate(label.Angle);
    const QRectF unturned(QPointF(-margin, -margin), sprite.deviceIndependentSize());
    const QRect bounds = turn.mapRect(unturned).toAlignedRect();
    QImage turned(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    turned.setDevicePixelRatio(ratio);
    turned.fill(Qt::transparent);
    QPainter turner(&turned);
    turner.setRenderHint(QPainter::SmoothPixmapTransform);
    turner.translate(-bounds.topLeft());
    turner.setTransform(turn, true);
    turner.drawImage(unturned.topLeft(), sprite);
    turner.end();
    return {std::move(turned), bounds.topLeft()};
}

QPoint TImgLabelSprites::Place(const TCvnGarminLabel& label) {
    return label.Angle == 0 ? QPoint(Round(label.Origin.x()), Round(label.Origin.y())) : Floor(label.Origin);
}

void TImgLabelSprites::Draw(QPainter& painter, const TCvnGarminLabel& label, const TMapProjection& projection,
                            std::optional<QColor> halo, int opacity) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const TSprite sprite = Sprite(label, projection, halo, opacity, ratio);
    painter.drawImage(Place(label) + sprite.Offset, sprite.Image);
}

void TCvnGarminScreenLabels::DrawLabels(QPainter& painter, const TMapProjection& projection, std::optional<QColor> halo,
                                        int alpha, TLabelShare share, const QRectF& bounds) {
    Place();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Without the collision check labels may overlap, so the two shares keep the order of all: the first share ends
    // before the first label that reaches beyond the bounds.
    bool leading = true;
    for (const TCvnGarminLabel& label : labels_) {
        // The text alpha thins each label once, here.
        const TImgLabelSprites::TSprite sprite = sprites_.Sprite(label, projection, halo, alpha, ratio);
        const QPoint at = TImgLabelSprites::Place(label);
        if (share != TLabelShare::All) {
            leading = leading && bounds.contains(QRectF(at + sprite.Offset, sprite.Image.deviceIndependentSize()));
            if (share == TLabelShare::Within && !leading) break;
            if (share == TLabelShare::Beyond && leading) continue;
        }
        painter.drawImage(at + sprite.Offset, sprite.Image);
    }
    painter.restore();
}

bool TGarminImgFile::TakesArea(const TCvnGarminPolygon& area) const {
    const TLatLongBox& box = area.Box;
    const TLatLongBox& bounds = MapBounds;
    // Code 0x4B00 marks the map's coverage, which its land fill paints; an area far beyond its map is a fault.
    if (area.Code == 0x4B00 || box.North > bounds.North + 1 || box.South < bounds.South - 1 ||
        box.East > bounds.East + 1 || box.West < bounds.West - 1)
        return false;
    return LatLongBoxesIntersect(box, bounds) && LatLongBoxesIntersect(box, ViewBounds);
}

bool TGarminImgFile::TakesLine(const TCvnGarminPolyline& line, bool hiddenToo) const {
    return hiddenToo || !resources_->IsHidden(TImgKind::Line, line.Code);
}

bool TGarminImgFile::TakesPoint(const TCvnGarminPoint& point, bool hiddenToo) const {
    const QPointF& p = point.Position;
    const TLatLongBox& view = ViewBounds;
    return (hiddenToo || !resources_->IsHidden(TImgKind::Point, point.Code)) && p.y() >= view.South &&
           p.y() <= view.North && p.x() >= view.West && p.x() <= view.East;
}

bool TGarminImgFile::TakesAny(int zoom, bool hiddenToo) const {
    for (const TGarminImgFileGroupDef& group : subdivisions_) {
        if (group.ZoomLevel != zoom) continue;
        if (std::ranges::any_of(group.PolygonList, [&](const auto& area) { return TakesArea(area); }) ||
            std::ranges::any_of(group.PolylineList, [&](const auto& line) { return TakesLine(line, hiddenToo); }) ||
            std::ranges::any_of(group.PointList, [&](const auto& point) { return TakesPoint(point, hiddenToo); }))
            return true;
    }
    return false;
}

std::optional<int> TGarminImgFile::LevelToDraw(const TMapProjection& projection, int level, double scale) {
    ViewBounds = projection.VisibleBox();
    if (!ImgBoxesOverlap(ViewBounds, MapBounds) || !hasTre_ || !resources_) return std::nullopt;
    // Built here, so that the phases may be drawn side by side.
    resources_->FindCodeInfo(TImgKind::Area, 0);
    const int zoom = level < 0 ? LevelForScale(scale) : level;
    if (TakesAny(zoom)) return zoom;
    const auto inside = [](const TLatLongBox& inner, const TLatLongBox& outer) {
        return inner.North <= outer.North && inner.South >= outer.South && inner.West >= outer.West &&
               inner.East <= outer.East;
    };
    // Only a view that holds the whole map shows that the level has nothing anywhere. What the user has hidden is
    // still there: the note is kept with the map's record, and would outlast the choice.
    if (inside(MapBounds, ViewBounds) && !inside(ViewBounds, MapBounds) && zoom >= 0 && zoom < LevelCount &&
        levelPending_[zoom] && !TakesAny(zoom, true)) {
        levelPending_[zoom] = false;
        if (OnEmptyLevel) OnEmptyLevel();
    }
    return std::nullopt;
}

void TGarminImgFile::FillBackground(QPainter& painter, const TMapProjection& projection) {
    const TLatLongBox& box = HasObjectBounds ? ObjectBounds : MapBounds;
    QPolygonF quad;
    for (const TLatLong& corner :
         {TLatLong{box.North, box.East}, {box.North, box.West}, {box.South, box.West}, {box.South, box.East}}) {
        if (const auto point = projection.ToDevice(corner)) quad << *point;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(projection.Ink(QColor::fromRgba(BackgroundColor)));
    painter.drawPolygon(quad);
}

void TGarminImgFile::DrawPhases(QPainter* painter, int zoom, int phases, const TMapProjection& projection, double scale,
                                TCvnGarminScreenLabels* labels, std::pair<int, int> groups) {
    TImgPainter(*this, painter, projection, scale, labels, phases).Run(zoom, phases, groups);
}
