/*
 * Converts between positions and the metric grids of four map products, and works out which tiles
 * fill a view and where they lie. `TMarrowbyGeometry` needs its size first, then its zoom, then
 * its centre, since each step uses the figures of those before; `LayOut` then makes the cells.
 * With the rubber sheet on, `LayOut` also finds the lines where neighbouring zones meet. The tile
 * transforms, the clips and the conversions between pixels and positions all read those lines, so
 * they hold only for the latest layout.
 */
#include "online/maps/map_grid.h"

#include <QPainterPath>
#include <QTransform>

#include <map>
#include <mutex>

#include "geodesy/datums/datum.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/projection.h"
#include "geodesy/projections/shared_grids.h"
#include "geodesy/projections/zones.h"

namespace {

// The side of a tile in pixels. In the zoom tables a tile's metres are this times its metres per
// pixel, as in 50 = 200 × 0.25, so the two must change together.
constexpr int Cell = 200;

// `ZoomLevel` finds a row by its distance from the first, so the zooms of a table must follow one
// another without gaps. The scales must rise with them for `NearestZoom`.
constexpr TZoomLevel UsZooms[] = {
    {8, 50, 0.25, 1562.5, "1563"},      {9, 100, 0.5, 3125, "3125"},          {10, 200, 1, 6250, "6250"},
    {11, 400, 2, 12500, "12500"},       {12, 800, 4, 25000, "25000"},         {13, 1600, 8, 50000, "50000"},
    {14, 3200, 16, 100000, "100000"},   {15, 6400, 32, 200000, "200000"},     {16, 12800, 64, 400000, "400000"},
    {17, 25600, 128, 800000, "800000"}, {18, 51200, 256, 1600000, "1600000"}, {19, 102400, 512, 3200000, "3200000"},
};
constexpr TZoomLevel CaZooms[] = {
    {12, 800, 4, 25000, "25000"},     {13, 1600, 8, 50000, "50000"},     {14, 3200, 16, 100000, "100000"},
    {15, 8000, 40, 250000, "250000"}, {16, 16000, 80, 500000, "500000"}, {17, 32000, 160, 1000000, "1000000"},
};
constexpr TZoomLevel SvZooms[] = {
    {13, 1000, 5, 50000, "50000"},     {14, 2000, 10, 100000, "100000"},     {15, 5000, 25, 250000, "250000"},
    {16, 10000, 50, 500000, "500000"}, {17, 20000, 100, 1000000, "1000000"},
};
constexpr TZoomLevel DeZooms[] = {
    {12, 500, 2.5, 25000, "25000"},   {13, 1000, 5, 50000, "50000"},     {14, 2000, 10, 100000, "100000"},
    {15, 5000, 25, 250000, "250000"}, {16, 10000, 50, 500000, "500000"}, {17, 20000, 100, 1000000, "1000000"},
};

// Row order is product order, as `ProductDescriptor` indexes by number. The three finest zooms
// belong to layers 0 to 2, and may be coarser than the first row of the zoom table.
const TProductDescriptor Descriptors[] = {
    {1, UsZooms, {10, 11, 8}, 19, "Image courtesy of the U.S. Geological Survey.", {37.27639, -97.586117}},
    {2, CaZooms, {13, 13, 13}, 17, " \u00A9 Her Majesty the Queen in Right of Canada, 2008.", {53.0, -97.67677}},
    {3, SvZooms, {13, 13, 13}, 17, "\u00A9 Lantm\u00E4teriet", {59.331388, 18.038333}},
    {4,
     DeZooms,
     {12, 12, 12},
     17,
     "\u00A9 Federal Republic of German, Federal Agency for Cartography and Geodesy\\nGeoBasis-DE./ BKG 2010.",
     {52.481282, 13.518242}},
};

int Trunc(double value) {
    return int(std::trunc(value));
}

/// Polar grids take over north of 84° and south of 80°.
int BandOf(double latitude) {
    if (latitude > 84) return 24;
    if (latitude < -80) return -1;
    // Bands are 8° high and counted from 80° south: latitude 45 gives 125 / 8 = 15. The equator
    // begins band 10, so bands up to 9 are southern. The clamp puts 80° to 84° north, which would
    // give 20, into band 19.
    return std::clamp(Trunc(latitude + 80) / 8, 0, 19);
}

// Makes each projection once, on first use. The reference outlives the lock because a map does not
// move its elements when others are added and nothing is erased. Zone 18 has key 36 in the north
// and 37 in the south.
const TProjection& UtmProjection(int zone, bool south) {
    static std::mutex mutex;
    static std::map<int, TProjection> made;
    const std::scoped_lock lock(mutex);
    const int key = zone * 2 + (south ? 1 : 0);
    auto found = made.find(key);
    if (found == made.end()) {
        found =
            made.emplace(key, TProjection(ProjectionType::UTM, {.Zone = zone, .South = south}, &MarrowbyNad83Datum()))
                .first;
    }
    return found->second;
}

// Needs no mutex of its own, since the language makes the initialisation of local statics
// thread-safe.
const TProjection& UpsProjection(bool south) {
    static const TProjection north(ProjectionType::UPS, {.South = false}, &MarrowbyNad83Datum());
    static const TProjection southern(ProjectionType::UPS, {.South = true}, &MarrowbyNad83Datum());
    return south ? southern : north;
}

const TProjection& GermanProjection() {
    static const TProjection zone3 = GaussKrugerGridProjection().With({.Zone = 3});
    return zone3;
}

// Gives null for a zone outside 1 to 60. The polar bands are tested before the zone because their
// projections do not depend on it. The projections are shared, so the caller must not delete them.
const TProjection* GridProjection(int product, int zone, int band) {
    if (product == 3) return &Sweref99GridProjection();
    if (product == 4) return &GermanProjection();
    if (band >= 23) return &UpsProjection(false);
    if (band <= -1) return &UpsProjection(true);
    if (zone < 1 || zone > 60) return nullptr;
    return &UtmProjection(zone, band <= 9);
}

}  // namespace

