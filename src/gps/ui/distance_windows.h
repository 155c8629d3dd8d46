#pragma once

#include "core/ui/dialog.h"
#include "gps/gps_receiver.h"

class QLabel;
class TReadout;

/// Works out the distance and the bearings between two positions.
class TDistanceForm : public TToolWindow {
    Q_OBJECT
public:
    TDistanceForm(const TGpsReceiver& receiver, QWidget* parent);
};

/// Works out where a bearing and a distance lead.
class TDestinationForm : public TToolWindow {
    Q_OBJECT
public:
    TDestinationForm(const TGpsReceiver& receiver, QWidget* parent);
};

/// Shows what is being measured on the map.
class TDistForm : public TToolWindow {
    Q_OBJECT
public:
    explicit TDistForm(QWidget* parent);

    /// The start of the line. Set it before the bearing, whose variation is taken there.
    void SetLocation(const TLatLong& position);
    void SetDistance(double metres);
    void SetBearing(double degrees);

private:
    TLatLong position_;
    TReadout* location_;
    TReadout* distance_;
    TReadout* bearing_;
};

inline const TSetting<bool> CursorWindow{"Preferences", "Cursor Window", false};

/// The pop-up beside the pointer: where it points, and how far that is from the vessel. Only with `CursorWindow`.
class TCvnLocForm : public QWidget {
    Q_OBJECT
public:
    TCvnLocForm(const TGpsReceiver& receiver, QWidget* parent);

    // These show with the next `SetCursorLocation`.
    QString AltitudeText;
    QString Extra1Text;
    QString Extra2Text;
    /// How long the pointer must rest; 0 shows at once.
    std::chrono::milliseconds ShowDelay{300};
    void SetFontColor(const QColor& color);

    void SetCursorLocation(const TLatLong& position, const QPoint& screenPoint);
    /// Install it on the map, and the pop-up goes away when the pointer leaves or clicks.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Dismiss();
    void Appear();

    const TGpsReceiver& receiver_;
    QLabel* label_;
    TLatLong position_;
    QPoint screenPoint_;
    TClockTimer delayTimer_{[this] { Appear(); }};
};
