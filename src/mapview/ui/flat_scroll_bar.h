#pragma once

#include <QScrollBar>

/// A scroll bar in flat colours. It is painted with every frame of a pan, where the style's gradients would cost more
/// than the map does.
class TFlatScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};
