#include "vector/shapes/shape_painter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <unordered_map>

#include "core/ui/cursor_stack.h"
#include "mapview/paint/map_painting.h"
#include "mapview/paint/map_projection.h"
#include "platform/numbers.h"
#include "vector/shapes/polygon_clipping.h"

/// All that the painter's geometry depends on besides the layer.
struct TShapeView {
    std::shared_ptr<const TMapPlane> Plane;
    std::array<double, 9> ToDevice;
    QRectF Viewport;
    double SymbolScale;

    explicit TShapeView(const TMapProjection& projection)
        : Plane(projection.Plane()),
          ToDevice(MatrixOf(projection.PlaneToDevice())),
          Viewport(projection.Viewport()),
          SymbolScale(projection.SymbolScale()) {}
    static std::array<double, 9> MatrixOf(const QTransform& t) {
        return {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    }
    bool operator==(const TShapeView&) const = default;
};

/// A feature in device units, clipped and decimated as it is drawn.
struct TFeatureGeometry {
    QPainterPath Area;
    /// Outlines of polygons that are drawn whole, and the lines of a line feature.
    std::vector<QPolygonF> Rings;
    std::vector<QPolygonF> Shores;
};

/// Projecting, clipping and decimating every point of a layer costs as much as filling it: while the view stays, the
/// next frame takes what the last one made.
struct TShapeViewGeometry {
    TShapeView View;
    std::vector<const TShapeFeature*> Selected;
    std::unordered_map<const TShapeFeature*, TFeatureGeometry> Features;
};

namespace {

constexpr double ClipMargin = 10;
/// A point nearer than this to the last one kept, in both directions, is dropped.
constexpr double DecimationDistance = 1;

using TAttached = std::vector<int>;

/// A ring after a feature's first is a hole when it turns counter-clockwise, north up, at its first point of greatest
/// longitude, unless that point is the ring's first or last or lies level in longitude with a neighbour.
bool IsHole(const QPolygonF& ring) {
    if (ring.size() < 3) return false;
    const auto east = std::ranges::max_element(ring, std::ranges::less{}, &QPointF::x) - ring.begin();
    if (east == 0 || east == ring.size() - 1) return false;
    const QPointF& p = ring[east];
    const QPointF& a = ring[east - 1];
    const QPointF& b = ring[east + 1];
    if (p.x() == a.x() || p.x() == b.x()) return false;
    return (p.y() - a.y()) / (p.x() - a.x()) > (p.y() - b.y()) / (p.x() - b.x());
}

/// Twice the area that the ring encloses, positive when it turns clockwise on the screen.
double TurnOf(const QPolygonF& ring) {
    double twice = 0;
    for (qsizetype i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        twice += ring[j].x() * ring[i].y() - ring[i].x() * ring[j].y();
    }
    return twice;
}

/// Laying out a label's text to measure it costs more than drawing its feature, and labels come back in every frame.
QSizeF TextSize(const QPainter& painter, const QString& text) {
    constexpr qsizetype MostSizes = 20'000;
    static std::mutex mutex;
    static QHash<QString, QSizeF> sizes;
    // The painter's font is resolved for its device, whose resolution the key lacks.
    const QString key = QString::number(painter.device()->logicalDpiY()) + painter.font().key() + QChar(0) + text;
    {
        const std::lock_guard lock(mutex);
        if (const auto found = sizes.constFind(key); found != sizes.cend()) return *found;
    }
    const QSizeF size = QFontMetricsF(painter.font()).size(0, text);
    const std::lock_guard lock(mutex);
    if (sizes.size() >= MostSizes) sizes.clear();
    sizes.insert(key, size);
    return size;
}

class TShapePainter {
public:
    TShapePainter(QPainter& painter, const TMapProjection& projection, const TCvnShape& layer, const TShapeStyle& style)
        : painter_(painter),
          projection_(projection),
          layer_(layer),
          style_(style),
          view_(projection.VisibleBox()),
          unit_(projection.SymbolScale()),
          clip_(projection.Viewport().marginsAdded(QMarginsF(1, 1, 1, 1) * ClipMargin * unit_)),
          labelColumn_(style.LabelsVisible && layer.LabelsInFile ? layer.AttributeNames.indexOf(layer.LabelField) : -1),
          pen_(style.Pen.For(projection)),
          brush_(style.Brush.For(projection)) {}

