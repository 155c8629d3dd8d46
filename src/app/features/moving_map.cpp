#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

#include "app/features/features.h"
#include "app/frame/status_panes.h"
#include "app/maps/map_opener.h"
#include "app/vessel/anchor_circle.h"
#include "app/vessel/proximity_rings.h"
#include "app/vessel/vessel_follower.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/ui/sound.h"
#include "core/units/display_settings.h"
#include "geodesy/almanac/magnetic_model.h"
#include "geodesy/ui/plot_point_window.h"
#include "gps/gps_receiver.h"
#include "gps/gps_settings.h"
#include "gps/navigation/anchor_watch.h"
#include "gps/navigation/navigator.h"
#include "gps/ui/anchor_window.h"
#include "gps/ui/gps_window.h"
#include "libraries/line_defaults.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/proximity_watch.h"
#include "libraries/waypoints/ui/select_icon_dialog.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/map_view.h"
#include "mapview/orientation.h"
#include "mapview/ui/plot_marker.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

/// What the track and the log imports store for a differential fix whose receiver gave no age of its correction.
constexpr int UnknownDifferentialAge = 255;

TCvnTrackPoint TrackPointOf(const TGpsReceiver& receiver) {
    const TGpsFix& fix = receiver.Fix();
    TCvnTrackPoint point{.RecordSize = sizeof(TCvnTrackPoint), .Location = fix.Location, .Time = fix.Time};
    if (fix.Status == GpsFixStatus::Differential) {
        point.Flags = TCvnTrackPoint::DifferentialFlag;
        const std::optional<double> age = receiver.DifferentialAge();
        point.DifferentialAge = static_cast<std::uint8_t>(age ? std::clamp(Round(*age), 0, UnknownDifferentialAge)
                                                              : UnknownDifferentialAge);
    }
    const auto depth = receiver.Depth();
    const auto altitude = !ReadsDepthSentences() ? receiver.Altitude() : depth ? std::optional(-*depth) : std::nullopt;
    point.Altitude = altitude.value_or(UnknownAltitude);
    point.Speed = fix.Speed;
    if (!point.HasTime()) point.Time = NowUtc();
    return point;
}

void LogFixes(AppContext& app, const TGpsReceiver& receiver) {
    auto& tracks = app.Get<TTrackLibrary>();
    QObject::connect(&receiver, &TFixSource::OnLocationChanged, &tracks, [&, newSegment = true]() mutable {
        TCvnTrackPoint point = TrackPointOf(receiver);
        // No line is drawn over the stretch that went unrecorded: the first fix logged after it starts a segment,
        // also when the fixes before it came too close to the last point to be logged.
        point.SetStartsSegment(newSegment || !TrackDefaults::Record.Get());
        newSegment = !tracks.AddLiveFix(point) && point.StartsSegment();
    });
}

void WatchWaypoints(AppContext& app, const TGpsReceiver& receiver) {
    auto& watch = app.Get<TProximityWatch>();
    app.Get<TCvnMap>().Layers().Add(app.Own<TProximityRings>(watch));
    QObject::connect(&receiver, &TFixSource::OnLocationChanged, &watch,
                     [&] { watch.CheckProximityAlarms(receiver.Fix().Location, receiver.Fix().Course); });
    QObject::connect(&receiver, &TGpsReceiver::OnStateChanged, &watch, [&] {
        if (!receiver.IsFixValid()) watch.LoseFix();
    });
    QObject::connect(&receiver, &TGpsReceiver::OnConnectionChanged, &watch, [&] {
        if (!receiver.IsConnected()) watch.ForgetPosition();
    });
}

void FollowVariation(AppContext& app, const TGpsReceiver& receiver) {
    QObject::connect(&receiver, &TFixSource::OnLocationChanged, &app, [&] {
        if (VariationMode.Get() != TVariationMode::Automatic) return;
        // To a hundredth of a degree, so that not every fix changes the stored settings.
        UserVariation.Set(Round(GetMagneticVariation(receiver.Fix().Location) * 100) / 100.0);
    });
    QObject::connect(&receiver, &TFixSource::OnMagneticVariationChanged, &app, [&] {
        if (VariationMode.Get() == TVariationMode::FromGps) UserVariation.Set(receiver.Fix().MagneticVariation);
    });
}

