#pragma once

#include <QString>

#include <optional>
#include <span>
#include <vector>

#include "core/types.h"
#include "online/maps/tile_requests.h"

class TDatum;

/// One zoom level of a product.
struct TZoomLevel {
    int Zoom;
    /// Ground width of one 200-pixel tile, metres.
    int TileMetres;
    double MetresPerPixel;
    double Scale;
    const char* ScaleCode;
};

struct TProductDescriptor {
    int Product;
    std::span<const TZoomLevel> Zooms;
    /// By layer 0, 1 and 2.
    std::array<int, 3> FinestZoom;
    int CoarsestZoom;
    /// For the map's credits.
    const char* Attribution;
    TLatLong Home;
};

const TProductDescriptor& ProductDescriptor(int product);
/// The level of a zoom, clamped into the product's range.
const TZoomLevel& ZoomLevel(int product, int zoom);
/// The zoom whose scale is nearest; ties go to the coarser zoom.
int NearestZoom(int product, int layer, double scale);

/// A position in a product's grid, to the nearest metre.
struct TGridPosition {
    /// The UTM zone, 3 for Gauss-Krüger, 0 for SWEREF 99.
    int Zone = 0;
    /// Trunc(latitude + 80) div 8, 0 to 19; -1 and 24 for the polar grids.
    int Band = 0;
    int Easting = 0;
    int Northing = 0;
};

/// North American 1983 as the online US and Canadian products define it against WGS 84.
const TDatum& MarrowbyNad83Datum();
/// The datum of a product's grid.
const TDatum& ProductDatum(int product);

/// Into the product's grid, in the position's own zone unless one is forced. Nothing when the projection fails.
std::optional<TGridPosition> ProjectToGrid(int product, const TLatLong& position, int forcedZone = 0);
/// The same with eastings and northings in fractions of a metre.
std::optional<std::pair<double, double>> ProjectExactly(int product, const TLatLong& position, int zone, int band);
std::optional<TLatLong> UnprojectFromGrid(int product, int zone, int band, double easting, double northing);

/// Where the picture of a view lies: the cells, and the conversions between view pixels and positions. A value, so
/// that a projection of a view stays good while the next view loads.
class TMarrowbyGeometry {
public:
    int Product = 1;
    int Layer = 1;
    int Zoom = 13;
    int TileMetres = 1600;
    double MetresPerPixel = 8;
    int Columns = 3;
    int Rows = 3;
    int Width = 0;
    int Height = 0;
    bool RubberSheet = false;
    TLatLong Centre{-180, -360};
    TGridPosition CentreGrid;
    /// The centre's cell, snapped down to the tile grid.
    int SnappedEasting = 0;
    int SnappedNorthing = 0;
    int XOffset = 0;
    int YOffset = 0;
    std::vector<TTileReq> Cells;

    /// A zone edge that crosses the view, as a line in the centre zone's grid: easting = A + B × northing.
    struct TEdge {
        int ZoneBeyond = 0;
        int Band = 0;
        double A = 0;
        double B = 0;
    };
    std::optional<TEdge> EastEdge;
    std::optional<TEdge> WestEdge;

    /// Sizes the grid to a view: columns w div 200 + 6, rows h div 200 + 3, each at least 3 and odd.
    void SetViewSize(int width, int height);
    bool SetZoom(int zoom);
    /// Centres the grid on a position; an unset one is ignored.
    bool SetCenter(const TLatLong& position);
    /// Lays out the cells round the centre. With the rubber sheet, the tiles beyond a zone edge come from the next
    /// zone, sheared so that they meet the edge.
    void LayOut();

    std::optional<TLatLong> PixelToLatLon(const QPointF& pixel) const;
    std::optional<QPointF> LatLonToPixel(const TLatLong& position) const;
    /// The screen placement of a cell's tile picture: its pixels (u, v) go to this transform of them.
    QTransform TileTransform(const TTileReq& cell) const;
    /// Where the cell may draw: its zone's side of any edge, in view pixels.
    QPainterPath TileClip(const TTileReq& cell) const;
    /// The easting of an edge at a view row, as a view x.
    double EdgeX(const TEdge& edge, double y) const;

    bool HasZones() const { return Product == 1 || Product == 2; }

private:
    double ColumnX(double easting) const;
    double RowY(double northing) const;
    double EastingAt(double x) const;
    double NorthingAt(double y) const;
    TZoneEdge ZoneEdgeOf(int zone, int band, int easting, int northing) const;
    void FillColumn(int column, int easting, bool blank);
    std::optional<TEdge> EdgeLine(bool east) const;
    void AddCellsBeyond(const TEdge& edge, bool east);
};

/// Nearest(v): halves to even.
inline int NearestInt(double value) {
    return int(std::lrint(value));
}
