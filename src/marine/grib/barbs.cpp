#include "marine/grib/barbs.h"

#include <QPainter>

#include <map>

#include "core/geo/angles.h"
#include "mapview/paint/map_painting.h"
#include "marine/night_ink.h"

namespace {

using enum WeatherType;

// Screen pixels.
constexpr double LeastSpacing = 28;
constexpr double LongestStaff = 40;
constexpr QPointF ShadowOffset{0.7, 0.7};

// Parts of the distance between rows, and of the staff.
constexpr double StaffShare = 0.8;
constexpr double SlotShare = 2.0 / 18;
constexpr double FeatherShare = 0.3;
constexpr double SmallShare = 1.0 / 6;

constexpr double HeadAngle = 30;
constexpr int CircleSides = 10;
constexpr double StrongestWind = 400;

struct TSymbolKind {
    WeatherType Direction;
    WeatherType Magnitude;
    /// Knots, and for waves their height scaled as a speed in metres a second would be.
    double Calm;
    double RampMaximum;
};

TSymbolKind KindOf(WeatherType type) {
    if (type == WindDirection || type == WindSpeed) return {WindDirection, WindSpeed, 2.5, 40};
    if (type == CurrentDirection || type == CurrentSpeed) return {CurrentDirection, CurrentSpeed, 0.25, 3.5};
    return {type, WaveHeight, 0.3, 12.2};
}

/// `degrees` are clockwise from the top.
QPointF ScreenVector(double degrees, double length) {
    return QPointF(std::sin(DegToRad(degrees)), -std::cos(DegToRad(degrees))) * length;
}

void AddCalm(std::vector<QLineF>& lines, const QPointF& point, double angle, double length) {
    const auto rim = [&](int corner) {
        return point + ScreenVector(angle + corner * 360.0 / CircleSides, length * SmallShare);
    };
    lines.emplace_back(point, rim(0));
    for (int side = 0; side < CircleSides; ++side) lines.emplace_back(rim(side), rim(side + 1));
}

/// The head is at the point, and the tail lies towards where the flow comes from.
void AddArrow(std::vector<QLineF>& lines, const QPointF& point, double angle, double length) {
    lines.emplace_back(point, point + ScreenVector(angle, length));
    for (const double turn : {-HeadAngle, HeadAngle}) {
        lines.emplace_back(point, point + ScreenVector(angle + turn, length * SmallShare));
    }
}

void AddBarb(std::vector<QLineF>& lines, const QPointF& point, double angle, double length, double knots) {
    const QPointF staff = ScreenVector(angle, length);
    const QPointF feather = QPointF(-staff.y(), staff.x()) * FeatherShare;
    const QPointF slotStep = staff * -SlotShare;
    const TFeathers feathers = FeathersOf(knots);
    QPointF slot = point + staff;
    lines.emplace_back(point, slot);
    for (int count = 0; count < feathers.Pennants; ++count, slot += slotStep) {
        const QPointF apex = slot + slotStep / 2 + feather;
        lines.insert(lines.end(), {{slot, apex}, {slot + slotStep, apex}});
    }
    if (feathers.Pennants > 0) slot += slotStep;
    for (int count = 0; count < feathers.Full; ++count, slot += slotStep) lines.emplace_back(slot, slot + feather);
    if (feathers.Half > 0) lines.emplace_back(slot, slot + feather / 2);
}

using TLinesByColor = std::map<QRgb, std::vector<QLineF>>;

/// Without them, the blues and yellows of the ramp fade into sea and land.
void DrawShadows(QPainter& painter, const TMapProjection& projection, const TLinesByColor& linesByColor, QPen pen) {
    const TPainterState state(painter);
    pen.setColor(QColor(0, 0, 0, pen.color().alpha() / 2));
    painter.setPen(pen);
    painter.translate(ShadowOffset * projection.SymbolScale());
    for (const auto& [color, lines] : linesByColor) painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

/// Which points get a symbol, and how large.
struct TSpacing {
    int RowStride;
    int ColumnStride;
    double Length;
};

/// Goes by a short step at the centre of the view, which every map can convert, however it is turned.
std::optional<TSpacing> SpacingOf(const TGridShape& shape, const TMapProjection& projection) {
    constexpr double Step = 0.001;
    const TLatLongBox box = projection.VisibleBox();
    // A box across 180 degrees has its middle half a turn from the middle of its West and East.
    const double across = box.East - box.West + (box.West > box.East ? 360 : 0);
    const TLatLong centre{(box.North + box.South) / 2, NormalizeDegrees180(box.West + across / 2)};
    const auto here = projection.ToDevice(centre);
    const auto north = projection.ToDevice({centre.Latitude + Step, centre.Longitude});
    const auto east = projection.ToDevice({centre.Latitude, centre.Longitude + Step});
    if (!here || !north || !east) return std::nullopt;
    const double betweenRows = QLineF(*here, *north).length() / Step * shape.LatitudeStep;
    const double betweenColumns = QLineF(*here, *east).length() / Step * shape.LongitudeStep;
    const double least = LeastSpacing * projection.SymbolScale();
    const int rowStride = std::clamp(Ceil(least / betweenRows), 1, shape.Rows);
    return TSpacing{rowStride, std::clamp(Ceil(least / betweenColumns), 1, shape.Columns),
                    std::min(betweenRows * rowStride * StaffShare, LongestStaff * projection.SymbolScale())};
}

}  // namespace

TFeathers FeathersOf(double knots) {
    const int fives = Ceil(std::clamp(knots, 0.0, StrongestWind) / 5 - 0.5);
    return {fives / 10, fives % 10 / 2, fives % 2};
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
    const int step = Steps - Round((std::clamp(value, minimum, maximum) - minimum) * Steps / (maximum - minimum));
    const TBand& band =
        *std::find_if(Bands, std::end(Bands) - 1, [step](const TBand& one) { return step > one.Offset; });
    const auto channel = [&](int index) {
        return Round(band.Channels[index].first + band.Channels[index].second * (step - band.Offset));
    };
    return qRgb(channel(0), channel(1), channel(2));
}

void DrawBarbs(QPainter& painter, const TMapProjection& projection, const TCvnGRIB& weather, WeatherType type,
               TDateTime time, QPen pen, bool colorByValue) {
    const TSymbolKind kind = KindOf(type);
    const TGribGrid* directions = weather.GridAt(kind.Direction, time);
    const TGribGrid* magnitudes = weather.GridAt(kind.Magnitude, time);
    if (!HasBarbs(type) || !directions || !magnitudes || !directions->Shape.HasArea()) return;
    const TGridShape& shape = directions->Shape;
    const auto spacing = SpacingOf(shape, projection);
    if (!spacing) return;
    const double length = spacing->Length;
    const TLatLongBox reach =
        projection.WithViewport(projection.Viewport() + QMarginsF(2, 2, 2, 2) * length).VisibleBox();

    TLinesByColor linesByColor;
    for (int row = 0; row < shape.Rows; row += spacing->RowStride) {
        for (int column = 0; column < shape.Columns; column += spacing->ColumnStride) {
            const TLatLong position{shape.Latitude(row), NormalizeDegrees180(shape.Longitude(column))};
            const float direction = directions->GetCell(row, column);
            if (std::isnan(direction) || !PointInLatLongBox(position, reach)) continue;
            const auto stored = magnitudes->ValueAt(position);
            const auto point = projection.ToDevice(position);
            if (!stored || !point) continue;
            // Wave heights are scaled as the speeds are, and the thresholds of their arrows are in those units.
            const double magnitude = *stored * KnotsPerMetreASecond;
            const double angle = projection.BearingToAngle(position, 0) + direction;
            auto& lines =
                linesByColor[colorByValue ? MagnitudeToRGB(magnitude, kind.RampMaximum, kind.Calm) : pen.color().rgb()];
            if (magnitude < kind.Calm) {
                AddCalm(lines, *point, angle, length);
            } else if (kind.Magnitude == WindSpeed) {
                AddBarb(lines, *point, angle, length, magnitude);
            } else {
                AddArrow(lines, *point, angle, length);
            }
        }
    }
    if (colorByValue && !IsNightOnScreen(projection)) DrawShadows(painter, projection, linesByColor, pen);
    const int alpha = pen.color().alpha();
    for (const auto& [color, lines] : linesByColor) {
        pen.setColor(LegibleInk(projection, QColor(qRed(color), qGreen(color), qBlue(color), alpha)));
        painter.setPen(pen);
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
}