void TurnMap(AppContext& app, const TGpsReceiver& receiver) {
    auto& orientation = app.Get<TMapOrientation>();
    auto& navigator = app.Get<TNavigator>();
    QObject::connect(&receiver, &TFixSource::OnLocationChanged, &orientation,
                     [&] { orientation.SetCourse(receiver.Fix().Course); });
    QObject::connect(&navigator, &TNavigator::OnSteering, &orientation, [&] {
        if (navigator.Steering()) orientation.SetRouteBearing(navigator.Steering()->LegBearing);
    });
}

/// The window's title names what the icon marks. A marker carries no caption, and its preview shows none.
std::optional<QString> ChooseMarkerIcon(QWidget* parent, const QString& title, const QString& current) {
    TSelectIconDlg dialog(parent, title, {.IconName = current, .CaptionPosition = 0}, TSelectIconDlg::Purpose::Marker);
    return dialog.Execute() ? std::optional(dialog.Look().IconName) : std::nullopt;
}

void AddCentring(AppContext& app, TVesselFollower& follower) {
    const auto add = [&](CentreOn what, const QString& id, const QString& caption, const QIcon& icon) {
        const auto toggle = [&follower, what] {
            follower.SetCentring(follower.Centring() == what ? CentreOn::Nothing : what);
        };
        app.Commands.Add(Menu::Navigate, id, caption, toggle).WithIcon(icon).CheckedWhen([&follower, what] {
            return follower.Centring() == what;
        });
    };
    const TAppProfile& profile = GetAppProfile();
    if (profile.GpsEnabled)
        add(CentreOn::Gps, "CenterGps", Translate("Center.Gps", "Center GPS"), ToolIcon("locate-fixed"));
    if (profile.ShowCenterTrack)
        add(CentreOn::Track, "CenterTrack", Translate("Center.Track", "Center Track"), ToolIcon("crosshair"));
    if (profile.ShowCenterRoute)
        add(CentreOn::Route, "CenterRoute", Translate("Center.Route", "Center Route"), ToolIcon("focus"));

    auto& view = app.Get<TCvnMap>();
    auto& tracks = app.Get<TTrackLibrary>();
    auto& routes = app.Get<TRouteLibrary>();
    auto& opener = app.Get<TMapOpener>();
    // A route keeps the detail that the user looks at; a track is shown on the most detailed map of its point.
    const auto show = [&](TLatLong position, bool keepResolution) {
        opener.LoadMapFor(position, keepResolution);
        view.KeepPositionInView(position);
    };
    QObject::connect(&tracks, &TTrackLibrary::OnPointPicked, &follower, [&, show] {
        const auto pick = tracks.Picked();
        if (pick && follower.Centring() == CentreOn::Track) show(pick->Track->GetPoint(pick->Index).Location, false);
    });
    QObject::connect(&routes, &TRouteLibrary::OnPointPicked, &follower, [&, show] {
        const auto pick = routes.Picked();
        if (pick && follower.Centring() == CentreOn::Route) show(pick->Point().Location(), true);
    });
    follower.LoadsMapFor = [&](const TLatLong& position) { return opener.LoadMapForFix(position); };
    // The next fix would take the view away from the point again. Centring on the chosen points of a route or a
    // track stays on.
    app.Get<TPlotMarker>().BeforePlot.push_back([&](const TLatLong&) {
        if (follower.Centring() == CentreOn::Gps) follower.SetCentring(CentreOn::Nothing);
    });
    // A plotted point, or one chosen in a list, is shown on a map that holds it.
    app.Get<TPlotMarker>().BeforePlot.push_back(
        [&opener](const TLatLong& position) { ReportErrors([&] { opener.OpenMapToShow(position); }); });
    opener.BeforeShowing = [&follower] { follower.SetCentring(CentreOn::Nothing); };
}

void AddFindMap(AppContext& app, TVesselFollower& follower) {
    const auto find = [&](const TLatLong& position) {
        follower.SetCentring(CentreOn::Nothing);
        ReportErrors([&] {
            if (app.Get<TMapOpener>().ChooseMapCoveringArea(position)) return;
            ShowInformationBox(Translate("MapLibrary.NoneThere", "The library has no map of this position."));
        });
    };
    app.WhenMade<TPlotPtForm>([&follower, find](TPlotPtForm& window) {
        QObject::connect(&window, &TPlotPtForm::OnFindMap, &follower, find);
    });
    QObject::connect(&app.Get<TCvnWPForm>(), &TCvnWPForm::OnFindMap, &follower,
                     [find](TCvnWP& waypoint) { find(TLatLong(waypoint.Location())); });
}

