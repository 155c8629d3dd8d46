#pragma once

#include <QRectF>
#include <QThreadPool>

#include <functional>

class QPainter;

/// Draws a picture in horizontal bands of its image at once, one band a thread, each band with the same drawing code
/// and a painter of its own. The bands share the image's pixels, so nothing is copied or laid over afterwards.
class TEncBands {
public:
    /// `threads` 0 takes one a core.
    explicit TEncBands(int threads = 0);

    /// Gets a painter, and the rectangle that it is to fill in its own coordinates: the band, or null for all.
    using TDraw = std::function<void(QPainter&, const QRectF& band)>;

    /// Calls `draw` once for each band with a painter that is set up as `painter` is and clipped to the band, and
    /// returns when all are done; an exception of a band is passed on. Where `painter` does not draw straight onto an
    /// image, or only turns or scales, `draw` gets `painter` itself.
    void Paint(QPainter& painter, const TDraw& draw);

private:
    QThreadPool pool_;
};