// Numbers out of range fall to the nearest product: 0 gives product 1 and 9 gives product 4.
const TProductDescriptor& ProductDescriptor(int product) {
    return Descriptors[std::clamp(product, 1, 4) - 1];
}

// For product 1 the table starts at zoom 8, so zoom 10 is row 2. Zooms off either end give the
// first or the last row.
const TZoomLevel& ZoomLevel(int product, int zoom) {
    const auto zooms = ProductDescriptor(product).Zooms;
    const int first = zooms.front().Zoom;
    return zooms[std::clamp(zoom - first, 0, int(zooms.size()) - 1)];
}

// Picks by plain distance between scales, and a tie goes to the coarser zoom. For product 1, layer
// 0, a scale of 9000 lies 2750 from 6250 and 3500 from 12500, so zoom 10 is chosen; 10000 gives
// zoom 11.
int NearestZoom(int product, int layer, double scale) {
    const TProductDescriptor& descriptor = ProductDescriptor(product);
    const int finest = descriptor.FinestZoom[std::clamp(layer, 0, 2)];
    const int coarsest = descriptor.CoarsestZoom;
    if (scale <= ZoomLevel(product, finest).Scale) return finest;
    if (scale >= ZoomLevel(product, coarsest).Scale) return coarsest;
    for (int zoom = finest; zoom < coarsest; ++zoom) {
        const double finer = ZoomLevel(product, zoom).Scale;
        const double coarser = ZoomLevel(product, zoom + 1).Scale;
        if (scale >= finer && scale <= coarser) return coarser - scale <= scale - finer ? zoom + 1 : zoom;
    }
    return coarsest;
}

// The projections made here keep a pointer to this datum, so it must stay at one address for the
// whole run.
const TDatum& MarrowbyNad83Datum() {
    static const TDatum datum = [] {
        TDatum made = TDatum::SevenParameter("North American 1983", 0, -1.6e-11, {0.9889, -1.9074, -0.5029},
                                             {0.025916, 0.009428, 0.011595}, -0.000935);
        return made;
    }();
    return datum;
}

// Must agree with `GridProjection` on which projection serves a product.
const TDatum& ProductDatum(int product) {
    if (product == 3) return Sweref99GridProjection().GetDatum();
    if (product == 4) return GermanProjection().GetDatum();
    return MarrowbyNad83Datum();
}

