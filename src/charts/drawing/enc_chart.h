#pragma once

#include "charts/drawing/chart_view.h"
#include "charts/drawing/sprites.h"

class QPainter;
class TEncBands;

/// An open chart: a decoded cell, and its presentation under the settings with which it was last drawn.
class TEncChart {
public:
    explicit TEncChart(TEncCell cell) : cell_(std::move(cell)) {}

    const TEncCell& Cell() const { return cell_; }
    /// The painter works in device pixels. Areas are opaque only where the cell has coverage. Areas and lines are
    /// drawn in `bands`.
    void Draw(QPainter& painter, const TEncView& view, const TEncDisplaySettings& settings, TEncSprites& sprites,
              TEncBands& bands);

private:
    TEncCell cell_;
    std::optional<TEncDisplaySettings> settings_;
    /// One for each feature, made when the feature first comes into view.
    std::vector<std::optional<TEncFeatureStyle>> styles_;
    std::vector<int> safetyContour_;
};
