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
    const auto value = weather_.GetValue(type, position, time_);
    if (!value) return "***";
    if (type == RainContamination)
        return Trunc(*value) == 1 ? Translate("F0301120", "Yes") : Translate("F0301140", "No");
    if (type != AgeOfData) return Format("%f %s", *value, GribFeatureUnit(type));
    const double sinceStart = std::abs(NowUtc() - weather_.FindFeature(type)->StartTime) * SecondsPerDay;
    return Format("%d %s", Round64((sinceStart + *value) / SecondsPerHour) + 1, GribFeatureUnit(type));
}

std::vector<TWeatherReading> TCvnGribData::GetInfoText(const TLatLong& position) const {
    std::vector<WeatherType> listed;
    std::vector<TWeatherReading> readings;
    const auto add = [&](std::optional<WeatherType> type) {
        if (!type || !weather_.FindFeature(*type) || std::ranges::count(listed, *type) > 0) return;
        listed.push_back(*type);
        readings.push_back({GribFeatureName(*type) + ':', ValueText(*type, position)});
    };
    add(contourField_);
    add(barbField_);
    std::ranges::for_each(ExtraFields, add);
    return readings;
}

QString TCvnGribData::GetValueText(const TLatLong& position) const {
    if (!contourField_ && !barbField_) return {};
    QStringList lines;
    for (const auto& [name, value] : GetInfoText(position)) lines << name + ' ' + value;
    return lines.join('\n');
}
