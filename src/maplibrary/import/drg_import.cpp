/*
 * Lists the images of a folder that can be placed on the earth, each as a row with its map record,
 * and places single images beside plain world files. Three passes append to the shared Rows: JPR
 * files, then JPEG and PNG images, then TIFF images. The later two skip an image already listed,
 * so their order decides which source places it. Where a world file names no grid, a callback is
 * asked, and its answer carries over to the next image.
 */
#include "maplibrary/import/drg_import.h"

#include <QDir>
#include <QDirIterator>
#include <QImageReader>

#include "geodesy/projections/shared_grids.h"
#include "maprecord/calibration_file.h"
#include "platform/paths.h"
#include "raster/tiff/tiff_file.h"

namespace {

// UTM zone 13 spans 108 to 102 degrees west. It is only the first suggestion, which an answer or a
// file's named grid replaces.
constexpr int InitialZone = 13;

/// The plain files of a folder whose extension is one of these, in name order.
QStringList FilesOf(const QString& folder, const QStringList& extensions) {
    QStringList files;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (extensions.contains(ExtensionOf(entry.fileName()), Qt::CaseInsensitive)) files << entry.filePath();
    }
    return files;
}

// Compares the spellings first, which needs no disk access, and resolves links and relative parts
// only when they differ.
bool SamePath(const QString& a, const QString& b) {
    return a == b || QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

/// Read from the header; empty when the image cannot be read.
QSize ImageSize(const QString& image) {
    const QSize size = QImageReader(image).size();
    // A TIFF that Qt's reader cannot size goes to the program's own TIFF reader, whose errors pass
    // to the caller; other kinds come back with the invalid size.
    if (size.isValid() || !(HasExtension(image, ".TIF") || HasExtension(image, ".TIFF"))) return size;
    return TTiffFile(image, TiffMode::HeaderOnly).Size();
}

/// The path with its last three characters replaced.
QString WithLastThree(const QString& path, const QString& ending) {
    // Keeps the dot, so "a/Q1.JPR" with "TIF" gives "a/Q1.TIF"; the path must end in a
    // three-letter extension.
    return path.left(path.size() - 3) + ending;
}

/// The first companion file of these extensions that exists.
std::optional<QString> FirstCompanion(const QString& image, std::initializer_list<const char*> extensions) {
    for (const char* extension : extensions) {
        if (auto found = FindCompanion(image, extension)) return found;
    }
    return std::nullopt;
}

bool StartsWithCaseless(const QString& text, const QString& start) {
    return text.startsWith(start, Qt::CaseInsensitive);
}

}  // namespace

/// Subfolders to descend into: not hidden, and each real folder once, so that a link loop ends.
QStringList TDrgScanner::Subfolders(const QString& folder) {
    QStringList folders;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.fileName().startsWith('.')) continue;
        // The insert succeeds only for a real path not recorded since visited_ was last reset, so
        // a second link to the same folder is not followed.
        if (visited_.insert(entry.canonicalFilePath()).second) folders << entry.filePath();
    }
    return folders;
}

TGridAnswer TDrgScanner::InitialGrid() {
    TGridAnswer answer;
    answer.Projection = std::make_shared<TProjection>(UtmWgs84Projection().With({.Zone = InitialZone}));
    return answer;
}

bool TDrgScanner::IsListed(const QString& image) const {
    return std::ranges::any_of(Rows, [&](const TDrgRow& row) { return SamePath(row.Map.FileName, image); });
}

QString TDrgScanner::CaptionOf(const QString& path, const QString& base) const {
    // With base "/maps", "/maps/co/a.tif" is captioned "co/a.tif"; without a base it is "a.tif".
    return base.isEmpty() ? FileNameOf(path) : QDir(base).relativeFilePath(path);
}

// An answer marked for all is reused without a question. Without a callback, or when the answer is
// missing or has no projection, the image is skipped and `state` keeps its former grid as the next
// suggestion.
bool TDrgScanner::TakeGrid(TGridAnswer& state) {
    if (state.UseForAll) return true;
    if (!askGrid_) return false;
    const auto answer = askGrid_(state);
    if (!answer || !answer->Projection) return false;
    state = *answer;
    return true;
}

void TDrgScanner::ScanJprFiles(const QString& folder, const QString& base, bool recursive) {
    for (const QString& path : FilesOf(folder, {".JPR"})) {
        try {
            TTiffTFW jpr;
            jpr.LoadFromJprFile(path);
            if (!jpr.Valid) continue;
            QString image;
            if (!jpr.ImageType.isEmpty()) {
                // The type may be written with its dot or without it.
                QString type = jpr.ImageType;
                if (type.startsWith('.')) type.remove(0, 1);
                // Either ".TIF" or "TIF" turns "Q1.JPR" into "Q1.TIF"; when no such file is found
                // the name stays empty and the entry is dropped below.
                image = FindPath(WithLastThree(path, type)).value_or(QString());
            } else {
                QStringList found;
                for (const char* type : {"BMP", "GIF", "JPG", "PNG", "TIF"}) {
                    if (const auto candidate = FindPath(WithLastThree(path, type))) found << *candidate;
                }
                // With no type named, the image is taken only when exactly one candidate exists:
                // Q1.JPG beside Q1.TIF leaves open which one the JPR file describes.
                if (found.size() != 1) continue;
                image = found.first();
            }
            // A JPR file that names no grid is passed over here; the later passes can take it as a
            // plain world file and ask for the grid.
            if (image.isEmpty() || !jpr.HasNamedHeader()) continue;
            TDrgRow row{CaptionOf(image, base), {}, {}};
            row.Map.LoadFromJpr(image, ImageSize(image), jpr);
            row.MapName = BaseNameOf(path) + ' ' + jpr.MapName;
            row.Map.SetName(row.MapName);
            Rows.push_back(std::move(row));
        } catch (const ECorvane&) {
            // Left out.
        }
    }
    if (recursive) {
        for (const QString& subfolder : Subfolders(folder)) ScanJprFiles(subfolder, base, true);
    }
}