// Projects into the zone it is given, even when the position lies in another. The layout relies on
// this to measure zone edges. The result is easting and northing, unrounded.
std::optional<std::pair<double, double>> ProjectExactly(int product, const TLatLong& position, int zone, int band) {
    const TProjection* projection = GridProjection(product, zone, band);
    if (!projection) return std::nullopt;
    const TDoublePoint point = projection->Wgs84ToXY(position);
    if (!std::isfinite(point.X) || !std::isfinite(point.Y)) return std::nullopt;
    return std::pair(point.X, point.Y);
}

// Rounds to whole metres in the position's own zone, unless a zone of 1 or more is forced.
// Products 3 and 4 have a single grid, so their zone is a fixed number.
std::optional<TGridPosition> ProjectToGrid(int product, const TLatLong& position, int forcedZone) {
    if (!IsValidLatLong(position)) return std::nullopt;
    TGridPosition grid;
    if (product == 1 || product == 2) {
        grid.Band = BandOf(position.Latitude);
        grid.Zone = forcedZone >= 1 ? forcedZone : UtmZoneFromLatLon(position);
    } else {
        grid.Zone = product == 4 ? 3 : 0;
    }
    const auto exact = ProjectExactly(product, position, grid.Zone, grid.Band);
    // The limit keeps both values within the range of an int before they are rounded.
    if (!exact || std::abs(exact->first) > 1e9 || std::abs(exact->second) > 1e9) return std::nullopt;
    grid.Easting = NearestInt(exact->first);
    grid.Northing = NearestInt(exact->second);
    return grid;
}

// The inverse of `ProjectExactly`; a point that does not lead to a valid position gives nothing.
std::optional<TLatLong> UnprojectFromGrid(int product, int zone, int band, double easting, double northing) {
    const TProjection* projection = GridProjection(product, zone, band);
    if (!projection) return std::nullopt;
    const TLatLong position = projection->XYToWgs84({easting, northing});
    if (!std::isfinite(position.Latitude) || !std::isfinite(position.Longitude) || !IsValidLatLong(position)) {
        return std::nullopt;
    }
    return position;
}

// ---- The geometry of a view ----

void TMarrowbyGeometry::SetViewSize(int width, int height) {
    Width = std::max(width, 1);
    Height = std::max(height, 1);
    // Spare cells cover the part tiles at the borders. Both counts are made odd so that one cell
    // is in the middle, with as many on either side: 1000 × 800 pixels give 11 columns and 7 rows.
    Columns = width >= Cell ? width / Cell + 6 : 3;
    Rows = height >= Cell ? height / Cell + 3 : 3;
    if (Columns % 2 == 0) ++Columns;
    if (Rows % 2 == 0) ++Rows;
}

// Tells whether the grid changed. The tile size is compared too, because another product can have
// a different one at the same zoom: zoom 15 is 6400 m in product 1 and 8000 m in product 2.
// `SetCenter` must follow a change, as the snapped corner and the offsets depend on the tile size.
bool TMarrowbyGeometry::SetZoom(int zoom) {
    const TProductDescriptor& descriptor = ProductDescriptor(Product);
    const int clamped = std::clamp(zoom, descriptor.FinestZoom[std::clamp(Layer, 0, 2)], descriptor.CoarsestZoom);
    const TZoomLevel& level = ZoomLevel(Product, clamped);
    const bool changed = clamped != Zoom || level.TileMetres != TileMetres;
    Zoom = clamped;
    TileMetres = level.TileMetres;
    MetresPerPixel = level.MetresPerPixel;
    return changed;
}

