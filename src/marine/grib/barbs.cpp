#include "marine/grib/barbs.h"

#include <QPainter>

#include "core/geo/angles.h"
#include "mapview/paint/map_projection.h"
#include "marine/night_ink.h"

namespace {

using enum WeatherType;

// Shares of the on-screen distance between rows, and of the staff.
constexpr double StaffShare = 0.8;
constexpr double FullBarbShare = 0.3;
constexpr double HalfBarbShare = 0.15;
constexpr double PennantShare = 0.3;
/// The staff of a calm point and the strokes of an arrow's head.
constexpr double ShortShare = 1.0 / 6;
constexpr double CalmDiameterShare = 1.0 / 3;
/// Feathers sit from the tip towards the point at 18/18, 16/18, 14/18 and so on of the staff.
constexpr int SlotEighteenths = 18;
constexpr int SlotStep = 2;

constexpr double HeadAngle = 30;
/// Above any wind on earth: a damaged value still gets feathers that fit on the staff.
constexpr double StrongestWind = 200;
constexpr QRgb DefaultPenColor = qRgba(255, 0, 0, 255);
/// Of 255: by night the display transform turns blues and greens as dark as the night sea, and a symbol keeps that
/// tint at this brightness, dim beside the chart's own lights.
constexpr int LeastNightBrightness = 72;

struct TSymbolKind {
    WeatherType Direction;
    WeatherType Magnitude;
    /// Knots, and for waves their height scaled as a speed in metres a second would be. Also the ramp's minimum.
    double Calm;
    double RampMaximum;
};

std::optional<TSymbolKind> KindOf(WeatherType type) {
    switch (type) {
        case WindDirection:
        case WindSpeed: return TSymbolKind{WindDirection, WindSpeed, 2.5, 40};
        case CurrentDirection:
        case CurrentSpeed: return TSymbolKind{CurrentDirection, CurrentSpeed, 0.25, 3.5};
        case WindWaveDirection:
        case SwellDirection:
        case PrimaryWaveDirection:
        case SecondaryWaveDirection: return TSymbolKind{type, WaveHeight, 0.3, 12.2};
        default: return std::nullopt;
    }
}

/// Grid longitudes go on rising beyond 180 degrees.
double LongitudeOnMap(double longitude) {
    return longitude > 180 ? longitude - 360 : longitude;
}

/// The whole pixel of a position.
std::optional<QPointF> ScreenPoint(const TMapProjection& projection, const TLatLong& position) {
    constexpr double Farthest = 1e9;
    const auto point = projection.ToDevice(position);
    if (!point || !(std::abs(point->x()) < Farthest && std::abs(point->y()) < Farthest)) return std::nullopt;
    return QPointF(point->toPoint());
}

/// Eight tenths of the distance on screen between the grid's southern row and the next, at its eastern edge, or at the
/// middle of the view where the map cannot reach that corner. The distance, not its height alone, so that the symbols
/// keep their size on a map that is turned.
std::optional<float> SymbolLength(const TGridShape& shape, const TMapProjection& projection) {
    const auto rowSpacing = [&](const TLatLong& position) -> std::optional<double> {
        const auto here = ScreenPoint(projection, position);
        const auto above = ScreenPoint(projection, {position.Latitude + shape.LatitudeStep, position.Longitude});
        if (!here || !above) return std::nullopt;
        return QLineF(*here, *above).length();
    };
    auto spacing = rowSpacing({shape.South, LongitudeOnMap(shape.Longitude(shape.Columns - 1))});
    if (!spacing) {
        const TLatLongBox box = projection.VisibleBoxOnOneSide();
        spacing = rowSpacing({(box.North + box.South) / 2 - shape.LatitudeStep / 2, (box.West + box.East) / 2});
    }
    if (!spacing) return std::nullopt;
    return static_cast<float>(Round(*spacing * StaffShare));
}

/// Where a symbol lies on screen, and how long its staff is.
struct TSymbolFrame {
    QPointF Point;
    /// Clockwise from the top.
    double Degrees;
    float Length;
    /// The unit steps of `Along` and `Beside`, which every feather takes.
    QPointF Ahead = Unit(Degrees);
    QPointF Aside = Unit(Degrees + 90);

