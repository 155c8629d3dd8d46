#pragma once

#include "mapview/raster/map_scroll_box.h"
#include "support/mapview/map_view_test.h"
#include "support/raster/synthetic_map.h"

/// The test view, which also opens raster maps.
class RasterViewTest : public MapViewTest {
protected:
    RasterViewTest() { Kinds.SetFallback(MakeHost<TMapScrollBox>); }

    void Open(const TSyntheticChart& chart = {}) {
        format_.emplace(chart);
        View.OpenFile("chart.syn");
    }

    TMapScrollBox& Map() { return *View.HostAs<TMapScrollBox>(); }

    /// The middle of all window pixels of that colour; not a number when there are none.
    QPointF CentreOfColour(QRgb colour) {
        const QImage frame = View.grab().toImage();
        QPointF sum;
        double count = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                if (frame.pixel(x, y) != colour) continue;
                sum += QPointF(x + 0.5, y + 0.5);
                ++count;
            }
        }
        return {sum.x() / count, sum.y() / count};
    }

private:
    std::optional<TSyntheticFormat> format_;
};
