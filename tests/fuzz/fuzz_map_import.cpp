#include <QFileInfo>

#include "fuzz/fuzz_target.h"
#include "maplibrary/import/drg_import.h"
#include "maplibrary/install/data_pack_manifest.h"

// What the map import and installation read from a folder or disc, split at "--8<--": a data pack's manifest, stored
// and read back, and a folder of georeferenced images (a JPR file, a world file and a TIFF) scanned by the import.
CVN_FUZZ_TARGET(map_import) {
    const QByteArrayList parts = FuzzParts(data, 4);
    FuzzRefusable([&] {
        TCvnManifest manifest;
        manifest.LoadFromFile(FuzzFile(parts[0], "Manifest.CDM"));
        TCvnManifest again;
        again.LoadFromBytes(manifest.ToBytes());
        FuzzExpect(again.Items.size() == manifest.Items.size(), "a stored manifest keeps its items");
    });
    const QString folder = QFileInfo(FuzzFile(parts[1], "chart.jpr")).absolutePath();
    FuzzCompanion(parts[2], "sheet.tfw");
    FuzzCompanion(parts[3], "sheet.tif");
    FuzzRefusable([&] {
        TDrgScanner scanner([](const TGridAnswer& current) { return std::optional(current); });
        scanner.ScanFolder(folder);
        for (const TDrgRow& row : scanner.Rows) row.Map.FloatPixelToLatLon({10, 10});
    });
}

CVN_FUZZ_SEEDS(map_import) {
    TCvnManifest manifest;
    manifest.Items.push_back({.Id = "HGT-ALPS",
                              .Version = 3,
                              .Name = "Alps",
                              .Type = TManifestItem::Kind::Elevation,
                              .Source = "Elevation\\Alps",
                              .CopyOption = TManifestItem::Copying::Ask,
                              .Files = {"N46E007.hgt", "N46E008.hgt"}});
    manifest.Next = "Disc 2";
    return {manifest.ToBytes()};
}
