/*
 * Turns the current map selection into a picture on a latitude/longitude grid and writes it as a
 * handheld database file. A raster map is resampled through its reader, while other maps are drawn
 * afresh, and both paths yield a picture plus the box it covers. That pair becomes a bitmap, which
 * then takes its storage settings from the record before being built and saved. Failures leave as
 * ECorvane with a translated message.
 */
#include "handheld/palm/palm_map_export.h"

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "handheld/palm/palm_bitmap.h"
#include "mapview/export/area_export.h"
#include "mapview/export/area_resample.h"
#include "mapview/host/map_host.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"

namespace {

/// Pixel (0, 0) and the last pixel lie half a pixel inside the picture's outer edge.
void SetCentresOf(TPalmBmp& bitmap, const TLatLonBox& box) {
    // For a box from 50 to 49 degrees north and 100 rows, halfRow is 0.005, so the bounds become
    // 49.995 and 49.005, which are 99 row steps apart.
    const double halfRow = (box.North - box.South) / bitmap.Height() / 2;
    const double halfColumn = (box.East - box.West) / bitmap.Width() / 2;
    bitmap.SetBounds({box.North - halfRow, box.West + halfColumn}, {box.South + halfRow, box.East - halfColumn});
}

QString ConversionFailure() {
    return QStringList{
        Translate("Palm.AdjustFailed", "Error adjusting map image to Palm:"),
        "",
        Translate("Palm.AdjustModel1", "The map may include georeferencing data that cannot"),
        Translate("Palm.AdjustModel2", "be converted to the palm georeferencing model."),
        "",
        Translate("Palm.AdjustCauses", "Some common causes are:"),
        "",
        Translate("Palm.AdjustCause1a", "        Having the reprojection include points"),
        Translate("Palm.AdjustCause1b", "        beyond the supported area of the projection."),
        "",
        Translate("Palm.AdjustCause2a", "        Having the North or South pole included in"),
        Translate("Palm.AdjustCause2b", "        the area being mapped onto the palm."),
        "",
        Translate("Palm.AdjustCause3", "        Selections that cross 180° longitude."),
    }
        .join("\r\n");
}

/// The box of a handheld's picture of a vector map, and the picture, by what the kind draws of an area.
QImage RenderVectorPicture(TCvnMap& view, TLatLonBox& box) {
    const QSize windowSize = view.Projection().Viewport().size().toSize();
    switch (view.Host().HandheldPicture()) {
        case THandheldPicture::Area: box = VectorExportArea(view); return RenderVectorArea(view, box);
        case THandheldPicture::AreaInWindowSize:
            box = VectorExportArea(view);
            return RenderVectorAreaInSize(view, box, windowSize);
        case THandheldPicture::View: break;
    }
    // Reached by breaking out of the View case; the two area kinds have already returned.
    box = VectorExportArea(view, false);
    return RenderVectorAreaInSize(view, box, windowSize);
}

}  // namespace

std::unique_ptr<TPalmBmp> BuildHandheldBitmap(TCvnMap& view) {
    if (!view.HasMap()) return nullptr;
    const THourglass hourglass;
    // Filled in by whichever branch runs below, and meaningful only together with that picture.
    TLatLonBox box;
    QImage picture;
    if (const auto* map = view.HostAs<TMapScrollBox>()) {
        const TRasterResampleSource source(map->Reader());
        picture = BuildLatLonBitmap(source, QRectF(ExportRect(view, true)), box);
    } else {
        picture = RenderVectorPicture(view, box);
    }
    if (picture.isNull()) {
        throw ECorvane(Translate("G00815", "Selected map area too large. Please, select smaller area."));
    }
    auto bitmap = std::make_unique<TPalmBmp>();
    bitmap->SetImage(std::move(picture));
    // Must follow SetImage, because the half-pixel inset divides by the bitmap's width and height.
    SetCentresOf(*bitmap, box);
    return bitmap;
}

void SaveHandheldBitmap(TPalmBmp& bitmap, TPalmMapRec& record) {
    std::vector<int> zooms;
    for (int i = 0; i < record.GetZoomLevelCount(); ++i) zooms.push_back(record.GetZoomLevel(i));
    bitmap.SetZoomLevels(zooms);
    bitmap.SetCompression(record.Compression);
    bitmap.SetPixelFormat(record.PixelFormat);
    // The zoom levels, compression and pixel format are set before the build, and the size is read
    // after it.
    bitmap.BuildPdbRecords();
    record.Size = bitmap.GetPdbSize();
    bitmap.SaveToFile(record.Path);
}

void ExportSelectionToPda(TCvnMap& view, TPalmMapRec& record) {
    std::unique_ptr<TPalmBmp> bitmap;
    if (view.HostAs<TMapScrollBox>()) {
        try {
            bitmap = BuildHandheldBitmap(view);
        } catch (const std::exception&) {
            // The text of the caught exception is dropped in favour of the list of likely causes;
            // errors from a vector map pass through unchanged.
            throw ECorvane(ConversionFailure());
        }
    } else if (view.HasMap()) {
        bitmap = BuildHandheldBitmap(view);
    }
    // Still null when the view has no map: a raster host gets null from the builder, and any other
    // view skips the build.
    if (!bitmap) {
        throw ECorvane(Translate("Palm.NoExport", "This kind of map cannot be prepared for the Palm."));
    }
    SaveHandheldBitmap(*bitmap, record);
}
