#pragma once

#include "marine/grib/grib_record.h"
#include "marine/grib/weather_types.h"

/// One kind of weather through time. Pressure is in millibars, temperatures are in degrees Celsius, and all else is as
/// in the file.
struct TCvnGRIBFeature {
    WeatherType Type;
    /// The earliest reference time.
    TDateTime StartTime = 0;
    /// By valid time, and in the file's order where that is equal.
    std::vector<TCvnGRIBRecord> Forecasts;
    /// A direction worked out from the east and north components: where the flow comes from.
    bool FromComponents = false;

    /// The first that is valid at or after `time`; null before the start and after the last.
    const TGribGrid* GridAt(TDateTime time) const;
    /// The same whatever the start; null after the last.
    const TGribGrid* FirstAtOrAfter(TDateTime time) const;
    /// The valid time of the last forecast; the start when there is none.
    TDateTime EndTime() const;
    /// Ascending, each once.
    std::vector<TDateTime> ValidTimes() const;
};

/// The weather of one GRIB file.
class TCvnGRIB {
public:
    TCvnGRIB() = default;
    /// Adds the direction and speed of wind and current when the records have only their components.
    explicit TCvnGRIB(std::vector<TCvnGRIBRecord> records);
    /// Throws ECorvane, with the file's name in the message.
    static TCvnGRIB LoadFromFile(const QString& path);

    const std::vector<TCvnGRIBFeature>& Features() const { return features_; }
    /// The file ended in the middle of this message, so that it and what would have followed are missing.
    const std::optional<TGribCut>& Cut() const { return cut_; }
    /// Wind or current of which only one component came, so that neither its speed nor its direction can be shown.
    std::vector<WeatherType> HalfFlows() const;
    const TCvnGRIBFeature* FindFeature(WeatherType type) const;
    const TGribGrid* GridAt(WeatherType type, TDateTime time) const;
    /// In the unit of `GribFeatureUnit`, so speeds in knots.
    std::optional<double> GetValue(WeatherType type, const TLatLong& position, TDateTime time) const;

private:
    void Add(WeatherType type, TCvnGRIBRecord record);
    void DeriveFlow(WeatherType east, WeatherType north, WeatherType direction, WeatherType speed);

    std::vector<TCvnGRIBFeature> features_;
    std::optional<TGribCut> cut_;
};
