// Stands in for the globe component. Each call appends a line to the file that CVN_EARTH_LOG names; with
// CVN_EARTH_FAIL set, the globe does not start. A pixel (x, y) of the panel lies at 50 - y / 100, 10 + x / 100.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "exchange/earth/earth_api.h"

namespace {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Log(const char* format, ...) {
    const char* path = std::getenv("CVN_EARTH_LOG");
    if (!path) return;
    char line[4096];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::ofstream(path, std::ios::app) << line << '\n';
}

}  // namespace

int32_t LoadGE(uint64_t, GeLoadedCallback loaded, void* context) {
    Log("LoadGE");
    loaded(context, std::getenv("CVN_EARTH_FAIL") ? 0 : 1);
    return 1;
}

void CloseGE() {
    Log("CloseGE");
}

void SetShutDownGE(int32_t close) {
    Log("SetShutDownGE %d", close);
}

void SynchronizeView(double width, double latitude, double longitude, double rotation) {
    Log("SynchronizeView %.0f %.4f %.4f %.1f", width, latitude, longitude, rotation);
}

void LoadKMLData(const char* kml) {
    const char* name = std::strstr(kml, "<name>");
    const char* end = name ? std::strstr(name, "</name>") : nullptr;
    Log("LoadKMLData %.*s", end ? static_cast<int>(end - name - 6) : 0, name ? name + 6 : "");
}

void LoadTrackLeg(const char* track, const char*, int32_t, double startLatitude, double startLongitude,
                  double endLatitude, double endLongitude, int32_t leg, int32_t course, int32_t recording) {
    Log("LoadTrackLeg %s %.3f %.3f %.3f %.3f %d %d %d", track, startLatitude, startLongitude, endLatitude, endLongitude,
        leg, course, recording);
}

int32_t GEPanelXYtoLatLon(int32_t x, int32_t y, double* latitude, double* longitude) {
    // With CVN_EARTH_SKY set, the panel shows only sky: no pixel lies on the earth.
    if (std::getenv("CVN_EARTH_SKY")) return 0;
    *latitude = 50 - y / 100.0;
    *longitude = 10 + x / 100.0;
    return 1;
}

void CameraPoint(double* latitude, double* longitude, double* height) {
    *latitude = 50;
    *longitude = 10;
    *height = 1000;
}

void SetRotation(double rotation) {
    Log("SetRotation %.1f", rotation);
}

int32_t OnMouseWheelW(int32_t step) {
    Log("OnMouseWheelW %d", step);
    return step * 2;
}

void SetFeatureVisibility(const char* title, int32_t visible) {
    Log("SetFeatureVisibility %s %d", title, visible);
}

void HideAllLoadedKML() {
    Log("HideAllLoadedKML");
}
