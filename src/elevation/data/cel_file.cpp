/*
 * Reads elevation files and answers what height lies at a position. A file is a header, a table of
 * area positions and the areas; an area has its own projection, datum, cell grid and table of
 * tiles, which are read and unpacked when a lookup needs them and kept in a small cache. Areas
 * share the file handle and one lock, which GetElevation holds because reading a tile moves the
 * file position. Values below -32767 stand for no height. A separate index sorts areas into cells
 * of latitude and longitude, so that a lookup need try few of them.
 */
#include "elevation/data/cel_file.h"

#include <QXmlStreamReader>

#include <atomic>
#include <cmath>

#include "core/geo/great_circle.h"
#include "geodesy/projections/projection.h"
#include "platform/byte_stream.h"
#include "platform/compression.h"
#include "platform/numbers.h"
#include "platform/stored_text.h"

namespace {

constexpr int FileHeaderSize = 32;
constexpr int AreaHeaderSize = 106;
constexpr qint64 MaxAreas = 100000;
constexpr qint64 MaxTiles = 1 << 24;
// Nodes of one tile: 128 such tiles stay decoded, 256 MB at most.
constexpr qint64 MaxTileNodes = 1 << 20;
constexpr double MaxNodesAlong = 1 << 30;
constexpr qint64 MaxTextSize = 1 << 24;
constexpr qint64 MaxProjectionSize = 1 << 16;

const QString ReadError = QStringLiteral("Error reading elevation data");
const QString InvalidFile = QStringLiteral("Invalid elevation file");
const QString UnknownVersion = QStringLiteral("Unrecognized elevation area version");

// Counts the open bypasses of the whole process, so Begin and End may nest and may come from
// different threads. While it is above zero, bathymetric areas skip the coverage test.
std::atomic<int> CoverageBypass{0};

QByteArray ReadFrom(QFile& file, qint64 count) {
    // Reading reserves the whole count first, so a count is checked against what the file holds.
    if (count < 0 || count > file.size() - file.pos()) throw ECvnElev(ReadError);
    QByteArray bytes = file.read(count);
    if (bytes.size() != count) throw ECvnElev(ReadError);
    return bytes;
}

/// A header of `declared` bytes of which only the first `fixed` are known; a shorter one reads as zeros beyond.
QByteArray ReadHeader(QFile& file, qint64 start, qint64 declared, int fixed) {
    // The caller has moved to the start of the header. A file header declared as 24 bytes keeps
    // those 24, gets 8 zeros, and leaves the file at start + 24, where the next part begins.
    QByteArray header = ReadFrom(file, fixed);
    if (declared < fixed) {
        header = header.left(std::max<qint64>(declared, 0));
        header.append(fixed - header.size(), '\0');
        file.seek(start + std::max<qint64>(declared, 0));
    }
    return header;
}

/// The meta data block is an XML document named "CEL-META-DATA"; nothing in it is used, but a damaged document
/// marks a damaged area header. A block of only blanks or zero bytes is an empty document.
void CheckMetaData(const QByteArray& bytes) {
    // Trailing zero bytes count as padding here but would be an error in XML, so they are cut off
    // first.
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\0' || QChar::isSpace(static_cast<uchar>(bytes[end - 1])))) --end;
    if (bytes.left(end).trimmed().isEmpty()) return;
    QXmlStreamReader xml(bytes.left(end));
    while (!xml.atEnd() && !xml.isStartElement()) xml.readNext();
    if (xml.isStartElement() && xml.name() != QStringLiteral("CEL-META-DATA")) throw ECvnElev("Invalid Meta Data");
    while (!xml.atEnd()) xml.readNext();
    // The document is read to its end before this, so damage after the start of the root element
    // is found too.
    if (xml.hasError()) throw ECvnElev(xml.errorString());
}

}  // namespace

void BeginCoverageBypass() {
    ++CoverageBypass;
}

void EndCoverageBypass() {
    int value = CoverageBypass.load();
    // Subtracts one unless the count is already 0, so a surplus End leaves it at 0. A failed
    // exchange loads the present value and the loop tests it again.
    while (value > 0 && !CoverageBypass.compare_exchange_weak(value, value - 1)) {
    }
}

// Texts.

void TCvnElevationTextData::Clear() {
    codes_.clear();
    lines_.clear();
}