    void Draw(ShapePass pass) {
        TShapeView view(projection_);
        kept_ = layer_.ViewMemo().Get();
        if (kept_ && !(kept_->View == view)) kept_.reset();
        if (!kept_) {
            auto made = std::make_shared<TShapeViewGeometry>(std::move(view));
            made->Selected = layer_.SelectFeatures(view_);
            making_ = std::move(made);
        }
        std::vector<std::pair<const TShapeFeature*, TAttached>> shown;
        for (const TShapeFeature* feature : (kept_ ? kept_ : making_)->Selected) {
            TAttached attached;
            if (style_.Attachments) {
                attached = style_.Attachments->Matching(layer_.LayerIndex, layer_.AttributeNames, feature->Values);
            }
            if (!feature->Hidden && !IsHiddenByAttachment(attached)) shown.emplace_back(feature, std::move(attached));
        }
        if (pass != ShapePass::Labels) {
            for (const auto& [feature, attached] : shown) DrawGeometry(*feature, attached);
            KeepGeometry();
        }
        if (pass == ShapePass::Geometry) return;
        painter_.setRenderHint(QPainter::Antialiasing);
        for (const auto& [feature, attached] : shown) DrawLabel(*feature, attached);
    }

private:
    /// A frame that had to make some of its geometry keeps it for the next one. One that drew labels alone made none.
    void KeepGeometry() {
        if (!making_) return;
        if (making_->Features.empty() && kept_) return;
        if (kept_) {
            for (const auto& entry : kept_->Features) making_->Features.insert(entry);
        }
        layer_.ViewMemo().Keep(std::move(making_));
    }

    /// What the last frame of this view made of the feature, or else made now.
    const TFeatureGeometry& GeometryOf(const TShapeFeature& feature) {
        if (kept_) {
            if (const auto found = kept_->Features.find(&feature); found != kept_->Features.end()) return found->second;
            // Hidden by its attachments in the frames before: the next frame keeps it beside the others.
            if (!making_) {
                auto made = std::make_shared<TShapeViewGeometry>(kept_->View);
                made->Selected = kept_->Selected;
                making_ = std::move(made);
            }
        }
        TFeatureGeometry& made = making_->Features[&feature];
        if (feature.Type == TShapeType::Polygon) {
            MakePolygon(feature, made);
        } else if (feature.Type == TShapeType::Line) {
            for (const TShapePart& part : feature.Parts) made.Rings.push_back(Project(part));
        }
        return made;
    }

    std::shared_ptr<const TAttachmentContent> Find(const TAttached& attached, TAttachmentType type) const {
        return attached.empty() ? nullptr : style_.Attachments->Find(attached, type);
    }

    bool IsHiddenByAttachment(const TAttached& attached) const {
        const auto flags = Find(attached, TAttachmentType::Flags);
        const auto scale = Find(attached, TAttachmentType::HideForScale);
        return (flags && flags->Number == 1) || (scale && scale->Number <= projection_.Scale());
    }

    std::optional<QColor> OwnColor(const TAttached& attached) const {
        const auto color = Find(attached, TAttachmentType::Color);
        return color && qAlpha(color->Number) > 0 ? std::optional(QColor::fromRgba(color->Number)) : std::nullopt;
    }

    QBrush BrushOf(const TAttached& attached) const {
        if (const auto color = OwnColor(attached)) return TCvnBrush{*color}.For(projection_);
        const auto own = Find(attached, TAttachmentType::Brush);
        return own ? own->Brush.For(projection_) : brush_;
    }

    bool HasCasing() const { return style_.CasingWidth > 0 && 2 * style_.CasingWidth < style_.Pen.Width; }

    QPen PenOf(const TAttached& attached) const {
        const auto color = OwnColor(attached);
        if (const auto own = Find(attached, TAttachmentType::Pen); own && !color) return own->Pen.For(projection_);
        TCvnPen pen = style_.Pen;
        pen.Color = color.value_or(pen.Color);
        if (HasCasing()) pen.Width -= 2 * style_.CasingWidth;
        return pen.For(projection_);
    }

    /// The circle of a point takes a "Color" attachment or the line colour; a "Pen" attachment styles lines alone.
    QPen CirclePenOf(const TAttached& attached) const {
        TCvnPen pen = style_.Pen;
        pen.Color = OwnColor(attached).value_or(pen.Color);
        if (HasCasing()) pen.Width -= 2 * style_.CasingWidth;
        return pen.For(projection_);
    }

    QImage SymbolOf(const TAttached& attached) const {
        auto own = Find(attached, TAttachmentType::Bitmap);
        if (!own) own = Find(attached, TAttachmentType::Icon);
        return own && style_.UseFeatureImages && !own->Picture.isNull() ? own->Picture : style_.Symbol;
    }

