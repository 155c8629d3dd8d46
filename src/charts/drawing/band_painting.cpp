#include "charts/drawing/band_painting.h"

#include <QImage>
#include <QPainter>

#include <exception>
#include <latch>
#include <memory>
#include <mutex>

namespace {

/// A band of fewer rows costs more in work done by every band than it saves.
constexpr int LeastRowsPerBand = 90;
/// On a busy machine a frame waits for its slowest band: more bands than this gain nothing there.
constexpr int MostBands = 8;

/// The image that the painter draws on with no more than a shift, or null.
QImage* ImageOf(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    if (painter.deviceTransform().type() > QTransform::TxTranslate) return nullptr;
    auto* image = static_cast<QImage*>(device);
    return image->depth() >= 8 && !image->isNull() ? image : nullptr;
}

}  // namespace

TEncBands::TEncBands(int threads) {
    pool_.setMaxThreadCount(threads > 0 ? threads : QThread::idealThreadCount());
}

void TEncBands::Paint(QPainter& painter, const TDraw& draw) {
    QImage* image = ImageOf(painter);
    const QTransform toDevice = painter.deviceTransform();
    QRect rows = image ? image->rect() : QRect();
    if (image && painter.hasClipping()) rows &= toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect();
    const int count = std::min({MostBands, pool_.maxThreadCount(), rows.height() / LeastRowsPerBand});
    if (count <= 1) return draw(painter, QRectF());

    // Each band has a picture of its own over the image's pixels, of the image's full size so that lines are
    // stepped from the same ends as on the image itself, and clipped to its rows, which no other band touches.
    uchar* const pixels = image->bits();
    const QRegion clip = painter.hasClipping() ? toDevice.map(painter.clipRegion()) : QRegion(rows);
    const std::function<void(int)> paintBand = [&](int band) {
        const int top = rows.top() + rows.height() * band / count;
        const int bottom = rows.top() + rows.height() * (band + 1) / count;
        const QRect rect(rows.left(), top, rows.width(), bottom - top);
        QImage whole(pixels, image->width(), image->height(), image->bytesPerLine(), image->format());
        QPainter each(&whole);
        each.setClipRegion(clip & rect);
        each.setTransform(toDevice);
        each.setRenderHints(painter.renderHints());
        each.setCompositionMode(painter.compositionMode());
        each.setOpacity(painter.opacity());
        each.setPen(painter.pen());
        each.setBrush(painter.brush());
        each.setFont(painter.font());
        draw(each, toDevice.inverted().mapRect(QRectF(rect)));
    };

    // The caller takes bands too, and all that are left when the machine is too busy to start the helpers: a helper
    // that comes late finds none and touches nothing but the shared counts.
    struct TShared {
        explicit TShared(int count) : Done(count) {}
        std::atomic<int> Next = 0;
        std::latch Done;
        std::mutex Failing;
        std::exception_ptr Failure;
    };
    const auto shared = std::make_shared<TShared>(count);
    const auto takeBands = [count](TShared& state, const std::function<void(int)>* paint) {
        for (int band; (band = state.Next++) < count; state.Done.count_down()) {
            try {
                (*paint)(band);
            } catch (...) {
                const std::lock_guard lock(state.Failing);
                if (!state.Failure) state.Failure = std::current_exception();
            }
        }
    };
    for (int helper = 1; helper < count; ++helper) {
        pool_.start([shared, takeBands, paint = &paintBand] { takeBands(*shared, paint); });
    }
    takeBands(*shared, &paintBand);
    shared->Done.wait();
    if (shared->Failure) std::rethrow_exception(shared->Failure);
}
