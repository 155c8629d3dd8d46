#include "marine/ais/ais_layer.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

#include "core/geo/wgs84.h"
#include "core/time/local_time.h"
#include "core/units/measurement_text.h"
#include "mapview/paint/map_painting.h"
#include "mapview/paint/picture_blend.h"
#include "marine/night_ink.h"
#include "platform/numbers.h"

namespace {

constexpr std::chrono::seconds RepaintInterval{3};
constexpr int ManyVessels = 100;
constexpr double UnknownDirection = 90;
/// The part of the length ahead of the antenna at which the bow begins to narrow.
constexpr double Shoulder = 0.8;

// Screen pixels.
constexpr double ViewMargin = 100;
constexpr double LeastHullLength = 15;
constexpr double TriangleTip = 10;
constexpr double TriangleCorner = 11.2;
constexpr double LostBarReach = 15;
constexpr double HeadingLength = 30;
constexpr double TurnMarkLength = 7.5;
constexpr double SelectionReach = 12;
constexpr double SelectionLeg = 5;
constexpr double LabelDrop = 15;
/// Round the own ship's position, where its symbol is drawn over the traffic.
constexpr double OwnShipReach = 16;
constexpr QMarginsF LabelPadding{3, 1, 3, 1};
constexpr double HistoryDotSide = 3;
constexpr int StampSteps = 4;
/// Beyond this many kinds of symbol the stamps are drawn afresh.
constexpr std::size_t MostStamps = 4096;
/// Beyond this many vessels' pictures they are drawn afresh.
constexpr std::size_t MostVesselStamps = 4096;
/// A vessel whose marks reach further from its first one, in screen pixels, is drawn directly.
constexpr double VesselStampReach = 96;

constexpr double TriangleCornerAngle = 150;
constexpr QRgb SelectionFill = 0x40FF0000;

/// x points east and y north.
QPointF Toward(double azimuth, double length) {
    return QPointF(std::sin(DegToRad(azimuth)), std::cos(DegToRad(azimuth))) * length;
}

/// From metres east and north of a position to the device.
std::optional<QTransform> GroundToDevice(const TMapProjection& projection, const TLatLong& at, const QPointF& origin) {
    // The trial steps lead away from the poles and from 180 degrees.
    constexpr double StepDegrees = 0.001;
    const double north = std::copysign(StepDegrees, -at.Latitude);
    const double east = std::copysign(StepDegrees, -at.Longitude);
    const auto northward = projection.ToDevice({at.Latitude + north, at.Longitude});
    const auto eastward = projection.ToDevice({at.Latitude, at.Longitude + east});
    if (!northward || !eastward) return std::nullopt;
    const Wgs84::TRadii radii = Wgs84::RadiiAt(DegToRad(at.Latitude));
    const QPointF x = (*eastward - origin) / (DegToRad(east) * radii.PrimeVertical * std::cos(DegToRad(at.Latitude)));
    const QPointF y = (*northward - origin) / (DegToRad(north) * radii.Meridian);
    return QTransform(x.x(), x.y(), y.x(), y.y(), origin.x(), origin.y());
}

/// In metres from the antenna, the bow first.
QPolygonF Hull(const TShipDimensions& size, double direction) {
    const auto at = [ahead = Toward(direction, 1), starboard = Toward(direction + 90, 1)](double along, double across) {
        return ahead * along + starboard * across;
    };
    return QList{at(size.ToBow, (size.ToStarboard - size.ToPort) / 2.0), at(size.ToBow * Shoulder, size.ToStarboard),
                 at(-size.ToStern, size.ToStarboard), at(-size.ToStern, -size.ToPort),
                 at(size.ToBow * Shoulder, -size.ToPort)};
}

/// One thing drawn for a vessel, kept until the vessel is done so that its whole picture can be stamped.
struct TMark {
    enum class TKind : quint8 { Line, Image, Shape, Rect };
    TKind Kind = TKind::Line;
    QPen Pen;
    QBrush Fill;
    /// A line or shape in device units; for a rectangle its two corners.
    QPolygonF Points;
    QPoint At;
    QImage Picture;
    /// What the picture shows, for the key of the stamp.
    std::string Identity;
};

}  // namespace

struct TAisLayer::TStrokes {
    std::vector<TMark> Marks;
};

