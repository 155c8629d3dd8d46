// The reader of the Swedish national map sets. GDAL takes long to load, so only this plug-in links it, and the
// program loads the plug-in on the first such set.

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "raster/swedish/rik_plugin.h"

namespace {

std::mutex Lock;
std::map<int32_t, GDALDatasetH> Sets;
int32_t NextHandle = 1;

void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler);
    });
}

GDALDatasetH Find(int32_t handle) {
    const auto found = Sets.find(handle);
    return found == Sets.end() ? nullptr : found->second;
}

/// Sweden lies between 1.2 and 1.9 million metres east in RT 90 (false easting 1,500,000) and between 0.2 and 0.95
/// million in SWEREF 99 TM (false easting 500,000).
constexpr double LeastRt90Easting = 1'000'000;

/// The grid by the name of its projection. A set's own file does not say its grid, and the reader names every set
/// RT 90, so a set whose west edge lies where no RT 90 easting of Sweden does is taken as SWEREF 99 TM.
std::string GridName(GDALDatasetH set, double west) {
    const std::string rt90 = west < LeastRt90Easting ? "SWEREF 99 TM" : "RT 90 2.5 gon V";
    const char* wkt = GDALGetProjectionRef(set);
    if (!wkt || !*wkt) return rt90;
    OGRSpatialReferenceH reference = OSRNewSpatialReference(wkt);
    std::string name;
    if (reference) {
        const char* projected = OSRGetAttrValue(reference, "PROJCS", 0);
        name = projected ? projected : "";
        OSRDestroySpatialReference(reference);
    }
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    upper.erase(std::remove(upper.begin(), upper.end(), ' '), upper.end());
    if (upper.find("SWEREF99TM") != std::string::npos) return "SWEREF 99 TM";
    if (upper.find("RT90") != std::string::npos || upper.find("RT_90") != std::string::npos) return rt90;
    return name;
}

/// The sets are scans of the printed maps at 254 dots an inch, a tenth of a millimetre a pixel on paper: 5 metres a
/// pixel is the map of 1 : 50 000.
int32_t ScaleOf(double metresPerPixel) {
    constexpr double PaperMetresPerPixel = 0.0254 / 254;
    const double scale = std::round(metresPerPixel / PaperMetresPerPixel);
    return scale >= 1 && scale < 1e9 ? static_cast<int32_t>(scale) : 0;
}

}  // namespace

extern "C" {

int32_t CvnRikOpen(const char* path, const char* format) {
    Register();
    const char* drivers[] = {format, nullptr};
    GDALDatasetH set = GDALOpenEx(path, GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr);
    if (!set) return 0;
    if (GDALGetRasterCount(set) < 1 || GDALGetRasterXSize(set) <= 0 || GDALGetRasterYSize(set) <= 0) {
        GDALClose(set);
        return 0;
    }
    const std::lock_guard lock(Lock);
    Sets[NextHandle] = set;
    return NextHandle++;
}

int32_t CvnRikGetInfo(int32_t handle, CvnRikInfo* info) {
    const std::lock_guard lock(Lock);
    GDALDatasetH set = Find(handle);
    if (!set) return 0;
    *info = CvnRikInfo{};
    double transform[6] = {};
    if (GDALGetGeoTransform(set, transform) != CE_None || transform[1] <= 0 || transform[1] != -transform[5]) return 0;
    info->Width = GDALGetRasterXSize(set);
    info->Height = GDALGetRasterYSize(set);
    info->West = transform[0];
    info->North = transform[3];
    info->Resolution = transform[1];
    std::strncpy(info->GridName, GridName(set, transform[0]).c_str(), sizeof info->GridName - 1);
    info->Scale = ScaleOf(transform[1]);
    if (GDALGetRasterCount(set) >= 3) return 1;
    GDALRasterBandH band = GDALGetRasterBand(set, 1);
    GDALColorTableH table = GDALGetRasterColorTable(band);
    const int count = table ? std::min(GDALGetColorEntryCount(table), 256) : 256;
    for (int i = 0; i < count; ++i) {
        GDALColorEntry entry{static_cast<short>(i), static_cast<short>(i), static_cast<short>(i), 255};
        if (table) GDALGetColorEntryAsRGB(table, i, &entry);
        info->Colours[i] = static_cast<uint32_t>(entry.c1 & 0xFF) << 16 | (entry.c2 & 0xFF) << 8 | (entry.c3 & 0xFF);
    }
    info->ColourCount = count;
    return 1;
}

int32_t CvnRikRead(int32_t handle, int32_t left, int32_t top, int32_t width, int32_t height, int32_t outWidth,
                   int32_t outHeight, void* pixels) {
    const std::lock_guard lock(Lock);
    GDALDatasetH set = Find(handle);
    if (!set || width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0 || left < 0 || top < 0 ||
        left + width > GDALGetRasterXSize(set) || top + height > GDALGetRasterYSize(set)) {
        return 0;
    }
    if (GDALGetRasterCount(set) < 3) {
        return GDALRasterIO(GDALGetRasterBand(set, 1), GF_Read, left, top, width, height, pixels, outWidth, outHeight,
                            GDT_Byte, 0, 0) == CE_None;
    }
    std::vector<uint8_t> planes(static_cast<size_t>(outWidth) * outHeight * 3);
    int bands[] = {1, 2, 3};
    const size_t plane = static_cast<size_t>(outWidth) * outHeight;
    if (GDALDatasetRasterIO(set, GF_Read, left, top, width, height, planes.data(), outWidth, outHeight, GDT_Byte, 3,
                            bands, 0, 0, static_cast<GSpacing>(plane)) != CE_None) {
        return 0;
    }
    auto* out = static_cast<uint32_t*>(pixels);
    for (size_t i = 0; i < plane; ++i) {
        out[i] = static_cast<uint32_t>(planes[i]) << 16 | planes[plane + i] << 8 | planes[2 * plane + i];
    }
    return 1;
}

void CvnRikClose(int32_t handle) {
    const std::lock_guard lock(Lock);
    if (GDALDatasetH set = Find(handle)) GDALClose(set);
    Sets.erase(handle);
}

}  // extern "C"
