#pragma once

#include <QLabel>

enum class Lamp { Off, Good, Best, Caution, Danger };

/// The colour of that meaning in the display mode in force.
QColor LampColor(Lamp lamp);

/// A line of text behind a coloured light.
class TStatusLamp : public QLabel {
    Q_OBJECT
public:
    explicit TStatusLamp(QWidget* parent);

    void Show(Lamp lamp, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Lamp lamp_ = Lamp::Off;
};