namespace {

template <class T>
void Put(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

/// One painting of the traffic.
class TTrafficPainter {
public:
    TTrafficPainter(QPainter& painter, const TMapProjection& projection, const TCvnNmeaVdm& traffic,
                    TAisLayer::TStamps& stamps, TAisLayer::TVesselStamps& vesselStamps, TAisLayer::TVesselMemos& memos,
                    std::vector<TAisLabel>& labels)
        : painter_(painter),
          projection_(projection),
          traffic_(traffic),
          settings_(traffic.GetSettings()),
          stamps_(stamps),
          vesselStamps_(vesselStamps),
          memos_(memos),
          labels_(labels) {
        labels_.clear();
    }

    void Draw() {
        if (canStamp_) ForgetOtherViews();
        for (const auto& vessel : traffic_.Vessels()) {
            if (traffic_.IsShown(*vessel) && vessel->MessageAge(now_) <= settings_.MinsForNotDisplay) {
                DrawVessel(*vessel);
            }
        }
        if (canStamp_) ForgetGoneVessels();
        if (settings_.DrawNames && scale_ < settings_.MaxScaleToShowNames) DrawLabels();
    }

private:
    struct TPlaced {
        const TNmeaVdmVessel* Vessel;
        QPointF Point;
    };

    QPen Pen(const TAisPen& style) const {
        return {Ink(style.Color), style.Width * pixel_, style.PenStyle(), Qt::RoundCap, Qt::RoundJoin};
    }

    QColor Ink(QRgb color) const { return LegibleInk(projection_, QColor::fromRgba(color)); }
    bool IsLost(const TNmeaVdmVessel& vessel) const { return vessel.MessageAge(now_) > settings_.MinsForNotUpdating; }
    bool IsSelected(const TNmeaVdmVessel& vessel) const { return vessel.Mmsi == traffic_.SelectedMmsi(); }

    void DrawLine(const QPen& pen, const QPolygonF& points) {
        if (points.size() > 1) Emit({.Kind = TMark::TKind::Line, .Pen = pen, .Points = points});
    }

    void Emit(TMark mark) {
        if (recording_) {
            marks_.push_back(std::move(mark));
        } else {
            Paint(painter_, mark);
        }
    }

    void Paint(QPainter& painter, const TMark& mark) const {
        switch (mark.Kind) {
            case TMark::TKind::Line:
                painter.setPen(mark.Pen);
                DrawPolyline(painter, reach_, mark.Points);
                break;
            case TMark::TKind::Image: painter.drawImage(mark.At, mark.Picture); break;
            case TMark::TKind::Shape: DrawShape(painter, mark.Points, mark.Fill, mark.Pen); break;
            case TMark::TKind::Rect: painter.fillRect(QRectF(mark.Points[0], mark.Points[1]), mark.Fill); break;
        }
    }

    /// The key of all that the pictures of the vessels depend on besides the vessels themselves.
    std::string ViewKey() const {
        std::string key;
        const QTransform& toDevice = projection_.PlaneToDevice();
        Put(key, projection_.Plane().get());
        for (const double each : {toDevice.m11(), toDevice.m12(), toDevice.m13(), toDevice.m21(), toDevice.m22(),
                                  toDevice.m23(), toDevice.m31(), toDevice.m32(), toDevice.m33(), projection_.Dpi()}) {
            Put(key, each);
        }
        Put(key, projection_.Viewport());
        Put(key, projection_.Medium());
        Put(key, painter_.renderHints().toInt());
        // The colours of the day, dusk or night.
        for (const QRgb colour :
             {QRgb(TAisPen().Color), settings_.HistoryPen.Color, settings_.HistoryCirclePen.Color,
              settings_.HeadingPen.Color, settings_.PathPredictPen.Color, settings_.MoovingVesselBrushColor,
              settings_.NotMoovingVesselBrushColor, settings_.NotUpdatingVesselBrushColor,
              settings_.DangerousVesselBrushColor, SelectionFill, QRgb(QColor(Qt::red).rgba())}) {
            Put(key, Ink(colour).rgba());
        }
        return key;
    }

    void ForgetOtherViews() {
        std::string view = ViewKey();
        if (memos_.View == view && memos_.Settings == settings_) return;
        memos_.ByMmsi.clear();
        memos_.View = std::move(view);
        memos_.Settings = settings_;
    }

    void ForgetGoneVessels() {
        if (memos_.ByMmsi.size() <= 2 * traffic_.Vessels().size()) return;
        std::erase_if(memos_.ByMmsi, [this](const auto& entry) { return !traffic_.FindVessel(entry.first); });
    }

    TAisLayer::TVesselState StateOf(const TNmeaVdmVessel& vessel) const {
        return {vessel.HistoryRevision(),
                vessel.Particulars.Dimensions,
                vessel.HasValidPosition() ? traffic_.PositionOf(vessel, now_) : TLatLong(),
                vessel.Danger.has_value(),
                IsSelected(vessel),
                IsLost(vessel)};
    }

    /// A crowd of vessels is many small strokes and pictures, and changing between their pens costs more than drawing
    /// them. So each vessel's marks are drawn once into a picture of their own, which is stamped for as long as they
    /// stay the same, at a shift by whole pixels. The marks keep their fractions, so the pixels come out as drawing
    /// them directly gives. While neither the vessel nor the view changes, its picture goes to the same pixel again;
    /// one that is drawn stroke by stroke has the same strokes drawn again, without working them out anew.
    void DrawVessel(const TNmeaVdmVessel& vessel) {
        if (!canStamp_) return DrawMarks(vessel);
        const TAisLayer::TVesselState state = StateOf(vessel);
        if (const auto found = memos_.ByMmsi.find(vessel.Mmsi);
            found != memos_.ByMmsi.end() && found->second.State == state) {
            return Restamp(vessel, found->second);
        }
        marks_.clear();
        recording_ = true;
        const std::size_t placed = placed_.size();
        DrawMarks(vessel);
        recording_ = false;
        TAisLayer::TVesselMemo memo{.State = state};
        if (placed_.size() > placed) memo.Label = placed_.back().Point;
        if (!marks_.empty() && !StampMarks(memo)) {
            auto strokes = std::make_shared<TAisLayer::TStrokes>();
            strokes->Marks.swap(marks_);
            for (const TMark& mark : strokes->Marks) Paint(painter_, mark);
            memo.Strokes = std::move(strokes);
        }
        memos_.ByMmsi[vessel.Mmsi] = std::move(memo);
    }

    void Restamp(const TNmeaVdmVessel& vessel, const TAisLayer::TVesselMemo& memo) {
        if (memo.Stamp) {
            for (const auto& [image, offset] : *memo.Stamp) Lay(memo.Pixel + offset, image);
        }
        if (memo.Strokes) {
            for (const TMark& mark : memo.Strokes->Marks) Paint(painter_, mark);
        }
        if (memo.Label) placed_.push_back({&vessel, *memo.Label});
    }

    /// A stamp goes into the pixels straight where the painter lets it, as the painter would lay it.
    void Lay(const QPoint& at, const QImage& image) {
        if (!blender_.Blend(at, image)) painter_.drawImage(at, image);
    }

    /// Gives false when the marks cannot be stamped: a mark reaches too far, or near the edge of the device, where
    /// cutting a line would shift its dashes.
    bool StampMarks(TAisLayer::TVesselMemo& memo) {
        const TMark& front = marks_.front();
        const QPointF first = front.Kind == TMark::TKind::Image ? QPointF(front.At) : front.Points.value(0);
        if (!std::isfinite(first.x()) || !std::isfinite(first.y())) return false;
        const QPoint pixel(static_cast<int>(std::floor(first.x())), static_cast<int>(std::floor(first.y())));
        std::string& key = key_;
        key.clear();
        QRect bounds;
        for (const TMark& mark : marks_) {
            Put(key, mark.Kind);
            if (mark.Kind == TMark::TKind::Image) {
                key += mark.Identity;
                const QRect area(mark.At - pixel, mark.Picture.size());
                if (!stampable_.contains(QRectF(area.translated(pixel)))) return false;
                Put(key, area.topLeft());
                bounds |= area;
                continue;
            }
            Put(key, mark.Pen.color().rgba());
            Put(key, static_cast<qint8>(mark.Pen.style()));
            Put(key, mark.Pen.widthF());
            Put(key, static_cast<qint8>(mark.Fill.style()));
            Put(key, mark.Fill.color().rgba());
            Put(key, mark.Points.size());
            const double width = mark.Kind == TMark::TKind::Rect ? 0 : mark.Pen.widthF();
            const QRectF inside = stampable_ - QMarginsF(width, width, width, width);
            for (const QPointF& point : mark.Points) {
                const QPointF relative = point - pixel;
                if (!inside.contains(point) || std::abs(relative.x()) > VesselStampReach ||
                    std::abs(relative.y()) > VesselStampReach)
                    return false;
                Put(key, relative);
            }
            const int margin = Ceil(width) + 2;
            bounds |= mark.Points.boundingRect().translated(-pixel).toAlignedRect().adjusted(-margin, -margin, margin,
                                                                                             margin);
        }
        auto found = vesselStamps_.find(key);
        if (found == vesselStamps_.end()) {
            if (vesselStamps_.size() >= MostVesselStamps) vesselStamps_.clear();
            QImage picture(bounds.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHints(painter_.renderHints());
            painter.translate(-(pixel + bounds.topLeft()));
            for (const TMark& mark : marks_) Paint(painter, mark);
            painter.end();
            found = vesselStamps_.emplace(key, Pieces(picture, bounds.topLeft())).first;
        }
        memo.Stamp = found->second;
        memo.Pixel = pixel;
        for (const auto& [image, offset] : *memo.Stamp) Lay(pixel + offset, image);
        return true;
    }

    /// Laying down a picture costs by its area, and the marks of a vessel are thin lines at any angle: bands of the
    /// picture cut to what they hold cover a fraction of its box.
    static std::shared_ptr<const TAisLayer::TVesselStamp> Pieces(const QImage& picture, const QPoint& offset) {
        constexpr int BandRows = 16;
        auto pieces = std::make_shared<TAisLayer::TVesselStamp>();
        for (int top = 0; top < picture.height(); top += BandRows) {
            const int bottom = std::min(top + BandRows, picture.height());
            int left = picture.width();
            int right = -1;
            for (int y = top; y < bottom; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                for (int x = 0; x < left; ++x) {
                    if (qAlpha(line[x]) != 0) left = x;
                }
                for (int x = picture.width() - 1; x > right; --x) {
                    if (qAlpha(line[x]) != 0) right = x;
                }
            }
            if (right < left) continue;
            const QRect piece(left, top, right - left + 1, bottom - top);
            pieces->push_back({picture.copy(piece), offset + piece.topLeft()});
        }
        return pieces;
    }

    void DrawMarks(const TNmeaVdmVessel& vessel) {
        if (settings_.PlotHistory && scale_ <= settings_.MaxScaleToDrawHistAndFuture) DrawHistory(vessel);
        if (!vessel.HasValidPosition()) return;
        const TLatLong position = traffic_.PositionOf(vessel, now_);
        const auto point = projection_.ToDevice(position);
        // At a large scale a hull or a prediction reaches into the view from far outside.
        const TAisNavPoint& last = vessel.GetLastNavPoint();
        const double ahead = last.Speed.value_or(0) * MetresPerKilometre / 60 * settings_.MinsForNextPoint;
        const double extent = std::max<double>(ahead, vessel.GetLength()) / metresPerUnit_;
        if (!point || !reach_.adjusted(-extent, -extent, extent, extent).contains(*point)) return;
        const auto ground = GroundToDevice(projection_, position, *point);
        if (!ground) return;

        const QPointF bow = DrawBody(vessel, *ground);
        if (IsSelected(vessel)) DrawSelection(*point);
        if (last.Speed && last.Course && settings_.PlotFuture && scale_ <= settings_.MaxScaleToDrawFuture) {
            if (*last.Speed > 0) DrawLine(predictionPen_, ground->map(PredictedTrack(last, settings_)));
            if (last.Heading) DrawHeading(last, bow, *ground);
        }
        if (reach_.contains(*point)) placed_.push_back({&vessel, *point});
    }

    void DrawHistory(const TNmeaVdmVessel& vessel) {
        QPolygonF points;
        for (const TAisNavPoint& report : vessel.History()) {
            const auto point = IsValidLatLong(report.Position) ? projection_.ToDevice(report.Position) : std::nullopt;
            if (point && (points.isEmpty() || (*point - points.back()).manhattanLength() >= HistoryDotSide * pixel_))
                points << *point;
        }
        DrawLine(historyPen_, points);
        const QPointF half = QRectF({}, dot_.deviceIndependentSize()).center();
        for (const QPointF& point : std::as_const(points)) {
            if (reach_.contains(point)) {
                Emit({.Kind = TMark::TKind::Image,
                      .At = (point - half).toPoint(),
                      .Picture = dot_,
                      .Identity = dotIdentity_});
            }
        }
    }

    /// Stamping this is many times cheaper than drawing each point of a history.
    QImage HistoryDot() const {
        const double ratio = painter_.device()->devicePixelRatioF();
        const int side = Ceil((HistoryDotSide + settings_.HistoryCirclePen.Width - 1) * pixel_ * ratio);
        QImage dot(side, side, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Ink(settings_.HistoryCirclePen.Color));
        painter.drawEllipse(dot.rect());
        painter.end();
        dot.setDevicePixelRatio(ratio);
        return dot;
    }

    QBrush FillOf(const TNmeaVdmVessel& vessel) const {
        const auto& speed = vessel.GetLastNavPoint().Speed;
        if (vessel.Danger) return Ink(settings_.DangerousVesselBrushColor);
        if (!speed) return Qt::NoBrush;
        if (IsLost(vessel)) return Ink(settings_.NotUpdatingVesselBrushColor);
        return Ink(*speed <= settings_.MaxSpeedOfNotMoovingVessel ? settings_.NotMoovingVesselBrushColor
                                                                  : settings_.MoovingVesselBrushColor);
    }

    /// Gives the bow, in metres from the antenna.
    QPointF DrawBody(const TNmeaVdmVessel& vessel, const QTransform& ground) {
        const TAisNavPoint& last = vessel.GetLastNavPoint();
        const double direction = last.Heading.value_or(last.Course.value_or(UnknownDirection));
        const bool toScale = scale_ <= settings_.MaxScaleToDrawVessel && vessel.GetBeam() > 0 &&
                             vessel.GetLength() > LeastHullLength * metresPerPixel_;
        const QPolygonF outline =
            toScale ? Hull(vessel.Particulars.Dimensions, direction)
                    : QPolygonF{Pixels(direction, TriangleTip), Pixels(direction + TriangleCornerAngle, TriangleCorner),
                                Pixels(direction - TriangleCornerAngle, TriangleCorner)};
        const QPolygonF shape = ground.map(outline);
        const QBrush fill = FillOf(vessel);
        const QPen& pen = vessel.Danger ? dangerPen_ : outlinePen_;
        if (toScale || !canStamp_ || !Stamp(shape, fill, pen)) {
            Emit({.Kind = TMark::TKind::Shape, .Pen = pen, .Fill = fill, .Points = shape});
        }
        if (IsLost(vessel)) {
            const QPointF abeam = Pixels(direction + 90, LostBarReach);
            DrawLine(historyPen_, ground.map(QPolygonF{abeam, -abeam}));
        }
        return outline.front();
    }

    void DrawShape(QPainter& painter, const QPolygonF& shape, const QBrush& fill, const QPen& pen) const {
        // The smooth outline hides the steps of the plain fill, which is several times as fast.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawConvexPolygon(shape);
        painter.setRenderHint(QPainter::Antialiasing, smooth_);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawConvexPolygon(shape);
    }

    /// A triangle of a vessel that is not drawn to scale recurs with every report of it, and stamping it is several
    /// times as fast as filling and stroking it. Its corners move by at most an eighth of a pixel, its place by half.
    bool Stamp(const QPolygonF& shape, const QBrush& fill, const QPen& pen) {
        if (shape.size() != 3) return false;
        const QPoint pixel = shape.boundingRect().center().toPoint();
        TAisLayer::TStampKey key{{}, fill.style() == Qt::NoBrush ? 0 : fill.color().rgba(), pen.color().rgba()};
        for (int i = 0; i < 3; ++i) {
            const QPointF corner = (shape[i] - pixel) * StampSteps;
            if (std::abs(corner.x()) > 4000 || std::abs(corner.y()) > 4000) return false;
            key.Corners[2 * i] = static_cast<qint16>(std::lround(corner.x()));
            key.Corners[2 * i + 1] = static_cast<qint16>(std::lround(corner.y()));
        }
        auto found = stamps_.find(key);
        if (found == stamps_.end()) {
            if (stamps_.size() >= MostStamps) stamps_.clear();
            found = stamps_.emplace(key, DrawStamp(key, fill, pen)).first;
        }
        const QImage& stamp = found->second;
        std::string identity;
        Put(identity, key);
        Emit({.Kind = TMark::TKind::Image,
              .At = pixel - QPoint(stamp.width() / 2, stamp.height() / 2),
              .Picture = stamp,
              .Identity = identity});
        return true;
    }

    QImage DrawStamp(const TAisLayer::TStampKey& key, const QBrush& fill, const QPen& pen) {
        QPolygonF shape;
        double reach = 0;
        for (int i = 0; i < 3; ++i) {
            const QPointF corner(key.Corners[2 * i] / double(StampSteps), key.Corners[2 * i + 1] / double(StampSteps));
            reach = std::max({reach, std::abs(corner.x()), std::abs(corner.y())});
            shape << corner;
        }
        const int half = Ceil(reach + pen.widthF()) + 1;
        QImage stamp(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
        stamp.fill(Qt::transparent);
        QPainter painter(&stamp);
        painter.translate(half, half);
        DrawShape(painter, shape, fill, pen);
        return stamp;
    }

    void DrawHeading(const TAisNavPoint& last, const QPointF& bow, const QTransform& ground) {
        QPolygonF line{bow, bow + Pixels(*last.Heading, HeadingLength)};
        if (const double turn = last.RateOfTurn.value_or(0); turn != 0) {
            line << line.back() + Pixels(*last.Course + std::copysign(90, turn), TurnMarkLength);
        }
        DrawLine(headingPen_, ground.map(line));
    }

    void DrawSelection(const QPointF& centre) {
        const QPointF half = QPointF(SelectionReach, SelectionReach) * pixel_;
        Emit({.Kind = TMark::TKind::Rect, .Fill = Ink(SelectionFill), .Points = {centre - half, centre + half}});
        for (const QPointF side : {QPointF(1, 1), QPointF(1, -1), QPointF(-1, 1), QPointF(-1, -1)}) {
            const QPointF corner = centre + side * SelectionReach * pixel_;
            const QPointF leg = side * SelectionLeg * pixel_;
            DrawLine(MapPen(projection_, Qt::red, 2),
                     {corner - QPointF(leg.x(), 0), corner, corner - QPointF(0, leg.y())});
        }
    }

    /// Every vessel's label. Those of more interest choose their place first: a dangerous vessel's CPA and TCPA take
    /// a place that no other label covers, and every other label finds a place clear of them.
    void DrawLabels() {
        std::ranges::stable_sort(placed_, std::greater(), [this](const TPlaced& one) {
            const bool moving = one.Vessel->GetLastNavPoint().Speed > settings_.MaxSpeedOfNotMoovingVessel;
            return std::tuple(one.Vessel->Danger.has_value(), IsSelected(*one.Vessel), moving);
        });
        painter_.scale(pixel_, pixel_);
        painter_.setFont(settings_.LabelFont);
        const QFontMetricsF metrics = painter_.fontMetrics();
        std::vector<QRectF> figures;
        // The own ship's symbol, drawn over the traffic, must not hide the figures either.
        std::vector<QRectF> figuresOrOwnShip;
        // A label moved away from its vessel keeps clear of all that were placed before it, so that those moved
        // out of a crowd do not pile up in one place.
        std::vector<QRectF> placedOrOwnShip;
        if (const auto own = traffic_.OwnShipPosition()) {
            if (const auto point = projection_.ToDevice(*own)) {
                const QPointF reach(OwnShipReach, OwnShipReach);
                figuresOrOwnShip.emplace_back(*point / pixel_ - reach, *point / pixel_ + reach);
                placedOrOwnShip.push_back(figuresOrOwnShip.back());
            }
        }
        for (const auto& [vessel, point] : placed_) {
            const QString label = VesselLabel(*vessel);
            const QSizeF text =
                vessel->Danger ? metrics.size(0, label) : QSizeF(metrics.horizontalAdvance(label), metrics.height());
            const QRectF box = LabelPlace(point / pixel_, text.grownBy(LabelPadding),
                                          vessel->Danger ? figuresOrOwnShip : figures, placedOrOwnShip);
            placedOrOwnShip.push_back(box);
            if (vessel->Danger) {
                figures.push_back(box);
                figuresOrOwnShip.push_back(box);
            }
            labels_.push_back({vessel->Mmsi, label, box, point / pixel_, vessel->Danger.has_value()});
        }
        // Those of more interest are drawn last, over the lines that lead to the others.
        std::ranges::reverse(labels_);
        DrawLabelBoxes();
    }

    /// Under the vessel, else above, right or left of it, where none of `near` lies. Where all four are taken, the
    /// label moves out from one of them, past whatever of `far` it meets, to the nearest place that is clear: it is
    /// never left out, and is tied to its vessel by a line.
    static QRectF LabelPlace(QPointF vessel, QSizeF size, const std::vector<QRectF>& near,
                             const std::vector<QRectF>& far) {
        const double width = size.width();
        const double height = size.height();
        const std::array<QPointF, 4> corners{QPointF(-width / 2, LabelDrop), QPointF(-width / 2, -LabelDrop - height),
                                             QPointF(LabelDrop, -height / 2), QPointF(-LabelDrop - width, -height / 2)};
        const auto boxAt = [&](QPointF corner) { return QRectF(corner.toPoint() + QPointF(0.5, 0.5), size.toSize()); };
        const auto clear = [](const std::vector<QRectF>& taken, const QRectF& box) {
            return std::ranges::none_of(taken, [&](const QRectF& other) { return other.intersects(box); });
        };
        for (const QPointF& corner : corners) {
            if (const QRectF box = boxAt(vessel + corner); clear(near, box)) return box;
        }
        const auto blocker = [&](const QRectF& box) {
            return std::ranges::find_if(far, [&](const QRectF& other) { return other.intersects(box); });
        };
        // Down, up, right and left in the order of the places above; each step clears the box that it met, so that
        // the walk ends within as many steps as there are boxes.
        const std::array<QPointF, 4> outward{QPointF(0, 1), QPointF(0, -1), QPointF(1, 0), QPointF(-1, 0)};
        std::optional<QRectF> nearest;
        double nearestShift = 0;
        for (std::size_t side = 0; side < corners.size(); ++side) {
            const QPointF start = vessel + corners[side];
            QRectF box = boxAt(start);
            for (auto other = blocker(box); other != far.end(); other = blocker(box)) {
                const QPointF away = outward[side];
                const double step = away.y() > 0   ? other->bottom() - box.top()
                                    : away.y() < 0 ? box.bottom() - other->top()
                                    : away.x() > 0 ? other->right() - box.left()
                                                   : box.right() - other->left();
                box = boxAt(box.topLeft() - QPointF(0.5, 0.5) + away * (step + 1));
            }
            const double shift = QLineF(start, box.topLeft()).length();
            if (!nearest || shift < nearestShift) {
                nearest = box;
                nearestShift = shift;
            }
        }
        return *nearest;
    }

    void DrawLabelBoxes() {
        // Dark letters on a dimmed ground cannot be read by night, so labels then take the colours of the windows.
        const bool night = IsNightOnScreen(projection_);
        const QPalette palette = QGuiApplication::palette();
        const QColor letters = night ? palette.color(QPalette::WindowText) : Ink(settings_.LabelColor);
        QColor ground = night ? palette.color(QPalette::Window) : Ink(settings_.LabelBackground);
        ground.setAlpha(qAlpha(settings_.LabelBackground));
        QColor solidGround = ground;
        solidGround.setAlpha(255);
        painter_.setPen(outlinePen_.color());
        // A label that had to move away from its vessel is tied to it by a line, drawn first so that no label is
        // crossed.
        for (const TAisLabel& label : labels_) {
            const QPointF tie(std::clamp(label.Vessel.x(), label.Box.left(), label.Box.right()),
                              std::clamp(label.Vessel.y(), label.Box.top(), label.Box.bottom()));
            if (QLineF(label.Vessel, tie).length() > LabelDrop + 1) painter_.drawLine(label.Vessel, tie);
        }
        for (const TAisLabel& label : labels_) {
            // Nothing beneath shows through a dangerous vessel's figures.
            painter_.setBrush(label.Dangerous ? solidGround : ground);
            painter_.setPen(outlinePen_.color());
            painter_.drawRect(label.Box);
            painter_.setPen(letters);
            painter_.drawText(label.Box, Qt::AlignCenter | Qt::TextDontClip, label.Text);
        }
    }

    QPointF Pixels(double azimuth, double count) const { return Toward(azimuth, count * metresPerPixel_); }

    QPainter& painter_;
    const TMapProjection& projection_;
    const TCvnNmeaVdm& traffic_;
    const TAisSettings& settings_;
    const TDateTime now_ = NowUtc();
    const bool smooth_ = painter_.testRenderHint(QPainter::Antialiasing);
    const double scale_ = projection_.ScaleForSymbols();
    /// Device units of a screen pixel.
    const double pixel_ = projection_.SymbolScale();
    const double metresPerUnit_ = projection_.MetresPerPixel();
    const double metresPerPixel_ = metresPerUnit_ * pixel_;
    const QRectF reach_ = projection_.Viewport() + QMarginsF(1, 1, 1, 1) * (ViewMargin * pixel_);
    const QPen outlinePen_ = Pen({});
    const QPen dangerPen_ = Pen({.Width = 2});
    const QPen historyPen_ = Pen(settings_.HistoryPen);
    const QPen headingPen_ = Pen(settings_.HeadingPen);
    const QPen predictionPen_ = Pen(settings_.PathPredictPen);
    const QImage dot_ = HistoryDot();
    const std::string dotIdentity_ = [this] {
        std::string identity;
        Put(identity, Ink(settings_.HistoryCirclePen.Color).rgba());
        Put(identity, dot_.size());
        return identity;
    }();
    TAisLayer::TStamps& stamps_;
    TAisLayer::TVesselStamps& vesselStamps_;
    TAisLayer::TVesselMemos& memos_;
    std::vector<TAisLabel>& labels_;
    /// Inside this, a mark of a vessel is never cut by the edge of the device.
    const QRectF stampable_ = projection_.Viewport() - QMarginsF(1, 1, 1, 1) * (HistoryDotSide * pixel_);
    std::vector<TMark> marks_;
    std::string key_;
    bool recording_ = false;
    /// Stamps are made in screen pixels, so a print or a sharper screen draws each symbol.
    const bool canStamp_ = pixel_ == 1 && painter_.device()->devicePixelRatioF() == 1 &&
                           painter_.deviceTransform().type() <= QTransform::TxTranslate;
    std::vector<TPlaced> placed_;
    /// Made before anything is drawn, and used only while the vessels are, which leave the painter's transform, clip
    /// and mode as they are.
    const TPictureBlender blender_{painter_};
};

}  // namespace

std::size_t TAisLayer::TStampHash::operator()(const TStampKey& key) const {
    std::size_t hash = qHashBits(key.Corners.data(), sizeof(key.Corners));
    return hash ^ (std::size_t(key.Fill) * 0x9E3779B97F4A7C15ull) ^ key.Outline;
}

TAisLayer::TAisLayer(const TCvnNmeaVdm& traffic) : TMapLayer(TLayerOrder::Vessels), traffic_(traffic) {
    connect(&traffic, &TCvnNmeaVdm::OnVesselsUpdated, this, &TAisLayer::RepaintSoon);
    connect(&traffic, &TCvnNmeaVdm::OnChange, this, &TAisLayer::Repaint);
    connect(&traffic, &TCvnNmeaVdm::OnVesselSelected, this, &TAisLayer::Repaint);
}

void TAisLayer::Paint(QPainter& painter, const TMapProjection& projection) {
    if (traffic_.GetVesselCount() == 0) return;
    dragCache_.Paint(painter, projection, traffic_.GetVesselCount() > ManyVessels,
                     [this](QPainter& target, const TMapProjection& view) {
                         TTrafficPainter(target, view, traffic_, stamps_, vesselStamps_, memos_, labels_).Draw();
                     });
}

void TAisLayer::RepaintSoon() {
    outOfDate_ = true;
    if (!pause_.IsActive()) Repaint();
}

void TAisLayer::Repaint() {
    outOfDate_ = false;
    pause_.StartOnce(RepaintInterval);
    dragCache_.Discard();
    emit OnChange();
}

double SearchDegreesPerPixel(const TMapProjection& view) {
    const QRectF grown = view.Viewport() + QMarginsF(ViewMargin, ViewMargin, ViewMargin, ViewMargin);
    const TLatLongBox box = view.WithViewport(grown).VisibleBox();
    return (box.North - box.South) / grown.height();
}

QString VesselLabel(const TNmeaVdmVessel& vessel) {
    QString label = vessel.Name.isEmpty() ? QString::number(vessel.Mmsi) : vessel.Name;
    label += vessel.ClassB ? " (B)" : " (A)";
    if (vessel.Danger) {
        label += "\nTCPA=" + FormatDuration(vessel.Danger->Minutes / MinutesPerDay);
        label += "\nCPA=" + FormatDistanceFine(vessel.Danger->Distance);
    }
    return label;
}

QPolygonF PredictedTrack(const TAisNavPoint& point, const TAisSettings& settings) {
    const double metresAMinute = *point.Speed * MetresPerKilometre / 60;
    const double turn = settings.RotForPathPredict ? point.RateOfTurn.value_or(0) : 0;
    QPolygonF track{QPointF()};
    if (turn == 0) return track << Toward(*point.Course, metresAMinute * settings.MinsForNextPoint);
    const int stepsAMinute = settings.MinsForPrediction;
    for (int step = 1; step <= settings.MinsForNextPoint * stepsAMinute; ++step) {
        track << track.back() + Toward(*point.Course + turn * step / stepsAMinute, metresAMinute / stepsAMinute);
    }
    return track;
}
