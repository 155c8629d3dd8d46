#include "raster/engine/map_tech_map.h"

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "platform/paths.h"
#include "raster/map_files.h"

namespace {

/// The index that comes nearest white, for the place of a tile that cannot be read.
int BlankIndex(const QList<QRgb>& palette) {
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int distance = (255 - qRed(palette[i])) + (255 - qGreen(palette[i])) + (255 - qBlue(palette[i]));
        if (distance < bestDistance) std::tie(best, bestDistance) = std::pair(i, distance);
    }
    return best;
}

void FillRecord(TCvnMapInfo& record, const TMapTech& engine) {
    record.Name = BaseNameOf(engine.FileName()) + "  " + engine.Title();
    record.Scale = engine.Scale();
    record.EditionDate = engine.EditionDate();
    record.SoundingsUnits = engine.SoundingUnits();
    if (engine.Datum()) record.Datum = *engine.Datum();
    if (!engine.RasterInfoNote().isEmpty()) record.RightsNotice = engine.RasterInfoNote();
}

}  // namespace

std::optional<TCvnMapInfo> LoadEngineRecord(const QString& path) {
    std::shared_ptr<TMapTech> engine = TMapTech::ForFile(path);
    engine->Open(path);
    if (!engine->IsLoaded()) {
        if (engine->IsEcwImage() || HasExtension(path, ".ecw")) return {};
        throw EMapTech(Translate("Engine.OpenFailed", "Error opening chart") + ": " + path);
    }
    TCvnMapInfo record;
    record.FileName = engine->FileName();
    FillRecord(record, *engine);
    record.Engine = engine;
    record.ComputeResolution();
    return record;
}

void RestoreEngineRecord(TCvnMapInfo& record, const QByteArray& stored) {
    std::shared_ptr<TMapTech> engine = TMapTech::ForRecord(stored);
    engine->LoadFromString(stored);
    // An image that is not placed just now keeps its entry, and its stored description is written back unchanged.
    FillRecord(record, *engine);
    record.FileName = engine->FileName();
    record.Engine = engine;
}

std::unique_ptr<TCvnBaseMap> OpenEngineRecord(const TCvnMapInfo& record) {
    const auto* engine = dynamic_cast<const TMapTech*>(record.Engine.get());
    if (!engine) return nullptr;
    auto reader = std::make_unique<TMapTechMap>();
    reader->OpenEngine(*engine);
    return reader;
}

void TMapTechMap::OpenEngine(const TMapTech& source) {
    const QByteArray stored = source.SaveToString();
    auto engine = TMapTech::ForRecord(stored);
    engine->LoadFromString(stored);
    pending_ = std::move(engine);
    Open(source.FileName());
}

TRasterLayout TMapTechMap::OpenFile(const QString& fileName) {
    std::unique_ptr<TMapTech> engine = std::move(pending_);
    const bool ownRecord = !engine;
    if (!engine) {
        const QString file = RequireMapFile(fileName);
        // Of ".ini" files, only the index files of the raster products are maps.
        if (HasExtension(file, ".ini") && !IsRasterImageFile(file)) throw UnrecognizedMapFile(fileName);
        engine = TMapTech::ForFile(file);
        engine->Open(file);
    }
    engine->EnsureChartOpen();
    if (!engine->CanDraw()) throw UnrecognizedMapFile(fileName);
    engine_ = std::move(engine);
    if (ownRecord) TakeOwnRecord(*this, [&] { return LoadEngineRecord(engine_->FileName()); });
    // A chart with a palette has 8-bit tiles. The files of a tile set bring their own colours.
    const QList<QRgb> palette = engine_->IsPcxTileSet() ? TileSetPalette(*engine_) : engine_->DayPalette();
    return {.Size = engine_->ImageSize(), .Palette = palette, .BlockSize = engine_->TileSize()};
}

