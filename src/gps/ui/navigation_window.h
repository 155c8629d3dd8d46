#pragma once

#include "core/ui/dialog.h"
#include "core/ui/sound.h"
#include "gps/navigation/nmea_output.h"
#include "gps/ui/controls.h"
#include "gps/ui/instruments/status_lamp.h"

class QTreeWidget;
class TReadout;

/// The view of the navigator and of the NMEA output. It also gives the notice of arrival.
class TCvnNavForm : public TToolWindow {
    Q_OBJECT
public:
    TCvnNavForm(const TGpsReceiver& receiver, TNavigator& navigator, TNmeaOutput& output, QWidget* parent);

    // Each button is disabled while its chooser is not set.
    std::function<std::optional<TLegEnd>(QWidget* parent)> ChooseWaypoint;
    TRouteChooser ChooseRoute;

    /// Starts to navigate along the route and presents the window.
    void SetRoute(const QString& name, const TCvnBaseRoute& route);

private:
    QWidget* BuildSteeringPage();
    QWidget* BuildRoutePage();
    QWidget* BuildOutputPage(TNmeaOutput& output);
    void Refresh();
    void UpdateRouteList();
    void AnnounceArrival(const TLegEnd& point, bool isLast);
    void AnnouncePassing(const TLegEnd& point, double distance);
    /// With the route defaults' switches for the notice of arrival.
    void Announce(Lamp lamp, const QString& text, AlertTone tone);

    const TGpsReceiver& receiver_;
    TNavigator& navigator_;
    TStatusLamp* fixStatus_;
    TStatusLamp* notice_;
    QTreeWidget* points_;
    QLabel* routeLabel_;
    QPushButton* waypointButton_;
    QPushButton* routeButton_;
    QPushButton* previousButton_;
    QPushButton* nextButton_;
    QPushButton* stopButton_;
    TClockTimer noticeTimer_;
};
