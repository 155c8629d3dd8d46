/*
 * Loads icon files and draws icons with their captions on a screen or a page, in the colours of
 * the display mode. Drawing first works out how many picture pixels the device wants to a screen
 * pixel, then fetches a picture made for that density and mode, and places it about the anchor.
 * Icon files and recoloured icons are kept in caches that all objects share, while each object
 * keeps one composed caption of its own. The setters for the caption drop that picture; a change
 * of icon, ink or rotation needs no such step, as the shared cache is keyed by what it depends on
 * or the turn is applied while drawing.
 */
#include "mapview/objects/map_icon.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>

#include "core/graphics/pictures.h"
#include "mapview/paint/map_painting.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

/// The caption's rim or box adds a pixel on every side.
constexpr QSize CaptionRim{2, 2};

/// A BMP's transparent colour is that of its bottom-left pixel; a GIF that names none has black.
QImage ClearBackground(QImage picture, bool isGif) {
    // With a palette it is enough to clear the one entry: every pixel that uses its index turns
    // transparent.
    if (!picture.hasAlphaChannel() && picture.format() == QImage::Format_Indexed8 && !isGif) {
        picture.setColor(picture.pixelIndex(0, picture.height() - 1), 0);
    } else if (!picture.hasAlphaChannel()) {
        // At 32 bits a pixel the rows have no padding, so the whole picture can be treated as one
        // array below. The colours are opaque here, so comparing them with alpha included finds
        // each match.
        picture.convertTo(QImage::Format_ARGB32);
        const QRgb background = isGif ? qRgb(0, 0, 0) : picture.pixel(0, picture.height() - 1);
        auto* pixels = reinterpret_cast<QRgb*>(picture.bits());
        std::replace(pixels, pixels + qsizetype{picture.width()} * picture.height(), background, QRgb{0});
    }
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Every failure gives a null picture: another extension, a missing file or a damaged one. The null
// check must come before the background is cleared, which reads the bottom-left pixel.
QImage ReadIcon(const QString& path) {
    const bool isGif = HasExtension(path, ".GIF");
    if (!isGif && !HasExtension(path, ".BMP")) return {};
    try {
        const QImage picture = LoadGraphicFile(FindPath(path).value_or(path));
        return picture.isNull() ? picture : ClearBackground(picture, isGif);
    } catch (const ECorvane&) {
        return {};
    }
}

/// Day pixels darker than this, of 255, are a symbol's rim.
constexpr int DarkRim = 64;

/// An unpremultiplied picture in place, into the mode's own ink of `role` but for its dark rim. Lighter day pixels take
/// the ink lighter, so that a white edge still shows round a coloured fill.
void ApplyOwnInk(QImage& picture, TInkRole role, DisplayMode mode) {
    // White takes the ink in full, and a pixel of lightness 0.5 takes it at 0.55 + 0.45 * 0.5 =
    // 0.775. The ink thus never falls below this share outside the rim.
    constexpr double LeastShade = 0.55;
    const QColor ink = OwnInk(role, mode);
    // Each distinct day colour is worked out once.
    std::map<QRgb, QRgb> inks;
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Alpha is left out of the key and put back when the pixel is written, so smoothed
            // edges keep their transparency.
            const QRgb day = row[x] | ~RGB_MASK;
            auto [found, added] = inks.try_emplace(day);
            if (added) {
                const QColor color = QColor::fromRgb(day);
                const double shade = LeastShade + (1 - LeastShade) * color.lightnessF();
                found->second =
                    color.value() < DarkRim
                        ? TransformColor(day, mode)
                        : QColor::fromRgbF(ink.redF() * shade, ink.greenF() * shade, ink.blueF() * shade).rgb();
            }
            row[x] = (found->second & RGB_MASK) | (row[x] & ~RGB_MASK);
        }
    }
}

/// The icon with `density` pixels to a screen pixel, in the mode's colours. Objects with one icon share the result.
const QImage& PreparedIcon(const QImage& icon, double density, DisplayMode mode, std::optional<TInkRole> ink) {
    // The cache is emptied as a whole once it has passed this size, so a returned reference must
    // be used before the next call.
    constexpr std::size_t MostKept = 2048;
    static std::map<std::tuple<qint64, double, DisplayMode, int>, QImage> prepared;
    // By day at its own density the icon is drawn untouched, and needs no entry.
    if (mode == DisplayMode::Day && density == icon.devicePixelRatio()) return icon;
    if (prepared.size() > MostKept) prepared.clear();
    QImage& picture = prepared[{icon.cacheKey(), density, mode, ink ? static_cast<int>(*ink) : -1}];
    if (picture.isNull()) {
        // An icon of 32 by 32 becomes 48 by 48 at density 1.5. A tiny scale would round to 0, give
        // a null picture and have it made again at each call, hence the least size of 1.
        const QSize size = (icon.deviceIndependentSize() * density).toSize().expandedTo({1, 1});
        picture =
            icon.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
        if (ink && mode != DisplayMode::Day) {
            ApplyOwnInk(picture, *ink, mode);
        } else {
            ApplyColorLookupTable(picture, mode);
        }
        // Premultiplied only now, because the recolouring above needs the true colours of
        // translucent pixels.
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(density);
    }
    return picture;
}

