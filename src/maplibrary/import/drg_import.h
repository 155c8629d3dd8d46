#pragma once

#include <functional>
#include <set>
#include <vector>

#include "maplibrary/import/world_file_grids.h"
#include "maprecord/map_info.h"

/// One listed image of the DRG and world-file import.
struct TDrgRow {
    /// The file's path relative to the base folder of Find All, else its bare name.
    QString Caption;
    QString MapName;
    TCvnMapInfo Map;
};

/// Asks the user the grid of a world file that names none, starting from the answer in force. Nothing: skip the file.
using TAskGrid = std::function<std::optional<TGridAnswer>(const TGridAnswer& current)>;

/// Lists the georeferenced images of folders: GeoTIFFs, TIFF, JPEG and PNG images with world or JPR files, and any
/// image that a JPR file describes. A file that cannot be read is left out without a word.
class TDrgScanner {
public:
    explicit TDrgScanner(TAskGrid askGrid) : askGrid_(std::move(askGrid)) {}

    std::vector<TDrgRow> Rows;

    /// JPR files, then JPEG and PNG images, then TIFF images; with nothing listed, the TIFF images of a "Data"
    /// subfolder.
    void ScanFolder(const QString& folder);
    /// All three kinds in the folder and every subfolder, captioned by their paths below it.
    void FindAll(const QString& folder);

    void ScanJprFiles(const QString& folder, const QString& base, bool recursive);
    void ScanWorldFiles(const QString& folder, const QString& base, bool recursive);
    void ScanTiffFiles(const QString& folder, const QString& base, bool recursive);

    /// The standard grid for world files that name none: UTM zone 13 north on WGS84.
    static TGridAnswer InitialGrid();

private:
    bool IsListed(const QString& image) const;
    QString CaptionOf(const QString& path, const QString& base) const;
    /// The answer for a world file without a grid, asking when the last one does not serve them all.
    bool TakeGrid(TGridAnswer& state);

    /// Subfolders not to visit again.
    QStringList Subfolders(const QString& folder);

    TAskGrid askGrid_;
    std::set<QString> visited_;
};

/// Whether a TIFF, JPEG or PNG image without a georeference of its own lies beside a world file that names no grid.
bool HasPlainWorldFile(const QString& image);
/// The record of a TIFF, JPEG or PNG image beside a world file that names no grid, placed on the grid that `askGrid`
/// gives, starting from `state`, which then holds the answer. Nothing for any other image, or when the user gives no
/// grid. Throws for a damaged image or world file.
std::optional<TCvnMapInfo> PlaceWorldFileImage(const QString& image, TGridAnswer& state, const TAskGrid& askGrid);

/// What the image description of a DRG's GeoTIFF says: its name, and the scale when it gives one (0 when that is
/// unreadable).
struct TDrgDescription {
    QString Text;
    std::optional<int> Scale;
};
TDrgDescription ParseDrgDescription(const QString& imageDescription);