void TDrgScanner::ScanWorldFiles(const QString& folder, const QString& base, bool recursive) {
    QStringList folders{folder};
    // The list grows while it is walked, which gathers the folders level by level. Having them all
    // first lets one `state` serve the whole tree.
    for (qsizetype i = 0; recursive && i < folders.size(); ++i) folders << Subfolders(folders[i]);
    QStringList candidates;
    for (const char* extension : {".JPG", ".PNG"}) {
        for (const QString& from : folders) candidates << FilesOf(from, {extension});
    }
    TGridAnswer state = InitialGrid();
    for (const QString& image : candidates) {
        if (IsListed(image)) continue;
        try {
            const bool jpeg = HasExtension(image, ".JPG");
            const auto calibration = jpeg ? FirstCompanion(image, {".JPR", ".JPGW", ".JGW"})
                                          : FirstCompanion(image, {".JPR", ".PNGW", ".PGW"});
            if (!calibration) continue;
            TTiffTFW world;
            world.LoadFromJprFile(*calibration);
            if (!world.Valid) continue;
            if (world.HasNamedHeader()) {
                std::shared_ptr<TProjection> projection = world.CreateProjection();
                if (!projection) continue;
                projection->SetDatum(world.Datum);
                // The named grid also becomes the suggestion for the next image without one. The
                // whole answer is replaced, so that image brings up the question again.
                state = {projection, world.Datum, world.Scale, false};
            } else if (!TakeGrid(state)) {
                continue;
            }
            TDrgRow row{CaptionOf(image, base), {}, {}};
            row.Map.LoadFromJpegWorldFile(image, ImageSize(image), world, state.Scale, state.Datum, *state.Projection);
            row.MapName = BaseNameOf(image);
            if (world.HasNamedHeader()) row.MapName += "  " + world.MapName;
            row.Map.SetName(row.MapName);
            Rows.push_back(std::move(row));
        } catch (const ECorvane&) {
            // Left out.
        }
    }
}

namespace {

/// The world file beside a TIFF, JPEG or PNG image that holds no georeference of its own, when it names no grid. A
/// TIFF's is its ".TFW", else its ".JPR".
std::optional<QString> PlainWorldFileOf(const QString& image, TTiffTFW& file) {
    const bool tiff = HasExtension(image, ".TIF") || HasExtension(image, ".TIFF");
    const std::optional<QString> world = tiff                          ? FirstCompanion(image, {".TFW", ".JPR"})
                                         : HasExtension(image, ".JPG") ? FirstCompanion(image, {".JPGW", ".JGW"})
                                         : HasExtension(image, ".PNG") ? FirstCompanion(image, {".PNGW", ".PGW"})
                                                                       : std::nullopt;
    // The TIFF is opened only once a world file is found; its own georeference outranks the file
    // beside it.
    if (!world || (tiff && TTiffFile(image, TiffMode::HeaderOnly).IsGeoreferenced())) return std::nullopt;
    file.LoadFromJprFile(*world);
    if (!file.Valid || file.HasNamedHeader()) return std::nullopt;
    return world;
}

}  // namespace

bool HasPlainWorldFile(const QString& image) {
    TTiffTFW file;
    return PlainWorldFileOf(image, file).has_value();
}

std::optional<TCvnMapInfo> PlaceWorldFileImage(const QString& image, TGridAnswer& state, const TAskGrid& askGrid) {
    if (!askGrid) return std::nullopt;
    TTiffTFW file;
    const std::optional<QString> world = PlainWorldFileOf(image, file);
    if (!world) return std::nullopt;
    // Unlike TakeGrid this calls back each time, even after an answer for all; the callback gets
    // that answer in `state` and can simply return it.
    const auto answer = askGrid(state);
    if (!answer || !answer->Projection) return std::nullopt;
    // Stored before the image is loaded, so the answer outlives a loading that throws.
    state = *answer;
    TCvnMapInfo record;
    if (HasExtension(image, ".TIF") || HasExtension(image, ".TIFF")) {
        record.LoadFromTfw(image, ImageSize(image), *world, state.Scale, state.Datum, *state.Projection);
    } else {
        record.LoadFromJpegWorldFile(image, ImageSize(image), file, state.Scale, state.Datum, *state.Projection);
    }
    record.SetName(BaseNameOf(image));
    return record;
}

