#pragma once

#include "mapview/paint/drag_cache.h"
#include "mapview/paint/map_layer.h"
#include "marine/grib/grib_set.h"

struct TWeatherReading {
    /// With its colon.
    QString Name;
    /// With its unit; stars where there is none.
    QString Value;
};

/// The weather at a position, as the panel and the cursor's hint show it.
struct TWeatherInfo {
    /// Of the chosen fields, each once.
    std::vector<TWeatherReading> Readings;
    /// "Name: value" of each field of interest beside them, with its unit.
    QStringList Others;
    /// The others joined by "/"; stars when the forecast has none, and empty while no forecast is open.
    QString Extra;
};

/// Shows a forecast over the map: one field as contours and one as barbs, at one time.
class TCvnGribData : public TMapLayer {
public:
    TCvnGribData() : TMapLayer(TLayerOrder::Data) {}

    const TCvnGRIB& Weather() const { return weather_; }
    /// Chooses the fields that are usually wanted.
    void SetWeather(TCvnGRIB weather);

    std::optional<WeatherType> ContourField() const { return contourField_; }
    std::optional<WeatherType> BarbField() const { return barbField_; }
    void SetContourField(std::optional<WeatherType> type);
    void SetBarbField(std::optional<WeatherType> type);
    TDateTime Time() const { return time_; }
    void SetTime(TDateTime time);
    /// Call it when a display setting changed.
    void Redraw();

    TWeatherInfo GetInfoText(const TLatLong& position) const;
    /// The same, a line each reading and then the extra line unless it is stars. Empty while no field is chosen.
    QString GetValueText(const TLatLong& position) const;

    void Paint(QPainter& painter, const TMapProjection& projection) override;

private:
    void Draw(QPainter& painter, const TMapProjection& projection);
    QString ValueText(WeatherType type, const TLatLong& position) const;

    TCvnGRIB weather_;
    std::optional<WeatherType> contourField_;
    std::optional<WeatherType> barbField_;
    TDateTime time_ = 0;
    /// Traced when they are first drawn.
    std::optional<std::vector<QLineF>> contours_;
    TDragCache dragCache_;
};
