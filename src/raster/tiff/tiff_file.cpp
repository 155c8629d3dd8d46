/*
 * Opens a TIFF, gathers its size, texts and map position, and in strict mode decodes rectangles of
 * its 8-bit pixels. The constructor does the header work with one handle and then parks it in
 * `idle_`. `ReadRect` borrows a handle from there, or opens another on the same shared file, so
 * that no two threads use one libtiff state. It depends on the tile flag and size that
 * `PrepareDecoding` leaves behind. `LoadTiffRecord` needs no pixels and picks the source of the
 * map's position: the file's own keys, a named world file or a JPR file.
 */
#include "raster/tiff/tiff_file.h"

#include "core/translate.h"
#include "geodesy/projections/projection.h"
#include "maprecord/calibration_file.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "raster/map_files.h"
#include "raster/tiff/geo_keys.h"

namespace {

constexpr std::uint32_t ModelPixelScaleTag = 33550;
constexpr std::uint32_t ModelTiepointTag = 33922;
constexpr std::uint32_t ModelTransformationTag = 34264;
constexpr std::uint32_t GeoKeyDirectoryTag = 34735;
constexpr std::uint32_t GeoDoubleParamsTag = 34736;

constexpr int ColourCount = 256;
// Bounds on what a header alone can make us allocate.
constexpr std::uint32_t LongestSide = 1 << 20;
// At one byte a pixel, a tile of 8192 x 8192 just fits. Staying below this also lets
// `ReadFromTiles` multiply the sides as plain ints.
constexpr qint64 LargestTile = 64 << 20;

// An absent tag reads as 0 and is refused like a side of zero. The upper bound also keeps both
// numbers within the int that `QSize` holds.
QSize ReadSize(const TTiffHandle& tiff, std::uint32_t widthTag, std::uint32_t heightTag) {
    const auto width = tiff.Number<std::uint32_t>(widthTag);
    const auto height = tiff.Number<std::uint32_t>(heightTag);
    if (std::min(width, height) == 0 || std::max(width, height) > LongestSide) throw tiff.ReadError();
    return QSize(width, height);
}

// Establishes that one byte is one pixel, which the row and tile copying relies on.
void CheckDecodable(const TTiffHandle& tiff) {
    if (tiff.Number<std::uint16_t>(TIFFTAG_BITSPERSAMPLE) != 8 ||
        tiff.Number<std::uint16_t>(TIFFTAG_SAMPLESPERPIXEL) != 1) {
        throw TiffError(Translate("G01730", "Only 8 bit images are supported"));
    }
    const QList<int> Compressions{COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_PACKBITS, COMPRESSION_ADOBE_DEFLATE,
                                  COMPRESSION_DEFLATE};
    if (!Compressions.contains(tiff.Number<std::uint16_t>(TIFFTAG_COMPRESSION))) {
        throw TiffError(Translate("G01740", "Only backbits and uncompressed images are supported"));
    }
}

QList<QRgb> ReadPalette(const TTiffHandle& tiff) {
    const auto kind = tiff.Number<std::uint16_t>(TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    const std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    QList<QRgb> palette(ColourCount);
    // The three tables belong to libtiff and have one entry for each value of a sample, so 256
    // entries are there only because `CheckDecodable` has already insisted on 8 bits. A palette
    // image without a colour map ends in the error below.
    if (kind == PHOTOMETRIC_PALETTE && TIFFGetField(tiff.Get(), TIFFTAG_COLORMAP, &red, &green, &blue)) {
        // TIFF colours have 16 bits a channel; the high byte is kept, so 65535 becomes 255.
        for (int i = 0; i < ColourCount; ++i) palette[i] = qRgb(red[i] >> 8, green[i] >> 8, blue[i] >> 8);
    } else if (kind == PHOTOMETRIC_MINISBLACK || kind == PHOTOMETRIC_MINISWHITE) {
        for (int i = 0; i < ColourCount; ++i) palette[i] = qRgb(i, i, i);
        // Here 0 means white: after the reversal index 0 gives 255 and index 255 gives 0.
        if (kind == PHOTOMETRIC_MINISWHITE) std::ranges::reverse(palette);
    } else {
        throw TiffError(Translate("G01750", "Only palette bitmaps are supported"));
    }
    return palette;
}

/// A file cut short opens when its directory comes first, and would fail only at the first row that is missing. Each
/// piece is told by an entry of four bytes at least, so a count beyond that is no count of this file.
void RequireWholePieces(const TTiffHandle& tiff, const TInputFile& file) {
    TIFF* image = tiff.Get();
    const std::uint64_t size = file.Size();
    const std::uint32_t count = TIFFIsTiled(image) ? TIFFNumberOfTiles(image) : TIFFNumberOfStrips(image);
    bool whole = count > 0 && count <= size / 4;
    for (std::uint32_t piece = 0; whole && piece < count; ++piece) {
        // The offset is checked first and the length against what remains after it, as the sum of
        // two 64-bit numbers from a damaged file could wrap round. In a file of 1000 bytes, a
        // piece at 900 may have up to 100.
        const std::uint64_t bytes = TIFFGetStrileByteCount(image, piece);
        const std::uint64_t offset = TIFFGetStrileOffset(image, piece);
        // A piece of no bytes is one that the writer left empty.
        whole = bytes == 0 || (offset <= size && bytes <= size - offset);
    }
    if (!whole) throw tiff.ReadError();
}

/// Horizontal differencing or none; the floating-point predictor has no place in 8-bit pictures.
void CheckPredictor(const TTiffHandle& tiff) {
    if (tiff.Predictor() != PREDICTOR_NONE && tiff.Predictor() != PREDICTOR_HORIZONTAL) {
        throw TiffError(Translate("Tiff.Unsupported", "Unsupported TIFF file"));
    }
}

/// A file that is there but cannot be opened, for want of rights or by a failing disk.
std::shared_ptr<TInputFile> OpenTiffFile(const QString& path) {
    // Outside the `try`, so a failure to find the file keeps its own error and is not reported as
    // one of opening.
    const QString found = RequireMapFile(path);
    try {
        return std::make_shared<TInputFile>(found);
    } catch (const EFileError&) {
        throw TiffError(found + Translate("G01720", ": Error opening Tiff file"));
    }
}

}  // namespace

TTiffFile::TTiffFile(const QString& path, TiffMode mode) : file_(OpenTiffFile(path)) {
    auto tiff = std::make_unique<TTiffHandle>(file_);
    CheckPredictor(*tiff);
    map_.FileName = file_->Path();
    map_.Size = ReadSize(*tiff, TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH);
    map_.Title = tiff->Text(TIFFTAG_IMAGEDESCRIPTION);
    map_.RightsNotice = tiff->Text(TIFFTAG_COPYRIGHT);
    ReadGeoKeys({tiff->Shorts(GeoKeyDirectoryTag), tiff->Doubles(GeoDoubleParamsTag), tiff->Doubles(ModelTiepointTag),
                 tiff->Doubles(ModelPixelScaleTag), tiff->Doubles(ModelTransformationTag)},
                map_);
    if (mode == TiffMode::Strict) PrepareDecoding(*tiff);
    // The first `ReadRect` reuses this handle and need not parse the directory again.
    idle_.push_back(std::move(tiff));
}

void TTiffFile::PrepareDecoding(const TTiffHandle& tiff) {
    CheckDecodable(tiff);
    RequireWholePieces(tiff, *file_);
    palette_ = ReadPalette(tiff);
    isTiled_ = TIFFIsTiled(tiff.Get());
    if (isTiled_) {
        pieceSize_ = ReadSize(tiff, TIFFTAG_TILEWIDTH, TIFFTAG_TILELENGTH);
        // Multiplied in 64 bits, since two sides of 1048576 would overflow an int.
        if (qint64{pieceSize_.width()} * pieceSize_.height() > LargestTile) throw tiff.ReadError();
    } else {
        const qint64 rows = tiff.Number<std::uint32_t>(TIFFTAG_ROWSPERSTRIP);
        // An image in a single strip may state up to 4294967295 rows, so the number is cut to the
        // image's height in 64 bits before it becomes an int.
        pieceSize_ = QSize(Size().width(), std::min<qint64>(rows, Size().height()));
    }
}

void TTiffFile::ReadMetadataFile(const QString& path) {
    static const std::pair<QString, double TMapBounds::*> Labels[] = {
        {"1.5.1.1 WEST BOUNDING COORDINATE:", &TMapBounds::West},
        {"1.5.1.2 EAST BOUNDING COORDINATE:", &TMapBounds::East},
        {"1.5.1.3 NORTH BOUNDING COORDINATE:", &TMapBounds::North},
        {"1.5.1.4 SOUTH BOUNDING COORDINATE:", &TMapBounds::South}};
    const auto found = FindPath(path);
    if (!found) return;
    for (const QString& spaced : SplitLines(FromAnsi(ReadWholeFile(*found)))) {
        // Runs of blanks shrink to one, so indented or widely spaced labels still match.
        const QString line = spaced.simplified();
        for (const auto& [label, side] : Labels) {
            if (!line.startsWith(label, Qt::CaseInsensitive)) continue;
            const auto degrees = ParseDouble(line.mid(label.size()));
            if (!degrees) throw EBadData(*found + ": " + line);
            // A side without a line keeps its earlier value, and of repeated lines the last one
            // counts. Sides set before a bad line stay set when the exception leaves.
            map_.BoundingBox.*side = *degrees;
        }
    }
}

std::unique_ptr<TTiffHandle> TTiffFile::TakeHandle() {
    const std::lock_guard lock(idleLock_);
    // The new handle is opened with the lock held, so other threads wait meanwhile. Handles grow
    // to as many as were in use at once and are kept until this object goes.
    if (idle_.empty()) return std::make_unique<TTiffHandle>(file_);
    auto tiff = std::move(idle_.back());
    idle_.pop_back();
    return tiff;
}

// `rect` must lie within the image, and `target` must have one byte a pixel and room for the whole
// of `rect`.
void TTiffFile::ReadRect(const QRect& rect, QImage& target) {
    // A handle that fails is not put back.
    auto tiff = TakeHandle();
    if (isTiled_) {
        ReadFromTiles(*tiff, rect, target);
    } else {
        ReadFromStrips(*tiff, rect, target);
    }
    const std::lock_guard lock(idleLock_);
    idle_.push_back(std::move(tiff));
}

void TTiffFile::ReadFromStrips(TTiffHandle& tiff, const QRect& rect, QImage& target) const {
    std::vector<std::uint8_t> row(std::max<tmsize_t>(TIFFScanlineSize(tiff.Get()), Size().width()));
    for (int y = 0; y < rect.height(); ++y) {
        // With strips of 64 rows, a rectangle that starts at row 100 on a fresh handle first
        // decodes rows 64 to 99; the rows after that follow on without a restart.
        tiff.ReadRow(rect.top() + y, row.data());
        std::copy_n(row.begin() + rect.left(), rect.width(), target.scanLine(y));
    }
}

void TTiffFile::ReadFromTiles(TTiffHandle& tiff, const QRect& rect, QImage& target) const {
    const auto [width, height] = pieceSize_;
    std::vector<std::uint8_t> tile(width * height);
    // Division rounds down to a tile's edge: with tiles 256 high, a top of 300 starts at 256.
    for (int top = rect.top() / height * height; top <= rect.bottom(); top += height) {
        for (int left = rect.left() / width * width; left <= rect.right(); left += width) {
            const std::uint32_t index = TIFFComputeTile(tiff.Get(), left, top, 0, 0);
            if (TIFFReadEncodedTile(tiff.Get(), index, tile.data(), tile.size()) < 0) throw tiff.ReadError();
            // Tiles at the right and bottom edges are stored at full size; the overlap leaves
            // their padding out.
            const QRect part = QRect(left, top, width, height) & rect;
            for (int y = part.top(); y <= part.bottom(); ++y) {
                // For a 256 x 256 tile at (256, 256) and a rectangle from (300, 300), the first
                // byte taken is 44 * 256 + 44 = 11308, and it goes to the target's first pixel.
                std::copy_n(&tile[(y - top) * width + part.left() - left], part.width(),
                            target.scanLine(y - rect.top()) + (part.left() - rect.left()));
            }
        }
    }
}

namespace {

/// A picture whose ".TFW" names its UTM zone, datum, scale and map in a header after the six numbers.
std::optional<TCvnMapInfo> LoadNamedUtmWorldFileRecord(const QString& path, const QSize& size) {
    const auto world = FindCompanion(path, ".tfw");
    if (!world) return std::nullopt;
    TTiffTFW file;
    file.LoadFromJprFile(*world);
    // An empty result lets `LoadTiffRecord` go on to the JPR file.
    if (!file.HasNamedHeader() || file.ProjectionCode != ProjectionType::UTM) return std::nullopt;
    // UTM latitude bands up to M lie south of the equator and those from N on north of it, so "k"
    // counts as south.
    const QChar letter = QChar(file.ZoneLetter).toUpper();
    const TProjection utm(
        ProjectionType::UTM,
        TProjectionParams{.Zone = file.Zone, .Row = file.ZoneLetter, .South = letter >= 'A' && letter <= 'M'},
        &file.Datum);
    TCvnMapInfo record;
    record.LoadFromTfw(path, size, *world, file.Scale, file.Datum, utm);
    record.Name = file.MapName;
    record.RightsNotice = file.RightsNotice;
    return record;
}

}  // namespace

std::optional<TCvnMapInfo> LoadTiffRecord(const QString& path) {
    TTiffFile tiff(path, TiffMode::HeaderOnly);
    if (!tiff.IsGeoreferenced()) {
        if (auto named = LoadNamedUtmWorldFileRecord(path, tiff.Size())) return named;
        // The callback refers to the local `tiff`, so it may be called only before `LoadJprRecord`
        // returns.
        return LoadJprRecord(path, [&tiff] { return tiff.Size(); });
    }
    // Has to come before the record is loaded, which takes the bounding box along with the rest of
    // the georeference.
    if (const auto metadata = FindTiffMetadataFile(path)) tiff.ReadMetadataFile(*metadata);
    TCvnMapInfo record;
    record.LoadFromTiffFile(tiff.Georeference());
    return record;
}
