/*
 * Supplies icons that are coloured when they are drawn, so that one QIcon stays right after the
 * palette or the display mode changes. One engine renders a named SVG resource in a palette
 * colour; the other passes a finished icon's picture through the mode's colour table. Both paint
 * by way of their pixmap method and keep results in the application-wide QPixmapCache. The keys
 * carry the colour or the mode, so a picture from before a change is not taken for a present one.
 */
#include "core/ui/icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "core/graphics/display_mode.h"

namespace {

/// Paints the picture that `pixmap` gives for the device's pixels.
class TPixmapIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The size is turned into device pixels first: a 16 by 16 rectangle at ratio 2 asks for a
        // 32 by 32 picture, which keeps it sharp.
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state));
    }
};

// Treats the SVG as a stencil: its shape counts, its own colours do not.
class TPaletteIconEngine : public TPixmapIconEngine {
public:
    explicit TPaletteIconEngine(QString name) : name_(std::move(name)) {}

    QIconEngine* clone() const override { return new TPaletteIconEngine(name_); }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QColor ink = Ink(mode, state);
        const QString key = QString("%1/%2/%3x%4").arg(name_, ink.name()).arg(size.width()).arg(size.height());
        QPixmap picture;
        // An empty size gives back a null pixmap without drawing or caching anything.
        if (!size.isEmpty() && !QPixmapCache::find(key, &picture)) {
            picture = Draw(size, ink);
            QPixmapCache::insert(key, picture);
        }
        return picture;
    }

private:
    static QColor Ink(QIcon::Mode mode, QIcon::State state) {
        const QPalette palette = QApplication::palette();
        if (mode == QIcon::Disabled) return palette.color(QPalette::Disabled, QPalette::ButtonText);
        if (mode == QIcon::Selected) return palette.color(QPalette::HighlightedText);
        return palette.color(state == QIcon::On ? QPalette::Link : QPalette::ButtonText);
    }

    QPixmap Draw(const QSize& size, const QColor& ink) const {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        QSvgRenderer drawing(":/icons/" + name_ + ".svg");
        drawing.setAspectRatioMode(Qt::KeepAspectRatio);
        drawing.render(&painter);
        // From here on painting keeps the alpha already there and replaces the colour, so the fill
        // tints the strokes, smooth edges included, and leaves the background transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(picture.rect(), ink);
        return picture;
    }

    QString name_;
};

/// Draws another icon through the colour transform of the display mode in force when it is drawn.
class TDisplayModeIconEngine : public TPixmapIconEngine {
public:
    explicit TDisplayModeIconEngine(QIcon icon) : icon_(std::move(icon)) {}

    QIconEngine* clone() const override { return new TDisplayModeIconEngine(icon_); }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const DisplayMode displayMode = GetDisplayMode();
        QPixmap picture = icon_.pixmap(size, mode, state);
        // By day the wrapped icon's picture goes out untouched and takes no second cache entry.
        if (displayMode == DisplayMode::Day || picture.isNull()) return picture;
        const QString key = QString("%1/%2/%3/%4/%5x%6")
                                .arg(int(displayMode))
                                .arg(icon_.cacheKey())
                                .arg(int(mode))
                                .arg(int(state))
                                .arg(picture.width())
                                .arg(picture.height());
        // A miss leaves `picture` as it was, so the code below still starts from the wrapped
        // icon's pixels.
        if (!QPixmapCache::find(key, &picture)) {
            QImage image = picture.toImage();
            ApplyColorLookupTable(image, displayMode);
            picture = QPixmap::fromImage(image);
            QPixmapCache::insert(key, picture);
        }
        return picture;
    }

    // The base engine would answer with the size asked for, but the wrapped icon may have nothing
    // that large.
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon_.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon_.availableSizes(mode, state);
    }

private:
    QIcon icon_;
};

}  // namespace

QIcon ToolIcon(const QString& name) {
    return QIcon(new TPaletteIconEngine(name));
}

QIcon FollowingDisplayMode(const QIcon& icon) {
    // Wrapping a null icon would make it stop counting as null for callers that test it.
    return icon.isNull() ? icon : QIcon(new TDisplayModeIconEngine(icon));
}

QIcon WaypointIcon() {
    return ToolIcon("map-pin");
}

QIcon RouteIcon() {
    return ToolIcon("route");
}

QIcon TrackIcon() {
    return ToolIcon("footprints");
}
