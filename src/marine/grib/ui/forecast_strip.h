#pragma once

#include <QWidget>

#include <optional>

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
    int MarkerWidth() const;
    int StepOf(int marker) const;
    /// None beside the markers.
    std::optional<int> MarkerAt(int x) const;

    TForecastPlayer& player_;
};
