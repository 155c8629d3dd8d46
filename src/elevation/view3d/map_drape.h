#pragma once

#include "elevation/view3d/overview_terrain.h"
#include "elevation/view3d/terrain_scene.h"

class TCvnMap;

/// Draws the drape of the 3D view around `centre` into the texture, at the texture's size, and gives it the
/// projection of its pixels. A raster map gives its own pixels, through the area bitmap that carries the map's
/// objects and tracks; any other map is drawn as the view draws it, at the scale its kind drapes at or else at the
/// view's scale. A centre outside
/// +-90 / +-180 stands for the view's own centre. False with no map or when nothing could be drawn.
bool RenderMapDrape(TCvnMap& view, TDrapeTexture& texture, TLatLong centre);

/// The drape of a raster map of the 3D view's own: a window of the map's own pixels around `centre`, as large as the
/// texture asks and inside the map, bare of the layers of the view that shows it (its camera marker among them). A
/// centre outside +-90 / +-180 stands for the view's own centre. False for any other kind of map.
bool RenderRasterDrape(TCvnMap& map, TDrapeTexture& texture, TLatLong centre);

/// The scale denominator at which a vector map is draped (`DrapeMapping`), whatever the main view shows, and the
/// first scale of the 2D pane beside the 3D view (`FlatMapping`).
inline constexpr double VectorDrapeScale = 24'000;
inline constexpr double FlatMapScale = 48'000;

/// Draws the bare map of `map`, a vector map, around `centre` at the scale denominator into the picture, at the
/// picture's size, north up, and gives the projection of its pixels; none with no vector map or where the centre has
/// no place. With `draw` false only the projection is given.
std::optional<TMapProjection> RenderVectorArea(TCvnMap& map, QImage& picture, const TLatLong& centre, double scale,
                                               bool draw = true);

/// The whole of a raster map for the 3D view's distant landscape, with the heights that a CX4 file carries; none for
/// any other kind of map.
std::optional<TLandscapeSource> MapOverviewOf(TCvnMap& view);