// Latitude -180 or longitude -360 marks an absent position. On failure the former centre stays in
// force.
bool TMarrowbyGeometry::SetCenter(const TLatLong& position) {
    if (position.Latitude == -180 || position.Longitude == -360) return false;
    const auto grid = ProjectToGrid(Product, position);
    if (!grid) return false;
    Centre = position;
    CentreGrid = *grid;
    // The south-west corner of the tile that holds the centre. With 3200 m tiles, easting 583960
    // snaps to 582400.
    SnappedEasting = TileMetres * (grid->Easting / TileMetres);
    SnappedNorthing = TileMetres * (grid->Northing / TileMetres);
    // Shifts the grid so that the centre falls in the middle of the view. At 16 metres a pixel the
    // 1560 m past the corner are 97.5 pixels; with 11 columns and a width of 1000 the offset is
    // 500 - 1097 = -597.
    XOffset = Width / 2 - Trunc(double(grid->Easting - SnappedEasting) / MetresPerPixel + (Columns / 2) * Cell);
    YOffset =
        Height / 2 - Trunc(double(SnappedNorthing + TileMetres - grid->Northing) / MetresPerPixel + (Rows / 2) * Cell);
    return true;
}

// The middle column starts at the snapped easting, and the other columns are measured from there.
double TMarrowbyGeometry::ColumnX(double easting) const {
    return XOffset + (Columns / 2) * Cell + (easting - SnappedEasting) / MetresPerPixel;
}

double TMarrowbyGeometry::RowY(double northing) const {
    // Northing grows upwards but y grows downwards, so the top row has the highest tile number,
    // and y is measured from that tile's upper border.
    const int topRow = Rows / 2 + SnappedNorthing / TileMetres;
    return YOffset + (double(topRow + 1) * TileMetres - northing) / MetresPerPixel;
}

double TMarrowbyGeometry::EastingAt(double x) const {
    return SnappedEasting + (x - XOffset - (Columns / 2) * Cell) * MetresPerPixel;
}

double TMarrowbyGeometry::NorthingAt(double y) const {
    const int topRow = Rows / 2 + SnappedNorthing / TileMetres;
    return double(topRow + 1) * TileMetres - (y - YOffset) * MetresPerPixel;
}

// An edge is kept as easting = A + B × northing, because it runs nearly north to south and its
// slope in this form stays small.
double TMarrowbyGeometry::EdgeX(const TEdge& edge, double y) const {
    return ColumnX(edge.A + edge.B * NorthingAt(y));
}

// Tells whether a zone border cuts the tile, by testing which of its two lower corners belong to
// the zone. Only the western corner inside means an eastern edge, and the reverse a western one.
// If both agree, no edge is reported.
TZoneEdge TMarrowbyGeometry::ZoneEdgeOf(int zone, int band, int easting, int northing) const {
    if (!HasZones()) return {};
    const auto inZone = [&](double e, double n) {
        const auto position = UnprojectFromGrid(Product, zone, band, e, n);
        const auto again = position ? ProjectToGrid(Product, *position) : std::nullopt;
        return again && again->Zone == zone;
    };
    const bool origin = inZone(easting, northing);
    const bool east = inZone(easting + TileMetres - 1, northing);
    TZoneEdge edge;
    if (origin && !east) {
        edge.Code = TEdgeCode::East;
    } else if (!origin && east) {
        edge.Code = TEdgeCode::West;
    } else {
        return {};
    }
    // The border meridian, moved slightly into the zone: zone 18 ends at -72 and begins at -78,
    // which gives -72.0001 and -77.9999.
    const double longitude = edge.Code == TEdgeCode::East ? zone * 6 - 180 - 0.0001 : zone * 6 - 186 + 0.0001;
    // Takes the latitude at this northing from the tile's western side, then finds the easting of
    // the border meridian at that latitude.
    const auto edgeEasting = [&](double n) {
        auto position = UnprojectFromGrid(Product, zone, band, easting, n);
        if (!position) return 0.0;
        position->Longitude = longitude;
        const auto exact = ProjectExactly(Product, *position, zone, band);
        return exact ? exact->first : 0.0;
    };
    edge.TopEasting = edgeEasting(northing + TileMetres - 1);
    edge.BottomEasting = edgeEasting(northing);
    return edge;
}

