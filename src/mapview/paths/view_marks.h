#pragma once

#include <array>

#include "mapview/paint/map_layer.h"

/// The frame round the selected area, on the screen only.
class TSelectionLayer : public TMapLayer {
public:
    TSelectionLayer() : TMapLayer(TLayerOrder::Selection) {}

    const std::array<TLatLong, 2>& Corners() const { return corners_; }
    bool HasSelection() const { return corners_[0] != corners_[1]; }
    void SetCorners(const TLatLong& corner1, const TLatLong& corner2);

    void Paint(QPainter& painter, const TMapProjection& projection) override;

private:
    std::array<TLatLong, 2> corners_;
};

/// The line from the boat to where its course will take it, on the screen only.
class TCourseLayer : public TMapLayer {
public:
    TCourseLayer() : TMapLayer(TLayerOrder::Course) {}

    /// An invalid end takes the line away.
    void SetLine(const TLatLong& start, const TLatLong& end);
    void SetColor(const QColor& color);

    void Paint(QPainter& painter, const TMapProjection& projection) override;

private:
    std::array<TLatLong, 2> ends_{InvalidLatLong, InvalidLatLong};
    QColor color_ = Qt::red;
};