/// The colours of the first file of a tile set that has any, so that the chart's dusk and night colours can take the
/// place of its entries; none for a set of true-colour files.
QList<QRgb> TMapTechMap::TileSetPalette(const TMapTech& engine) {
    const QSize tile = engine.TileSize();
    const int columns = (engine.ImageSize().width() + tile.width() - 1) / tile.width();
    const int rows = (engine.ImageSize().height() + tile.height() - 1) / tile.height();
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const QImage pixels = engine.ReadTile(column, row);
            if (pixels.isNull()) continue;
            return pixels.format() == QImage::Format_Indexed8 ? pixels.colorTable() : QList<QRgb>();
        }
    }
    return {};
}

const TMapTech& TMapTechMap::RequireEngine() const {
    if (!engine_) throw ECvnMapError("This map is not georeferenced");
    return *engine_;
}

QString TMapTechMap::GetInfoText() const {
    return engine_ ? engine_->InfoText() : TCvnBaseMap::GetInfoText();
}

TMapTechMap::~TMapTechMap() {
    StopOverview();
}

TDoublePoint TMapTechMap::LatLonToPixel(const TLatLong& location) const {
    const std::scoped_lock engineInUse(FormatLock());
    const TDoublePoint pixel = RequireEngine().LatLonToPixel(location);
    return {pixel.X + PixelOffset().x(), pixel.Y + PixelOffset().y()};
}

TLatLong TMapTechMap::PixelToLatLon(const TDoublePoint& pixel) const {
    const std::scoped_lock engineInUse(FormatLock());
    return RequireEngine().PixelToLatLon({pixel.X - PixelOffset().x(), pixel.Y - PixelOffset().y()});
}

QList<QRgb> TMapTechMap::DisplayPalette() const {
    const DisplayMode mode = GetDisplayMode();
    if (!engine_ || mode == DisplayMode::Day) return TCvnBaseMap::DisplayPalette();
    QList<QRgb> chart = mode == DisplayMode::Night ? engine_->NightPalette() : engine_->DuskPalette();
    // Without colours of its own for the mode, the chart's are made from its day colours.
    if (chart.isEmpty()) chart = CreateDisplayModePalette(engine_->DayPalette());
    if (chart.isEmpty()) return TCvnBaseMap::DisplayPalette();
    // The chart's colours for the mode take the place of the tiles' own, entry for entry.
    QList<QRgb> colours = Palette();
    std::copy_n(chart.begin(), std::min(chart.size(), colours.size()), colours.begin());
    return colours;
}

QImage TMapTechMap::DecodeReduced(int level, const QRect& rect) {
    return RequireEngine().RenderImageArea(ReducedArea(level, rect), rect.size());
}

void TMapTechMap::DecodeRect(const QRect& rect, QImage& target) {
    const TMapTech& engine = RequireEngine();
    const QSize tile = engine.TileSize();
    const bool indexed = target.format() == QImage::Format_Indexed8;
    if (indexed) {
        target.fill(BlankIndex(Palette()));
    } else {
        target.fill(Qt::white);
    }
    for (int row = rect.top() / tile.height(); row <= rect.bottom() / tile.height(); ++row) {
        for (int column = rect.left() / tile.width(); column <= rect.right() / tile.width(); ++column) {
            // A tile that cannot be read stays blank: another tile's pixels would show the wrong place.
            QImage pixels = engine.ReadTile(column + 1, row + 1);
            if (pixels.isNull()) continue;
            if (indexed && pixels.format() != QImage::Format_Indexed8) {
                pixels = pixels.convertToFormat(QImage::Format_Indexed8, Palette());
            } else if (indexed && engine.IsPcxTileSet() && pixels.colorTable() != Palette()) {
                // A file of the set with colours of its own keeps them, as near as the set's colours come.
                pixels =
                    pixels.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, Palette());
            } else if (!indexed) {
                pixels = pixels.convertToFormat(QImage::Format_RGB32);
            }
            const QRect place = QRect(QPoint(column * tile.width(), row * tile.height()), pixels.size()) & rect;
            const int bytes = indexed ? 1 : 4;
            for (int y = place.top(); y <= place.bottom(); ++y) {
                const uchar* from = pixels.constScanLine(y - row * tile.height()) +
                                    qsizetype{place.left() - column * tile.width()} * bytes;
                std::memcpy(target.scanLine(y - rect.top()) + qsizetype{place.left() - rect.left()} * bytes, from,
                            qsizetype{place.width()} * bytes);
            }
        }
    }
}