void TCvnElevationTextData::LoadFromString(const QByteArray& bytes) {
    Clear();
    ByteReader in(bytes);
    // A record is a two-letter code, a four-byte length and the text, so 7 bytes are the least
    // that hold any text. A length beyond the end is cut to what remains.
    while (in.Remaining() >= 7) {
        const QString code = QString::fromLatin1(in.Bytes(2));
        const std::size_t length = std::min<std::size_t>(in.U32(), in.Remaining());
        AddText(code, FromAnsi(in.Bytes(length)));
    }
}

void TCvnElevationTextData::AddText(const QString& languageCode, const QString& text) {
    const QString code = languageCode.trimmed().toUpper();
    if (code.size() != 2) throw ECvnElev("Invalid language code");
    // codes_ and lines_ run in step: the same index names a language and its texts. A repeated
    // code adds another line to its language.
    qsizetype index = codes_.indexOf(code);
    if (index < 0) {
        codes_.append(code);
        lines_.emplace_back();
        index = codes_.size() - 1;
    }
    lines_[index].append(text.trimmed());
}

QString TCvnElevationTextData::GetText(const QString& languageCode) const {
    // Falls back from the wanted language to English, then to the first one stored; with no texts
    // the result is empty.
    qsizetype index = codes_.indexOf(languageCode.trimmed().toUpper());
    if (index < 0) index = codes_.indexOf("EN");
    if (index < 0) index = codes_.isEmpty() ? -1 : 0;
    return index < 0 ? QString() : lines_[index].join("\r\n").trimmed();
}

// Areas.

TCvnElevArea::TCvnElevArea(QFile& file, std::mutex& lock) : file_(file), lock_(lock) {}
TCvnElevArea::~TCvnElevArea() = default;

QByteArray TCvnElevArea::ReadExactly(qint64 count) {
    return ReadFrom(file_, count);
}

// Reads an area from the present file position, which TCvnElevation::Read has set. The steps
// follow the layout on disk, as the later blocks carry no positions of their own: header with meta
// data and coverage, projection, datum, tile table.
void TCvnElevArea::Load() {
    start_ = file_.pos();
    const QByteArray fixed = ReadExactly(AreaHeaderSize);
    if (!fixed.startsWith("CVN_Area")) throw ECvnElev(InvalidFile);
    ByteReader head(fixed);
    head.Skip(8);
    const std::uint32_t headerSize = head.U32();
    const std::uint32_t version = head.U32();
    head.Skip(4);
    const std::uint32_t metaOffset = head.U32();
    const std::uint32_t metaLength = head.U32();
    QByteArray header = fixed;
    if (metaOffset != 0 && metaOffset < headerSize) {
        if (metaLength > 0) {
            CheckMetaData(ReadExactly(std::min<qint64>(metaLength, MaxTextSize)));
        }
        if (static_cast<qint64>(metaOffset) + metaLength < headerSize) {
            // Coverage fills the header after the meta data: with a header of 400 bytes and 94
            // bytes of meta data at 106, it has 200 bytes.
            Coverage.LoadFromBytes(ReadExactly(headerSize - (static_cast<qint64>(metaOffset) + metaLength)));
        }
        file_.seek(start_ + headerSize);
    } else if (headerSize < AreaHeaderSize) {
        file_.seek(start_);
        // Missing fields turn into zeros: a header of 104 bytes lacks the last two, so compression
        // and storage format read as 0, which means plain values.
        header = ReadHeader(file_, start_, headerSize, AreaHeaderSize);
    } else if (metaOffset == 0) {
        file_.seek(start_ + headerSize);
    }
    // The high half is the major version: 0x00010005 passes, 0x00020000 is refused.
    if ((version & 0xFFFF0000u) > 0x10000u) throw ECvnElev(UnknownVersion);

    ByteReader in(header);
    in.Seek(28);
    const std::uint32_t flags = in.U32();
    Bathymetric = flags & 1;
    TilesAcross = in.I32();
    TilesDown = in.I32();
    TileWidth = in.I32();
    TileHeight = in.I32();
    Left = in.F64();
    Top = in.F64();
    Right = in.F64();
    Bottom = in.F64();
    CellWidth = in.F64();
    CellHeight = in.F64();
    Scale = in.F64();
    Compression = in.U8();
    StorageFormat = in.U8();
    // The products are taken in 64 bits, as those of two int counts can overflow an int. The
    // negated comparisons refuse NaN as well as zero and less.
    if (TilesAcross < 0 || TilesDown < 0 || TileWidth <= 0 || TileHeight <= 0 ||
        static_cast<qint64>(TilesAcross) * TilesDown > MaxTiles ||
        static_cast<qint64>(TileWidth) * TileHeight > MaxTileNodes || !(CellWidth > 0) || !(CellHeight > 0)) {
        throw ECvnElev(ReadError);
    }
    // Node numbers must stay well inside an int, so that a neighbour's number can be taken.
    const double columns = (Right - Left) / CellWidth;
    const double rows = (Top - Bottom) / CellHeight;
    if (!(columns >= 0 && columns < MaxNodesAlong) || !(rows >= 0 && rows < MaxNodesAlong)) throw ECvnElev(ReadError);
    Columns = Round(columns);
    Rows = Round(rows);

    const auto readBlock = [this] {
        const std::uint32_t length = ByteReader(ReadExactly(4)).U32();
        if (length > MaxProjectionSize) throw ECvnElev(ReadError);
        return ReadExactly(length);
    };
    try {
        projection_ = ProjectionFromString(readBlock());
        datum_.LoadFromString(readBlock());
    } catch (const ECvnElev&) {
        throw;
    } catch (const ECorvane& error) {
        throw ECvnElev(error.Message());
    }

    const qint64 tiles = static_cast<qint64>(TilesAcross) * TilesDown;
    // There is one offset more than tiles, since tile n runs from offset n to offset n + 1: 3 by 2
    // tiles need 7 offsets, 56 bytes. They count from the end of this table.
    ByteReader table(ReadExactly((tiles + 1) * 8));
    const qint64 dataStart = file_.pos();
    tileOffsets_.resize(tiles + 1);
    for (qint64& offset : tileOffsets_) offset = table.I64() + dataStart;
}

