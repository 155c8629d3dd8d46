// Stands in for the chart engine's photographs. Its files are lines: "PHOTO", the title, the description, the note,
// "width height", "latitude longitude targetLatitude targetLongitude" and "failsToDraw" (0 or 1). A pixel's red is
// its column and its green its row.

#include <fstream>
#include <string>

#include "raster/bsb/chart_photo_api.h"

struct ChartPhoto {
    std::string Texts[3];
    int32_t Width = 0, Height = 0;
    double Positions[4] = {};
    int FailsToDraw = 0;
};

ChartPhoto* PhotoOpen(const char* path) {
    std::ifstream in(path);
    std::string magic;
    if (!std::getline(in, magic) || magic != "PHOTO") return nullptr;
    ChartPhoto photo;
    for (std::string& text : photo.Texts) std::getline(in, text);
    in >> photo.Width >> photo.Height;
    for (double& position : photo.Positions) in >> position;
    in >> photo.FailsToDraw;
    return in ? new ChartPhoto(photo) : nullptr;
}

const char* PhotoText(ChartPhoto* photo, int32_t which) {
    return which >= 0 && which < 3 ? photo->Texts[which].c_str() : "";
}

void PhotoSize(ChartPhoto* photo, int32_t* width, int32_t* height) {
    *width = photo->Width;
    *height = photo->Height;
}

void PhotoPositions(ChartPhoto* photo, double* latitude, double* longitude, double* targetLatitude,
                    double* targetLongitude) {
    *latitude = photo->Positions[0];
    *longitude = photo->Positions[1];
    *targetLatitude = photo->Positions[2];
    *targetLongitude = photo->Positions[3];
}

int32_t PhotoDraw(ChartPhoto* photo, int32_t width, int32_t height, double, uint32_t* pixels) {
    if (photo->FailsToDraw) return 1;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) *pixels++ = uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8;
    }
    return 0;
}

void PhotoClose(ChartPhoto* photo) {
    delete photo;
}
