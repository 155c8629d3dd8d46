#include "marine/grib/grib_layer.h"

#include <QPainter>

#include "core/translate.h"
#include "marine/grib/barbs.h"
#include "marine/grib/contours.h"
#include "marine/grib/grib_settings.h"
#include "marine/night_ink.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

using enum WeatherType;

constexpr std::array ExtraFields{GeopotentialHeight, WindDirection,     PrecipitationTotal, WaterTemperature,
                                 WindWaveHeight,     PrimaryWavePeriod, RainContamination,  AgeOfData};
constexpr double SecondsPerHour = 3600;
constexpr double HalfTurn = 180;
constexpr double FullTurn = 360;
/// Stands for a value that the forecast does not give there.
const QString NoValue = "***";

/// The first field that is `preferred`, or else the very first when it `fits`.
std::optional<WeatherType> DefaultField(const TCvnGRIB& weather, std::initializer_list<WeatherType> preferred,
                                        bool (*fits)(WeatherType)) {
    const auto& fields = weather.Features();
    const auto found = std::ranges::find_first_of(fields, preferred, {}, &TCvnGRIBFeature::Type);
    if (found != fields.end()) return found->Type;
    return !fields.empty() && fits(fields.front().Type) ? std::optional(fields.front().Type) : std::nullopt;
}

/// Flat ends keep the pieces of a translucent line from overlapping.
QPen DayPen(const TGribPenSettings& settings, const TMapProjection& projection) {
    const int width = std::clamp(settings.Width.Get(), 1, TGribPenSettings::MaxWidth);
    return {settings.ColorWithAlpha(), width * projection.SymbolScale(), Qt::SolidLine, Qt::FlatCap};
}

}  // namespace

void TCvnGribData::SetWeather(TCvnGRIB weather) {
    weather_ = std::move(weather);
    contourField_ = DefaultField(weather_, {Pressure, WindSpeed, CurrentSpeed, WaveHeight}, HasContours);
    barbField_ = DefaultField(weather_, {WindDirection, CurrentDirection, PrimaryWaveDirection}, HasBarbs);
    if (weather_.FindFeature(WindSpeed) && contourField_ != WindSpeed) barbField_ = WindSpeed;
    Redraw();
}

void TCvnGribData::SetContourField(std::optional<WeatherType> type) {
    contourField_ = type;
    Redraw();
}

void TCvnGribData::SetBarbField(std::optional<WeatherType> type) {
    barbField_ = type;
    Redraw();
}

void TCvnGribData::SetTime(TDateTime time) {
    if (std::exchange(time_, time) != time) Redraw();
}

void TCvnGribData::Redraw() {
    contours_.reset();
    dragCache_.Discard();
    emit OnChange();
}

void TCvnGribData::Paint(QPainter& painter, const TMapProjection& projection) {
    if (!contourField_ && !barbField_) return;
    dragCache_.Paint(painter, projection, true,
                     [this](QPainter& target, const TMapProjection& view) { Draw(target, view); });
}

void TCvnGribData::Draw(QPainter& painter, const TMapProjection& projection) {
    if (const TGribGrid* grid = contourField_ ? weather_.GridAt(*contourField_, time_) : nullptr) {
        if (!contours_) contours_ = TraceContours(*grid, GetContourSpacing(*contourField_));
        QPen pen = DayPen(ContourPen, projection);
        pen.setColor(LegibleInk(projection, pen.color()));
        painter.setPen(pen);
        DrawContours(painter, projection, *contours_);
    }
    if (barbField_) {
        // Until the user chooses a pen, the symbols' own.
        const auto pen = BarbPen.IsChosen() ? std::optional(DayPen(BarbPen, projection)) : std::nullopt;
        DrawBarbs(painter, projection, weather_, *barbField_, time_, pen, BarbColorValue.Get());
    }
}

QString TCvnGribData::ValueText(WeatherType type, const TLatLong& position) const {
    auto value = weather_.GetValue(type, position, time_);
    if (!value) return NoValue;
    // Worked out from its components, the field holds where the water comes from, as for wind, and its arrows are
    // drawn from that; but a skipper reads a current by its set, the way it flows, so the text gives the reciprocal. A
    // direction that the file gives is its set already.
    const TCvnGRIBFeature* feature = weather_.FindFeature(type);
    if (type == CurrentDirection && feature && feature->FromComponents) value = std::fmod(*value + HalfTurn, FullTurn);
    if (type == RainContamination)
        return Trunc(*value) == 1 ? Translate("F0301120", "Yes") : Translate("F0301140", "No");
    if (type != AgeOfData) return Format("%f %s", *value, GribFeatureUnit(type));
    const double sinceStart = std::abs(NowUtc() - weather_.FindFeature(type)->StartTime) * SecondsPerDay;
    return Format("%d %s", Round64((sinceStart + *value) / SecondsPerHour) + 1, GribFeatureUnit(type));
}

TWeatherInfo TCvnGribData::GetInfoText(const TLatLong& position) const {
    TWeatherInfo info;
    if (weather_.Features().empty()) return info;
    const auto add = [&](std::optional<WeatherType> type) {
        if (type) info.Readings.push_back({GribFeatureName(*type) + ':', ValueText(*type, position)});
    };
    add(contourField_);
    if (barbField_ != contourField_) add(barbField_);
    // Wind direction is already shown by its barbs' own field when they are drawn from it.
    for (const WeatherType type : ExtraFields) {
        if (!weather_.FindFeature(type) || (type == WindDirection && barbField_ == WindDirection)) continue;
        info.Others << GribFeatureName(type) + ": " + ValueText(type, position);
    }
    info.Extra = info.Others.isEmpty() ? NoValue : info.Others.join('/');
    return info;
}

QString TCvnGribData::GetValueText(const TLatLong& position) const {
    const TWeatherInfo info = GetInfoText(position);
    if (info.Readings.empty()) return {};
    QStringList lines;
    for (const auto& [name, value] : info.Readings) lines << name + ' ' + value;
    if (info.Extra != NoValue) lines << info.Extra;
    return lines.join('\n').trimmed();
}