    /// Shapes hold longitudes from -180 to 180. On a plane that starts further east, a part wholly west of its
    /// edge lies one turn on.
    QTransform OnTurn(const TLatLongBox& bounds) const {
        const QTransform& toDevice = projection_.PlaneToDevice();
        const bool shifted = projection_.Plane()->IsGeographic() && bounds.West <= bounds.East &&
                             bounds.East < projection_.Plane()->WestEdge();
        return shifted ? QTransform::fromTranslate(360, 0) * toDevice : toDevice;
    }

    /// A part that reaches over the plane's west edge, such as Antarctica on the plane from 0 to 360, is drawn once
    /// more a turn east, where the rest of it lies.
    bool IsOnBothTurns(const TLatLongBox& bounds) const {
        const double edge = projection_.Plane()->WestEdge();
        return projection_.Plane()->IsGeographic() && bounds.West < edge && edge < bounds.East;
    }

    /// Empty for a part that is out of view.
    QPolygonF Project(const TShapePart& part, bool nextTurn = false) const {
        QPolygonF points;
        if (!LatLongBoxesIntersect(part.Bounds, view_)) return points;
        const QTransform t =
            nextTurn ? QTransform::fromTranslate(360, 0) * projection_.PlaneToDevice() : OnTurn(part.Bounds);
        const double xx = t.m11(), xy = t.m21(), x0 = t.dx(), yx = t.m12(), yy = t.m22(), y0 = t.dy();
        QPointF last(qInf(), qInf());
        for (const QPointF& place : part.Points) {
            const QPointF point(xx * place.x() + xy * place.y() + x0, yx * place.x() + yy * place.y() + y0);
            const QPointF step = point - last;
            if (std::max(std::abs(step.x()), std::abs(step.y())) > DecimationDistance) points << (last = point);
        }
        return points;
    }

    void DrawGeometry(const TShapeFeature& feature, const TAttached& attached) {
        if (feature.Type == TShapeType::Polygon) return DrawPolygon(feature, attached);
        painter_.setRenderHint(QPainter::Antialiasing);
        if (feature.Type == TShapeType::Line) {
            for (const QPolygonF& points : GeometryOf(feature).Rings) DrawLine(points, attached);
            return;
        }
        for (const TShapePart& part : feature.Parts) {
            const QPolygonF points = Project(part);
            if (feature.Type == TShapeType::SinglePoint && !points.isEmpty()) DrawPoint(points.front(), attached);
        }
    }

    /// The outline of a part cut at 180 degrees, with the cut left out: the edges along the meridian are no shore.
    /// Empty for a part that is not cut there.
    std::vector<QPolygonF> ShoresOfCutPart(const TShapePart& part, bool nextTurn) const {
        std::vector<QPolygonF> shores;
        const QPolygonF& points = part.Points;
        if ((part.Bounds.West != -180 && part.Bounds.East != 180) || points.size() < 2) return shores;
        const auto onCut = [](const QPointF& a, const QPointF& b) { return std::abs(a.x()) == 180 && a.x() == b.x(); };
        // The ring closes from its last point back to its first.
        const qsizetype edges = points.isClosed() ? points.size() - 1 : points.size();
        const auto endOf = [&](qsizetype edge) { return points[(edge + 1) % points.size()]; };
        qsizetype first = 0;
        while (first < edges && !onCut(points[first], endOf(first))) ++first;
        if (first == edges) return shores;
        const QTransform t =
            nextTurn ? QTransform::fromTranslate(360, 0) * projection_.PlaneToDevice() : OnTurn(part.Bounds);
        // Round the ring from the end of a cut edge, so that each shore runs whole from one cut to the next.
        QPolygonF shore;
        for (qsizetype step = 1; step <= edges; ++step) {
            const qsizetype edge = (first + step) % edges;
            if (onCut(points[edge], endOf(edge))) {
                if (shore.size() > 1) shores.push_back(std::move(shore));
                shore.clear();
                continue;
            }
            if (shore.isEmpty()) shore << t.map(points[edge]);
            const QPointF point = t.map(endOf(edge));
            const QPointF move = point - shore.back();
            // As in a ring's fill; the last point before a cut is kept, so that the shore reaches the cut.
            const bool beforeCut = onCut(endOf(edge), endOf((edge + 1) % edges));
            if (beforeCut || std::max(std::abs(move.x()), std::abs(move.y())) > DecimationDistance) shore << point;
        }
        if (shore.size() > 1) shores.push_back(std::move(shore));
        return shores;
    }