// The lock must be held. The pointer stays good until the tile falls out of the cache, so use it
// before asking for another. Null means an empty tile, a number out of range or a failed read.
const TCvnElevArea::TTile* TCvnElevArea::GetTile(int index) {
    if (index < 0 || index >= static_cast<int>(tileOffsets_.size()) - 1) return nullptr;
    const qint64 begin = tileOffsets_[index];
    const qint64 end = tileOffsets_[index + 1];
    if (begin == end) return nullptr;
    if (const auto found = cached_.find(index); found != cached_.end()) {
        // Moves the tile to the front; the list nodes stay in place, so the iterators held in
        // cached_ remain valid. The back is therefore the tile unused for longest.
        cache_.splice(cache_.begin(), cache_, found.value());
        return &cache_.front();
    }
    if (StorageFormat != 0) throw ECvnElev("Invalid elevation storage format");
    const auto wanted = static_cast<qint64>(TileWidth) * TileHeight * 2;
    QByteArray bytes;
    try {
        if (end < begin || !file_.seek(begin)) throw ECvnElev(ReadError);
        bytes = ReadExactly(end - begin);
        if (Compression == 1)
            bytes = Bzip2Unpack(bytes, wanted);
        else if (Compression != 0)
            throw ECvnElev("Invalid elevation compression format");
        if (bytes.size() != wanted) throw ECvnElev("Error reading elevation data - Invalid data size");
    } catch (const ECorvane&) {
        return nullptr;  // The next lookup tries the tile again.
    }
    if (static_cast<int>(cache_.size()) >= MaxCachedTiles) {
        cached_.remove(cache_.back().Index);
        cache_.pop_back();
    }
    TTile& tile = cache_.emplace_front();
    tile.Index = index;
    tile.Values.resize(wanted / 2);
    std::memcpy(tile.Values.data(), bytes.constData(), wanted);
    cached_.insert(index, cache_.begin());
    return &tile;
}

double TCvnElevArea::GetNodeValue(int column, int row) {
    if (column < 0 || column >= Columns || row < 0 || row >= Rows) return CelNoData;
    // An area may claim more nodes than its tiles hold; those have no height.
    const int across = column / TileWidth;
    const int down = row / TileHeight;
    if (across >= TilesAcross || down >= TilesDown) return CelNoData;
    const TTile* tile = GetTile(across + down * TilesAcross);
    if (!tile) return CelNoData;
    // With tiles of 100 by 100, 3 across, node (250, 120) lies in tile 2 + 1 * 3 = 5 at 50 + 20 *
    // 100 = 2050.
    const std::int16_t stored = tile->Values[column % TileWidth + row % TileHeight * TileWidth];
    // The void marker is tested before scaling, so that no scale turns it into a height.
    return stored == -32768 ? CelNoData : stored * Scale;
}

