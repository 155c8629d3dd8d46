#pragma once

#include "maplibrary/map_search.h"
#include "mapview/paint/map_layer.h"

class TCvnMap;

/// The borders of the library's scanned maps that show more detail than the open one.
class TMapOutlines : public TMapLayer {
public:
    TMapOutlines(const TMapLibrary& library, TMapSearch& search, const TCvnMap& view);

    void Paint(QPainter& painter, const TMapProjection& projection) override;

private:
    TMapSearch& search_;
    const TCvnMap& view_;
    std::unordered_map<const TCvnMapInfo*, TLatLongArray> outlines_;
};
