#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

#include "charts/cards/chart_card_api.h"
#include "charts/cards/chart_card_queries.h"
#include "charts/cards/chart_card_terrain.h"
#include "platform/errors.h"

class QPainter;

/// A reader was asked for something that the chart card cannot do.
struct ECvnSelvarin : ECorvane {
    using ECorvane::ECorvane;
};

/// A display group of the library's layer codes.
struct TCvnSlvLayerData {
    QString Name;
    bool Visible = true;
    std::vector<std::uint8_t> Codes;
};

inline constexpr int ChartCardLayerGroupCount = 28;
using TChartCardLayerGroups = std::array<TCvnSlvLayerData, ChartCardLayerGroupCount>;

/// The library's layer codes in their display groups, all visible; the last group holds every code that no other
/// group names.
TChartCardLayerGroups ChartCardLayerGroups();

/// How aerial photos show over a chart.
struct TAerialPhotoSettings {
    /// 0..2.
    int Mode = 2;
    /// 0..1.
    double Blend = 1.0;
};
/// The user's stored settings; a value out of its range keeps the default.
TAerialPhotoSettings StoredAerialPhotoSettings();

/// The box that the reader's extents fill; its preset is what the library does not write.
struct TSv2ExtentBox {
    double West = -180;
    double North = 360;
    double East = 180;
    double South = -360;
};

/// 0 unsorted, 1 nearest first, 2 name A-Z, 3 farthest first, 4 name Z-A.
enum class PortSortMode : std::uint8_t { Unsorted, NearestFirst, NameAscending, FarthestFirst, NameDescending };

/// Program depth units of a chart card.
enum class ChartCardDepthUnits { Metres, Feet, Fathoms, Other };

/// One opened chart-card chart: the program's side of the chart library. It loads the library (and the terrain-mesh
/// library) while it lives, keeps the display options, converts between view pixels and positions, draws, and keeps
/// what the queries found. Everything runs on the interface thread.
class TCvnSelvarinMap {
public:
    /// Throws ECvnSV2 when the chart library is missing or broken, and what the terrain library throws.
    TCvnSelvarinMap();
    ~TCvnSelvarinMap();
    TCvnSelvarinMap(const TCvnSelvarinMap&) = delete;
    TCvnSelvarinMap& operator=(const TCvnSelvarinMap&) = delete;

    // The chart.
    /// False when the library refuses it; then only the query lists have changed (they are empty).
    bool OpenChart(const QString& path);
    void ReadChartInfo();
    std::int32_t GetChartExtents(TSv2ExtentBox& box);
    void ClearAll();

    /// The chart file that the last `OpenChart` opened.
    const QString& ChartPath() const { return chartPath_; }
    /// The 1288 bytes that the library filled.
    const QByteArray& ChartInfo() const { return chartInfo_; }
    QString ChartDescription() const;
    QString ChartCode() const;
    /// Empty when no chart opened.
    QString ChartName() const;
    QString ChartManufacturer() const;
    bool HasPilotBook() const { return pilotBook_; }

    // The view and drawing.
    std::int32_t SetViewSize(int width, int height);
    int GetViewWidth() const { return viewRect_.width(); }
    int GetViewHeight() const { return viewRect_.height(); }
    bool CenterAt(const TLatLong& position);
    bool CenterAt(double latitude, double longitude) { return CenterAt(TLatLong{latitude, longitude}); }
    std::int32_t LatLongToChartPixel(const TLatLong& position, int& x, int& y) const;
    std::int32_t LatLongToScreen(const TLatLong& position, int& x, int& y) const;
    /// Latitude -90 and longitude -360 where the library cannot say.
    std::int32_t ScreenToLatLong(int x, int y, TLatLong& position) const;
    TLatLong GetViewCentre() const;
    void SetRotation(double degrees);
    double GetRotation() const { return rotation_; }
    bool Zoom(int factor);
    /// False at the closest zoom.
    bool ZoomIn();
    bool ZoomOut() { return Zoom(1); }
    /// One library pan step; dx and dy are -1, 0 or 1.
    bool Pan(int dx, int dy);
    /// 0 when the library cannot say.
    double GetRange() const;
    bool IsRangeNear(double range) const;
    /// Switches the layers, then draws into the image. False while the card is out or when the library fails.
    bool Draw(QImage& image);
    /// Draws the chart at the screen offset, over what the painter's device shows unless `clearFirst`.
    void Render(QPainter& painter, bool clearFirst);
    QColor BackgroundColour() const { return background_; }
    void SetBackgroundColour(const QColor& colour) { background_ = colour; }

