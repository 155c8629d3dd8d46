#include "handheld/palm/palm_map_export.h"

#include <QPointer>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "handheld/palm/palm_bitmap.h"
#include "mapview/export/area_export.h"
#include "mapview/export/area_resample.h"
#include "mapview/host/map_host.h"
#include "mapview/map_view.h"
#include "mapview/print/ui/print_dialogs.h"
#include "mapview/raster/map_scroll_box.h"

namespace {

/// Pixel (0, 0) and the last pixel lie half a pixel inside the picture's outer edge.
void SetCentresOf(TPalmBmp& bitmap, const TLatLonBox& box) {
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

/// The selection, or the view where there is none.
TLatLonBox VectorAreaOf(const TCvnMap& view) {
    const TLatLonBox box = VectorExportArea(view);
    if (!(box.North > box.South && box.East > box.West)) {
        throw ECorvane(Translate("Export.NoArea", "The selected area has no extent."));
    }
    return box;
}

/// The scale that the user chooses for the picture of a vector map, and the picture's size at it. Throws ECancelled.
TPictureScale AskPictureScale(TCvnMap& view) {
    const TLatLonBox box = VectorAreaOf(view);
    const QPointer<TMapHost> map(&view.Host());
    TPalmScaleDlg dialog(&view, view.GetVectorScale(), {box.North, box.West}, {box.South, box.East});
    if (!dialog.Execute()) throw ECancelled();
    // A moving vessel may have brought up another map while the user was being asked.
    if (map != &view.Host()) {
        throw ECorvane(Translate("Export.MapChanged", "Another map has been opened. Nothing was exported."));
    }
    return {.Scale = double(dialog.Scale()), .Size = dialog.ImageSize()};
}

}  // namespace

std::unique_ptr<TPalmBmp> BuildHandheldBitmap(TCvnMap& view, const std::optional<TPictureScale>& at) {
    if (!view.HasMap()) return nullptr;
    const THourglass hourglass;
    TLatLonBox box;
    QImage picture;
    if (const auto* map = view.HostAs<TMapScrollBox>()) {
        const TRasterResampleSource source(map->Reader());
        picture = BuildLatLonBitmap(source, QRectF(ExportRect(view, true)), box);
    } else {
        // The whole selection, as the container export draws it.
        box = VectorAreaOf(view);
        picture = RenderVectorArea(view, box, at);
    }
    if (picture.isNull()) {
        throw ECorvane(Translate("G00815", "Selected map area too large. Please, select smaller area."));
    }
    auto bitmap = std::make_unique<TPalmBmp>();
    bitmap->SetImage(std::move(picture));
    SetCentresOf(*bitmap, box);
    return bitmap;
}

void SaveHandheldBitmap(TPalmBmp& bitmap, TPalmMapRec& record) {
    std::vector<int> zooms;
    for (int i = 0; i < record.GetZoomLevelCount(); ++i) zooms.push_back(record.GetZoomLevel(i));
    bitmap.SetZoomLevels(zooms);
    bitmap.SetCompression(record.Compression);
    bitmap.SetPixelFormat(record.PixelFormat);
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
            throw ECorvane(ConversionFailure());
        }
    } else if (view.HasMap()) {
        bitmap = BuildHandheldBitmap(view, AskPictureScale(view));
    }
    if (!bitmap) {
        throw ECorvane(Translate("Palm.NoExport", "This kind of map cannot be prepared for the Palm."));
    }
    SaveHandheldBitmap(*bitmap, record);
}
