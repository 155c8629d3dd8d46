/*
 * Turns the records of a GRIB file into weather features, one for each kind, and answers what a
 * kind is at a place and time. The constructor sorts the records by valid time, converts their
 * units, groups them through Add and then lets DeriveFlow work out direction and speed from east
 * and north components. Lookups go from FindFeature to a feature's forecasts, then to a grid and
 * its value. They rely on the forecasts staying in order of valid time.
 */
#include "marine/grib/grib_set.h"

#include <tuple>

#include "core/geo/angles.h"
#include "platform/files.h"

namespace {

using enum WeatherType;

constexpr double PascalsPerMillibar = 100;
/// Kelvin; 273.16 K is the triple point of water, a hundredth of a degree above it.
constexpr double ZeroCelsius = 273.15;

void ConvertUnits(WeatherType type, std::vector<float>& cells) {
    // A pressure of 101325 Pa becomes 1013.25 millibars and a temperature of 288.15 K becomes 15
    // degrees. Cells are changed in place, so this must run just once for a record.
    if (type == Pressure) {
        for (float& cell : cells) cell /= PascalsPerMillibar;
    } else if (type == Temperature || type == WaterTemperature) {
        for (float& cell : cells) cell -= ZeroCelsius;
    }
}

/// The compass direction that the flow comes from.
float MakeDirection(float u, float v) {
    // The components point to where the flow goes, so both are negated to get where it comes from.
    // A negative angle is moved up a full turn: -90 becomes 270.
    const float degrees = RadToDeg(VectorAngle(-u, -v));
    return degrees < 0 ? degrees + 360 : degrees;
}

float MakeSpeed(float u, float v) {
    return std::sqrt(u * u + v * v);
}

/// A missing component gives a missing cell.
TCvnGRIBRecord Combine(TCvnGRIBRecord u, const TCvnGRIBRecord& v, float (*combine)(float, float)) {
    // Cells are paired by position, so both grids must have the same shape, which DeriveFlow
    // checks. The record u is a copy that takes the results and keeps its times, level and
    // parameter number; the feature it is put into tells what it now holds.
    std::ranges::transform(u.Grid.Cells, v.Grid.Cells, u.Grid.Cells.begin(), combine);
    return u;
}

}  // namespace

const TGribGrid* TCvnGRIBFeature::GridAt(TDateTime time) const {
    return time < StartTime ? nullptr : FirstAtOrAfter(time);
}

const TGribGrid* TCvnGRIBFeature::FirstAtOrAfter(TDateTime time) const {
    // The binary search needs Forecasts in ascending order. With forecasts for 6 and 12 hours, a
    // time of 7 hours gives the one for 12; where several share a valid time, the first is taken.
    const auto found = std::ranges::lower_bound(Forecasts, time, {}, &TCvnGRIBRecord::ValidTime);
    return found == Forecasts.end() ? nullptr : &found->Grid;
}

TDateTime TCvnGRIBFeature::EndTime() const {
    return Forecasts.empty() ? StartTime : Forecasts.back().ValidTime;
}

std::vector<TDateTime> TCvnGRIBFeature::ValidTimes() const {
    std::vector<TDateTime> times;
    for (const TCvnGRIBRecord& forecast : Forecasts) {
        // Equal times stand next to each other in sorted forecasts, so comparing with the last one
        // added is enough to drop repeats.
        if (times.empty() || times.back() != forecast.ValidTime) times.push_back(forecast.ValidTime);
    }
    return times;
}

TCvnGRIB::TCvnGRIB(std::vector<TCvnGRIBRecord> records) {
    // Looked up before the loop, which moves records away. When the file has sea level pressure,
    // its records with PressureParameter are left out.
    const bool atSeaLevel = std::ranges::count(records, SeaLevelPressureParameter, &TCvnGRIBRecord::Parameter) > 0;
    // Add only appends, so this sort is what puts each feature's forecasts in order. It is stable
    // to keep the file's order among equal times.
    std::ranges::stable_sort(records, {}, &TCvnGRIBRecord::ValidTime);
    for (TCvnGRIBRecord& record : records) {
        const auto type = FindGribDataType(record.Parameter);
        if (!type || record.Grid.Cells.empty() || (atSeaLevel && record.Parameter == PressureParameter)) continue;
        ConvertUnits(*type, record.Grid.Cells);
        Add(*type, std::move(record));
    }
    DeriveFlow(WindU, WindV, WindDirection, WindSpeed);
    DeriveFlow(CurrentU, CurrentV, CurrentDirection, CurrentSpeed);
}

