#pragma once

#include <QHash>
#include <QImage>

#include "charts/presentation/feature_style.h"

struct TEncSprite {
    QImage Image;
    /// Of the picture's corner from the charted position, or from the middle of a text.
    QPoint Offset;

    QRect RectAt(const QPointF& position) const { return {position.toPoint() + Offset, Image.size()}; }
};

/// Symbols and texts, each drawn once for a colour table and a resolution and then only copied.
class TEncSprites {
public:
    /// `zoom` is the number of device pixels to a pixel of the presentation.
    void Prepare(EncColourTable table, double zoom);

    TEncSprite Symbol(const QString& svg);
    TEncSprite Text(const TEncLabel& label);

private:
    EncColourTable table_ = EncColourTable::DayBright;
    double zoom_ = 1;
    QHash<QString, TEncSprite> symbols_;
    QHash<std::pair<QString, int>, TEncSprite> texts_;
};
