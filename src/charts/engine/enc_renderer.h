#pragma once

#include <span>

#include "charts/drawing/band_painting.h"
#include "charts/drawing/enc_chart.h"
#include "charts/engine/enc_query.h"
#include "charts/engine/s57_map_info.h"

/// The settings that decide which charts of a collection are drawn.
struct TEncRenderLimits {
    /// After this many seconds of one rendering, no further chart is opened; 0 for no limit.
    int Seconds = 0;
    /// A chart that would be smaller than this is not opened.
    int Pixels = 0;
    double MinScaleMultiplier = 1;
    double MaxScaleMultiplier = 1;

    static TEncRenderLimits Load();
    bool IsZoomedOutOf(const TS57MapInfo& chart, double scale) const;
    bool IsZoomedInOf(const TS57MapInfo& chart, double scale) const;
    bool operator==(const TEncRenderLimits&) const = default;
};

/// Draws a collection, coarse charts under fine ones, and the highlight over them.
class TEncRenderer {
public:
    struct TJob {
        std::span<TS57MapInfo> Charts;
        /// Tries to open a chart that is closed.
        std::function<void(TS57MapInfo&)> Open;
        const TMetricsObject* Highlight = nullptr;
        bool UseBackBuffer = false;
        bool DayColours = false;
    };

    void Render(QPainter& painter, const TCvnVectorMapping& mapping, const TJob& job);
    void InvalidateBackBuffer() { buffered_.reset(); }

private:
    /// All that a picture of the charts depends on, besides the charts.
    struct TFrame {
        TEncView View;
        TEncDisplaySettings Display;
        TEncRenderLimits Limits;

        bool operator==(const TFrame&) const = default;
    };

    /// False when a chart in view is still to be opened.
    bool DrawCharts(QPainter& painter, const TFrame& frame, const TJob& job);
    void UpdateBackBuffer(const TFrame& frame, const TJob& job);

    TEncSprites sprites_;
    TEncBands bands_;
    QImage backBuffer_;
    std::optional<TFrame> buffered_;
};
