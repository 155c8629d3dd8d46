/*
 * Opens an ECW image in the outside renderer, looks for its place on the earth and draws areas of
 * it. Full-size and reduced drawing meet in one render call, which stretches the area to the size
 * asked for and needs the view that opening sets.
 */
#include "raster/ecw/ecw_map.h"

#include "raster/engine/ecw_renderer.h"
#include "raster/engine/map_tech_map.h"
#include "raster/map_files.h"
#include "raster/tile_pyramid.h"

TRasterLayout TEcwMap::OpenFile(const QString& fileName) {
    const QString path = RequireMapFile(fileName);
    const TEcwRenderer& renderer = EcwRenderer();
    QSize size;
    EcwView* view = renderer.Open(path.toUtf8().constData(), &size.rwidth(), &size.rheight());
    if (!view) throw UnrecognizedMapFile(path);
    // The renderer's close function is the deleter, so resetting the pointer closes the image.
    view_.reset(view, renderer.Close);
    TakeOwnRecord(*this, [&] { return LoadRecord(path, size); });
    return {.Size = size};
}

std::optional<TCvnMapInfo> TEcwMap::LoadRecord(const QString& path, const QSize& size) {
    // The engine places an image by its own world coordinates; its ".JPR" file's points are the reader's own.
    auto placed = LoadEngineRecord(path);
    const auto* engine = placed ? dynamic_cast<const TMapTech*>(placed->Engine.get()) : nullptr;
    // An engine that found no placement is passed over, and the calibration file is tried instead.
    if (engine && engine->EcwGeoMode() != TEcwGeoMode::Undecided) return placed;
    return LoadJprRecord(path, [size] { return size; });
}

QImage TEcwMap::DecodeReduced(int level, const QRect& rect) {
    return RenderEcw(ReducedArea(level, rect), rect.size());
}

QImage TEcwMap::RenderEcw(const QRect& area, const QSize& size) {
    QImage image = NewMapImage(size, QImage::Format_ARGB32);
    // The renderer draws one image at a time, whichever reader asks.
    const std::lock_guard lock(EcwLock());
    if (EcwRenderer().Render(view_.get(), area.left(), area.top(), area.width(), area.height(), size.width(),
                             size.height(), reinterpret_cast<std::uint32_t*>(image.bits())) != 0) {
        throw UnrecognizedMapFile(FileName());
    }
    // The pixels come as 0x00RRGGBB; the conversion sets the top byte that RGB32 expects.
    return std::move(image).convertToFormat(QImage::Format_RGB32);
}