void TMarrowbyGeometry::FillColumn(int column, int easting, bool blank) {
    const int topRow = Rows / 2 + SnappedNorthing / TileMetres;
    const int left = column * Cell + XOffset;
    for (int r = 0; r < Rows; ++r) {
        const int y = topRow - r;
        const TZoneEdge edge =
            blank ? TZoneEdge{} : ZoneEdgeOf(CentreGrid.Zone, CentreGrid.Band, easting, y * TileMetres);
        TTileReq cell = TReqTileArray::MakeRequest({.Product = Product,
                                                    .Layer = Layer,
                                                    .Zoom = Zoom,
                                                    .Zone = CentreGrid.Zone,
                                                    .X = easting / TileMetres,
                                                    .Y = y},
                                                   CentreGrid.Band, edge, left, r * Cell + YOffset);
        cell.Row = r;
        cell.Blank = blank;
        // Cells are stored column by column from the top, the order in which `LayOut` looks up a
        // neighbour's bottom cell.
        Cells[column * Rows + r] = std::move(cell);
    }
}

// Fills the middle column first and works outwards, since a column learns from its inner neighbour
// whether the zone has ended.
void TMarrowbyGeometry::LayOut() {
    Cells.assign(std::size_t(Columns) * Rows, {});
    EastEdge.reset();
    WestEdge.reset();
    if (Centre.Latitude == -180) return Cells.clear();
    const int centre = Columns / 2;
    const auto bottomCode = [&](int column) { return Cells[column * Rows + Rows - 1].Edge.Code; };
    FillColumn(centre, SnappedEasting, false);
    bool blank = false;
    int easting = SnappedEasting;
    for (int column = centre - 1; column >= 0; --column) {
        // Stepping back a little and rounding down lands on the tile to the west: 582400 - 16
        // gives 579200 for 3200 m tiles. Zooms 8 and 9 have less than a metre a pixel, where
        // truncation would give a step of 0 and repeat the same column.
        const int step = Zoom <= 9 ? 1 : Trunc(MetresPerPixel);
        easting = TileMetres * int(std::floor(double(easting - step) / TileMetres));
        // Once set, this stays set for the columns further out, as blank cells carry no edge code
        // of their own.
        blank = blank || bottomCode(column + 1) == TEdgeCode::West;
        FillColumn(column, easting, blank);
    }
    blank = false;
    easting = SnappedEasting;
    for (int column = centre + 1; column < Columns; ++column) {
        easting += TileMetres;
        blank = blank || bottomCode(column - 1) == TEdgeCode::East;
        FillColumn(column, easting, blank);
    }
    if (!RubberSheet || !HasZones()) return;
    // From here on a cell can no longer be found by its column and row.
    std::erase_if(Cells, [](const TTileReq& cell) { return cell.Blank; });
    // Both edges are stored before cells are added, because `AddCellsBeyond` calls
    // `TileTransform`, which reads them.
    EastEdge = EdgeLine(true);
    WestEdge = EdgeLine(false);
    if (EastEdge) AddCellsBeyond(*EastEdge, true);
    if (WestEdge) AddCellsBeyond(*WestEdge, false);
}

// Draws a straight line through two points of the border meridian, one cell above the view and one
// below it. The latitudes are taken from the middle of the view.
std::optional<TMarrowbyGeometry::TEdge> TMarrowbyGeometry::EdgeLine(bool east) const {
    const int zone = CentreGrid.Zone;
    const double longitude = east ? zone * 6 - 180 : zone * 6 - 186;
    const auto pointAt = [&](double y) -> std::optional<std::pair<double, double>> {
        const auto row = UnprojectFromGrid(Product, zone, CentreGrid.Band, EastingAt(Width / 2.0), NorthingAt(y));
        if (!row) return std::nullopt;
        return ProjectExactly(Product, {row->Latitude, longitude}, zone, CentreGrid.Band);
    };
    const auto top = pointAt(-Cell);
    const auto bottom = pointAt(Height + Cell);
    if (!top || !bottom || top->second == bottom->second) return std::nullopt;
    TEdge edge;
    // Zones wrap around the globe: east of 60 lies 1, and west of 1 lies 60, from (1 + 58) % 60 +
    // 1.
    edge.ZoneBeyond = east ? (zone % 60) + 1 : (zone + 58) % 60 + 1;
    edge.Band = CentreGrid.Band;
    edge.B = (top->first - bottom->first) / (top->second - bottom->second);
    edge.A = top->first - edge.B * top->second;
    // Only an edge that crosses the view, or lies within a cell of it, is joined.
    const double xTop = EdgeX(edge, -Cell);
    const double xBottom = EdgeX(edge, Height + Cell);
    const bool inView = east ? std::min(xTop, xBottom) < Width + Cell : std::max(xTop, xBottom) > -Cell;
    const bool beyondCentre = east ? std::max(xTop, xBottom) >= Width / 2.0 : std::min(xTop, xBottom) <= Width / 2.0;
    if (!inView || !beyondCentre) return std::nullopt;
    return edge;
}

