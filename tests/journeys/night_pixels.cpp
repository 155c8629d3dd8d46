/*
 * Finds the lightest red, green and blue that night drawing yields for a map, and reports the
 * pixels of a picture that exceed it. The channels are raised separately, so the ceiling may be a
 * colour that nothing draws: (90, 20, 0) and (10, 40, 0) give (90, 40, 0).
 */
#include "journeys/night_pixels.h"

#include <QColor>
#include <QPalette>

#include <algorithm>

#include "core/graphics/display_mode.h"
#include "core/ui/theme.h"
#include "marine/night_ink.h"

QRgb NightCeiling(const TMapProjection& map) {
    int red = 0, green = 0, blue = 0;
    const auto raise = [&](QRgb color) {
        red = std::max(red, qRed(color));
        green = std::max(green, qGreen(color));
        blue = std::max(blue, qBlue(color));
    };
    const QPalette palette = ThemePalette(DisplayMode::Night);
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        raise(palette.color(QPalette::Active, QPalette::ColorRole(role)).rgb());
    }
    // Steps of 15 take in both ends, as 17 * 15 = 255: 18 values a channel, 5832 colours.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                raise(TransformColor(qRgb(r, g, b), DisplayMode::Night));
                raise(LegibleInk(map, QColor(r, g, b)).rgb());
            }
        }
    }
    return qRgb(red, green, blue);
}

std::string BrightPixels(const QImage& picture, QRgb ceiling) {
    // In this format a pixel is one QRgb, which the cast of the scan line below relies on.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    int bright = 0;
    std::string first;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = row[x];
            if (qRed(pixel) <= qRed(ceiling) && qGreen(pixel) <= qGreen(ceiling) && qBlue(pixel) <= qBlue(ceiling)) {
                continue;
            }
            if (bright++ == 0) first = QString("(%1, %2) %3").arg(x).arg(y).arg(QColor(pixel).name()).toStdString();
        }
    }
    return bright == 0 ? std::string() : std::to_string(bright) + " bright pixels, the first at " + first;
}