// Printers and PDF writers are paged devices; an image or a widget is not.
bool IsOnPaper(const QPainter& painter) {
    return dynamic_cast<const QPagedPaintDevice*>(painter.device()) != nullptr;
}

/// `rect` is in screen pixels about the anchor. Whole pixels keep the picture sharp.
void DrawPicture(QPainter& painter, const QImage& picture, const QPointF& anchor, const QRect& rect, double scale,
                 bool onPaper) {
    const QPointF origin = onPaper ? anchor : QPointF(Round(anchor.x()), Round(anchor.y()));
    const QPointF corner = origin + QPointF(rect.topLeft()) * scale;
    // At scale 1 the picture's own pixel ratio gives its size, so on a screen its pixels map one
    // to one. Otherwise it is stretched to the scaled rectangle.
    if (scale == 1) {
        painter.drawImage(corner, picture);
    } else {
        painter.drawImage(QRectF(corner, QSizeF(rect.size()) * scale), picture);
    }
}

}  // namespace

QImage LoadIconDib(const QString& path) {
    static QHash<QString, QImage> icons;
    // Names that differ only in case share an entry. A failed read is not kept, so the file is
    // tried again at the next request; one that was read is not looked at again.
    const QString key = path.toLower();
    if (const auto known = icons.constFind(key); known != icons.cend()) return *known;
    QImage icon = ReadIcon(path);
    if (!icon.isNull()) icons.insert(key, icon);
    return icon;
}

void TCvnObject::SetIconFile(const QString& path) {
    const QImage picture = LoadIconDib(path);
    if (picture.isNull()) return;
    SetIcon(picture);
    // Must follow `SetIcon`, which clears the name. `LookChanged` has run by then, so an override
    // does not yet see the new name.
    iconFile_ = path;
}

void TCvnObject::SetIcon(const QImage& picture) {
    iconFile_.clear();
    icon_ = picture;
    LookChanged();
}

// An equal value does nothing. Otherwise the measured size and the composed picture are dropped
// before `LookChanged`, so that an override asking for the bounds gets new ones.
template <class T>
void TCvnObject::SetCaptionField(T& field, const T& value) {
    if (field == value) return;
    field = value;
    captionSize_ = {};
    captionImage_ = {};
    LookChanged();
}

void TCvnObject::SetCaption(const QString& text) {
    SetCaptionField(caption_, text);
}

void TCvnObject::SetCaptionPosition(TCaptionPosition position) {
    SetCaptionField(captionPosition_, position);
}

void TCvnObject::SetCaptionStyle(TCaptionStyle style) {
    SetCaptionField(captionStyle_, style);
}

void TCvnObject::SetCaptionColor(const QColor& color) {
    SetCaptionField(captionColor_, color);
}

// Calls `LookChanged` twice when both font and colour change.
void TCvnObject::SetFont(const QFont& font, const QColor& color) {
    SetCaptionField(font_, font);
    SetCaptionField(fontColor_, color);
}

void TCvnObject::SetIconInk(std::optional<TInkRole> role) {
    if (iconInk_ == role) return;
    iconInk_ = role;
    LookChanged();
}

void TCvnObject::SetRotation(double degrees) {
    // 12.34 becomes 12.3, so a turn too small to alter the rounded angle causes no repaint.
    const double toATenth = Round(degrees * 10) / 10.0;
    if (std::exchange(rotation_, toATenth) != toATenth) LookChanged();
}

QRect TCvnObject::IconRect() const {
    const QSize size = icon_.deviceIndependentSize().toSize();
    // An icon 32 wide covers -16 to 15, and one 33 wide -16 to 16.
    return {QPoint(-size.width() / 2, -size.height() / 2), size};
}

QRectF TCvnObject::DrawnRect(const QPointF& anchor, double scale) const {
    QRectF icon = IconRect();
    if (rotation_ != 0) {
        // A turned icon stays within the circle through its corners.
        const double radius = std::hypot(icon.width(), icon.height()) / 2;
        icon = QRectF(-radius, -radius, 2 * radius, 2 * radius);
    }
    // The caption is not turned with the icon. When there is none its rectangle is null and adds
    // nothing to the union.
    const QRectF drawn = icon | QRectF(CaptionRect());
    // The anchor is rounded to a whole pixel, and a turned or scaled picture is smoothed into the pixels round it.
    return QRectF(anchor + drawn.topLeft() * scale, drawn.size() * scale).adjusted(-1, -1, 1, 1);
}

