#include <QBuffer>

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

CVN_FUZZ_SEEDS(picture) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const auto encoded = [&](const char* format) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return buffer.data();
    };
    const QByteArray jpr = "pr=Mercator\nrp1=50,10,0,0\nrp2=50,11,40,0\nrp3=49,10,0,30\n";
    const QByteArray world = "0.01\n0\n0\n-0.01\n10\n50\n";
    // The last byte of the picture chooses its kind (and so the name of its world file); its format is known by its
    // first bytes whatever its name.
    return {encoded("PNG") + "\n--8<--\n" + world + "\n--8<--\n" + jpr, encoded("JPEG") + "\n--8<--\n" + world,
            encoded("BMP")};
}