    // Display options.
    /// Index 0..27; takes effect at the next draw.
    void SetLayerVisible(int index, bool visible);
    /// 0 and 1 the BA colours, 2 and 3 the USA colours.
    void SetColourScheme(int scheme);
    void SetSafetyDepth(double depth);
    void ClearSafetyDepth();
    /// Goes back to the depth display without a safety depth. Too few colours for the count (other than count 7
    /// without colours) do nothing.
    void SetDepthTints(int count, const std::vector<std::int32_t>& colours);
    /// The chart's own, read when it opened.
    double SafetyContour() const { return safetyContour_; }
    double GetSafetyContour() const;
    ChartCardDepthUnits GetDepthUnits() const;
    /// Throws ECvnSelvarin for Other.
    std::int32_t SetDepthUnits(ChartCardDepthUnits units);
    std::int32_t SetOverzoom(int mode);
    bool IsOverzoomed() const;
    void SetChartBoundaries(bool show);
    void SetLightSectors(bool show);
    void SetAerialPhotoMode(int mode);
    void SetAerialPhotoBlend(double blend);
    void GetLogicalPalette(CvnSv2Palette& palette) const;
    void SetLogicalPalette(const CvnSv2Palette& palette);

    // Local time, in seconds east of UTC.
    bool SetLocalTimeOffset(std::int32_t seconds);
    void ApplyPcTimeZone();
    static std::int32_t GetPcUtcOffset();

    // Queries.
    void QueryFeaturesAt(const TLatLong& position);
    int GetGeoObjectCount() const { return static_cast<int>(geoObjects_.size()); }
    /// Null outside the list.
    const TCvnSlvQueryGeoObject* GetGeoObject(int index) const;
    void ClearGeoObjects();
    void QueryPorts(const TLatLong& position);
    void QueryServices();
    void QueryStations(const TLatLong& position);
    struct TStationCounts {
        int Current = 0;
        int Tide = 0;
    };
    TStationCounts CountStationsAt(const TLatLong& position);

    int GetPortCount() const { return static_cast<int>(ports_.size()); }
    const TCvnSlvPort* GetPort(int index) const;
    int IndexOfPort(const TCvnSlvPort* port) const;
    int GetServiceCount() const { return static_cast<int>(services_.size()); }
    const TCvnSlvService* GetService(int index) const;
    int GetTideStationCount() const { return static_cast<int>(tideStations_.size()); }
    TCvnSlvTideObject* GetTideStation(int index) const;
    int GetCurrentStationCount() const { return static_cast<int>(currentStations_.size()); }
    TCvnSlvCurrentObject* GetCurrentStation(int index) const;
    /// Also leaves the ports unsorted.
    void ClearPorts();
    void ClearServices();
    void ClearTideStations();
    void ClearCurrentStations();
    void UpdatePortDistances(const TLatLong& from);
    /// A position off the globe means the last query's.
    void SortPortsByDistance(bool nearestFirst, const TLatLong& from = InvalidLatLong);
    void SortPortsByName(bool ascending);
    void SetPortSortMode(PortSortMode mode);
    PortSortMode GetPortSortMode() const { return sortMode_; }
    bool HasHarbourGuides() const;

    /// Reads the lists of features, attributes and values that queries leave out.
    void LoadQueryExclusions();

private:
    friend struct TChartCardDelivery;

    void OpenTerrain(const QString& path);
    bool KeepQueriedGeoObject(TCvnSlvQueryGeoObject& object) const;
    /// Features, ports, stations and services.
    void ClearQueryResults();

    // Held first and let go last: the library outlives what the reader asks of it.
    std::unique_ptr<TChartCardTerrainHold> terrain_;
    struct TLibraryHold {
        TLibraryHold();
        ~TLibraryHold();
    };
    std::unique_ptr<TLibraryHold> library_;

    bool timeOffsetAccepted_ = false;
    std::int32_t timeOffset_ = 0;
    double rotation_ = 0;
    QRect viewRect_;
    QPoint offset_;
    QColor background_ = Qt::white;
    double safetyContour_ = 0;
    int colourScheme_ = 0;
    TChartCardLayerGroups layers_ = ChartCardLayerGroups();
    QByteArray chartInfo_;
    QString chartPath_;
    std::vector<std::unique_ptr<TCvnSlvQueryGeoObject>> geoObjects_;
    std::vector<std::unique_ptr<TCvnSlvPort>> ports_;
    std::vector<std::unique_ptr<TCvnSlvService>> services_;
    std::vector<std::unique_ptr<TCvnSlvTideObject>> tideStations_;
    std::vector<std::unique_ptr<TCvnSlvCurrentObject>> currentStations_;
    TLatLong lastQuery_;
    PortSortMode sortMode_ = PortSortMode::Unsorted;
    bool counting_ = false;
    TStationCounts counts_;
    QStringList excludedFeatures_, excludedAttributes_, excludedValues_;
    bool showZeroAttributes_ = true;
    /// The last object delivered by a feature query, where its points and attributes go; null after a rejected one.
    TCvnSlvQueryGeoObject* delivering_ = nullptr;
    TAerialPhotoSettings aerial_ = StoredAerialPhotoSettings();
    bool pilotBook_ = false;
};
