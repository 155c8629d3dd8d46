#pragma once

#include <QIODevice>
#include <QRect>

#include <optional>

#include "maprecord/map_info.h"

class TCvnMap;
class TMapProjection;
class TMapScrollBox;
struct TCpb2Layout;

/// How an export tells its progress; it may be empty.
using TExportProgress = std::function<void(int done, int total)>;

enum class ExportArea {
    CutToImage,
    AsSelected,
    /// Cut to the image, or the whole image for a selection beside it.
    CutToImageOrWhole
};
/// The rectangle of the unturned image that an export of a raster map takes: the box round the selection, cut to the
/// image or as it was selected, or the whole image when there is no selection. Throws ECorvane for a selection that
/// lies beside the image, unless the whole image is asked for then. Empty with no raster map.
QRect ExportRect(const TCvnMap& view, bool useSelection, ExportArea area = ExportArea::CutToImage);

/// A copy of the record of a raster map for `rect` of its image: pixels count from the rectangle's corner, the
/// calibration is fitted anew to that, and the border is cut to the rectangle. The source's tie points, reference
/// pixels and pixel offset do not carry over, since they place the source's pixels.
TCvnMapInfo CropMapRecord(const TMapScrollBox& map, const QRect& rect, const QString& name);

/// The georeference that the header of a CPB2 export holds for `rect` of the image, fitted in longitude and latitude.
void CalibrateExportArea(const TMapScrollBox& map, const QRect& rect, TCpb2Layout& layout);

struct TAreaExportOptions {
    bool UseSelection = true;
    /// Small zlib tiles.
    bool ForHandheld = false;
    TExportProgress Progress = {};
};

/// Writes the area of a raster map as a CPB2 container, tile by tile; a selection beside the image exports the whole
/// image. Throws ECorvane.
void ExportRasterArea(const TCvnMap& view, const QString& path, const TAreaExportOptions& options);
/// The area of a vector map's export: the selection when its corners differ both ways, else the view's extent.
struct TLatLonBox;
TLatLonBox VectorExportArea(const TCvnMap& view, bool useSelection = true);
/// A scale denominator for a map's picture, and the picture's size.
struct TPictureScale {
    double Scale = 0;
    QSize Size;
};
/// The open vector map alone over the whole box, on a grid of latitude and longitude whose outer edge is the box, as
/// a picture for another device: at the window's scale with about the pixels that the window gives the box, or drawn
/// at `at.Scale` into `at.Size` pixels. Throws ECorvane for an area too large or beyond the map.
QImage RenderVectorArea(TCvnMap& view, const TLatLonBox& box, const std::optional<TPictureScale>& at = std::nullopt);
/// The open vector map over the whole box, stretched over a picture of `size` pixels on its grid of latitude and
/// longitude, drawn with as many pixels each way as the picture has. Throws ECorvane as `RenderVectorArea`.
QImage RenderVectorAreaInSize(TCvnMap& view, const TLatLonBox& box, QSize size);
/// A picture in the plane of `projection`, whose device pixels are its pixels, for one who lays it into a box of
/// latitude and longitude: as it is, in the box of its corners, on the plane of latitude and longitude or where its
/// pixels lie on such a grid within half a pixel; else resampled onto one in the box that encloses its edges, with
/// about as many pixels, white beside it.
/// Throws ECorvane for a picture whose corners have no place.
QImage LatLonPictureOf(QImage picture, const TMapProjection& projection, TLatLonBox& box);
/// Writes the area of a vector map as a CPB2 container on a grid of latitude and longitude, drawn as the window
/// draws it, or at `at` for a handheld. Throws ECorvane.
void ExportVectorArea(TCvnMap& view, const QString& path, bool useSelection = true,
                      const TExportProgress& progress = {}, const std::optional<TPictureScale>& at = std::nullopt);

/// Writes the area of a raster map as a TIFF with the CX3 trailer, in bands. Throws ECorvane.
void ExportRasterAreaAsTiff(const TCvnMap& view, const QString& path, bool useSelection,
                            const TExportProgress& progress = {});
/// Writes the area of a raster map as a BMP with the map's objects, tracks and drawing on it, in bands. Throws
/// ECorvane.
void SaveRasterAreaImage(TCvnMap& view, QIODevice& out, bool useSelection, const TExportProgress& progress = {});

/// The picture of a map area for the 3D view. On a raster map `rect` is in image pixels, or becomes the selection's
/// (or the whole image's) with `useSelection`; the picture has the objects, tracks and drawing on it and is black
/// beyond the image. On a vector map it is the window's view. Null with no map or on any failure.
QImage GetAreaBitmap(TCvnMap& view, bool useSelection, QRect& rect);
