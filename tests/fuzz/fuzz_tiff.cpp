#include <QBuffer>

#include "fuzz/fuzz_target.h"
#include "fuzz/map_steps.h"
#include "platform/files.h"
#include "raster/band_writers.h"
#include "raster/picture/bitmap_map.h"
#include "raster/tiff/big_tiff.h"
#include "raster/tiff/tiff_file.h"

// A TIFF or GeoTIFF as the library adds it: the record from its geo keys, then the reader of large 8-bit images, and
// the picture reader that takes what that one refuses.
CVN_FUZZ_TARGET(tiff) {
    const QString path = FuzzFile(data, "map.tif");
    FuzzRefusable([&] { LoadTiffRecord(path); });
    TBigTiff tiff;
    bool opened = false;
    FuzzRefusable([&] {
        tiff.Open(path);
        opened = true;
        ExerciseMap(tiff);
    });
    if (opened) return;
    TBitmapMap picture;
    FuzzRefusable([&] {
        picture.Open(path);
        ExerciseMap(picture);
    });
}

CVN_FUZZ_SEEDS(tiff) {
    QImage picture(300, 20, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(255, 255, 255), qRgb(200, 0, 0), qRgb(0, 0, 200)});
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, (x / 10 + y) % 3);
    }
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    TTiffBandWriter tiff(file, picture.size(), picture.colorTable(), picture.height());
    tiff.WriteBand(picture);
    tiff.Finish();
    return {file.data()};
}
