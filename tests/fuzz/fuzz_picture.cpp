#include "fuzz/fuzz_target.h"
#include "fuzz/map_steps.h"
#include "raster/picture/bitmap_map.h"

// A picture with its world file and its JPR file, split at "--8<--". The picture's own kind is told by its bytes.
CVN_FUZZ_TARGET(picture) {
    const QByteArrayList parts = FuzzParts(data, 3);
    static const char* const kinds[] = {"png", "jpg", "bmp", "gif", "pcx"};
    const QString kind = kinds[static_cast<unsigned char>(parts[0].isEmpty() ? 0 : parts[0].back()) % 5];
    const QString path = FuzzFile(parts[0], "map." + kind);
    FuzzCompanion(parts[1], "map." + kind.left(1) + kind.right(1) + "w");
    FuzzCompanion(parts[2], "map.jpr");
    GetImageFileInfo(path);
    FuzzRefusable([&] { LoadPictureRecord(path); });
    TBitmapMap map;
    FuzzRefusable([&] {
        map.Open(path);
        ExerciseMap(map);
    });
}