    /// The vector (sin a, -cos a) on screen.
    static QPointF Unit(double degrees) {
        const double radians = DegToRad(degrees);
        return {std::sin(radians), -std::cos(radians)};
    }
    /// `share` of the staff towards `degrees` on screen.
    QPointF Step(double degrees, double share) const { return Unit(degrees) * (share * Length); }
    QPointF Along(double share) const { return Point + Ahead * (share * Length); }
    /// Towards the side of the feathers: the staff turned a quarter clockwise on screen, (cos a, sin a).
    QPointF Beside(double share) const { return Aside * (share * Length); }
    QPointF Slot(int slot) const {
        return Along(static_cast<double>(SlotEighteenths - SlotStep * slot) / SlotEighteenths);
    }
};

/// The lines of the symbols in the order they are drawn. Lines of a thin solid pen go to the painter a run at a time,
/// which strokes them one by one as separate calls would, at a fraction of the cost of a call for each. Lines of any
/// other pen are stroked together within a call, so they go one by one.
class TLines {
public:
    TLines(QPainter& painter, const QPen& pen)
        : painter_(painter),
          inRuns_(pen.style() == Qt::SolidLine && pen.widthF() <= 1 &&
                  painter.deviceTransform().type() <= QTransform::TxTranslate) {}
    TLines(const TLines&) = delete;
    TLines& operator=(const TLines&) = delete;
    ~TLines() { Flush(); }

    void Add(const QPointF& from, const QPointF& to) {
        lines_.emplace_back(from, to);
        if (!inRuns_) Flush();
    }
    /// For what is drawn otherwise, after the lines before it.
    QPainter& Painter() {
        Flush();
        return painter_;
    }

private:
    void Flush() {
        if (!lines_.empty()) painter_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
        lines_.clear();
    }

