/*
 * Draws the borders of library maps near the visible area, working each one out when first painted
 * and keeping it by map pointer. Library signals drop kept borders, so the next painting makes
 * them anew.
 */
#include "maplibrary/map_outlines.h"

#include "mapview/display_settings.h"
#include "mapview/map_view.h"
#include "mapview/paint/map_painting.h"

TMapOutlines::TMapOutlines(const TMapLibrary& library, TMapSearch& search, const TCvnMap& view)
    : TMapLayer(TLayerOrder::Outlines), search_(search), view_(view) {
    connect(&library, &TMapLibrary::OnLibraryChanged, this, [this] {
        outlines_.clear();
        emit OnChange();
    });
    // A map is drawn as it is now even while a long change of the library, such as an installation, holds back the
    // word that it changed.
    for (const auto signal :
         {&TFolderTree::ItemAdded, &TFolderTree::ItemRemoving, &TFolderTree::ItemChanged, &TFolderTree::ItemMoved}) {
        connect(&library, signal, this, [this](TItemId item) {
            // A border left behind could be drawn for a later map at the same address.
            outlines_.erase(static_cast<const TCvnMapInfo*>(item));
            emit OnChange();
        });
    }
}

void TMapOutlines::Paint(QPainter& painter, const TMapProjection& projection) {
    constexpr int StepsOfAnEdge = 8;
    const TCvnMapInfo* open = view_.MapKind() == TMapKind::Raster ? view_.GetMapRecord() : nullptr;
    painter.setPen(MapPen(projection, MapOutlineColor.Get(), MapOutlineWidth.Get()));
    for (const TCvnMapInfo* map : search_.ListMapsNear(projection.VisibleBox())) {
        // With a raster map of 5 metres a pixel open, one of 10 is skipped and another of 5 is
        // drawn.
        if (open && (map->MetresPerPixel > open->MetresPerPixel || map->FileName == open->FileName)) continue;
        const auto [outline, isNew] = outlines_.try_emplace(map);
        // Four corners give 4 * 8 + 1 = 33 points. An empty outline is kept too, and not tried
        // again at each painting.
        if (isNew) outline->second = OutlineOf(*map, StepsOfAnEdge);
        DrawPolyline(painter, projection, outline->second);
    }
}
