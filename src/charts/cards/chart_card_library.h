#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

#include "charts/cards/chart_card_api.h"
#include "platform/component_library.h"

// The program's only door to the chart-card library. One process-wide, re-entrant lock serialises every call into it;
// callbacks run inside the call that asked for them, on the same thread, with the lock held.

/// The chart-card library is missing, incomplete or failed. The message names it or the entry point.
struct ECvnSV2 : EMissingComponent {
    using EMissingComponent::EMissingComponent;
};

inline constexpr const char* ChartCardComponent = "CvnWgc2";

/// Binds the library the first time and gives true; later calls only count and give false. Throws ECvnSV2 when it
/// is not there. A library without one of its 124 entry points is let go again and gives false.
bool LoadChartCardLibrary();
/// Closes the chart file of the presence check; the last of the loads lets the library go.
void UnloadChartCardLibrary();
bool AllChartCardEntryPointsBound();
/// The library file's version: major * 65536 + minor, and release * 65536 + build; 0 when it does not say.
std::uint32_t ChartCardVersionMs();
std::uint32_t ChartCardVersionLs();

/// Reads 512 bytes of the open chart file, at most once a second, to tell whether its card is still in. True while
/// no chart file is open.
bool IsChartCardPresent();
/// The last answer of the check, without reading.
bool GetChartCardPresent();

/// The lock itself, for a caller that must keep several calls together.
class TChartCardLock {
public:
    TChartCardLock();
    ~TChartCardLock();
    TChartCardLock(const TChartCardLock&) = delete;
    TChartCardLock& operator=(const TChartCardLock&) = delete;
};

/// Five texts of the chart; empty when the call fails.
struct TSv2ChartTexts {
    QString Code, Description, Name, Manufacturer, Fifth;
};

/// A feature's or photo's code and two texts; empty texts when the call fails.
struct TSv2FeatureTexts {
    std::int32_t Code = 0;
    QString Text1, Text2;
};

// One wrapper per entry point that the program calls. Each throws ECvnSV2 "<name> : Library not loaded" while its entry
// point is missing and gives the library's result unchanged unless its comment says otherwise.

/// Also opens the chart file for the presence check, whatever the library says. A failure inside the library is 0.
std::int32_t Sv2LoadEChart(const QString& path);
std::int32_t Sv2GetNumberOfMaps();
std::int32_t Sv2GetChartExtents(double& a, double& b, double& c, double& d);
std::int32_t Sv2GetChartInformation(TSv2ChartTexts& texts);
std::int32_t Sv2GetAllSpecifiedFeatureAtGivenPositionExt(std::int32_t x, std::int32_t y, std::int32_t& count);
std::int32_t Sv2GetFeatureInformationFlag(bool first, TSv2FeatureTexts& feature);
std::int32_t Sv2SetViewSize(std::int32_t width, std::int32_t height);
std::int32_t Sv2GetRange(double& range);
std::int32_t Sv2SetSafetyContourValue(double depth);
std::int32_t Sv2SetRotationAngle(std::int32_t degrees);
std::int32_t Sv2SetOverzoomMode(std::int32_t mode);
std::int32_t Sv2SetLightSectorDisplayMode(bool on);
std::int32_t Sv2SetDepthAreaFillMode(std::int32_t mode);
std::int32_t Sv2SetCurrentUnitsOfMeasure(std::int32_t units);
std::int32_t Sv2SetNoOfDepthTints(std::int32_t count);
std::int32_t Sv2SetNoOfDepthTintsAndColours(std::int32_t count, const std::int32_t* colours);
std::int32_t Sv2SetColoursToUSA();
std::int32_t Sv2SetColoursToBA();
std::int32_t Sv2SetChartBoundaryDisplayMode(bool on);
std::int32_t Sv2GetCurrentUnitsOfMeasure(std::int32_t& units);
std::int32_t Sv2GetSafetyContourValue(double& depth);
std::int32_t Sv2IsOverzoomed();
/// The outputs keep what they held when the library does not write them.
std::int32_t Sv2PixelToGeographicPosition(std::int32_t x, std::int32_t y, double& lon, double& lat);
std::int32_t Sv2GeographicPositionToPixel(double lon, double lat, std::int32_t& x, std::int32_t& y);
std::int32_t Sv2SetLayerOnOrOff(std::int32_t layer, bool on);
std::int32_t Sv2ZoomByAFactor(std::int32_t factor);
/// One pan step of the library's own length: dx and dy are -1, 0 or 1.
std::int32_t Sv2Pan(std::int32_t dx, std::int32_t dy);
std::int32_t Sv2CenterAtPosition(double lon, double lat);
/// 0 without a call while the card is out. The image is RGB32 or ARGB32.
std::int32_t Sv2Draw(QImage& image);
std::int32_t Sv2AreHarbourGuidesPresent();
std::int32_t Sv2SetLocalTimeOffSet(std::int32_t seconds);
std::int32_t Sv2DrawPanoImage(QImage& image, const QString& photo, std::int32_t left, std::int32_t top,
                              std::int32_t width, std::int32_t height);
