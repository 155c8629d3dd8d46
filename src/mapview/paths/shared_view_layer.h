#pragma once

#include "core/shared_view.h"
#include "mapview/paint/map_layer.h"

/// Draws what another program describes in the shared view: its target, line of sight and footprint.
class TSharedViewLayer : public TMapLayer {
public:
    TSharedViewLayer() : TMapLayer(TLayerOrder::Data) {}

    void SetRecord(const TSharedViewRecord& record);
    void Paint(QPainter& painter, const TMapProjection& projection) override;

private:
    TSharedViewRecord record_;
};
