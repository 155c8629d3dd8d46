// The reader of DEM, DTED and SDTS elevation data. GDAL takes long to load, so only this plug-in links it, and the
// program loads the plug-in on the first such file.

#include <cpl_conv.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "elevation/data/reader_plugin.h"

namespace {

// Lies below VoidLimit, so one test against that limit catches this marker and a file's own voids
// alike.
constexpr double NoHeight = -32767;
// Stored values at or below this are voids, whatever marker the file uses.
constexpr double VoidLimit = -32000;
// A folder of DTED cells is walked to this depth.
constexpr int MaxCells = 4096;

// One raster held in memory, its values row after row. Posts are placed by four terms of GDAL's
// geotransform: 0 and 3 are the outer corner of the first post, 1 and 5 the spacing, where 5 is
// negative if the rows run southwards.
struct TCell {
    int Rows = 0;
    int Columns = 0;
    std::array<double, 6> Transform{};
    std::vector<float> Values;

    /// The post value, or `NoHeight` outside the cell and at voids.
    double Post(int column, int row) const {
        if (column < 0 || row < 0 || column >= Columns || row >= Rows) return NoHeight;
        // With 3 columns, the post at column 1 of row 2 is value 2 * 3 + 1 = 7.
        const double value = Values[static_cast<std::size_t>(row) * Columns + column];
        return std::isfinite(value) && value > VoidLimit ? value : NoHeight;
    }
};

struct TArchiveLink;

struct TModel {
    ~TModel();
    std::vector<TCell> Cells;
    /// Keeps a renamed transfer readable for `CvnElevSave`.
    std::unique_ptr<TArchiveLink> Link;
    // The name under which GDAL opened the first readable cell, which may lead through Link into
    // an archive. CvnElevSave opens it again.
    std::string SourcePath;
    int Format = 0;
    /// Points come in arc-seconds and the cells are in degrees.
    bool ArcSeconds = false;
    // 2 blends the four posts around a point; another value takes the nearest post.
    int Interpolation = 2;
    CvnElevModelInfo Info{};
};

// Guards Models and NextHandle. A query holds it until it has its answer, so that CvnElevClose
// cannot delete the model it is reading.
std::mutex Lock;
std::map<int32_t, std::unique_ptr<TModel>> Models;
// Starts at 1 because 0 tells the caller that opening failed.
int32_t NextHandle = 1;

void Register() {
    static std::once_flag once;
    // Runs with the first open. The other calls that reach GDAL need a handle, so the drivers are
    // registered by then.
    std::call_once(once, [] {
        GDALAllRegister();
        CPLSetConfigOption("CPL_LOG", "/dev/null");
        // Nothing is written beside the transfers: their folders may be read-only or another program's.
        CPLSetConfigOption("CPL_VSIL_GZIP_WRITE_PROPERTIES", "NO");
        CPLSetErrorHandler(CPLQuietErrorHandler);
    });
}

// Upper and lower case count as equal, so "catd.ddf" ends with "CATD.DDF". The length is tested
// first, as the subtraction would wrap for a text shorter than the tail.
bool EndsWith(const std::string& text, const char* tail) {
    const std::size_t length = std::strlen(tail);
    return text.size() >= length && EQUAL(text.c_str() + text.size() - length, tail);
}

// Cuts the text to 255 bytes and always ends it with a null.
void CopyText(char (&target)[256], const std::string& text) {
    std::snprintf(target, sizeof target, "%s", text.c_str());
}

/// A private folder that holds a link to a transfer under a name that marks it as a packed archive, for transfers
/// named "_tar.gz". Removed with what it holds when it goes.
struct TArchiveLink {
    std::string Folder;
    std::string Link;

