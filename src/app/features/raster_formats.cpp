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
#include "raster/picture/bitmap_map.h"
#include "raster/raster_readers.h"
#include "raster/tiff/big_tiff.h"

namespace {

template <class Reader>
std::unique_ptr<TCvnBaseMap> MakeReader() {
    return std::make_unique<Reader>();
}

}  // namespace

void RegisterRasterFormats(TCp2Map::TSheetFinder findSheets) {
    const QStringList charts{".kap", ".geo"};
    const QStringList tiffs{".tif", ".tiff"};
    const QStringList pictures{".bmp", ".gif", ".jpg", ".pcx", ".png"};

    auto& readers = RasterReaders().Files;
    readers.Add(charts, MakeReader<TBSBMap>, Translate("Format.Charts", "BSB and NOS charts"));
    readers.Add(tiffs, MakeReader<TBigTiff>, Translate("Format.Tiff", "TIFF and GeoTIFF images"));
    readers.Add(tiffs, MakeReader<TBitmapMap>);
    readers.Add(pictures, MakeReader<TBitmapMap>, Translate("Format.Pictures", "Pictures"));
    readers.Add(
        {".cx4", ".cp2"}, [findSheets] { return std::make_unique<TCp2Map>(findSheets); },
        Translate("Format.Cx4", "Corvane maps"));
    readers.Add({".ecw"}, MakeReader<TEcwMap>, Translate("Format.Ecw", "ECW images"));

    auto& loaders = RecordLoaders().Files;
    loaders.Add(charts, LoadChartRecord);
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
