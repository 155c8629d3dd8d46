#pragma once

#include <QWidget>

class TForecastPlayer;

/// A marker for each step of a forecast, or for as many as fit. A click shows its step.
class TForecastStrip : public QWidget {
public:
    TForecastStrip(TForecastPlayer& player, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int MarkerCount() const;
    int StepOf(int marker) const;
    /// There must be markers.
    int MarkerAt(int x) const;

    TForecastPlayer& player_;
};
