/*
 * Shows one map file, together with neighbouring sheets, as a single picture. Opening loads the
 * main sheet first, as sheets_.front() supplies the palette, the block size and the coordinate
 * frame; neighbours are then placed by their top left corner, and all origins are shifted to start
 * at zero. Full-size and reduced drawing both go through Compose, which fetches the tiles under a
 * rectangle from each sheet. The last function stands apart and merges a file's header texts into
 * its map record.
 */
#include "raster/cx4/cx4_map.h"

#include <QFileInfo>
#include <QPainter>

#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "platform/numbers.h"
#include "raster/resample.h"

namespace {

// Level n is reduced by 2 to the power n, so the quarter tiles, reduced by four, serve level 2
// directly.
constexpr int QuarterLevel = 2;
/// Beyond this one, a reduced tile would be made from an unwieldy picture; the base then halves the level below.
constexpr int CoarsestOwnLevel = 4;
constexpr int FarthestOrigin = 1 << 20;

/// Copies where the two overlap, index for index. Both have the same format.
void CopyPixels(const QImage& source, const QRect& sourcePlace, QImage& target, const QRect& targetPlace,
                const QRect& within) {
    // All three rectangles share one coordinate system. Without an overlap the result is a null
    // rectangle, whose bottom lies above its top, and the loop does not run.
    const QRect common = sourcePlace & targetPlace & within;
    const int bytes = target.depth() / 8;
    for (int y = common.top(); y <= common.bottom(); ++y) {
        std::memcpy(target.scanLine(y - targetPlace.y()) + (common.x() - targetPlace.x()) * bytes,
                    source.constScanLine(y - sourcePlace.y()) + (common.x() - sourcePlace.x()) * bytes,
                    common.width() * bytes);
    }
}

int LightestIndex(const QList<QRgb>& palette) {
    return std::ranges::max_element(palette, {}, [](QRgb colour) { return qGray(colour); }) - palette.begin();
}

}  // namespace

TSetting<bool> SeamlessDisplay() {
    return {"CX4", "Seamless", GetAppProfile().SeamlessDefault};
}

QString TCp2Map::ReaderText() const {
    return sheets_.empty() ? QString() : sheets_.front().File->Copyright;
}

std::vector<TMapSheet> TCp2Map::Sheets() const {
    std::vector<TMapSheet> sheets = TCvnBaseMap::Sheets();
    // The main sheet is left to the base class. The others can be dereferenced because AddSheet
    // admits no sheet without a record.
    for (const TSheet& sheet : sheets_ | std::views::drop(1)) sheets.push_back({&*sheet.File->Record, sheet.Origin});
    return sheets;
}

