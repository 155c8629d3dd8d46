#pragma once

#include <QImage>
#include <QTransform>

#include <vector>

class QPainter;

/// Which blocks of a premultiplied picture hold any pixel that is not wholly transparent, so that drawing it can leave
/// the others out.
class TPictureCoverage {
public:
    // Pixels; a block is a few cache lines of one band of rows.
    static constexpr int BlockWidth = 32;
    static constexpr int BlockHeight = 8;

    TPictureCoverage() = default;
    /// Looks at every pixel of a picture in `QImage::Format_ARGB32_Premultiplied`.
    explicit TPictureCoverage(const QImage& picture);

    /// Whether the block at column `column` of the band `band` shows anything.
    bool Shows(int column, int band) const { return shows_[std::size_t(band) * columns_ + column] != 0; }
    QSize Blocks() const { return {columns_, bands_}; }
    static QSize BlocksOf(const QSize& picture);

private:
    int columns_ = 0;
    int bands_ = 0;
    std::vector<unsigned char> shows_;
};

/// Lays premultiplied pictures straight into the pixels of a painter, exactly as `QPainter::drawImage(topLeft,
/// picture)` would, for as long as the painter stays in the state that it had when this was made. That state has to be
/// one of the raster engine on a picture of RGB32 or premultiplied ARGB32, moved by any amount and scaled alike both
/// ways, clipped to whole pixels at most, in the source-over mode, opaque. Each picture is blended with no branch a
/// pixel, which in pictures of many small objects or thin lines the processor cannot foresee, and without the
/// engine's cost for each call.
class TPictureBlender {
public:
    explicit TPictureBlender(QPainter& painter);

    /// Whether the painter's state lets it blend at all.
    explicit operator bool() const { return target_ != nullptr; }
    /// False, having drawn nothing, where the painter's state does not let it blend, or for a picture of another
    /// format, of a pixel ratio other than the painter's scale, or whose corner falls between pixels of the device. It
    /// leaves out the blocks that `coverage`, if given, knows to be transparent.
    bool Blend(const QPointF& topLeft, const QImage& picture, const TPictureCoverage* coverage = nullptr) const;

private:
    uchar* target_ = nullptr;
    qsizetype bytesPerLine_ = 0;
    QTransform toDevice_;
    QRect paintable_;
};

/// Draws a premultiplied picture with its top left at `topLeft`, exactly as `QPainter::drawImage(topLeft, picture)`
/// would, where the painter is of the raster engine on a picture of RGB32 or premultiplied ARGB32, with pixels of the
/// picture lying on whole pixels of the device, clipped to whole pixels at most, in the source-over mode, opaque. It
/// leaves out the blocks that `coverage` knows to be transparent, and blends the rest with no branch a pixel, which
/// in a picture of many small objects the processor cannot foresee. False, having drawn nothing, for a painter in any
/// other state.
bool BlendPicture(QPainter& painter, const QPointF& topLeft, const QImage& picture, const TPictureCoverage& coverage);