    QPainter& painter_;
    const bool inRuns_;
    std::vector<QLineF> lines_;
};

void DrawFeather(TLines& lines, const TSymbolFrame& symbol, int slot, double share) {
    const QPointF root = symbol.Slot(slot);
    lines.Add(root, root + symbol.Beside(share));
}

/// An outlined triangle between two slots, its apex beside their middle.
void DrawPennant(TLines& lines, const TSymbolFrame& symbol, int slot) {
    const QPointF outer = symbol.Slot(slot);
    const QPointF inner = symbol.Slot(slot + 1);
    const QPointF apex = (outer + inner) / 2 + symbol.Beside(PennantShare);
    lines.Add(outer, apex);
    lines.Add(inner, apex);
    lines.Add(inner, outer);
}

void DrawWindBarb(TLines& lines, const TSymbolFrame& symbol, double knots) {
    lines.Add(symbol.Point, symbol.Along(1));
    const TFeathers feathers = FeathersOf(knots);
    int slot = 0;
    // A pennant for each fifty knots, however many: a staff bare of them would show a storm as nearly calm.
    for (int pennant = 0; pennant < feathers.Pennants; ++pennant) DrawPennant(lines, symbol, slot++);
    if (feathers.Pennants > 0) ++slot;
    for (int full = 0; full < feathers.Full; ++full) DrawFeather(lines, symbol, slot++, FullBarbShare);
    if (feathers.Half > 0) DrawFeather(lines, symbol, slot, HalfBarbShare);
}

/// The head sits at the point and the tail points where the flow comes from.
void DrawArrow(TLines& lines, const TSymbolFrame& symbol) {
    lines.Add(symbol.Point, symbol.Along(1));
    for (const double turn : {-HeadAngle, HeadAngle}) {
        lines.Add(symbol.Point, symbol.Point + symbol.Step(symbol.Degrees + turn, ShortShare));
    }
}

void DrawCalm(TLines& lines, const TSymbolFrame& symbol) {
    lines.Add(symbol.Point, symbol.Along(ShortShare));
    const double radius = symbol.Length * CalmDiameterShare / 2;
    lines.Painter().drawEllipse(symbol.Point, radius, radius);
}

/// The speed or height in knots at the direction's cell; by position where the two fields have grids of their own.
float MagnitudeAt(const TGribGrid& magnitudes, const TGridShape& shape, int row, int column) {
    if (magnitudes.Shape == shape) return magnitudes.GetCell(row, column);
    const auto value = magnitudes.ValueAt({shape.Latitude(row), LongitudeOnMap(shape.Longitude(column))});
    return value ? static_cast<float>(*value) : TGribGrid::Missing;
}

/// Tinted by the display mode as everything on the map is.
QColor SymbolInk(const TMapProjection& projection, const QColor& dayColor) {
    const QColor ink = projection.Ink(dayColor);
    if (!IsNightOnScreen(projection) || ink.value() >= LeastNightBrightness) return ink;
    return QColor::fromHsv(ink.hsvHue(), ink.hsvSaturation(), LeastNightBrightness, ink.alpha());
}

struct TBarbRequest {
    TSymbolKind Kind;
    const TGribGrid& Directions;
    const TGribGrid& Magnitudes;
    float Length;
};

/// Every point, columns outside and rows inside; one whose direction or magnitude is missing has none.
void DrawSymbols(QPainter& painter, const TMapProjection& projection, const TBarbRequest& request, QPen pen,
                 bool colorByValue) {
    const TGridShape& shape = request.Directions.Shape;
    const int alpha = pen.color().alpha();
    if (!colorByValue) pen.setColor(SymbolInk(projection, pen.color()));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A symbol whose point lies further outside the view than its own length leaves no mark on it.
    TLines lines(painter, pen);
    const double margin = 2.0 * request.Length;
    const TLatLongBox reach =
        projection.WithViewport(projection.Viewport() + QMarginsF(margin, margin, margin, margin)).VisibleBox();
    for (int column = 0; column < shape.Columns; ++column) {
        for (int row = 0; row < shape.Rows; ++row) {
            const float direction = request.Directions.GetCell(row, column);
            const float stored = MagnitudeAt(request.Magnitudes, shape, row, column);
            if (std::isnan(direction) || std::isnan(stored)) continue;
            const TLatLong position{shape.Latitude(row), LongitudeOnMap(shape.Longitude(column))};
            if (!PointInLatLongBox(position, reach)) continue;
            const auto point = ScreenPoint(projection, position);
            if (!point) continue;
            // Wave heights are scaled as the speeds are, and the thresholds of their arrows are in those units.
            const double magnitude = stored * KnotsPerMetreASecond;
            if (colorByValue) {
                const QColor ink = SymbolInk(
                    projection,
                    QColor::fromRgba(MagnitudeColor(alpha, magnitude, request.Kind.RampMaximum, request.Kind.Calm)));
                if (ink != pen.color()) {
                    pen.setColor(ink);
                    lines.Painter().setPen(pen);
                }
            }
            // North is not up on a turned map, nor everywhere on some projections.
            const TSymbolFrame symbol{*point, projection.BearingToAngle(position, 0) + direction, request.Length};
            if (magnitude < request.Kind.Calm) {
                DrawCalm(lines, symbol);
            } else if (request.Kind.Magnitude == WindSpeed) {
                DrawWindBarb(lines, symbol, magnitude);
            } else {
                DrawArrow(lines, symbol);
            }
        }
    }
}

}  // namespace

TFeathers FeathersOf(double knots) {
    double rest = std::clamp(knots, 0.0, StrongestWind);
    TFeathers feathers;
    feathers.Pennants = Trunc(rest / 50);
    rest -= 50 * feathers.Pennants;
    feathers.Full = Trunc(rest / 10);
    rest -= 10 * feathers.Full;
    feathers.Half = Trunc(rest / 5);
    rest -= 5 * feathers.Half;
    if (rest > 2.5 && feathers.Half > 0) {
        feathers.Half = 0;
        if (++feathers.Full == 5) {
            feathers.Full = 0;
            ++feathers.Pennants;
        }
    } else if (rest > 2.5) {
        feathers.Half = 1;
    }
    return feathers;
}

