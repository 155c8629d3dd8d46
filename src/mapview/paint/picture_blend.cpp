#include "mapview/paint/picture_blend.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

/// How far from a whole pixel a coordinate may be and still count as one.
constexpr double PixelTolerance = 1e-6;

bool IsWhole(double value) {
    return std::abs(value - std::round(value)) < PixelTolerance;
}

bool IsWhole(const QRectF& rect) {
    return IsWhole(rect.left()) && IsWhole(rect.top()) && IsWhole(rect.right()) && IsWhole(rect.bottom());
}

/// `x * alpha / 255` in each byte, rounded as Qt's raster engine rounds it, so that the pixels are the same.
quint32 ByteMul(quint32 x, quint32 alpha) {
    quint32 rb = (x & 0xff00ff) * alpha;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 ag = ((x >> 8) & 0xff00ff) * alpha;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return ag | rb;
}

/// Source over for premultiplied pixels, `target = source + target * (255 - source alpha) / 255`. A wholly opaque or
/// wholly transparent pixel comes out of it unchanged, as from the engine's shortcuts for them.
template <bool SkipsClear = false>
void BlendRow(quint32* target, const quint32* source, int count) {
    int i = 0;
#ifdef __SSE2__
    const __m128i colourMask = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i opaque = _mm_set1_epi16(0xff);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        if constexpr (SkipsClear) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) == 0xffff) continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        __m128i alpha = _mm_srli_epi32(s, 24);
        alpha = _mm_sub_epi16(opaque, _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16)));
        __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), alpha);
        __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, colourMask), alpha);
        ag = _mm_andnot_si128(colourMask, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
        rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_add_epi32(s, _mm_or_si128(ag, rb)));
    }
#endif
    for (; i < count; ++i) target[i] = source[i] + ByteMul(target[i], 255 - (source[i] >> 24));
}

/// The device pixels that the painter may paint, when they are whole pixels and one rectangle.
std::optional<QRect> PaintableRect(QPainter& painter, const QTransform& toDevice, const QImage& device) {
    QRegion region(device.rect());
    if (const QRegion system = painter.paintEngine()->systemClip(); !system.isEmpty()) region &= system;
    if (painter.hasClipping()) {
        const QRegion clip = painter.clipRegion();
        const QRectF exact = toDevice.mapRect(painter.clipBoundingRect());
        // A path clip that is no rectangle, or a rectangle between pixels, is left to the engine.
        if (clip.rectCount() > 1 || !IsWhole(exact) || toDevice.mapRect(QRectF(clip.boundingRect())) != exact)
            return {};
        region &= exact.toRect();
    }
    if (region.rectCount() > 1) return {};
    return region.boundingRect();
}

}  // namespace

QSize TPictureCoverage::BlocksOf(const QSize& picture) {
    return {(picture.width() + BlockWidth - 1) / BlockWidth, (picture.height() + BlockHeight - 1) / BlockHeight};
}

TPictureCoverage::TPictureCoverage(const QImage& picture)
    : columns_(BlocksOf(picture.size()).width()),
      bands_(BlocksOf(picture.size()).height()),
      shows_(std::size_t(columns_) * bands_) {
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        unsigned char* shows = &shows_[std::size_t(y / BlockHeight) * columns_];
        for (int column = 0; column < columns_; ++column) {
            const int end = std::min(picture.width(), (column + 1) * BlockWidth);
            quint32 any = 0;
            for (int x = column * BlockWidth; x < end; ++x) any |= row[x];
            shows[column] |= any != 0;
        }
    }
}

TPictureBlender::TPictureBlender(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || engine->paintDevice()->devType() != QInternal::Image)
        return;
    // The engine paints straight into its device.
    auto& device = *static_cast<QImage*>(engine->paintDevice());
    if (device.format() != QImage::Format_RGB32 && device.format() != QImage::Format_ARGB32_Premultiplied) return;
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1) return;
    toDevice_ = painter.deviceTransform();
    if (toDevice_.type() > QTransform::TxScale || toDevice_.m11() != toDevice_.m22()) return;
    const auto paintable = PaintableRect(painter, toDevice_, device);
    if (!paintable) return;
    paintable_ = *paintable;
    bytesPerLine_ = device.bytesPerLine();
    // Not `bits()`, which would detach the device from the engine's own buffer if it were shared.
    target_ = const_cast<uchar*>(device.constBits());
}

bool TPictureBlender::Blend(const QPointF& topLeft, const QImage& picture, const TPictureCoverage* coverage) const {
    if (!target_ || picture.format() != QImage::Format_ARGB32_Premultiplied) return false;
    if (coverage && coverage->Blocks() != TPictureCoverage::BlocksOf(picture.size())) return false;
    if (toDevice_.m11() != picture.devicePixelRatio()) return false;
    const QPointF corner = toDevice_.map(topLeft);
    if (!IsWhole(corner.x()) || !IsWhole(corner.y())) return false;

    const QPoint origin = corner.toPoint();
    const QRect area = paintable_ & QRect(origin, picture.size());
    if (area.isEmpty()) return true;
    const uchar* const source = picture.constBits();
    const qsizetype sourceLine = picture.bytesPerLine();
    const auto blend = [&]<bool SkipsClear>(int left, int right, int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            BlendRow<SkipsClear>(
                reinterpret_cast<quint32*>(target_ + qsizetype(y) * bytesPerLine_) + left,
                reinterpret_cast<const quint32*>(source + qsizetype(y - origin.y()) * sourceLine) + left - origin.x(),
                right - left);
        }
    };
    // Without a map of its blocks, a picture of thin marks is mostly clear, in runs that the processor foresees.
    if (!coverage) {
        blend.operator()<true>(area.left(), area.right() + 1, area.top(), area.bottom() + 1);
        return true;
    }
    const QRect blocks(QPoint((area.left() - origin.x()) / TPictureCoverage::BlockWidth,
                              (area.top() - origin.y()) / TPictureCoverage::BlockHeight),
                       QPoint((area.right() - origin.x()) / TPictureCoverage::BlockWidth,
                              (area.bottom() - origin.y()) / TPictureCoverage::BlockHeight));
    for (int band = blocks.top(); band <= blocks.bottom(); ++band) {
        const int firstRow = std::max(area.top(), origin.y() + band * TPictureCoverage::BlockHeight);
        const int endRow = std::min(area.bottom() + 1, origin.y() + (band + 1) * TPictureCoverage::BlockHeight);
        for (int column = blocks.left(); column <= blocks.right();) {
            if (!coverage->Shows(column, band)) {
                ++column;
                continue;
            }
            // A run of blocks that show something, blended row by row.
            const int first = column;
            while (column <= blocks.right() && coverage->Shows(column, band)) ++column;
            const int left = std::max(area.left(), origin.x() + first * TPictureCoverage::BlockWidth);
            const int right = std::min(area.right() + 1, origin.x() + column * TPictureCoverage::BlockWidth);
            blend.operator()<false>(left, right, firstRow, endRow);
        }
    }
    return true;
}

bool BlendPicture(QPainter& painter, const QPointF& topLeft, const QImage& picture, const TPictureCoverage& coverage) {
    return TPictureBlender(painter).Blend(topLeft, picture, &coverage);
}