void AddManOverboard(AppContext& app, const TGpsReceiver& receiver) {
    const auto mark = [&] {
        auto& window = app.Get<TCvnWPForm>();
        window.SelectWaypoint(app.Get<TWaypointLibrary>().AddMobWaypoint(receiver.Fix().Location));
        // The mark, and the track that leads to it, must outlive a crash or a flat battery: they are written now,
        // not at the next timed save.
        emit app.SaveLibraries();
    };
    // An old position is better than none; before the first one there is nothing to mark.
    app.Commands.Add(Menu::Navigate, "ManOverboard", Translate("Mob.Command", "Man Overboard"), mark)
        .WithIcon(ToolIcon("life-buoy"))
        .WithShortcut(Qt::Key_F12)
        .EnabledWhen([&] { return receiver.FixAge().has_value(); })
        .setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(&receiver, &TGpsReceiver::OnStateChanged, &app.Commands, &TCommandRegistry::Refresh);
}

/// An alarm that the loudspeaker cannot sound is still shown, and the status bar names once each sound not heard. It
/// stays there, beside the chart, and stands in front of nothing.
/// A status pane that shows as much of its text as fits, ending in "…", and the whole text in its tool tip.
class TShortenedPane : public QLabel {
public:
    using QLabel::QLabel;

    void SetWholeText(const QString& text) {
        whole_ = text;
        setToolTip(text);
        Shorten();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Shorten();
    }

private:
    void Shorten() { setText(fontMetrics().elidedText(whole_, Qt::ElideRight, contentsRect().width())); }

    QString whole_;
};

void TellOfUnheardSounds(AppContext& app) {
    auto* pane = Make<TShortenedPane>(app.Window.statusBar(), "UnheardSoundsPane");
    MakeNotePane(*pane);
    // It takes what the other panes leave, as the status text does: the position, the datum and the time stay whole.
    pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pane->setMinimumWidth(1);
    app.Window.statusBar()->addPermanentWidget(pane, 1);
    // Under way the Navigation window or another tool window has the focus; the pane's tool tip, the only place where
    // its text is whole, shows all the same.
    app.Window.setAttribute(Qt::WA_AlwaysShowToolTips);
    SetSoundFailureHandler([pane = QPointer<TShortenedPane>(pane),
                            unheard = QStringList()](const QString& path) mutable {
        const QString name = QFileInfo(path).fileName();
        if (!pane || unheard.contains(name, Qt::CaseInsensitive)) return;
        unheard << name;
        const QString text = Format(
            Translate("Sound.Unheard", "Alarms are shown, but not heard: %s could not be played."), unheard.join(", "));
        pane->show();
        pane->SetWholeText(text);
    });
    app.On(&AppContext::Closing, [] { SetSoundFailureHandler({}); });
}

void ShowAnchorWatch(AppContext& app, const TAnchorWatch& watch) {
    app.Own<TAnchorCircle>(watch, app.Get<TCvnMap>());
    app.Get<TCvnAnchorForm>().ChooseIcon = [](QWidget* parent, const QString& current) {
        // Its title stands as it is, untranslated.
        return ChooseMarkerIcon(parent, "Anchor Display", current);
    };
    // The button blinks during an alarm, as commands are refreshed every second.
    app.Commands.Find("AnchorWatch")->CheckedWhen([&watch] {
        const bool evenSecond = Ticks() / std::chrono::seconds(1) % 2 == 0;
        return watch.GetWatchState() == WatchState::Armed || (watch.GetWatchState() == WatchState::Alarm && evenSecond);
    });
}

}  // namespace

void AddMovingMap(AppContext& app) {
    const auto& receiver = app.Get<TGpsReceiver>();
    auto& follower = app.Own<TVesselFollower>(receiver, app.Get<TCvnMap>());
    AddCentring(app, follower);
    AddFindMap(app, follower);
    if (!GetAppProfile().GpsEnabled) return;
    LogFixes(app, receiver);
    WatchWaypoints(app, receiver);
    TellOfUnheardSounds(app);
    FollowVariation(app, receiver);
    TurnMap(app, receiver);
    AddManOverboard(app, receiver);
    auto& gpsWindow = app.Get<TCvnGPSForm>();
    gpsWindow.ChooseIcon = [](QWidget* parent, const QString& current) {
        return ChooseMarkerIcon(parent, Translate("Gps.DisplayTitle", "GPS Display"), current);
    };
    QObject::connect(&gpsWindow, &TCvnGPSForm::OnDisplayChanged, &follower, &TVesselFollower::RefreshLook);
    if (const auto* watch = app.Find<TAnchorWatch>()) ShowAnchorWatch(app, *watch);
}
