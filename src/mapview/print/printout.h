#pragma once

#include "mapview/print/print_grid.h"
#include "mapview/print/print_page.h"

struct TPrintOptions {
    /// The denominator; nothing fits the area to the page.
    std::optional<int> Scale = {};
    /// Raster maps: this many pixels of the image, each way, make one of the printout.
    int Reduction = 1;
    /// Of icons and their captions; 0 leaves them out.
    double WaypointScaling = 1;
    /// Raster maps. A vector map prints the grid of the screen.
    std::optional<TPrintGridOptions> Grid = {};
    /// Vector maps: just the area, coarsely, with no caption but the scale.
    bool Draft = false;
};

/// One page of the view's map, raster or vector, drawn for the paper and true to scale at its centre. A raster map
/// takes as much of the page as its area needs; a vector map fills the page round the centre of its area.
class TPrintout {
public:
    TPrintout(TCvnMap& view, const TPrintArea& area, const TPrintPage& page, const TPrintOptions& options);

    /// Its viewport is the map's frame.
    const TMapProjection& OnPage() const { return onPage_; }
    /// The denominator; 0 for a picture without positions.
    qint64 Scale() const;
    QString JobTitle() const;

    /// A grid that does not reach the map is left out, with its caption.
    void Paint(QPainter& painter) const;

private:
    TMapProjection LayOut(const TPrintArea& area) const;
    bool IsRaster() const;
    bool AsImage() const;
    bool OnPageOfChartCard() const;
    QRectF Room() const;
    QSize PictureSize() const;
    void PaintMap(QPainter& painter) const;
    void PaintLayers(QPainter& painter, TPrintGrid* grid) const;
    void PaintCaptions(QPainter& painter, const TPrintGrid* grid) const;

    TCvnMap& view_;
    TPrintPage page_;
    TPrintOptions options_;
    double metresPerUnit_;
    double magnification_;
    TMapProjection onPage_;
};
