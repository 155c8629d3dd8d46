// Stands in for the SoftMap engine. Its view is a centre and a scale value: the value times 1e-7 is the degrees of a
// pixel. It converts only while its code is 4326 or 4269; it starts with SOFTMAP_CODE (3857 by default). Pictures show
// streets every 0.01 degree and a red square of 5 x 5 pixels at SOFTMAP_LANDMARK "lat lon". SOFTMAP_NO_MAP makes it
// have no map, and SOFTMAP_LOG names a file that gets the path of each picture written.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vector/streets/softmap_api.h"

namespace {

// SoftMapGetScaleItem hands out both numbers; nothing else here reads Kind.
struct TScale {
    int32_t Value;
    int32_t Kind;
};

// The values ascend and callers count them from 1, so the third entry, 2500 with kind 65541, is
// item 3. Inserting or reordering entries changes the item numbers.
const std::vector<TScale> Scales{{500, 1},   {1000, 1},   {2500, 65541}, {5000, 1},   {10000, 1},  {25000, 1},
                                 {50000, 1}, {100000, 1}, {250000, 1},   {500000, 1}, {1000000, 1}};
// North, west, south, east.
constexpr double Coverage[4] = {59.0, -8.0, 50.0, 2.0};

bool Geographic(int32_t code) {
    return code == 4326 || code == 4269;
}

// Writes the lowest byte first whatever the byte order of the host, as BMP wants. A colour of
// 0xFF0000 in three bytes becomes 00 00 FF, which is the blue, green, red order of a 24-bit pixel.
void PutLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// The whole state of one view, so several engines don't disturb each other. The view starts in the
// middle of the coverage, at 54.5, -3. SOFTMAP_CODE is read when an engine is created, and
// changing it later has no effect on that engine.
struct SoftMapEngine {
    int32_t Code = std::getenv("SOFTMAP_CODE") ? std::atoi(std::getenv("SOFTMAP_CODE")) : 3857;
    double Latitude = (Coverage[0] + Coverage[2]) / 2;
    double Longitude = (Coverage[1] + Coverage[3]) / 2;
    int32_t Scale = 10000;
    int32_t Width = 100;
    int32_t Height = 100;
    std::string ScaleText;

