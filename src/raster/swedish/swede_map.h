#pragma once

#include "geodesy/projections/projection.h"
#include "raster/base_map.h"
#include "raster/grid_frame.h"

class TRikSet;

struct ESwede : ECorvane {
    using ECorvane::ECorvane;
};

/// Whether the program can read the sets here: the plug-in that reads them is found and loads.
bool IsLmvViewerInstalled();
/// The size of the primary screen; 1024 x 768 without one.
QSize PrimaryScreenSize();

/// The reader of the Swedish national map sets (".rik"), which a plug-in over GDAL reads. The sets lie in the Swedish
/// grid on RT90 or in SWEREF 99 TM.
class TCvnSwedeMap : public TCvnBaseMap {
public:
    /// The plug-in's name of the format; another serves to prove the reader on files that GDAL can write.
    QString Format = "RIK";
    /// The screen that the overview is chosen for and fitted into, as the overview window stretches it.
    QSize ScreenSize = PrimaryScreenSize();

    // Made and destroyed beside the class of the open set, which the header only names.
    TCvnSwedeMap();
    ~TCvnSwedeMap() override;

    TRasterMapType GetMapType() const override { return TRasterMapType::Swedish; }
    bool IsReferenced() const override { return set_ != nullptr; }
    /// The set that the folder's INIT.KRT names as its overview, or else the one of the folder whose pixel count is
    /// nearest to the screen's, drawn over this set's area and fitted into `ScreenSize`. Made once.
    QImage GetBitmap() override;
    /// The set of the folder that the overview is drawn from.
    QString OverviewFile() const;
    /// Through the grid that the set names, RT90 or SWEREF 99 TM, and the set's west, north and resolution.
    TDoublePoint LatLonToPixel(const TLatLong& location) const override;
    TLatLong PixelToLatLon(const TDoublePoint& pixel) const override;

protected:
    /// Opens the set through the plug-in and takes its grid, frame and palette; a set whose corners cannot be
    /// placed still shows and converts through its grid.
    TRasterLayout OpenFile(const QString& fileName) override;
    void CloseFile() override;
    /// The plug-in's pixels as they are.
    void DecodeRect(const QRect& rect, QImage& target) override;
    /// Every pixel of the area, read a strip at a time and averaged with dark emphasis, so that thin roads and
    /// contours stay when zoomed out.
    QImage DecodeReduced(int level, const QRect& rect) override;

private:
    void Read(const QRect& area, QImage& target) const;
    QImage DrawOverview();

    std::unique_ptr<TRikSet> set_;
    TGridFrame frame_;
    std::optional<TProjection> projection_;
    QImage overview_;
};
