// Stands in for the chart library. A chart file is the text
//   width height tileWidth tileHeight scale kind north west south east [failingColumn failingRow]
// and the chart lies on WGS84 in Mercator between those edges. A KAP chart is read through its header: its size, scale
// and name, and the edges that a straight fit of its reference points in longitude and Mercator northing gives, so
// that an unturned Mercator chart lies where its own header puts it. It reads KAP charts only while the environment
// holds CVN_CHART_SDK_READS_KAP, and refuses them otherwise, as an engine that cannot read them would. Pixel (x, y) has
// the colour index (x / 4 + y / 4) mod 256; by day index i is (i, 255 - i, 7i mod 256), by night (i / 4, 0, 0), and
// there is no dusk palette. A chart file that reads "headless" opens, and gives a handle but no header.
// `MT_OpenChartCount`, which the real library does not have, tells the tests how many charts are open.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "raster/engine/chart_sdk_api.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double SemiMajorAxis = 6378137.0;
constexpr double Eccentricity = 0.0818191908426215;

double MercatorY(double latitude) {
    const double phi = latitude * Pi / 180;
    const double e = Eccentricity * std::sin(phi);
    return SemiMajorAxis * std::log(std::tan(Pi / 4 + phi / 2) * std::pow((1 - e) / (1 + e), Eccentricity / 2));
}

double LatitudeOf(double y) {
    const double t = std::exp(-y / SemiMajorAxis);
    double phi = Pi / 2 - 2 * std::atan(t);
    for (int i = 0; i < 10; ++i) {
        const double e = Eccentricity * std::sin(phi);
        phi = Pi / 2 - 2 * std::atan(t * std::pow((1 - e) / (1 + e), Eccentricity / 2));
    }
    return phi * 180 / Pi;
}

struct TChart {
    MtChartHeader Header{};
    std::vector<MtBorderPoint> Border;
    std::string Title;
    double North = 0, West = 0, South = 0, East = 0;
    int FailingColumn = 0, FailingRow = 0;
};

/// The size and edges of a KAP chart from its text header, which ends at the byte 26.
bool ReadKapHeader(std::ifstream& in, TChart& chart) {
    in.clear();
    in.seekg(0);
    std::string text;
    std::getline(in, text, '\x1a');
    MtChartHeader& h = chart.Header;
    const auto size = text.find("RA=");
    if (text.find("BSB/") == std::string::npos || size == std::string::npos ||
        std::sscanf(text.c_str() + size, "RA=%d,%d", &h.Width, &h.Height) != 2 || h.Width <= 0 || h.Height <= 0) {
        return false;
    }
    if (const auto scale = text.find("SC="); scale != std::string::npos) h.Scale = std::atoi(text.c_str() + scale + 3);
    if (const auto name = text.find("NA="); name != std::string::npos) {
        chart.Title = text.substr(name + 3, text.find_first_of(",\r\n", name) - name - 3);
    }
    // Least squares of longitude on column and of northing on row.
    double n = 0, sx = 0, sxx = 0, sl = 0, sxl = 0, sy = 0, syy = 0, sm = 0, sym = 0;
    for (auto at = text.find("REF/"); at != std::string::npos; at = text.find("REF/", at + 4)) {
        int index = 0;
        double x = 0, y = 0, latitude = 0, longitude = 0;
        if (std::sscanf(text.c_str() + at, "REF/%d,%lf,%lf,%lf,%lf", &index, &x, &y, &latitude, &longitude) != 5)
            continue;
        const double m = MercatorY(latitude);
        n += 1;
        sx += x, sxx += x * x, sl += longitude, sxl += x * longitude;
        sy += y, syy += y * y, sm += m, sym += y * m;
    }
    if (n < 2 || n * sxx == sx * sx || n * syy == sy * sy) return false;
    const double lonSlope = (n * sxl - sx * sl) / (n * sxx - sx * sx), lonBase = (sl - lonSlope * sx) / n;
    const double northSlope = (n * sym - sy * sm) / (n * syy - sy * sy), northBase = (sm - northSlope * sy) / n;
    chart.West = lonBase;
    chart.East = lonBase + lonSlope * h.Width;
    chart.North = LatitudeOf(northBase);
    chart.South = LatitudeOf(northBase + northSlope * h.Height);
    h.TileWidth = h.TileHeight = 256;
    h.Kind = 1;
    return true;
}

std::map<int32_t, std::unique_ptr<TChart>> Charts;
int32_t NextHandle = 1;

const TChart* FindChart(const MtChartHeader* header) {
    for (const auto& [handle, chart] : Charts) {
        if (&chart->Header == header) return chart.get();
    }
    return nullptr;
}

}  // namespace

int32_t MT_SDKVersion(void) {
    return 5 << 16 | 1;
}

int32_t MT_SDKInit(int32_t) {
    return 1;
}

// A library that has been shut down opens nothing more.
bool ShutDown = false;

void MT_SDKExit(void) {
    ShutDown = true;
}

