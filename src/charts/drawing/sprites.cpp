/*
 * Draws chart symbols and label texts into transparent images and keeps them for reuse. Prepare
 * sets the colour table and zoom that Symbol and Text draw with, so it has to be called before
 * them whenever either changes. Symbol and Text look a sprite up and draw it on a miss. Both kinds
 * are drawn on a canvas with room to spare, then cropped to their ink and given the offset that
 * puts the crop in its place.
 */
#include "charts/drawing/sprites.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSvgRenderer>

#include "charts/presentation/symbols.h"
#include "platform/numbers.h"

namespace {

// Checked only in Prepare, for both tables together, so the count can pass it between two calls.
constexpr qsizetype MostSprites = 4000;
constexpr qsizetype LongestText = 60;
constexpr double DecimetreSize = 0.78;
constexpr double DecimetreDrop = 0.22;
constexpr double HaloOpacity = 0.6;

struct TTextLook {
    EncColour Colour;
    int PixelSize;
    QFont::Weight Weight;
    bool Italic;
    bool Halo;
};

/// In the order of `EncTextStyle`. As on paper, what belongs to the water slopes.
constexpr TTextLook TextLooks[] = {
    {EncColour::FaintInk, 11, QFont::Normal, true, false},   // Sounding
    {EncColour::Ink, 12, QFont::Bold, true, false},          // ShoalSounding
    {EncColour::FaintInk, 9, QFont::Normal, false, true},    // Contour
    {EncColour::Ink, 11, QFont::Normal, false, true},        // Aid
    {EncColour::FaintInk, 10, QFont::Normal, false, false},  // Note
    {EncColour::Magenta, 11, QFont::Normal, true, true},     // Regulation
    {EncColour::LandText, 12, QFont::Normal, false, true},   // Place
    {EncColour::LandText, 13, QFont::Bold, false, true},     // Town
    {EncColour::WaterText, 13, QFont::Normal, true, true},   // Water
};

QImage ClearImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Finds the smallest rectangle around the pixels that are not fully transparent, which are the
// nonzero ones in this premultiplied format. A row of 10 pixels with ink from 3 to 6 ends with
// left 3 and right 7, and adds 4 pixels. Without ink the result is null, and QImage::copy then
// takes the whole image.
QRect InkedPart(const QImage& image) {
    QRect inked;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int left = 0;
        int right = image.width();
        while (left < right && row[left] == 0) ++left;
        while (left < right && row[right - 1] == 0) --right;
        if (left < right) inked |= QRect(left, y, right - left, 1);
    }
    return inked;
}

TEncSprite DrawSymbol(const QString& svg, EncColourTable table, double zoom) {
    const QString document = QString(
                                 "<svg xmlns='http://www.w3.org/2000/svg' viewBox='-%1 -%1 %2 %2'>"
                                 "<g fill='none' stroke='$ink' stroke-width='1.1' stroke-linecap='round' "
                                 "stroke-linejoin='round'>%3</g></svg>")
                                 .arg(EncSymbolReach)
                                 .arg(2 * EncSymbolReach)
                                 .arg(svg);
    // Rounded up so that the full reach fits. The charted position lies at (reach, reach): if
    // reach is 20 and the ink starts at (7, 5), the offset is (-13, -15).
    const int reach = Ceil(EncSymbolReach * zoom);
    QImage image = ClearImage({2 * reach, 2 * reach});
    {
        QPainter painter(&image);
        // The position is the middle of a pixel, so that thin strokes through it are sharp.
        QSvgRenderer(ResolveEncColours(document, table).toUtf8())
            .render(&painter, QRectF(image.rect()).translated(0.5, 0.5));
    }
    const QRect inked = InkedPart(image);
    return {image.copy(inked), inked.topLeft() - QPoint(reach, reach)};
}

QImage WithHalo(const QImage& letters, const QColor& colour, int width) {
    QImage halo = ClearImage(letters.size());
    QPainter painter(&halo);
    for (const int x : {-width, 0, width}) {
        for (const int y : {-width, 0, width}) painter.drawImage(x, y, letters);
    }
    QColor tint = colour;
    tint.setAlphaF(HaloOpacity);
    // SourceIn keeps the shape of the nine shifted copies and replaces their colour, so overlaps
    // do not become denser than the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(halo.rect(), tint);
    // Under SourceIn the letters would wipe out the halo around them.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, letters);
    painter.end();
    return halo;
}

/// A sounding has its decimetres small and low, and is underlined when it dries.
TEncSprite DrawText(const TEncLabel& label, EncColourTable table, double zoom) {
    const TTextLook& look = TextLooks[static_cast<int>(label.Style)];
    const bool isSounding = label.Style <= EncTextStyle::ShoalSounding;
    // A sounding of "-1.4" gives "1" here and "4" as its decimetres; the minus sign becomes the
    // underline.
    const QString text = isSounding ? label.Text.section('.', 0, 0).remove('-') : label.Text.left(LongestText);
    const QString decimetres = isSounding ? label.Text.section('.', 1) : QString();

    QFont font;
    font.setFamilies({"Noto Sans", "DejaVu Sans"});
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    font.setPixelSize(std::max(1, Round(look.PixelSize * zoom)));
    font.setWeight(look.Weight);
    font.setItalic(look.Italic);
    QFont small = font;
    small.setPixelSize(std::max(1, Round(font.pixelSize() * DecimetreSize)));
    // Set after `small` is copied, so that the decimetres are not underlined.
    font.setUnderline(isSounding && label.Text.startsWith('-'));

    const int em = font.pixelSize();
    const int width = QFontMetrics(font).horizontalAdvance(text);
    const QPoint start(em / 2, em * 3 / 2);
    QImage image = ClearImage({width + 2 * em, em * 5 / 2});
    {
        QPainter painter(&image);
        painter.setPen(EncColourOf(look.Colour, table));
        painter.setFont(font);
        painter.drawText(start, text);
        painter.setFont(small);
        painter.drawText(start + QPoint(width, Round(em * DecimetreDrop)), decimetres);
    }
    // Comes before the crop, so that the halo counts as ink.
    if (look.Halo) image = WithHalo(image, EncColourOf(EncColour::Halo, table), Ceil(zoom));
    const QRect inked = InkedPart(image);
    return {image.copy(inked), QPoint(-inked.width() / 2, -inked.height() / 2)};
}

}  // namespace

void TEncSprites::Prepare(EncColourTable table, double zoom) {
    // The keys of the tables hold neither colour table nor zoom, so a change of either must empty
    // both.
    if (table == table_ && zoom == zoom_ && symbols_.size() + texts_.size() < MostSprites) return;
    table_ = table;
    zoom_ = zoom;
    symbols_.clear();
    texts_.clear();
}

TEncSprite TEncSprites::Symbol(const QString& svg) {
    TEncSprite& sprite = symbols_[svg];
    // A null image marks an entry that the lookup has just inserted.
    if (sprite.Image.isNull()) sprite = DrawSymbol(svg, table_, zoom_);
    return sprite;
}

TEncSprite TEncSprites::Text(const TEncLabel& label) {
    TEncSprite& sprite = texts_[{label.Text, static_cast<int>(label.Style)}];
    if (sprite.Image.isNull()) sprite = DrawText(label, table_, zoom_);
    return sprite;
}
