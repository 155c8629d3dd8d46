#pragma once

#include <QWidget>

class QPainter;
class TTerrainScene;

/// A round instrument of the 3D window, drawn from the camera of the scene and again when the display mode changes.
class TInstrumentDial : public QWidget {
public:
    TInstrumentDial(TTerrainScene& scene, const QString& name, QWidget* parent);

protected:
    /// Readies the painter to draw about the middle of the dial.
    void Centre(QPainter& painter) const;

    TTerrainScene& scene_;
};

/// A compass rose turned by minus the heading, with a fixed arrow at the top.
class TCompassWidget : public TInstrumentDial {
public:
    TCompassWidget(TTerrainScene& scene, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

/// The artificial horizon: sky above, ground below, turned by the roll and moved by the pitch.
class THorizonWidget : public TInstrumentDial {
public:
    THorizonWidget(TTerrainScene& scene, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};
