#include "fuzz/fuzz_target.h"
#include "fuzz/map_steps.h"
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