    void MakePolygon(const TShapeFeature& feature, TFeatureGeometry& made) const {
        std::vector<QPolygonF>& rings = made.Rings;
        std::vector<QPolygonF>& shores = made.Shores;
        QPainterPath& area = made.Area;
        area.setFillRule(Qt::WindingFill);
        // Rings run the same way, so that those that overlap fill alike. A hole takes away what the rings before it
        // filled, and a later ring fills over it; the features below show through.
        bool afterHole = false;
        for (const TShapePart& part : feature.Parts) {
            const bool hole = &part != &feature.Parts.front() && IsHole(part.Points);
            for (const bool nextTurn : {false, true}) {
                if (nextTurn && !IsOnBothTurns(part.Bounds)) break;
                QPolygonF ring = ClipPolygon(Project(part, nextTurn), clip_);
                if (ring.isEmpty()) continue;
                ring << QPointF(ring.front());
                if (ring.size() > 3) {
                    if (TurnOf(ring) < 0) std::ranges::reverse(ring);
                    if (hole || afterHole) {
                        QPainterPath piece;
                        piece.addPolygon(ring);
                        area = hole ? area.subtracted(piece) : area.united(piece);
                        afterHole = true;
                    } else {
                        area.addPolygon(ring);
                    }
                }
                std::vector<QPolygonF> cut = ShoresOfCutPart(part, nextTurn);
                if (cut.empty()) {
                    rings.push_back(std::move(ring));
                } else {
                    std::ranges::move(cut, std::back_inserter(shores));
                }
            }
        }
    }

    void DrawPolygon(const TShapeFeature& feature, const TAttached& attached) {
        const auto& [area, rings, shores] = GeometryOf(feature);
        // The smooth outline hides the steps of the plain fill, which is several times as fast.
        painter_.setRenderHint(QPainter::Antialiasing, pen_.style() == Qt::NoPen);
        if (!area.isEmpty()) painter_.fillPath(area, BrushOf(attached));
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setPen(pen_);
        for (const QPolygonF& ring : rings) painter_.drawPolyline(ring);
        for (const QPolygonF& shore : shores) DrawPolyline(painter_, clip_, shore);
    }

    void DrawLine(const QPolygonF& points, const TAttached& attached) {
        if (HasCasing()) {
            painter_.setPen(TCvnPen{style_.CasingColor, style_.Pen.Width}.For(projection_));
            DrawPolyline(painter_, clip_, points);
        }
        painter_.setPen(PenOf(attached));
        DrawPolyline(painter_, clip_, points);
    }

    void DrawPoint(const QPointF& point, const TAttached& attached) {
        if (const QImage symbol = SymbolOf(attached); !symbol.isNull()) {
            QRectF target({}, QSizeF(symbol.size()) * unit_);
            target.moveCenter(point);
            painter_.drawImage(target, InkedImage(WithColorKey(symbol), projection_));
        } else if (style_.LabelPosition != TLabelPosition::Centred) {
            painter_.setPen(CirclePenOf(attached));
            painter_.setBrush(Qt::NoBrush);
            painter_.drawEllipse(point, style_.SymbolRadius * unit_, style_.SymbolRadius * unit_);
        }
    }

    void DrawLabel(const TShapeFeature& feature, const TAttached& attached) {
        const QString text = feature.Values.value(labelColumn_);
        if (text.isEmpty() || feature.Type == TShapeType::MultiPoint) return;
        const auto own = Find(attached, TAttachmentType::Font);
        const TCvnVectorFont font = own ? own->Font.Over(style_.Font) : style_.Font;
        const bool isPoint = feature.Type == TShapeType::SinglePoint;
        const bool isLine = feature.Type == TShapeType::Line;
        // The names of areas, and of lines labelled at their middle, take an attached text colour as it stands.
        const bool colourAsItStands = own && own->Font.UseColor && !isPoint && !(isLine && style_.LabelsAlongLines);
        if (const std::pair wanted{font, colourAsItStands}; wanted != font_) {
            font_ = wanted;
            font.Select(painter_, colourAsItStands ? projection_.OnMedium(TMapMedium::Export, unit_) : projection_);
        }

        const TLatLongBox& box = feature.Bounds;
        const QTransform toDevice = OnTurn(box);
        const QRectF bounds = toDevice.mapRect(QRectF(QPointF(box.West, box.South), QPointF(box.East, box.North)));
        // Spares measuring most of the texts that cannot fit.
        if (!isPoint && bounds.width() + bounds.height() < text.size() * font.Size * unit_ / 4) return;
        const QSizeF size = TextSize(painter_, text);
        if (isPoint) {
            const QPointF corner = bounds.center() + PointLabelCorner(size, attached);
            DrawText(text, size, corner + QPointF(size.width(), size.height()) / 2, 0, false);
        } else if (isLine && style_.LabelsAlongLines) {
            for (const TShapePart& part : feature.Parts) DrawLabelAlongLine(text, size, Project(part));
        } else if (size.width() <= bounds.width()) {
            // A polygon's label sits one pixel down and right of the middle.
            const QPointF nudge = isLine ? QPointF() : QPointF(unit_, unit_);
            DrawText(text, size, bounds.center() + nudge, 0, isLine);
        }
    }

