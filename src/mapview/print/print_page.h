#pragma once

#include <optional>

#include "mapview/paint/map_projection.h"

class QPageLayout;
class TCvnMap;

inline constexpr double PaperMetresPerInch = 0.0254;

/// The printable part of a sheet, in device units.
struct TPrintPage {
    QSizeF Size;
    double Dpi = TMapProjection::DefaultDpi;

    static TPrintPage Of(const QPageLayout& layout, double dpi);

    QRectF Rect() const { return {{}, Size}; }
    /// The device units of a length of paper.
    double Units(double metres) const { return metres / PaperMetresPerInch * Dpi; }
    /// The room for one line of captions.
    double Margin() const { return Dpi / 6; }
};

/// The part of a map that is to be printed, turned as the window shows it.
struct TPrintArea {
    /// Its viewport is the area: in image pixels on a raster map, in metres on a vector map.
    TMapProjection Source;
    /// At the centre; 0 for a picture without positions.
    double MetresPerUnit = 0;

    /// What the window shows. Throws ECorvane when that is no part of the map, as the next one does.
    static TPrintArea Visible(const TCvnMap& view);
    /// The selection; without one the whole image of a raster map, or else what is visible.
    static TPrintArea Selected(const TCvnMap& view);

    /// The device units that one unit of the area takes at a scale, or when fitted.
    double Magnification(const TPrintPage& page, const QRectF& room, std::optional<int> scale) const;
};
