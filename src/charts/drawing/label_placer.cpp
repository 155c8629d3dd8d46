/*
 * Lays a grid of small squares over the frame and marks those that a reserved rectangle touches,
 * so a test for room looks at squares instead of at every earlier rectangle, and errs towards
 * taken.
 */
#include "charts/drawing/label_placer.h"

#include "platform/numbers.h"

namespace {

constexpr double SquareSize = 3;

}  // namespace

TEncLabelPlacer::TEncLabelPlacer(const QRect& frame, double zoom)
    : frame_(frame),
      squareSize_(std::max(1, Round(SquareSize * zoom))),
      columns_(frame.width() / squareSize_ + 1),
      taken_(static_cast<std::size_t>(columns_) * (frame.height() / squareSize_ + 1)) {}

QRect TEncLabelPlacer::SquaresOf(const QRect& rect) const {
    if (!rect.intersects(frame_)) return {};
    const QRect inside = (rect & frame_).translated(-frame_.topLeft());
    // With squares of 3 pixels, columns 4 to 10 touch squares 1 to 3, both ends included.
    return {QPoint(inside.left() / squareSize_, inside.top() / squareSize_),
            QPoint(inside.right() / squareSize_, inside.bottom() / squareSize_)};
}

void TEncLabelPlacer::Reserve(const QRect& rect) {
    const QRect squares = SquaresOf(rect);
    for (int y = squares.top(); y <= squares.bottom(); ++y) {
        std::fill_n(taken_.begin() + y * columns_ + squares.left(), squares.width(), true);
    }
}

bool TEncLabelPlacer::TryReserve(const QRect& rect) {
    const QRect squares = SquaresOf(rect);
    for (int y = squares.top(); y <= squares.bottom(); ++y) {
        const auto row = taken_.begin() + y * columns_ + squares.left();
        if (std::any_of(row, row + squares.width(), std::identity())) return false;
    }
    Reserve(rect);
    // Off the frame there are no squares, so nothing was found taken above, and yet the answer has
    // to be false.
    return !squares.isEmpty();
}