QSize TCvnObject::CaptionSize() const {
    // A default `QSize` is invalid, which marks the caption as not yet measured.
    if (!captionSize_.isValid()) {
        const QFontMetrics metrics(font_);
        captionSize_ = QSize(metrics.horizontalAdvance(caption_), metrics.height()) + CaptionRim;
    }
    return captionSize_;
}

QRect TCvnObject::CaptionRect() const {
    if (caption_.isEmpty() || captionPosition_ == TCaptionPosition::None) return {};
    const QRect icon = IconRect();
    const QSize size = CaptionSize();
    // Centred on the anchor first; the switch then moves it along one axis. `right()` and
    // `bottom()` are the last pixels inside, so with an icon from -16 to 15 a caption on the right
    // starts at 16.
    QRect rect(QPoint(-size.width() / 2, -size.height() / 2), size);
    switch (captionPosition_) {
        case TCaptionPosition::Right: rect.moveLeft(icon.right() + 1); break;
        case TCaptionPosition::Above: rect.moveBottom(icon.top() - 1); break;
        case TCaptionPosition::Left: rect.moveRight(icon.left() - 1); break;
        default: rect.moveTop(icon.bottom() + 1); break;
    }
    return rect;
}

// Made at `density` pixels to a screen pixel, so a caption of 42 by 15 at density 2 is an image of
// 84 by 30.
QImage TCvnObject::ComposeCaption(double density, DisplayMode mode) const {
    const QColor text = DrawnInk(fontColor_, TInkRole::Name, mode);
    QColor back = QColor::fromRgba(TransformColor(captionColor_.rgba(), mode));
    // A halo or box as light as the name, as white ones come out at dusk and by night, would hide it: it goes dark.
    if (mode != DisplayMode::Day && back.lightness() * 2 > text.lightness()) back = QColor(0, 0, 0, back.alpha());
    QImage image((CaptionSize() * density).expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    // Set before painting starts, so that font and text are laid out in screen pixels whatever the
    // density.
    image.setDevicePixelRatio(density);
    image.fill(captionStyle_ == TCaptionStyle::Box ? back : Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font_);
    DrawOutlinedText(painter, {}, caption_, text, captionStyle_ == TCaptionStyle::Outlined ? back : Qt::transparent);
    return image;
}

void TCvnObject::DrawScaled(QPainter& painter, const QPointF& anchor, double scale, DisplayMode mode) const {
    DrawIcon(painter, anchor, scale, mode);
    DrawCaption(painter, anchor, scale, mode);
}

TCvnObject::TTarget TCvnObject::TTarget::Of(const QPainter& painter, double scale) {
    // A page counts in screen pixels but is printed much finer.
    constexpr double PaperDensity = 4;
    // A scale of 1 gives 4 and a scale of 2 gives 8. From a scale of 4 on it stays at 16, which
    // bounds the size of the pictures.
    if (IsOnPaper(painter)) return {true, PaperDensity * std::min(scale, PaperDensity)};
    return {false, painter.device()->devicePixelRatioF() * scale};
}

void TCvnObject::DrawIcon(QPainter& painter, const QPointF& anchor, double scale, DisplayMode mode) const {
    DrawIcon(painter, anchor, scale, mode, TTarget::Of(painter, scale));
}

void TCvnObject::DrawIcon(QPainter& painter, const QPointF& anchor, double scale, DisplayMode mode,
                          const TTarget& target) const {
    if (icon_.isNull()) return;
    const QImage& picture = PreparedIcon(icon_, target.Density, mode, iconInk_);
    if (rotation_ == 0) return DrawPicture(painter, picture, anchor, IconRect(), scale, target.OnPaper);
    const TPainterState state(painter);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moved before it is turned, so that the icon turns about the anchor and not about the
    // painter's origin.
    painter.translate(anchor);
    painter.rotate(rotation_);
    // The exact size, not whole pixels: a turned picture is smoothed anyway.
    const QSizeF size = icon_.deviceIndependentSize() * scale;
    painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), picture);
}

void TCvnObject::DrawCaption(QPainter& painter, const QPointF& anchor, double scale, DisplayMode mode) const {
    DrawCaption(painter, anchor, scale, mode, TTarget::Of(painter, scale));
}

void TCvnObject::DrawCaption(QPainter& painter, const QPointF& anchor, double scale, DisplayMode mode,
                             const TTarget& target) const {
    const QRect rect = CaptionRect();
    if (rect.isEmpty()) return;
    const double density = target.Density;
    // One picture is kept, so drawing by turns at two densities or in two modes composes it each
    // time. The density already includes the scale, which needs no check of its own.
    if (captionImage_.isNull() || captionImage_.devicePixelRatio() != density || captionMode_ != mode) {
        captionImage_ = ComposeCaption(density, mode);
        captionMode_ = mode;
    }
    DrawPicture(painter, captionImage_, anchor, rect, scale, target.OnPaper);
}