int32_t MT_GetHeaderAndOpen(const char* path, int32_t* handle, const MtChartHeader** header, int32_t) {
    if (ShutDown) return -1;
    auto chart = std::make_unique<TChart>();
    if (std::string word; std::ifstream(path) >> word && word == "headless") {
        *handle = NextHandle++;
        *header = nullptr;
        Charts[*handle] = std::move(chart);
        return 0;
    }
    MtChartHeader& h = chart->Header;
    std::ifstream in(path);
    if (in >> h.Width >> h.Height >> h.TileWidth >> h.TileHeight >> h.Scale >> h.Kind >> chart->North >> chart->West >>
        chart->South >> chart->East) {
        in >> chart->FailingColumn >> chart->FailingRow;
        const std::string name = path;
        chart->Title = name.substr(name.find_last_of('/') + 1);
    } else if (!std::getenv("CVN_CHART_SDK_READS_KAP") || !ReadKapHeader(in, *chart)) {
        return -1;
    }
    const double w = h.Width, ht = h.Height;
    chart->Border = {{chart->North, chart->West, 0, 0},
                     {chart->North, chart->East, 0, w},
                     {chart->South, chart->East, ht, w},
                     {chart->South, chart->West, ht, 0}};
    h.SoundingUnits = "Fathoms";
    h.DatumName = "WGS 84";
    h.ProjectionName = "MERCATOR";
    h.BorderCount = 4;
    h.Border = chart->Border.data();
    h.CentralMeridian = 0;
    h.AltTitle = "Untitled";
    h.ChartName1 = "Double";
    h.ChartName2 = chart->Title.c_str();
    h.AltEditionDate = "";
    h.EditionDate = "07/04/2001";
    *handle = NextHandle++;
    *header = &chart->Header;
    Charts[*handle] = std::move(chart);
    return 0;
}

void MT_Close(int32_t handle) {
    Charts.erase(handle);
}

extern "C" __attribute__((visibility("default"))) int32_t MT_OpenChartCount(void) {
    return static_cast<int32_t>(Charts.size());
}

int32_t MT_GetPaletteFromChart(int32_t handle, int32_t kind, uint32_t colours[256]) {
    if (!Charts.count(handle) || kind == 2) return 0;
    for (uint32_t i = 0; i < 256; ++i)
        colours[i] = kind == 3 ? (i / 4) << 16 : i << 16 | (255 - i) << 8 | (7 * i) % 256;
    return 256;
}

MtTile* MT_GetHDIBFromChart(int32_t handle, int32_t column, int32_t row, int32_t) {
    const auto found = Charts.find(handle);
    if (found == Charts.end()) return nullptr;
    const TChart& chart = *found->second;
    const MtChartHeader& h = chart.Header;
    if (column == chart.FailingColumn && row == chart.FailingRow) return nullptr;
    const int left = (column - 1) * h.TileWidth, top = (row - 1) * h.TileHeight;
    if (column < 1 || row < 1 || left >= h.Width || top >= h.Height) return nullptr;
    auto* tile = new MtTile{};
    tile->Width = std::min(h.TileWidth, h.Width - left);
    tile->Height = std::min(h.TileHeight, h.Height - top);
    tile->BitCount = 8;
    tile->ColourCount = MT_GetPaletteFromChart(handle, 0, tile->Colours);
    tile->Stride = tile->Width;
    auto* pixels = new uint8_t[static_cast<size_t>(tile->Width) * tile->Height];
    for (int y = 0; y < tile->Height; ++y) {
        for (int x = 0; x < tile->Width; ++x) pixels[y * tile->Width + x] = ((left + x) / 4 + (top + y) / 4) % 256;
    }
    tile->Pixels = pixels;
    return tile;
}

void MT_FreeTile(MtTile* tile) {
    delete[] tile->Pixels;
    delete tile;
}

int32_t MT_SetReferenceMode(int32_t handle, int32_t) {
    return Charts.count(handle) ? 1 : 0;
}

int32_t MT_GEO_LatLonToXY(MtBorderPoint* point, const MtChartHeader* header, int32_t) {
    const TChart* chart = FindChart(header);
    if (!chart) return 0;
    const double top = MercatorY(chart->North), bottom = MercatorY(chart->South);
    point->PixelX = (point->Longitude - chart->West) / (chart->East - chart->West) * header->Width;
    point->PixelY = (top - MercatorY(point->Latitude)) / (top - bottom) * header->Height;
    return 1;
}

int32_t MT_GEO_XYToLatLon(MtBorderPoint* point, const MtChartHeader* header, int32_t) {
    const TChart* chart = FindChart(header);
    if (!chart) return 0;
    const double top = MercatorY(chart->North), bottom = MercatorY(chart->South);
    point->Longitude = chart->West + point->PixelX / header->Width * (chart->East - chart->West);
    point->Latitude = LatitudeOf(top - point->PixelY / header->Height * (top - bottom));
    return 1;
}