// Strips optional parts from front to back, each test looking at the start of what is left. "USGS
// GeoTiff DRG 1:24000 Quad of Boulder. Product:1234" loses its 17-character lead, gives scale
// 24000, then loses "Quad of " and the product ending, which leaves "Boulder".
TDrgDescription ParseDrgDescription(const QString& imageDescription) {
    TDrgDescription result;
    QString text = imageDescription;
    if (StartsWithCaseless(text, "USGS GeoTiff DRG ")) text = text.mid(17);
    if (text.startsWith("1:") && text.contains(' ')) {
        const int blank = text.indexOf(' ');
        bool ok = false;
        const int scale = text.mid(2, blank - 2).toInt(&ok);
        result.Scale = ok ? scale : 0;
        text = text.mid(blank + 1);
    }
    if (StartsWithCaseless(text, "Quad Of ")) text = text.mid(8);
    if (const int product = text.indexOf(". Product:"); product >= 0) {
        bool ok = false;
        const int number = text.mid(product + 10).trimmed().toInt(&ok);
        // The ending is cut only when a positive number follows the colon; otherwise the text
        // stays whole.
        if (ok && number > 0) text = text.left(product);
    }
    result.Text = text;
    return result;
}

void TDrgScanner::ScanTiffFiles(const QString& folder, const QString& base, bool recursive) {
    // Each call starts from the initial grid, and the recursion makes one call per subfolder, so
    // an answer for all reaches the images of one folder.
    TGridAnswer state = InitialGrid();
    for (const QString& image : FilesOf(folder, {".TIF", ".TIFF"})) {
        if (IsListed(image)) continue;
        try {
            const std::optional<QString> world = FirstCompanion(image, {".TFW", ".JPR"});
            TTiffFile tiff(image, TiffMode::HeaderOnly);
            TDrgRow row{CaptionOf(image, base), {}, {}};
            QString description;
            if (tiff.IsGeoreferenced()) {
                if (const auto metadata = FindTiffMetadataFile(image)) tiff.ReadMetadataFile(*metadata);
                row.Map.LoadFromTiffFile(tiff.Georeference());
                const TDrgDescription drg = ParseDrgDescription(tiff.Georeference().Title);
                description = drg.Text;
                // Tests whether a scale was given, not its value: an unreadable one, as in "1:24K
                // Quad", writes 0 over the loaded scale.
                if (drg.Scale) row.Map.Scale = *drg.Scale;
            } else {
                if (!world) continue;
                TTiffTFW file;
                file.LoadFromJprFile(*world);
                if (file.HasNamedHeader()) {
                    if (file.ProjectionCode != ProjectionType::UTM) continue;
                    // UTM latitude bands are lettered from south to north, with M the last below
                    // the equator: "K" gives south, "T" north. An "S" counts as a northern band,
                    // not as the word south.
                    const bool south =
                        QChar(file.ZoneLetter).toUpper() >= 'A' && QChar(file.ZoneLetter).toUpper() <= 'M';
                    auto projection = std::make_shared<TProjection>(
                        ProjectionType::UTM,
                        TProjectionParams{.Zone = file.Zone, .Row = file.ZoneLetter, .South = south}, &file.Datum);
                    state = {projection, file.Datum, file.Scale, false};
                    description = file.MapName;
                } else if (!TakeGrid(state)) {
                    continue;
                }
                row.Map.LoadFromTfw(image, tiff.Size(), *world, state.Scale, state.Datum, *state.Projection);
                if (file.HasNamedHeader()) row.Map.RightsNotice = file.RightsNotice;
            }
            row.MapName = BaseNameOf(image) + "   " + description;
            row.Map.SetName(row.MapName);
            Rows.push_back(std::move(row));
        } catch (const ECorvane&) {
            // Left out.
        }
    }
    if (recursive) {
        for (const QString& subfolder : Subfolders(folder)) ScanTiffFiles(subfolder, base, true);
    }
}

void TDrgScanner::ScanFolder(const QString& folder) {
    Rows.clear();
    // Subfolders leaves out what it has already met, so without this a second scan of the same
    // folder would find no "Data" folder.
    visited_.clear();
    ScanJprFiles(folder, {}, false);
    ScanWorldFiles(folder, {}, false);
    ScanTiffFiles(folder, {}, false);
    if (Rows.empty()) {
        for (const QString& subfolder : Subfolders(folder)) {
            if (FileNameOf(subfolder).compare("Data", Qt::CaseInsensitive) == 0) ScanTiffFiles(subfolder, {}, false);
        }
    }
}

void TDrgScanner::FindAll(const QString& folder) {
    Rows.clear();
    const QString root = QFileInfo(folder).canonicalFilePath();
    // Each pass walks the same tree, so the visited folders are reset before it. The root is
    // recorded from the start, so that a link back to it is not entered.
    visited_ = {root};
    ScanJprFiles(folder, folder, true);
    visited_ = {root};
    ScanWorldFiles(folder, folder, true);
    visited_ = {root};
    ScanTiffFiles(folder, folder, true);
}
