#pragma once

#include <QToolButton>

/// Shows a colour and lets the user pick another.
class TColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit TColorButton(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);

signals:
    void ColorChanged(const QColor& color);

private:
    void ShowSwatch();

    QColor color_;
};
