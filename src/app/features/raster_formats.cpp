#include "app/features/raster_formats.h"

#include "app/features/features.h"
#include "core/translate.h"
#include "maplibrary/map_search.h"
#include "maprecord/record_loaders.h"
#include "raster/bsb/bsb_map.h"
#include "raster/bsb/chart_records.h"
#include "raster/bsb/ui/bsb_windows.h"
#include "raster/cx4/cx4_map.h"
#include "raster/ecw/ecw_map.h"
#include "raster/engine/map_tech_map.h"
#include "raster/picture/bitmap_map.h"
#include "raster/raster_readers.h"
#include "raster/tiff/big_tiff.h"

namespace {

template <class Reader>
std::unique_ptr<TCvnBaseMap> MakeReader() {
    return std::make_unique<Reader>();
}

/// The chart engine's reader of a KAP chart that goes to the engine. It refuses any other chart, and the engine refuses
/// every chart where it is not installed, so that the program's own reader, which follows it, takes the chart.
class TEngineKapMap : public TMapTechMap {
protected:
    TRasterLayout OpenFile(const QString& fileName) override {
        if (!ChartEngineForBsb.Get()) throw ECvnMapError(fileName + ": not for the chart engine");
        TBSBKappHeader header;
        header.LoadFromFile(fileName);
        if (!GoesToChartEngine(fileName, header.Version)) throw ECvnMapError(fileName + ": not for the chart engine");
        return TMapTechMap::OpenFile(fileName);
    }
};

/// A chart in the library opens as its record says: through the engine when the record holds one that can open it,
/// else with the program's own reader, whatever the switch says now.
std::unique_ptr<TCvnBaseMap> OpenChartRecord(const TCvnMapInfo& record) {
    if (!HasExtension(record.FileName, ".kap") && !HasExtension(record.FileName, ".geo")) return nullptr;
    if (record.Engine) {
        try {
            if (auto reader = OpenEngineRecord(record)) return reader;
        } catch (const ECancelled&) {
            throw;
        } catch (const ECorvane&) {
            // The engine is not installed, or cannot read the chart just now.
        }
    }
    auto reader = std::make_unique<TBSBMap>();
    reader->TypeExtension = ExtensionOf(record.FileName);
    reader->Open(FindPath(record.FileName).value_or(record.FileName));
    return reader;
}

}  // namespace

void RegisterRasterFormats(TCp2Map::TSheetFinder findSheets) {
    const QStringList charts{".kap", ".geo"};
    const QStringList tiffs{".tif", ".tiff"};
    const QStringList pictures{".bmp", ".gif", ".jpg", ".pcx", ".png"};

    auto& readers = RasterReaders().Files;
    readers.Add({".kap"}, MakeReader<TEngineKapMap>);
    readers.Add(charts, MakeReader<TBSBMap>, Translate("Format.Charts", "BSB and NOS charts"));
    RasterReaders().Records.push_back(OpenChartRecord);
    readers.Add(tiffs, MakeReader<TBigTiff>, Translate("Format.Tiff", "TIFF and GeoTIFF images"));
    readers.Add(tiffs, MakeReader<TBitmapMap>);
    readers.Add(pictures, MakeReader<TBitmapMap>, Translate("Format.Pictures", "Pictures"));
    readers.Add(
        {".cx4", ".cp2"}, [findSheets] { return std::make_unique<TCp2Map>(findSheets); },
        Translate("Format.Cx4", "Corvane maps"));
    readers.Add({".ecw"}, MakeReader<TEcwMap>, Translate("Format.Ecw", "ECW images"));

    auto& loaders = RecordLoaders().Files;
    loaders.Add(charts, [](const QString& path) { return LoadChartOrEngineRecord(path, LoadEngineRecord); });
    loaders.Add(tiffs, LoadTiffRecord);
    loaders.Add(pictures, LoadPictureRecord);
    // A portable map set is a container of the same kind, known by its magic.
    loaders.Add({".cx4", ".cp2"}, LoadCx4Record);
    RecordLoaders().ReloadChart = ReloadChartRecord;
}

void AddRasterFormats(AppContext& app) {
    RegisterRasterFormats([&app](const TCvnMapInfo& sheet) {
        QStringList files;
        for (const TCvnMapInfo* map : app.Get<TMapLibrary>().ListMaps(std::bind_front(IsSameCx4Calibration, sheet))) {
            files << map->FileName;
        }
        return files;
    });
    app.Commands.Add(Menu::None, "KappCalibration", Translate("Chart.Calibration", "Kapp Calibration"),
                     [&app] { TKappCalibrationSetupDlg(&app.Window).Execute(); });
}