void TMarrowbyGeometry::AddCellsBeyond(const TEdge& edge, bool east) {
    // Along the edge both zones have the same northing, and eastings mirrored about 500 km.
    const double topNorthing = NorthingAt(-Cell);
    const double bottomNorthing = NorthingAt(Height + Cell);
    // An edge at easting 751000 in the centre's zone is at 249000 in the zone beyond.
    const double edgeTop = 1e6 - (edge.A + edge.B * topNorthing);
    const double edgeBottom = 1e6 - (edge.A + edge.B * bottomNorthing);
    const double reach = (Width + 2 * Cell) * MetresPerPixel;
    const double from = east ? std::min(edgeTop, edgeBottom) - TileMetres : std::min(edgeTop, edgeBottom) - reach;
    const double to = east ? std::max(edgeTop, edgeBottom) + reach : std::max(edgeTop, edgeBottom) + TileMetres;
    const int topRow = Rows / 2 + SnappedNorthing / TileMetres;
    const int firstX = int(std::floor(from / TileMetres));
    const int lastX = int(std::floor(to / TileMetres));
    for (int x = firstX; x <= lastX; ++x) {
        for (int r = 0; r < Rows; ++r) {
            TTileReq cell = TReqTileArray::MakeRequest(
                {.Product = Product, .Layer = Layer, .Zoom = Zoom, .Zone = edge.ZoneBeyond, .X = x, .Y = topRow - r},
                edge.Band, {}, 0, r * Cell + YOffset);
            cell.Row = r;
            // Seen from the zone beyond, the shared border is on the opposite side.
            cell.Edge.Code = east ? TEdgeCode::West : TEdgeCode::East;
            const QPointF origin = TileTransform(cell).map(QPointF(0, 0));
            cell.Left = NearestInt(origin.x());
            // A cell that lies wholly outside the view is not asked for.
            const QPointF far = TileTransform(cell).map(QPointF(Cell, Cell));
            if (std::max(origin.x(), far.x()) < -Cell || std::min(origin.x(), far.x()) > Width + Cell) continue;
            const double edgeX = EdgeX(edge, cell.Top + Cell / 2.0);
            // Skips tiles that lie entirely on the centre's side of the edge, with a cell to spare
            // because the edge leans.
            if (east ? std::max(origin.x(), far.x()) + Cell < edgeX : std::min(origin.x(), far.x()) - Cell > edgeX) {
                continue;
            }
            Cells.push_back(std::move(cell));
        }
    }
}

QTransform TMarrowbyGeometry::TileTransform(const TTileReq& cell) const {
    const TEdge* edge = cell.Address.Zone == CentreGrid.Zone || !HasZones()     ? nullptr
                        : EastEdge && cell.Address.Zone == EastEdge->ZoneBeyond ? &*EastEdge
                        : WestEdge && cell.Address.Zone == WestEdge->ZoneBeyond ? &*WestEdge
                                                                                : nullptr;
    if (!edge) return QTransform::fromTranslate(cell.Left, cell.Top);
    // A pixel (u, v) of the tile is easting X × tile + u × mpp and northing (Y + 1) × tile − v × mpp of its zone;
    // it is placed at the same distance from the edge as in its zone, on the row of its northing.
    const double xo = XOffset + (Columns / 2) * Cell;
    const double top = RowY(double(cell.Address.Y + 1) * TileMetres);
    const double dx = xo + (2 * edge->A + 2 * edge->B * (cell.Address.Y + 1) * double(TileMetres) - SnappedEasting -
                            1e6 + double(cell.Address.X) * TileMetres) /
                               MetresPerPixel;
    // The edge leans one way in its own zone and the mirrored way in the other, hence twice the
    // slope. One pixel down lowers the northing by one pixel's metres and moves x by -2B: with B =
    // 0.01 the foot of a tile shifts 4 pixels left.
    return QTransform(1, 0, -2 * edge->B, 1, dx, top);
}