double TCvnElevArea::GetElevation(const TLatLong& position, bool interpolate) {
    const std::scoped_lock lock(lock_);
    const TDoublePoint xy = projection_->LatLonToXY(datum_.FromWGS84(position));
    if (!std::isfinite(xy.X) || !std::isfinite(xy.Y)) return CelNoData;
    if (xy.X < Left || xy.X > Right || xy.Y > Top || xy.Y < Bottom) return CelNoData;
    double result = CelNoData;
    if (!interpolate) {
        result = GetNodeValue(Round((xy.X - Left) / CellWidth), Round((Top - xy.Y) / CellHeight));
    } else {
        const double fc = (xy.X - Left) / CellWidth;
        const double fr = (Top - xy.Y) / CellHeight;
        const int c0 = Floor(fc);
        const int r0 = Floor(fr);
        const int c1 = c0 + 1;
        const int r1 = r0 + 1;
        const double h00 = GetNodeValue(c0, r0);
        const double h10 = GetNodeValue(c1, r0);
        const double h01 = GetNodeValue(c0, r1);
        const double h11 = GetNodeValue(c1, r1);
        const auto blend = [&](double first, double second) {
            // A missing node gives way to its neighbour, so heights reach the edge of the data.
            // Otherwise the nearer node weighs more: at row 2.25, heights 100 and 200 give 0.75 *
            // 100 + 0.25 * 200 = 125.
            if (first < -32767) return second;
            if (second < -32767) return first;
            return (r1 - fr) * first + (fr - r0) * second;
        };
        const double west = blend(h00, h01);
        const double east = blend(h10, h11);
        result = west < -32767 ? east : east < -32767 ? west : (c1 - fc) * west + (fc - c0) * east;
    }
    if (Bathymetric) {
        if (result == 0.0) result = CelNoData;
        if (CoverageBypass.load() > 0) return result;
    }
    if (result < -32767) return result;
    // The coverage is tested with the WGS84 position, not the projected one.
    return Coverage.Covers(position) ? result : CelNoData;
}

double TCvnElevArea::GroundResolution() {
    if (resolution_ > 0) return resolution_;
    // A header may declare more nodes along one side than an int holds; only the middle two are needed.
    const qint64 c = qint64{TilesAcross} * TileWidth / 2;
    const qint64 r = qint64{TilesDown} * TileHeight / 2;
    const auto node = [this](qint64 column, qint64 row) {
        return datum_.ToWGS84(projection_->EastNorthToLatLon(Left + column * CellWidth, Top - row * CellHeight));
    };
    const double d1 = GreatCircleDistanceBearing(node(c, r), node(c + 1, r)).Distance;
    const double d2 = GreatCircleDistanceBearing(node(c, r), node(c, r + 1)).Distance;
    resolution_ = (d1 + d2) / 2;
    return resolution_;
}

std::array<double, 4> TCvnElevArea::Wgs84Extent() const {
    // The bounds start inside out so that the first point sets them. Points along the edges are
    // taken as well as the corners, since a straight edge in the projection can bulge in latitude
    // and longitude: 9 positions on each of 4 sides.
    double south = 90, west = 180, north = -90, east = -180;
    constexpr int Steps = 8;
    bool finite = true;
    for (int i = 0; i <= Steps; ++i) {
        const double x = Left + (Right - Left) * i / Steps;
        const double y = Bottom + (Top - Bottom) * i / Steps;
        for (const TDoublePoint& point :
             {TDoublePoint{x, Top}, TDoublePoint{x, Bottom}, TDoublePoint{Left, y}, TDoublePoint{Right, y}}) {
            const TLatLong position = datum_.ToWGS84(projection_->XYToLatLon(point));
            if (!std::isfinite(position.Latitude) || !std::isfinite(position.Longitude)) finite = false;
            south = std::min(south, position.Latitude);
            north = std::max(north, position.Latitude);
            west = std::min(west, position.Longitude);
            east = std::max(east, position.Longitude);
        }
    }
    // A point that will not convert makes the box unreliable, so the whole world is given and the
    // area can still be found from anywhere.
    if (!finite) return {-90, -180, 90, 180};
    return {south, west, north, east};
}

// Files.

std::unique_ptr<TCvnElevation> TCvnElevation::Load(const QString& path) {
    auto elevation = std::make_unique<TCvnElevation>();
    elevation->fileName_ = path;
    elevation->file_.setFileName(path);
    if (!elevation->file_.open(QIODevice::ReadOnly)) throw EFileError(path + ": " + elevation->file_.errorString());
    elevation->Read();
    return elevation;
}