    // Failure is told by an empty Link, not by an exception. mkdtemp replaces the six X in place
    // with a name not yet in use.
    explicit TArchiveLink(const std::string& path) {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/cvn-sdts-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        Folder = pattern;
        Link = Folder + "/transfer.tar.gz";
        // Folder stays set when the link fails, so the destructor still removes it.
        if (symlink(path.c_str(), Link.c_str()) != 0) Link.clear();
    }
    // rmdir removes only an empty folder, so the link and a ".properties" file beside it go first.
    // Unlinking takes away the link and leaves the transfer it points to.
    ~TArchiveLink() {
        if (!Link.empty()) {
            unlink(Link.c_str());
            unlink((Link + ".properties").c_str());
        }
        if (!Folder.empty()) rmdir(Folder.c_str());
    }
    // A second copy would remove the folder while the first still needs it.
    TArchiveLink(const TArchiveLink&) = delete;
    TArchiveLink& operator=(const TArchiveLink&) = delete;
};

// Defined here because the unique_ptr in TModel needs the complete TArchiveLink to delete it.
TModel::~TModel() = default;

/// The catalogue file inside a packed transfer, or the path itself.
std::string SdtsCatalogue(const std::string& path, std::unique_ptr<TArchiveLink>& link) {
    if (!EndsWith(path, ".tar.gz") && !EndsWith(path, "_tar.gz") && !EndsWith(path, ".tgz")) return path;
    std::string packed = path;
    if (EndsWith(path, "_tar.gz")) {
        link = std::make_unique<TArchiveLink>(path);
        // OpenModel skips an empty name, so the open then ends with 0.
        if (link->Link.empty()) return {};
        packed = link->Link;
    }
    // GDAL reads inside the archive through this prefix: "/data/a.tgz" becomes
    // "/vsitar//data/a.tgz", and the names listed are relative to that. The first catalogue found
    // is taken.
    const std::string archive = "/vsitar/" + packed;
    char** names = VSIReadDirRecursive(archive.c_str());
    std::string found;
    for (int i = 0; names && names[i]; ++i) {
        if (EndsWith(names[i], "CATD.DDF")) {
            found = archive + "/" + names[i];
            break;
        }
    }
    CSLDestroy(names);
    return found;
}

std::vector<std::string> DtedCells(const std::string& path, int level) {
    VSIStatBufL stat;
    if (VSIStatL(path.c_str(), &stat) != 0) return {};
    // A single file is taken whatever its extension; the level selects files only within a folder.
    if (!VSI_ISDIR(stat.st_mode)) return {path};
    // Level 1 gives ".dt1".
    const std::string extension = ".dt" + std::to_string(level);
    std::vector<std::string> cells;
    char** names = VSIReadDirRecursive(path.c_str());
    // MaxCells limits the number of cells taken, while the listing itself goes through all
    // subfolders. A folder that cannot be listed gives a null list and so no cells.
    for (int i = 0; names && names[i] && static_cast<int>(cells.size()) < MaxCells; ++i) {
        if (EndsWith(names[i], extension.c_str())) cells.push_back(path + "/" + names[i]);
    }
    CSLDestroy(names);
    return cells;
}

// Looks for parts of the datum's name, and the first match decides: "North_American_Datum_1927"
// gives 1. A null system or a name without a match, such as "WGS_1984", gives 3.
int DatumCodeOf(OGRSpatialReferenceH srs) {
    const char* name = srs ? OSRGetAttrValue(srs, "DATUM", 0) : nullptr;
    const std::string datum = name ? name : "";
    const auto has = [&](const char* part) { return datum.find(part) != std::string::npos; };
    if (has("1927")) return 1;
    if (has("1972") || has("72")) return 2;
    if (has("1983")) return 4;
    if (has("Hawaii")) return 5;
    if (has("Puerto")) return 6;
    return 3;
}

// A folder or a path that cannot be examined counts as 0 bytes, so it adds nothing to the sum in
// StoredBytes.
double FileBytes(const std::string& path) {
    VSIStatBufL stat;
    return VSIStatL(path.c_str(), &stat) == 0 && !VSI_ISDIR(stat.st_mode) ? static_cast<double>(stat.st_size) : 0;
}

/// The bytes of the files that hold the dataset, as they are stored (inside an archive: unpacked). GDAL lists only
/// the catalogue of an SDTS transfer, whose modules lie beside it.
double StoredBytes(GDALDatasetH dataset) {
    double bytes = 0;
    char** files = GDALGetFileList(dataset);
    for (int i = 0; files && files[i]; ++i) {
        if (!EndsWith(files[i], "CATD.DDF")) {
            bytes += FileBytes(files[i]);
            continue;
        }
        // Copied at once, since CPLGetPath returns a buffer of the library that later calls may
        // reuse.
        const std::string folder = CPLGetPath(files[i]);
        char** modules = VSIReadDir(folder.c_str());
        for (int m = 0; modules && modules[m]; ++m) bytes += FileBytes(folder + "/" + modules[m]);
        CSLDestroy(modules);
    }
    CSLDestroy(files);
    return bytes;
}

/// Every format here stores a post in two bytes at least. A header that declares more posts than its files hold
/// would have GDAL and this reader allocate for all of them before the read fails.
constexpr double LeastBytesAPost = 2;

// Checks the header before it allocates, then reads the first band as floats and brings voids and
// scaling into one form. On false the cell may be partly filled and must not be used.
bool ReadCell(GDALDatasetH dataset, TCell& cell) {
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    if (!band || GDALGetGeoTransform(dataset, cell.Transform.data()) != CE_None) return false;
    // A spacing of zero, or one that is no number, places no post anywhere.
    const auto& t = cell.Transform;
    if (!std::ranges::all_of(t, [](double value) { return std::isfinite(value); }) || t[1] == 0 || t[5] == 0)
        return false;
    cell.Columns = GDALGetRasterXSize(dataset);
    cell.Rows = GDALGetRasterYSize(dataset);
    // Multiplied as double, because two large int dimensions could overflow: 100,000 by 100,000 is
    // 1e10. The limit of 4e8 posts means 1.6 GB of floats.
    const double posts = static_cast<double>(cell.Columns) * cell.Rows;
    if (cell.Columns <= 0 || cell.Rows <= 0 || posts > 4e8) return false;
    // A cell of 1201 by 1201 has 1,442,401 posts, so its files must hold at least 2,884,802 bytes.
    if (posts * LeastBytesAPost > StoredBytes(dataset)) return false;
    cell.Values.resize(static_cast<std::size_t>(cell.Columns) * cell.Rows);
    if (GDALRasterIO(band, GF_Read, 0, 0, cell.Columns, cell.Rows, cell.Values.data(), cell.Columns, cell.Rows,
                     GDT_Float32, 0, 0) != CE_None) {
        return false;
    }
    int hasNoData = 0;
    const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
    int hasScale = 0;
    int hasOffset = 0;
    const double scale = GDALGetRasterScale(band, &hasScale);
    const double offset = GDALGetRasterOffset(band, &hasOffset);
    for (float& value : cell.Values) {
        // The marker is cast because the values were read as float; a double such as 0.1 would not
        // equal its float. It is compared before scaling, as it is given in stored units.
        if (hasNoData && value == static_cast<float>(noData)) {
            value = static_cast<float>(NoHeight);
        } else if ((hasScale && scale != 1) || (hasOffset && offset != 0)) {
            // A stored 1500 with scale 0.1 and no offset becomes 150.
            value = static_cast<float>(value * (hasScale ? scale : 1) + (hasOffset ? offset : 0));
        }
    }
    return true;
}

/// Fills the model's info from its first dataset, whose reference system it takes.
void Describe(TModel& model, GDALDatasetH dataset) {
    CvnElevModelInfo& info = model.Info;
    // Needs at least one cell; OpenModel calls this only after a cell was read.
    const TCell& cell = model.Cells.front();
    info.Rows = cell.Rows;
    info.Columns = cell.Columns;
    OGRSpatialReferenceH srs = nullptr;
    if (const char* wkt = GDALGetProjectionRef(dataset); wkt && *wkt) {
        srs = OSRNewSpatialReference(wkt);
    }
    // A dataset without a reference system is treated as geographic, here as in OpenModel.
    const bool geographic = !srs || OSRIsGeographic(srs);
    int north = 1;
    info.ReferenceSystem = geographic ? 0 : 1;
    info.Zone = srs && !geographic ? OSRGetUTMZone(srs, &north) : 0;
    info.HorizontalDatum = DatumCodeOf(srs);
    const char* datumName = srs ? OSRGetAttrValue(srs, "DATUM", 0) : nullptr;
    CopyText(info.HorizontalDatumText, datumName ? datumName : "WGS84");
    info.VerticalDatum = 0;
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    const std::string unit = band ? GDALGetRasterUnitType(band) : "";
    info.ElevationUnits = unit == "ft" || unit == "foot" || unit == "feet" || unit == "US survey foot" ? 1 : 2;

    double west = 1e300, east = -1e300, south = 1e300, north_ = -1e300;
    for (const TCell& each : model.Cells) {
        const auto& t = each.Transform;
        // The extents are the outer edges of all cells, not post centres. With t[3] = 41, 100 rows
        // and t[5] = -0.01, the south edge is 40.
        west = std::min(west, t[0]);
        east = std::max(east, t[0] + each.Columns * t[1]);
        north_ = std::max(north_, t[3]);
        south = std::min(south, t[3] + each.Rows * t[5]);
    }
    // Corners and resolution are given in the units in which CvnElevGetElev takes its points: a
    // longitude of -120.5 is stored as -433800 arc-seconds.
    const double unitScale = model.ArcSeconds ? 3600 : 1;
    const bool latitudeFirst = model.Format == CvnElevDtedFolder;
    const auto put = [&](int index, double x, double y) {
        // The corners run north-west, north-east, south-west, south-east. A DTED model puts
        // latitude first and stays in degrees, since ArcSeconds is false for it.
        info.Corners[index][0] = latitudeFirst ? y : x * unitScale;
        info.Corners[index][1] = latitudeFirst ? x : y * unitScale;
    };
    put(0, west, north_);
    put(1, east, north_);
    put(2, west, south);
    put(3, east, south);
    info.ResolutionX = std::abs(cell.Transform[1]) * unitScale;
    info.ResolutionY = std::abs(cell.Transform[5]) * unitScale;

    // These serve as they are for a geographic system; for a projected one they are the point to
    // transform below.
    info.SouthEastLatitude = south;
    info.SouthEastLongitude = east;
    if (srs && !geographic) {
        OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
        OSRSetWellKnownGeogCS(wgs84, "WGS84");
        // Makes both systems take x as easting or longitude. By default GDAL 3 follows the order
        // of the authority, which is latitude first for WGS84, and the two results below would be
        // swapped.
        OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
        OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
        if (OGRCoordinateTransformationH transform = OCTNewCoordinateTransformation(srs, wgs84)) {
            double x = east, y = south;
            if (OCTTransform(transform, 1, &x, &y, nullptr)) {
                info.SouthEastLatitude = y;
                info.SouthEastLongitude = x;
            }
            OCTDestroyCoordinateTransformation(transform);
        }
        OSRDestroySpatialReference(wgs84);
    }
    if (srs) OSRDestroySpatialReference(srs);

    // The bounds start crossed, so a model of nothing but voids leaves low above high and reports
    // 0 for both. A NaN fails the comparison and is left out too.
    double low = 1e300, high = -1e300;
    for (const TCell& each : model.Cells) {
        for (const float value : each.Values) {
            if (value > VoidLimit) low = std::min<double>(low, value), high = std::max<double>(high, value);
        }
    }
    info.MinElevation = low <= high ? low : 0;
    info.MaxElevation = low <= high ? high : 0;
    const char* description = GDALGetDescription(dataset);
    std::string name = description ? description : "";
    // Without a slash, npos + 1 is 0 and the whole name is kept. "/data/n39.dt1" becomes "n39".
    name = name.substr(name.find_last_of('/') + 1);
    CopyText(info.QuadName, name.substr(0, name.find_last_of('.')));
}

double Sample(const TCell& cell, double x, double y, int interpolation) {
    const auto& t = cell.Transform;
    // Post centres lie half a cell inside the edges.
    const double column = (x - t[0]) / t[1] - 0.5;
    const double row = (y - t[3]) / t[5] - 0.5;
    // Written as a negation so that a NaN coordinate fails it too, before the casts to int below.
    if (!(column >= -0.5 && row >= -0.5 && column <= cell.Columns - 0.5 && row <= cell.Rows - 0.5)) return NoHeight;
    if (interpolation != 2) return cell.Post(static_cast<int>(std::lround(column)), static_cast<int>(std::lround(row)));
    // In the outer half cell the edge post is used alone: column -0.3 gives c0 = 0, and the weight
    // is clamped to 0. At the last column c1 equals c0, so no index leaves the raster.
    const int c0 = std::clamp(static_cast<int>(std::floor(column)), 0, cell.Columns - 1);
    const int r0 = std::clamp(static_cast<int>(std::floor(row)), 0, cell.Rows - 1);
    const int c1 = std::min(c0 + 1, cell.Columns - 1);
    const int r1 = std::min(r0 + 1, cell.Rows - 1);
    std::array<double, 4> posts{cell.Post(c0, r0), cell.Post(c1, r0), cell.Post(c0, r1), cell.Post(c1, r1)};
    double sum = 0;
    int usable = 0;
    for (const double post : posts) {
        if (post > VoidLimit) sum += post, ++usable;
    }
    if (usable == 0) return NoHeight;
    // A void takes the mean of the usable posts, so one void does not blank the area around it:
    // 10, void, 20, 30 is blended as 10, 20, 20, 30.
    for (double& post : posts) {
        if (!(post > VoidLimit)) post = sum / usable;
    }
    // Column 2.25 gives wx = 0.25, so posts of 10 and 20 blend to 12.5 along the row.
    const double wx = std::clamp(column - c0, 0.0, 1.0);
    const double wy = std::clamp(row - r0, 0.0, 1.0);
    return (posts[0] * (1 - wx) + posts[1] * wx) * (1 - wy) + (posts[2] * (1 - wx) + posts[3] * wx) * wy;
}

// The caller must hold Lock, and may use the pointer only as long as it does.
TModel* Find(int32_t handle) {
    const auto found = Models.find(handle);
    return found == Models.end() ? nullptr : found->second.get();
}

/// Reads the cells of a model and registers it; 0 when nothing can be read.
int32_t OpenModel(const char* path, int32_t format, int32_t level) {
    Register();
    auto model = std::make_unique<TModel>();
    model->Format = format;
    std::vector<std::string> files;
    std::unique_ptr<TArchiveLink> link;
    switch (format) {
        case CvnElevSdtsTransfer: files = {SdtsCatalogue(path, link)}; break;
        case CvnElevSdtsCopy:
        case CvnElevDem: files = {path}; break;
        case CvnElevDtedFolder: files = DtedCells(path, level); break;
        default: return 0;
    }
    // Stays open after the loop because Describe needs it. It belongs to Cells.front(), as both
    // come from the first file that could be read.
    GDALDatasetH first = nullptr;
    for (const std::string& file : files) {
        if (file.empty()) continue;
        GDALDatasetH dataset = GDALOpen(file.c_str(), GA_ReadOnly);
        // A file that GDAL cannot open is passed over, so one bad cell does not spoil a whole
        // folder.
        if (!dataset) continue;
        TCell cell;
        bool read = false;
        // Allocating the values may throw, and GDAL handles do not close themselves. They are
        // closed here before CvnElevOpen gets the exception.
        try {
            read = ReadCell(dataset, cell);
            if (read) model->Cells.push_back(std::move(cell));
        } catch (...) {
            GDALClose(dataset);
            if (first) GDALClose(first);
            throw;
        }
        if (read) {
            if (!first) {
                first = dataset;
                model->SourcePath = file;
                continue;
            }
        }
        GDALClose(dataset);
    }
    if (!first) return 0;
    const char* wkt = GDALGetProjectionRef(first);
    OGRSpatialReferenceH srs = wkt && *wkt ? OSRNewSpatialReference(wkt) : nullptr;
    // Must be set before Describe, which scales the corners by it.
    model->ArcSeconds = format != CvnElevDtedFolder && (!srs || OSRIsGeographic(srs));
    if (srs) OSRDestroySpatialReference(srs);
    Describe(*model, first);
    GDALClose(first);
    // The model now owns the temporary folder. On the earlier returns the local link goes out of
    // scope and removes it.
    model->Link = std::move(link);
    // Locked only now, so that queries of other models go on while the files are read.
    const std::scoped_lock lock(Lock);
    const int32_t handle = NextHandle++;
    Models[handle] = std::move(model);
    return handle;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t CvnElevOpen(const char* path, int32_t format, int32_t level) {
    if (!path) return 0;
    // A whole folder of cells, or one very large model, is held in memory; the caller says when that is too much.
    try {
        return OpenModel(path, format, level);
    } catch (const std::bad_alloc&) {
        return CVN_ELEV_OUT_OF_MEMORY;
    }
}

// Deleting the model frees its cells and removes its temporary folder, if it has one. An unknown
// handle gives 0.
__attribute__((visibility("default"))) int32_t CvnElevClose(int32_t handle) {
    const std::scoped_lock lock(Lock);
    return Models.erase(handle) ? 1 : 0;
}

// Writes a GeoTIFF from the source file, not from the cells in memory; for a folder that is its
// first readable cell. The lock is held just to copy the path, so a long export does not stop
// queries.
__attribute__((visibility("default"))) int32_t CvnElevSave(int32_t handle, const char* path) {
    std::string source;
    {
        const std::scoped_lock lock(Lock);
        const TModel* model = Find(handle);
        if (!model || !path) return 0;
        source = model->SourcePath;
    }
    GDALDatasetH dataset = GDALOpen(source.c_str(), GA_ReadOnly);
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!dataset || !driver) {
        if (dataset) GDALClose(dataset);
        return 0;
    }
    GDALDatasetH copy = GDALCreateCopy(driver, path, dataset, FALSE, nullptr, nullptr, nullptr);
    GDALClose(dataset);
    if (!copy) return 0;
    // Closing is what writes out the data GDAL still holds for the new file.
    GDALClose(copy);
    return 1;
}

__attribute__((visibility("default"))) double CvnElevGetElev(int32_t handle, double x, double y) {
    const std::scoped_lock lock(Lock);
    const TModel* model = Find(handle);
    if (!model) return NoHeight;
    // The cells hold easting and northing, or longitude and latitude.
    double east = x, north = y;
    // DTED points come as latitude, then longitude. For arc-seconds, x = -433800 gives -120.5
    // degrees.
    if (model->Format == CvnElevDtedFolder) {
        east = y;
        north = x;
    } else if (model->ArcSeconds) {
        east = x / 3600;
        north = y / 3600;
    }
    // The first cell with a usable height wins. A void does not end the search, since a neighbour
    // may hold the same point.
    for (const TCell& cell : model->Cells) {
        const double height = Sample(cell, east, north, model->Interpolation);
        if (height > VoidLimit) return height;
    }
    return NoHeight;
}

__attribute__((visibility("default"))) int32_t CvnElevGetInfo(int32_t handle, CvnElevModelInfo* info) {
    const std::scoped_lock lock(Lock);
    const TModel* model = Find(handle);
    if (!model || !info) return 0;
    *info = model->Info;
    return 1;
}

__attribute__((visibility("default"))) int32_t CvnElevSetInterp(int32_t handle, int32_t mode) {
    const std::scoped_lock lock(Lock);
    TModel* model = Find(handle);
    if (!model) return 0;
    model->Interpolation = mode;
    return 1;
}
}
