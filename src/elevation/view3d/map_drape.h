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

/// The whole of a raster map for the 3D view's distant landscape, with the heights that a CX4 file carries; none for
/// any other kind of map.
std::optional<TLandscapeSource> MapOverviewOf(TCvnMap& view);