QImage TCp2Map::GetBitmap() {
    if (sheets_.empty()) return {};
    const QImage main = sheets_.front().File->GetOverviewBitmap();
    if (main.isNull()) return TCvnBaseMap::GetBitmap();
    const QSize whole = ImageSize();
    QImage overview(OverviewSizeOf(whole, OverviewSize), QImage::Format_RGB32);
    overview.fill(Qt::white);
    QPainter painter(&overview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qint64 width = overview.width();
    const qint64 height = overview.height();
    for (const auto& [file, origin] : sheets_) {
        const QImage picture = &file == &sheets_.front().File ? main : file->GetOverviewBitmap();
        if (picture.isNull()) continue;
        const QSize size = file->ImageSize();
        const QPoint topLeft(width * origin.x() / whole.width(), height * origin.y() / whole.height());
        // Maps the sheet's last pixel and adds one, so that rounding leaves no gap between
        // neighbours. In a whole of 1000 shown at 100, a sheet of 500 at 500 covers columns 50 to
        // 99.
        const QPoint end(width * (origin.x() + size.width() - 1) / whole.width() + 1,
                         height * (origin.y() + size.height() - 1) / whole.height() + 1);
        painter.drawImage(QRect(topLeft, end - QPoint(1, 1)), picture);
    }
    painter.end();
    ApplyColorLookupTable(overview);
    return overview;
}

TRasterLayout TCp2Map::OpenFile(const QString& fileName) {
    sheets_.push_back({std::make_unique<TCx4Map>(fileName)});
    // Refers to the map object itself, not to its entry in sheets_, so it stays valid when
    // neighbours are added.
    const TCx4Map& main = *sheets_.front().File;
    if (main.Record) {
        SetMapInfo(*main.Record);
        if (GetAppProfile().ShowSeamlessDisplay && SeamlessDisplay().Get()) AddNeighbours(fileName);
    }
    // The layout has to come after the neighbours, as they decide the total size.
    return {.Size = LayOutSheets(), .Palette = main.Palette(), .BlockSize = main.TileExtent(), .Concurrent = true};
}

void TCp2Map::AddNeighbours(const QString& fileName) {
    QStringList paths = findSheets_ ? findSheets_(*sheets_.front().File->Record) : QStringList();
    GetAppProfile().AddMapPatches(fileName, paths);
    paths.removeDuplicates();
    for (const QString& path : paths) {
        try {
            // Compares files rather than spellings, so the main sheet is not added twice under
            // another form of its path.
            if (QFileInfo(path) != QFileInfo(fileName)) AddSheet(path);
        } catch (const std::exception&) {
            // A neighbour that cannot be read leaves a gap.
        }
    }
}

void TCp2Map::AddSheet(const QString& path) {
    const TCx4Map& main = *sheets_.front().File;
    auto sheet = std::make_unique<TCx4Map>(path);
    // Indexed and true-colour sheets cannot share one target. Differing palettes are accepted, and
    // Compose matches their colours.
    if (!sheet->Record || sheet->Palette().isEmpty() != main.Palette().isEmpty()) return;
    // Only this corner is fitted to the main sheet; the neighbour is neither scaled nor turned.
    const TDoublePoint corner = main.LatLonToPixel(sheet->PixelToLatLon({0, 0}));
    // Written as a negation so that a NaN from the conversion is refused too, before it reaches
    // Round.
    if (!(std::hypot(corner.X, corner.Y) < FarthestOrigin)) return;
    sheets_.push_back({std::move(sheet), {Round(corner.X), Round(corner.Y)}});
}

QSize TCp2Map::LayOutSheets() {
    QRect all;
    for (const TSheet& sheet : sheets_) all |= QRect(sheet.Origin, sheet.File->ImageSize());
    // With the main sheet at 0 and a neighbour at -900, both 1000 wide, the union is 1900 wide and
    // the main sheet moves to 900.
    for (TSheet& sheet : sheets_) sheet.Origin -= all.topLeft();
    return all.size();
}

void TCp2Map::DecodeRect(const QRect& rect, QImage& target) {
    Compose(rect, TCx4Level::Full, target);
}

QImage TCp2Map::DecodeReduced(int level, const QRect& rect) {
    const auto hasQuarters = [](const TSheet& sheet) { return sheet.File->HasQuarterTiles(); };
    // A null image tells the caller that this level is not made here. One sheet without quarter
    // tiles is enough for that.
    if (level < QuarterLevel || level > CoarsestOwnLevel || !std::ranges::all_of(sheets_, hasQuarters)) return {};
    const int factor = 1 << (level - QuarterLevel);
    // In quarter-size pixels: at level 3 the factor is 2, so 256 by 256 at (100, 50) is composed
    // as 512 by 512 at (200, 100) and then halved.
    const QRect source(rect.topLeft() * factor, rect.size() * factor);
    const QList<QRgb>& palette = sheets_.front().File->Palette();
    QImage quarter(source.size(), palette.isEmpty() ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (!palette.isEmpty()) quarter.setColorTable(palette);
    Compose(source, TCx4Level::Quarter, quarter);
    quarter.convertTo(QImage::Format_RGB32);
    return factor == 1 ? quarter : ReduceBitmap(quarter, factor, DarkEmphasis::Off);
}

void TCp2Map::Compose(const QRect& rect, TCx4Level level, QImage& target) const {
    const QList<QRgb>& palette = sheets_.front().File->Palette();
    target.fill(palette.isEmpty() ? qRgb(255, 255, 255) : LightestIndex(palette));
    const int step = level == TCx4Level::Full ? 1 : 4;
    // Later sheets overwrite earlier ones where they overlap, so a neighbour covers the main
    // sheet.
    for (const auto& [file, origin] : sheets_) {
        // The sheet's place at this level's scale. Sizes round up to keep a partial last pixel:
        // 1001 columns become 251 at quarter size.
        const QRect place(origin.x() / step, origin.y() / step, (file->ImageSize().width() + step - 1) / step,
                          (file->ImageSize().height() + step - 1) / step);
        // Now relative to the sheet's own corner, as the tile numbers below require.
        const QRect wanted = (rect & place).translated(-place.topLeft());
        if (wanted.isEmpty()) continue;
        const QSize tile = file->TileExtent();
        for (int row = wanted.top() / tile.height(); row <= wanted.bottom() / tile.height(); ++row) {
            for (int column = wanted.left() / tile.width(); column <= wanted.right() / tile.width(); ++column) {
                QImage pixels;
                try {
                    pixels = file->GetTile(column, row, level);
                } catch (const ECx4&) {
                    continue;  // A damaged tile stays blank, and the rest of the map shows.
                }
                // The detour through RGB32 is needed because converting Indexed8 to Indexed8 would
                // return the picture unchanged, with indexes meant for the other palette.
                if (file->Palette() != palette) {
                    pixels =
                        pixels.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, palette);
                }
                const QRect tilePlace(place.topLeft() + QPoint(column * tile.width(), row * tile.height()), tile);
                // Clipping to the sheet's place keeps the padding of its edge tiles from covering
                // a neighbour.
                CopyPixels(pixels, tilePlace, target, rect, place);
            }
        }
    }
}

std::optional<TCvnMapInfo> LoadCx4Record(const QString& path) {
    const TCx4Map file(path);
    std::optional<TCvnMapInfo> record = file.Record;
    if (!record) return record;
    // The header's texts are those of the sheet as it was issued.
    if (!file.Name.isEmpty()) record->Name = file.Name;
    if (!file.Description.isEmpty()) record->InfoText = file.Description;
    if (!file.Copyright.isEmpty()) record->RightsNotice = file.Copyright;
    // The record's own border is dropped only when the header brings another; otherwise the
    // corners would be added to the old ones.
    if (!file.BorderPolygon.empty()) record->BorderPolygon.clear();
    for (const TLatLong& corner : file.BorderPolygon) record->AddBorderLocation(corner);
    return record;
}