std::int32_t Sv2GetPanoFeatureInformation(TSv2FeatureTexts& photo);
std::int32_t Sv2GetPilotbooksCount(std::int32_t portId);
std::int32_t Sv2GetPilotbooksData(std::int32_t index, QString& text);
std::int32_t Sv2DisplayPilotBooks(QImage& image, const QString& port, std::int32_t left, std::int32_t top,
                                  std::int32_t width, std::int32_t height);
std::int32_t Sv2SetAerialphotoMode(std::int32_t mode);
std::int32_t Sv2SetAerialphotoBlend(std::int32_t minusOne, double blend);
std::int32_t CvnSv2GetMapExtents(double& a, double& b, double& c, double& d);
std::int32_t CvnSv2GetLogicalPalette(CvnSv2Palette& palette);
std::int32_t CvnSv2SetLogicalPalette(const CvnSv2Palette& palette);
/// Copies all of the record back whatever the result.
std::int32_t CvnSv2GetChartInfo(QByteArray& record);
void CvnSv2SetGeoObjectCallback(CvnSv2Callback callback);
void CvnSv2SetAttrCallback(CvnSv2Callback callback);
void CvnSv2SetGeoPointCallback(CvnSv2Callback callback);
void CvnSv2SetPortObjectCallback(CvnSv2Callback callback);
void CvnSv2SetServiceObjectCallback(CvnSv2Callback callback);
void CvnSv2SetPortServiceObjectCallback(CvnSv2Callback callback);
void CvnSv2SetTidePredictionCallbacks(CvnSv2Callback day, CvnSv2Callback step);
void CvnSv2SetCurrentPredictionCallbacks(CvnSv2Callback day, CvnSv2Callback step);
void CvnSv2SetStationObjectCallback(CvnSv2Callback callback);
// These four give -1 without a call while the card is out.
std::int32_t CvnSv2GetChartObjects(double lon, double lat, void* context);
std::int32_t CvnSv2GetPortObjects(void* context);
std::int32_t CvnSv2GetServiceObjects(void* context);
std::int32_t CvnSv2GetStationObjects(std::int32_t x, std::int32_t y, void* context);
std::int32_t CvnSv2GetMoonSunInfo(const CvnSv2StationRecord& station, std::int32_t date, std::int32_t time,
                                  QByteArray& moonSun);
std::int32_t CvnSv2GetTidePrediction(std::int32_t stationId, std::int32_t date, std::int32_t time, std::int32_t hours,
                                     void* context, std::int32_t step);
std::int32_t CvnSv2GetCurrentPredictionEx(std::int32_t stationId, std::int32_t date, std::int32_t time,
                                          std::int32_t hours, void* context, std::int32_t step);
