// Stands in for the ECW renderer. Its files are the text "width height failingRow", and may go on with the image's
// own coordinates: "projection datum units originX originY cellWidth cellHeight" (world x = originX + column x
// cellWidth, world y = originY + row x cellHeight). Without them the image is "RAW", one world unit a pixel. Its own
// conversion to WGS84 knows a projection only when the text goes on with "latitude longitude degreesPerUnit", the
// position of world (0, 0) and the degrees of one world unit each way. Red is a
// pixel's column divided by four, and green its row. Blue is full where the renderer drew a picture smaller than the
// area, as a reduced view.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "raster/ecw/ecw_api.h"

struct EcwView {
    int32_t FailingRow = 0;
    std::string Info[3] = {"RAW", "RAW", "METERS"};
    double OriginX = 0, OriginY = 0, CellWidth = 1, CellHeight = 1;
    double Latitude = 0, Longitude = 0, DegreesPerUnit = 0;
};

EcwView* EcwOpen(const char* path, int32_t* width, int32_t* height) {
    EcwView view;
    std::ifstream in(path);
    if (!(in >> *width >> *height >> view.FailingRow)) return nullptr;
    std::string info[3];
    if (in >> info[0] >> info[1] >> info[2] >> view.OriginX >> view.OriginY >> view.CellWidth >> view.CellHeight) {
        for (int i = 0; i < 3; ++i) view.Info[i] = info[i];
        in >> view.Latitude >> view.Longitude >> view.DegreesPerUnit;
    }
    return new EcwView(view);
}

int32_t EcwRender(EcwView* view, int32_t left, int32_t top, int32_t width, int32_t height, int32_t outWidth,
                  int32_t outHeight, uint32_t* pixels) {
    if (top + height > view->FailingRow) return 1;
    const uint32_t reduced = outWidth < width ? 0xFF : 0;
    for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            *pixels++ = (left + x * width / outWidth) / 4 << 16 | (top + y * height / outHeight) / 4 << 8 | reduced;
        }
    }
    return 0;
}

void EcwClose(EcwView* view) {
    delete view;
}

int32_t EcwGetInfo(EcwView* view, int32_t kind, char* text, int32_t size) {
    if (kind < 0 || kind > 2 || size < 1) return 1;
    const std::string& info = view->Info[kind];
    const std::size_t length = std::min<std::size_t>(info.size(), size - 1);
    std::memcpy(text, info.data(), length);
    text[length] = 0;
    return 0;
}

int32_t EcwDatasetToWorld(EcwView* view, double x, double y, double* worldX, double* worldY) {
    *worldX = view->OriginX + x * view->CellWidth;
    *worldY = view->OriginY + y * view->CellHeight;
    return 0;
}

int32_t EcwWorldToDataset(EcwView* view, double worldX, double worldY, double* x, double* y) {
    *x = (worldX - view->OriginX) / view->CellWidth;
    *y = (worldY - view->OriginY) / view->CellHeight;
    return 0;
}

int32_t EcwWorldToLatLong(EcwView* view, double worldX, double worldY, double* latitude, double* longitude) {
    if (view->DegreesPerUnit == 0) return 1;
    *latitude = view->Latitude + worldY * view->DegreesPerUnit;
    *longitude = view->Longitude + worldX * view->DegreesPerUnit;
    return 0;
}

int32_t EcwLatLongToWorld(EcwView* view, double latitude, double longitude, double* worldX, double* worldY) {
    if (view->DegreesPerUnit == 0) return 1;
    *worldX = (longitude - view->Longitude) / view->DegreesPerUnit;
    *worldY = (latitude - view->Latitude) / view->DegreesPerUnit;
    return 0;
}