TCvnGRIB TCvnGRIB::LoadFromFile(const QString& path) {
    // Read outside the try block, so an error from reading the file goes on unchanged; one from
    // decoding gets the path put before it.
    const QByteArray file = ReadWholeFile(path);
    try {
        std::optional<TGribCut> cut;
        TCvnGRIB weather(ReadGribRecords(
            file, [](int parameter) { return FindGribDataType(parameter).has_value(); }, &cut));
        weather.cut_ = cut;
        return weather;
    } catch (const ECorvane& error) {
        throw EBadData(path + ": " + error.Message());
    }
}

void TCvnGRIB::Add(WeatherType type, TCvnGRIBRecord record) {
    auto feature = std::ranges::find(features_, type, &TCvnGRIBFeature::Type);
    if (feature == features_.end()) feature = features_.insert(feature, {type, record.ReferenceTime, {}});
    feature->StartTime = std::min(feature->StartTime, record.ReferenceTime);
    feature->Forecasts.push_back(std::move(record));
}

void TCvnGRIB::DeriveFlow(WeatherType east, WeatherType north, WeatherType direction, WeatherType speed) {
    const TCvnGRIBFeature* us = FindFeature(east);
    const TCvnGRIBFeature* vs = FindFeature(north);
    // Nothing is derived when the file brought a direction or a speed of its own. The two pointers
    // lead into features_, where a push_back can move the elements, so the results are gathered in
    // local features and added at the end.
    if (!us || !vs || FindFeature(direction) || FindFeature(speed)) return;
    TCvnGRIBFeature directions{direction, us->StartTime, {}};
    TCvnGRIBFeature speeds{speed, us->StartTime, {}};
    for (const TCvnGRIBRecord& u : us->Forecasts) {
        const auto v = std::ranges::find_if(vs->Forecasts, [&u](const TCvnGRIBRecord& other) {
            return other.ValidTime == u.ValidTime && other.Level == u.Level && other.Grid.Shape == u.Grid.Shape;
        });
        // A step whose other component is missing, or has another level or grid shape, is left
        // out. If that leaves none, no feature is added, and HalfFlows reports the flow by its
        // speed.
        if (v == vs->Forecasts.end()) continue;
        directions.Forecasts.push_back(Combine(u, *v, MakeDirection));
        speeds.Forecasts.push_back(Combine(u, *v, MakeSpeed));
    }
    if (speeds.Forecasts.empty()) return;
    directions.FromComponents = true;
    features_.push_back(std::move(directions));
    features_.push_back(std::move(speeds));
}

std::vector<WeatherType> TCvnGRIB::HalfFlows() const {
    std::vector<WeatherType> half;
    for (const auto& [east, north, speed] :
         {std::tuple{WindU, WindV, WindSpeed}, std::tuple{CurrentU, CurrentV, CurrentSpeed}}) {
        if ((FindFeature(east) || FindFeature(north)) && !FindFeature(speed)) half.push_back(speed);
    }
    return half;
}

const TCvnGRIBFeature* TCvnGRIB::FindFeature(WeatherType type) const {
    const auto found = std::ranges::find(features_, type, &TCvnGRIBFeature::Type);
    return found == features_.end() ? nullptr : &*found;
}

const TGribGrid* TCvnGRIB::GridAt(WeatherType type, TDateTime time) const {
    const TCvnGRIBFeature* feature = FindFeature(type);
    return feature ? feature->GridAt(time) : nullptr;
}

std::optional<double> TCvnGRIB::GetValue(WeatherType type, const TLatLong& position, TDateTime time) const {
    const TGribGrid* grid = GridAt(type, time);
    // Directions are flagged for ValueAt, because they wrap at 360. Speeds are raised to at least
    // 0 and then converted: -0.2 gives 0, and 10 metres a second gives about 19.4 knots.
    const auto value = grid ? grid->ValueAt(position, IsDirection(type)) : std::nullopt;
    // The slopes of two sides can overshoot below a calm corner.
    return value && IsSpeed(type) ? std::max(*value, 0.0) * KnotsPerMetreASecond : value;
}
