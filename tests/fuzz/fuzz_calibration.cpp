#include "fuzz/fuzz_target.h"
#include "geodesy/projections/projection.h"
#include "maprecord/calibration_file.h"
#include "maprecord/map_info.h"
#include "raster/map_files.h"

// The calibration files that come beside a map (a JPR file, or a world file of six numbers) and the record in the
// trailer of a CX3 export, split at "--8<--".
CVN_FUZZ_TARGET(calibration) {
    const QByteArrayList parts = FuzzParts(data, 2);
    const QString image = FuzzFile({}, "map.ecw");
    const QString jpr = FuzzCompanion(parts[0], "map.jpr");
    FuzzRefusable([&] {
        TTiffTFW file;
        file.LoadFromJprFile(jpr);
        if (auto projection = file.CreateProjection()) projection->LatLonToXY({45, 7});
        file.ImageToWorld(100, 100);
    });
    FuzzRefusable([&] {
        if (const auto record = LoadJprRecord(image, [] { return QSize(1000, 800); })) {
            record->FloatPixelToLatLon({500, 400});
        }
    });
    FuzzRefusable([&] { ReadExportRecord(FuzzCompanion(parts[1], "export.cx3")).FloatPixelToLatLon({10, 10}); });
}

CVN_FUZZ_SEEDS(calibration) {
    return {"pr=Mercator\nrp1=50,10,0,0\nrp2=50,11,100,0\nrp3=49,10,0,100\nvp1=0,0\nvp2=100,0\nvp3=100,100\n",
            "// note\r\n\r\n0,5\r\n.25\r\n-2\n -1.0 \n4.5e+05\r+200.5"};
}
