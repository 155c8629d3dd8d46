#pragma once

#include <QRect>

#include <vector>

/// Remembers which parts of a frame are taken, so that labels do not pile up.
class TEncLabelPlacer {
public:
    TEncLabelPlacer(const QRect& frame, double zoom);

    void Reserve(const QRect& rect);
    /// Reserves the rectangle if it touches the frame and is free.
    bool TryReserve(const QRect& rect);

private:
    QRect SquaresOf(const QRect& rect) const;

    QRect frame_;
    int squareSize_;
    int columns_;
    std::vector<char> taken_;
};
