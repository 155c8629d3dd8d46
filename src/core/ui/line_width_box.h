#pragma once

#include <QComboBox>

#include <optional>

/// Offers line widths in pixels, each with a sample.
class TLineWidthBox : public QComboBox {
public:
    TLineWidthBox(int thinnest, int thickest, QWidget* parent);

    int LineWidth() const { return currentData().toInt(); }
    void SetLineWidth(int width);
    void SetColor(const QColor& color);

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowSamples();

    std::optional<QColor> color_;
};