QRgb MagnitudeToRGB(double value, double maximum, double minimum) {
    /// From just above `Offset`, each channel is a value and its change with each step.
    struct TBand {
        int Offset;
        std::array<std::pair<double, double>, 3> Channels;
    };
    static constexpr TBand Bands[] = {
        {250, {{{0, 0}, {139, -1.796}, {255, 0}}}},    {224, {{{0, 0}, {200, -2.346}, {255, 0}}}},
        {200, {{{0, 0}, {194, 0.25}, {186, 2.875}}}},  {175, {{{0, 0}, {168, 1.04}, {83, 4.12}}}},
        {146, {{{0, 0}, {154, 0.482}, {0, 2.862}}}},   {110, {{{133, -3.528}, {206, -1.444}, {0, 0}}}},
        {78, {{{255, -3.18}, {255, -1.531}, {0, 0}}}}, {50, {{{255, 0}, {163, 3.286}, {0, 0}}}},
        {0, {{{255, 0}, {0, 3.26}, {0, 0}}}}};
    constexpr int Steps = 256;
    // Round halves to even; the minimum gives step 256 and the maximum step 0, which is red.
    const int step = Steps - Round((std::clamp(value, minimum, maximum) - minimum) * Steps / (maximum - minimum));
    if (step <= 0) return qRgb(255, 0, 0);
    const TBand& band =
        *std::find_if(std::begin(Bands), std::end(Bands), [step](const TBand& one) { return step > one.Offset; });
    const auto channel = [&](int index) {
        return Round(band.Channels[index].first + band.Channels[index].second * (step - band.Offset));
    };
    return qRgb(channel(0), channel(1), channel(2));
}

QRgb MagnitudeColor(int alpha, double value, double maximum, double minimum) {
    const QRgb color = MagnitudeToRGB(value, maximum, minimum);
    return qRgba(qRed(color), qGreen(color), qBlue(color), alpha);
}

void DrawBarbs(QPainter& painter, const TMapProjection& projection, const TCvnGRIB& weather, WeatherType type,
               TDateTime time, std::optional<QPen> pen, bool colorByValue) {
    const auto kind = KindOf(type);
    const TCvnGRIBFeature* directionField = kind ? weather.FindFeature(kind->Direction) : nullptr;
    const TCvnGRIBFeature* magnitudeField = kind ? weather.FindFeature(kind->Magnitude) : nullptr;
    if (!directionField || !magnitudeField || time < directionField->StartTime || time > directionField->EndTime())
        return;
    const TGribGrid* directions = directionField->FirstAtOrAfter(time);
    const TGribGrid* magnitudes = magnitudeField->FirstAtOrAfter(time);
    if (!directions || !magnitudes || !directions->Shape.HasArea() || directions->Shape.Columns < 1) return;
    const auto length = SymbolLength(directions->Shape, projection);
    const QRect clip = projection.Viewport().toAlignedRect();
    if (!length || clip.isEmpty()) return;
    const TBarbRequest request{*kind, *directions, *magnitudes, *length};
    const QPen symbolPen =
        pen.value_or(QPen(QColor::fromRgba(DefaultPenColor), projection.SymbolScale(), Qt::SolidLine, Qt::FlatCap));

    // The symbols are drawn on a bitmap of the view whose pixels each stroke replaces, so that where the strokes of a
    // translucent pen cross they are no darker than elsewhere. Strokes of an opaque pen come out the same drawn
    // straight on the map, which spares a frame the bitmap's fill and blend, more than half of its time.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    QImage bitmap(clip.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull() || symbolPen.color().alpha() == 255)
        return DrawSymbols(painter, projection, request, symbolPen, colorByValue);
    bitmap.setDevicePixelRatio(ratio);
    bitmap.fill(Qt::transparent);
    {
        QPainter onBitmap(&bitmap);
        onBitmap.setRenderHints(painter.renderHints());
        onBitmap.setCompositionMode(QPainter::CompositionMode_Source);
        onBitmap.translate(-clip.topLeft());
        DrawSymbols(onBitmap, projection, request, symbolPen, colorByValue);
    }
    // At the corner of the view, (0, 0) in a window.
    painter.drawImage(clip.topLeft(), bitmap);
}
