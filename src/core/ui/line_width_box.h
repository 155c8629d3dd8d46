#pragma once

#include <QComboBox>

/// Offers line widths in pixels, each with a sample.
class TLineWidthBox : public QComboBox {
public:
    TLineWidthBox(int thinnest, int thickest, QWidget* parent);

    int LineWidth() const { return currentData().toInt(); }
    void SetLineWidth(int width);
    void SetColor(const QColor& color);
};