    /// From a point to the top-left corner of its label. Half sizes are whole pixels; a symbol keeps a gap of 2
    /// pixels, a circle its radius and 1 below and to the right, but 1 alone above and to the left.
    QPointF PointLabelCorner(const QSizeF& text, const TAttached& attached) const {
        const QImage symbol = SymbolOf(attached);
        const double w = text.width(), h = text.height();
        const double halfW = Round(w / 2), halfH = Round(h / 2);
        const double r = style_.SymbolRadius * unit_;
        const bool bare = symbol.isNull();
        const double gapX = bare ? 0 : (symbol.width() / 2 + 2) * unit_;
        const double gapY = bare ? 0 : (symbol.height() / 2 + 2) * unit_;
        switch (style_.LabelPosition) {
            case TLabelPosition::Above: return {-halfW, -h - (bare ? unit_ : gapY)};
            case TLabelPosition::Right: return {bare ? r + unit_ : gapX, -halfH};
            case TLabelPosition::Below: return {-halfW, bare ? r + unit_ : gapY};
            case TLabelPosition::Left: return {-w - (bare ? unit_ : gapX), -halfH};
            default: return {-halfW, -halfH};
        }
    }

    void DrawLabelAlongLine(const QString& text, const QSizeF& size, const QPolygonF& points) {
        if (style_.Repetition == TLabelRepetition::None) return;
        const int step = std::max(static_cast<int>(style_.Repetition) - static_cast<int>(TLabelRepetition::Longest), 1);
        std::vector<QLineF> segments;
        for (qsizetype i = 0; i + 1 < points.size(); i += step) segments.emplace_back(points[i], points[i + 1]);
        if (style_.Repetition == TLabelRepetition::Longest && !segments.empty()) {
            segments = {std::ranges::max(segments, {}, &QLineF::length)};
        }
        for (const QLineF& segment : segments) {
            if (segment.length() < size.width()) continue;
            DrawText(text, size, segment.center(), RadToDeg(std::atan(segment.dy() / segment.dx())), true);
        }
    }

    /// Every label is drawn, over those before it; one wholly outside the clip box could not be seen.
    void DrawText(const QString& text, const QSizeF& size, const QPointF& centre, double degrees, bool boxed) {
        const QRectF box(-size.width() / 2, -size.height() / 2, size.width(), size.height());
        const QTransform placing = QTransform::fromTranslate(centre.x(), centre.y()).rotate(degrees);
        const QRectF room = placing.mapRect(box);
        if (!room.intersects(clip_)) return;
        const TPainterState state(painter_);
        painter_.setTransform(placing, true);
        if (boxed && style_.LabelBoxFill) painter_.fillRect(box, projection_.Ink(Qt::white));
        painter_.drawText(QPointF(box.left(), box.top() + QFontMetricsF(painter_.font()).ascent()), text);
        if (!boxed || !style_.LabelBoxFrame) return;
        painter_.setPen(TCvnPen().For(projection_));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(box);
    }

    QPainter& painter_;
    const TMapProjection& projection_;
    const TCvnShape& layer_;
    const TShapeStyle& style_;
    TLatLongBox view_;
    double unit_;
    QRectF clip_;
    qsizetype labelColumn_;
    QPen pen_;
    QBrush brush_;
    /// The one that the painter has, and whether its colour is as it stands.
    std::optional<std::pair<TCvnVectorFont, bool>> font_;
    std::shared_ptr<const TShapeViewGeometry> kept_;
    std::shared_ptr<TShapeViewGeometry> making_;
};

}  // namespace

void DrawShape(QPainter& painter, const TMapProjection& projection, const TCvnShape& layer, const TShapeStyle& style,
               ShapePass pass) {
    // Frames of several threads draw at once; the cursor belongs to the interface thread.
    std::optional<THourglass> hourglass;
    if (const auto* app = QGuiApplication::instance(); app && app->thread() == QThread::currentThread())
        hourglass.emplace();
    const TPainterState state(painter);
    TShapePainter(painter, projection, layer, style).Draw(pass);
}