// Starts from an area larger than the view and cuts it along the edges, so tiles of two zones meet
// at the line without overlapping. Without edges nothing in the view is cut off.
QPainterPath TMarrowbyGeometry::TileClip(const TTileReq& cell) const {
    QPainterPath clip;
    clip.addRect(QRectF(-Width, -Height, 3.0 * Width, 3.0 * Height));
    const auto side = [&](const TEdge& edge, bool keepEast) {
        const double top = -Height;
        const double bottom = 2.0 * Height;
        const double far = keepEast ? 3.0 * Width : -2.0 * Width;
        QPainterPath half;
        half.moveTo(EdgeX(edge, top), top);
        half.lineTo(EdgeX(edge, bottom), bottom);
        half.lineTo(far, bottom);
        half.lineTo(far, top);
        half.closeSubpath();
        clip = clip.intersected(half);
    };
    if (EastEdge) {
        if (cell.Address.Zone == EastEdge->ZoneBeyond) {
            side(*EastEdge, true);
        } else if (cell.Address.Zone == CentreGrid.Zone) {
            side(*EastEdge, false);
        }
    }
    if (WestEdge) {
        if (cell.Address.Zone == WestEdge->ZoneBeyond) {
            side(*WestEdge, false);
        } else if (cell.Address.Zone == CentreGrid.Zone) {
            side(*WestEdge, true);
        }
    }
    return clip;
}

std::optional<TLatLong> TMarrowbyGeometry::PixelToLatLon(const QPointF& pixel) const {
    if (Centre.Latitude == -180) return std::nullopt;
    const double northing = NorthingAt(pixel.y());
    for (const auto& [edge, east] : {std::pair(EastEdge, true), std::pair(WestEdge, false)}) {
        if (!edge) continue;
        const double edgeX = EdgeX(*edge, pixel.y());
        // A pixel exactly on the eastern edge counts as beyond it, while one on the western edge
        // stays in the centre's zone.
        if (east ? pixel.x() < edgeX : pixel.x() >= edgeX) continue;
        const double edgeEasting = edge->A + edge->B * northing;
        // Measures from the edge in the neighbour's own grid. With the edge at 249000 there, a
        // pixel 100 to its right at 16 metres a pixel has easting 250600.
        const double easting = 1e6 - edgeEasting + (pixel.x() - edgeX) * MetresPerPixel;
        return UnprojectFromGrid(Product, edge->ZoneBeyond, edge->Band, easting, northing);
    }
    return UnprojectFromGrid(Product, CentreGrid.Zone, CentreGrid.Band, EastingAt(pixel.x()), northing);
}

// Undoes `PixelToLatLon`, but chooses the grid by the position's own zone instead of the side of
// the edge. Positions in a zone that is not joined are projected into the centre's zone.
std::optional<QPointF> TMarrowbyGeometry::LatLonToPixel(const TLatLong& position) const {
    if (Centre.Latitude == -180 || !IsValidLatLong(position)) return std::nullopt;
    if (HasZones() && (EastEdge || WestEdge)) {
        const auto own = ProjectToGrid(Product, position);
        for (const auto& edge : {EastEdge, WestEdge}) {
            if (!edge || !own || own->Zone != edge->ZoneBeyond) continue;
            const auto exact = ProjectExactly(Product, position, edge->ZoneBeyond, edge->Band);
            if (!exact) return std::nullopt;
            const double edgeEasting = edge->A + edge->B * exact->second;
            return QPointF(ColumnX(edgeEasting) + (exact->first - (1e6 - edgeEasting)) / MetresPerPixel,
                           RowY(exact->second));
        }
    }
    const auto exact = ProjectExactly(Product, position, CentreGrid.Zone, CentreGrid.Band);
    if (!exact) return std::nullopt;
    return QPointF(ColumnX(exact->first), RowY(exact->second));
}
