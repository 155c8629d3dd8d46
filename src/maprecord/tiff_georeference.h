#pragma once

#include <QSize>

#include "maprecord/map_info.h"

/// What a GeoTIFF, and the metadata file that goes with it, say of the map. Locations are on `Datum`.
struct TTiffGeoreference {
    struct TTie {
        TDoublePoint Pixel;
        TDoublePoint Grid;
        TLatLong Location;
    };

    QString FileName;
    QSize Size;
    QString Title;
    QString RightsNotice;
    QString DepthUnits;
    int Scale = 0;
    TDatum Datum;
    std::shared_ptr<const TProjection> Projection;
    std::vector<TTie> TiePoints;
    /// Grid units a pixel, both positive; 0 when the file has none.
    TDoublePoint PixelScale;
    std::vector<TRefPoint> BorderPoints;
    /// From the metadata file.
    TMapBounds BoundingBox;
};

/// The FGD file of a TIFF: beside it, or in a METADATA folder beside it or one level up.
std::optional<QString> FindTiffMetadataFile(const QString& tiffPath);
