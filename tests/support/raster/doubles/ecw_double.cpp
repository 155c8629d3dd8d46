// Stands in for the ECW renderer. Its files are the text "width height failingRow"; red is a pixel's column divided
// by four, and green its row. Blue is full where the renderer drew a picture smaller than the area, as a reduced view.

#include <fstream>

#include "raster/ecw/ecw_api.h"

struct EcwView {
    int32_t FailingRow = 0;
};

EcwView* EcwOpen(const char* path, int32_t* width, int32_t* height) {
    EcwView view;
    return std::ifstream(path) >> *width >> *height >> view.FailingRow ? new EcwView(view) : nullptr;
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