    // The same step serves both axes, with no cosine correction: scale 10000 is 0.001 degree
    // across and down.
    double PerPixel() const { return Scale * 1e-7; }
};

SoftMapEngine* SoftMapCreate(void) {
    return new SoftMapEngine;
}

void SoftMapRelease(SoftMapEngine* engine) {
    delete engine;
}

// The variable only has to exist; its value doesn't matter. It is read anew at each call.
int32_t SoftMapHasMap(SoftMapEngine*, int32_t* has) {
    *has = std::getenv("SOFTMAP_NO_MAP") ? 0 : 1;
    return 0;
}

int32_t SoftMapGetCode(SoftMapEngine* engine, int32_t* code) {
    *code = engine->Code;
    return 0;
}

// Takes any code and leaves the view alone. With the default code, SoftMapSetView and SoftMapZoom
// refuse until this has set 4326 or 4269.
int32_t SoftMapSetCode(SoftMapEngine* engine, int32_t code) {
    engine->Code = code;
    return 0;
}

// The return value is 0 even when the code doesn't allow conversion, so callers must look at
// status, which is then 1. In the starting view, 54.51, -2.99 gives x = 0.01 / 0.001 + 50 = 60 and
// y = 40, since y grows southwards.
int32_t SoftMapLatLonToPixel(SoftMapEngine* engine, double latitude, double longitude, double* x, double* y,
                             int32_t* status) {
    *status = Geographic(engine->Code) ? 0 : 1;
    *x = (longitude - engine->Longitude) / engine->PerPixel() + engine->Width / 2.0;
    *y = (engine->Latitude - latitude) / engine->PerPixel() + engine->Height / 2.0;
    return 0;
}

// The inverse of SoftMapLatLonToPixel, with the same status rule: pixel 60, 40 of the starting
// view gives 54.51, -2.99 again.
int32_t SoftMapPixelToLatLon(SoftMapEngine* engine, double x, double y, double* latitude, double* longitude,
                             int32_t* status) {
    *status = Geographic(engine->Code) ? 0 : 1;
    *longitude = engine->Longitude + (x - engine->Width / 2.0) * engine->PerPixel();
    *latitude = engine->Latitude - (y - engine->Height / 2.0) * engine->PerPixel();
    return 0;
}

// Paints the current view pixel by pixel into an uncompressed 24-bit BMP. The engine's code isn't
// checked here, so a picture comes out in any code.
int32_t SoftMapRenderToFile(SoftMapEngine* engine, const char* path) {
    if (const char* log = std::getenv("SOFTMAP_LOG")) std::ofstream(log, std::ios::app) << path << '\n';
    double landmark[2] = {51.5007, -0.1246};
    if (const char* text = std::getenv("SOFTMAP_LANDMARK")) std::istringstream(text) >> landmark[0] >> landmark[1];
    const int32_t width = engine->Width;
    const int32_t height = engine->Height;
    // BMP rows are padded to a multiple of four bytes: 101 pixels take 303 bytes and fill 304.
    const int32_t rowBytes = (width * 3 + 3) / 4 * 4;
    std::string bmp = "BM";
    // The headers take 14 + 40 = 54 bytes, and the pixels start right after them.
    PutLittle(bmp, 54 + rowBytes * height, 4);
    PutLittle(bmp, 0, 4);
    PutLittle(bmp, 54, 4);
    PutLittle(bmp, 40, 4);
    PutLittle(bmp, width, 4);
    // A positive height tells readers that the bottom row comes first, which the row loop below
    // has to match.
    PutLittle(bmp, height, 4);
    PutLittle(bmp, 1, 2);
    PutLittle(bmp, 24, 2);
    // Compression, image size, both resolutions and both colour counts; zero is valid for each in
    // an uncompressed 24-bit picture.
    for (int i = 0; i < 6; ++i) PutLittle(bmp, 0, 4);
    const double perPixel = engine->PerPixel();
    const double landmarkX = (landmark[1] - engine->Longitude) / perPixel + width / 2.0;
    const double landmarkY = (engine->Latitude - landmark[0]) / perPixel + height / 2.0;
    // Streets every 0.01 degree once they can be told apart, else a graticule of whole degrees.
    const double cell = perPixel < 0.002 ? 0.01 : 1.0;
    // Measures the distance to the nearest multiple of the cell, above or below, and accepts half
    // a pixel, so a street is about one pixel wide. At 0.001 degree a pixel, 51.5096 lies 0.0004
    // from 51.51 and is on a street; 51.507 is not.
    const auto onStreet = [perPixel, cell](double degrees) {
        const double offset = std::fmod(std::abs(degrees), cell);
        return std::min(offset, cell - offset) < perPixel / 2;
    };
    for (int32_t row = height - 1; row >= 0; --row) {
        // The half moves from the pixel's edge to its centre, where the colour is sampled.
        const double latitude = engine->Latitude - (row + 0.5 - height / 2.0) * perPixel;
        std::string line;
        for (int32_t x = 0; x < width; ++x) {
            const double longitude = engine->Longitude + (x + 0.5 - width / 2.0) * perPixel;
            uint32_t colour = onStreet(latitude) || onStreet(longitude) ? 0x5A5A5A : 0xE1F0EB;
            // Comes after the street colour so that the landmark covers streets. A landmark at
            // 50.5 takes columns 48 to 52.
            if (std::abs(x + 0.5 - landmarkX) <= 2.5 && std::abs(row + 0.5 - landmarkY) <= 2.5) colour = 0xFF0000;
            PutLittle(line, colour, 3);
        }
        line.resize(rowBytes, '\0');
        bmp += line;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(bmp.data(), static_cast<std::streamsize>(bmp.size()));
    // A file that couldn't be opened leaves the stream in a failed state too, so it also gives -3.
    return file ? 0 : -3;
}

// Centre and scale stay, so a larger size shows more ground. Zero is refused because SoftMapZoom
// divides by both sizes.
int32_t SoftMapSetSize(SoftMapEngine* engine, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return -2;
    engine->Width = width;
    engine->Height = height;
    return 0;
}

int32_t SoftMapGetScale(SoftMapEngine* engine, int32_t* scale) {
    *scale = engine->Scale;
    return 0;
}

// Judges the code passed in, not the engine's own. The place is ignored: the list is the same
// everywhere.
int32_t SoftMapGetScaleCount(SoftMapEngine*, double, double, int32_t code, int32_t* count) {
    if (!Geographic(code)) return -4;
    *count = static_cast<int32_t>(Scales.size());
    return 0;
}

// Valid items are 1 to 11; for others the outputs stay untouched.
int32_t SoftMapGetScaleItem(SoftMapEngine*, int32_t index, int32_t* value, int32_t* kind) {
    if (index < 1 || index > static_cast<int32_t>(Scales.size())) return -2;
    *value = Scales[index - 1].Value;
    *kind = Scales[index - 1].Kind;
    return 0;
}

// The code must be geographic and equal to the engine's, or nothing changes. A scale of 0 or less
// keeps the present one.
int32_t SoftMapSetView(SoftMapEngine* engine, double latitude, double longitude, int32_t code, int32_t, int32_t scale) {
    if (!Geographic(code) || code != engine->Code) return -4;
    engine->Latitude = latitude;
    engine->Longitude = longitude;
    if (scale > 0) engine->Scale = scale;
    return 0;
}

// Mode 0 shows the whole coverage and ignores the place, but still needs a valid code and a
// positive factor. Other modes centre on the place and divide the scale: factor 2 turns 10000 into
// 5000, which shows half as many degrees.
int32_t SoftMapZoom(SoftMapEngine* engine, int32_t mode, double factor, double latitude, double longitude,
                    int32_t code) {
    // Written as a negation so that a factor that is not a number is refused as well.
    if (!Geographic(code) || code != engine->Code || !(factor > 0)) return -4;
    if (mode == 0) {
        engine->Latitude = (Coverage[0] + Coverage[2]) / 2;
        engine->Longitude = (Coverage[1] + Coverage[3]) / 2;
        // The larger quotient wins so that both directions fit. At 100 x 100 pixels the 10 degrees
        // of longitude need 0.1 a pixel and the 9 of latitude 0.09, so 0.1 is used.
        const double needed =
            std::max((Coverage[3] - Coverage[1]) / engine->Width, (Coverage[0] - Coverage[2]) / engine->Height);
        engine->Scale = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(needed / 1e-7)));
        return 0;
    }
    engine->Latitude = latitude;
    engine->Longitude = longitude;
    // Never below 1, since a scale of 0 would make the conversions divide by zero.
    engine->Scale = std::max<int32_t>(1, static_cast<int32_t>(std::lround(engine->Scale / factor)));
    return 0;
}

// The length is that of the full text without its end mark, even if the copy was cut, so a call
// with size 0 tells how much room is needed. The starting view takes 37 characters and thus a
// buffer of 38.
int32_t SoftMapSaveView(SoftMapEngine* engine, char* text, int32_t size, int32_t* length) {
    char view[128];
    const int written =
        std::snprintf(view, sizeof view, "%.12f %.12f %d", engine->Latitude, engine->Longitude, engine->Scale);
    *length = written;
    if (size > 0) {
        const int copied = std::min(written, size - 1);
        std::memcpy(text, view, copied);
        text[copied] = '\0';
    }
    return 0;
}

// Reads the text of SoftMapSaveView. Empty text succeeds and keeps the view. The numbers go into
// locals first, so that a text that is refused leaves the view as it was.
int32_t SoftMapRestoreView(SoftMapEngine* engine, const char* text) {
    if (!*text) return 0;
    double latitude = 0;
    double longitude = 0;
    int32_t scale = 0;
    if (std::sscanf(text, "%lf %lf %d", &latitude, &longitude, &scale) != 3 || scale <= 0) return -6;
    engine->Latitude = latitude;
    engine->Longitude = longitude;
    engine->Scale = scale;
    return 0;
}