void TCvnElevation::Read() {
    const qint64 start = file_.pos();
    const QByteArray first = ReadFrom(file_, FileHeaderSize);
    if (!first.startsWith("CVN_File")) throw ECvnElev(InvalidFile);
    const std::uint32_t headerSize = ByteReader(first).Skip(8).U32();
    QByteArray header = first;
    if (headerSize > FileHeaderSize) {
        file_.seek(start + headerSize);
    } else if (headerSize < FileHeaderSize) {
        file_.seek(start);
        header = ReadHeader(file_, start, headerSize, FileHeaderSize);
    }
    ByteReader in(header);
    in.Skip(12);
    if ((in.U32() & 0xFFFF0000u) > 0x20000u) throw ECvnElev(UnknownVersion);
    const std::int32_t count = in.I32();
    const std::uint32_t flags = in.U32();
    bathymetric_ = flags & 1;
    depthData_ = flags & 8;
    const std::uint32_t descriptionLength = in.U32();
    const std::uint32_t warningLength = in.U32();
    if (count < 0 || count > MaxAreas) throw ECvnElev(ReadError);
    // The table holds one position more than there are areas; the last is not used.
    ByteReader table(ReadFrom(file_, (static_cast<qint64>(count) + 1) * 8));
    if (descriptionLength > MaxTextSize || warningLength > MaxTextSize) throw ECvnElev(ReadError);
    if (descriptionLength > 0) description_.LoadFromString(ReadFrom(file_, descriptionLength));
    if (warningLength > 0) warning_.LoadFromString(ReadFrom(file_, warningLength));
    for (std::int32_t i = 0; i < count; ++i) {
        // These positions count from the start of the file, unlike the tile offsets.
        const qint64 position = table.I64();
        if (position < 0 || !file_.seek(position)) throw ECvnElev(ReadError);
        auto area = std::make_unique<TCvnElevArea>(file_, lock_);
        area->Name = fileName_;
        area->Load();
        areas_.push_back(std::move(area));
    }
}

double TCvnElevation::GetElevation(const TLatLong& position, bool interpolate) {
    double result = CelNoData;
    for (const auto& area : areas_) {
        result = area->GetElevation(position, interpolate);
        // The first area in file order with a height wins, so overlapping areas are not blended.
        if (result > -32767) return result;
    }
    return result;
}

// The area index.

void TCvnElevAreaGrid::SetCellSize(double degrees) {
    // Sizes and empties the grid, so areas must be added afterwards. Zero, negative and NaN give
    // 0.5 degrees, which makes 720 columns and 360 rows.
    cellSize_ = degrees > 0 ? degrees : 0.5;
    columns_ = std::max(1, Round(360 / cellSize_));
    rows_ = std::max(1, Round(180 / cellSize_));
    cells_.assign(static_cast<std::size_t>(columns_) * rows_, {});
}

void TCvnElevAreaGrid::ClearCells() {
    for (auto& cell : cells_) cell.clear();
}

int TCvnElevAreaGrid::ColumnOf(double longitude) const {
    // Clamping puts the far edge in the last cell: with half degrees, longitude 180 gives 720 and
    // becomes 719.
    return std::clamp(Trunc((longitude + 180) / cellSize_), 0, columns_ - 1);
}

int TCvnElevAreaGrid::RowOf(double latitude) const {
    return std::clamp(Trunc((latitude + 90) / cellSize_), 0, rows_ - 1);
}

// The grid keeps bare pointers, so an area must outlive its entries or be dropped with ClearCells
// first.
void TCvnElevAreaGrid::AddArea(TCvnElevArea& area) {
    const auto [south, west, north, east] = area.Wgs84Extent();
    for (int column = ColumnOf(std::max(west, -180.0)); column <= ColumnOf(std::min(east, 180.0)); ++column) {
        for (int row = RowOf(std::max(south, -90.0)); row <= RowOf(std::min(north, 90.0)); ++row) {
            auto& cell = cells_[static_cast<std::size_t>(row) * columns_ + column];
            if (std::ranges::find(cell, &area) == cell.end()) cell.push_back(&area);
        }
    }
}

const std::vector<TCvnElevArea*>* TCvnElevAreaGrid::FindCell(const TLatLong& position) const {
    double longitude = position.Longitude;
    // Wrapped once: 190 becomes -170, while 600 becomes 240 and finds nothing.
    if (longitude < -180)
        longitude += 360;
    else if (longitude > 180)
        longitude -= 360;
    if (longitude < -180 || longitude > 180 || position.Latitude < -90 || position.Latitude > 90) return nullptr;
    const auto& cell = cells_[static_cast<std::size_t>(RowOf(position.Latitude)) * columns_ + ColumnOf(longitude)];
    return cell.empty() ? nullptr : &cell;
}
