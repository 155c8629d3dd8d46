/*
 * Adds vessel traffic to the program: the received data, its serial input, a map layer, a
 * dashboard and the commands for them. Input feeds the traffic object, which the layer, the
 * dashboard and the map query share. The dashboard is costly and made on demand, so code that
 * needs it asks with Get, and code that must not create it asks with Made. The input opens once
 * all features have started and closes before they are destroyed.
 */
#include <QDockWidget>
#include <QEvent>
#include <QMenu>

#include "app/features/features.h"
#include "app/maps/map_opener.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "marine/ais/ais_input.h"
#include "marine/ais/ais_layer.h"
#include "marine/ais/ui/ais_dashboard.h"
#include "platform/clock.h"

namespace {

/// The numbers are stored.
enum class DashboardState { Hidden, Collapsed, Expanded };

const TSetting<DashboardState> AisDashboardState{"Dashboards", "AIS", DashboardState::Hidden};

/// Between removals of vessels that have fallen silent, which go on while the dashboard has never been opened.
constexpr std::chrono::seconds SilenceCheckInterval{2};

// Keeps a reference to the traffic, so it must be owned after it: the context destroys in the
// opposite order, and the timer then ends first.
struct TSilentVesselRemoval {
    explicit TSilentVesselRemoval(TCvnNmeaVdm& traffic) : Timer([&traffic] { traffic.RemoveStaleVessels(); }) {
        Timer.Start(SilenceCheckInterval);
    }
    TClockTimer Timer;
};

/// Runs `make` as the widget is first shown, whichever way: a command, the Dashboards menu or the stored state.
class TMakeOnShow : public QObject {
public:
    // The widget is the parent and deletes this object, so the caller keeps no pointer to it.
    TMakeOnShow(QWidget& widget, std::function<void()> make) : QObject(&widget), make_(std::move(make)) {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // The function is taken out before it runs, so it runs once only, even if making the
        // content shows the widget again. Returning false lets the widget handle the event as
        // usual.
        if (event->type() == QEvent::Show && make_) std::exchange(make_, {})();
        return false;
    }

private:
    std::function<void()> make_;
};

/// The dock takes its place among the others at the start; the dashboard in it, the costliest window of the start,
/// is made when it is first shown, however that comes.
QDockWidget& AddDashboard(AppContext& app, TCvnNmeaVdm& traffic, TAisInput& input) {
    QDockWidget& dock = *app.Window.AddDashboard("AisDashboard", Translate("Ais01230", "AIS Vessels"), nullptr,
                                                 Qt::BottomDockWidgetArea);
    // The frame has a caption bar of its own.
    dock.setTitleBarWidget(new QWidget(&dock));
    app.OwnWhenAsked<TAISDashFrame>([&app, &traffic, &input, dock = &dock]() -> TAISDashFrame& {
        auto& frame = app.Own<TAISDashFrame>(traffic, input);
        app.Window.SetDashboardContent(*dock, frame, Qt::BottomDockWidgetArea);
        // A child hidden on its own stays hidden when its dock is shown again. The frame is
        // therefore made visible inside the hidden dock, or the next opening could show an empty
        // one.
        QObject::connect(&frame, &TAISDashFrame::OnClose, dock, [dock, frame = &frame] {
            dock->hide();
            frame->show();
        });
        QObject::connect(&frame, &TAISDashFrame::OnShowPosition, dock, [&app](const TLatLong& position) {
            // The map opener is looked up when a position is asked for, so it need not exist yet
            // when this feature is added.
            ReportErrors([&] { app.Get<TMapOpener>().ShowPosition(position); });
        });
        return frame;
    });
    new TMakeOnShow(dock, [&app] { ReportErrors([&] { app.Get<TAISDashFrame>(); }); });
    app.On(&AppContext::Started, [&app, &dock] {
        const DashboardState state = AisDashboardState.Get();
        // A stored number outside the enumeration, such as 7, matches neither state and leaves the
        // dock hidden.
        const bool shown = state == DashboardState::Collapsed || state == DashboardState::Expanded;
        // Makes the dashboard before the dock appears, so it comes up already collapsed or
        // expanded.
        if (shown) app.Get<TAISDashFrame>().SetCollapsed(state == DashboardState::Collapsed);
        dock.setVisible(shown);
    });
    app.On(&AppContext::Closing, [&app, &dock] {
        // Made, not Get: closing the program must not build a dashboard just to read its state.
        const TAISDashFrame* frame = app.Made<TAISDashFrame>();
        const DashboardState shown =
            frame && frame->IsCollapsed() ? DashboardState::Collapsed : DashboardState::Expanded;
        // isHidden tells whether the dock itself was hidden; isVisible would also be false when
        // only the main window is not showing.
        AisDashboardState.Set(dock.isHidden() || !frame ? DashboardState::Hidden : shown);
    });
    return dock;
}

void AddQuery(AppContext& app, const std::function<void()>& present) {
    auto& view = app.Get<TCvnMap>();
    const auto& traffic = app.Get<TCvnNmeaVdm>();
    // Shared by the two lambdas below, which outlive this call: the position is noted as the menu
    // fills, because the mouse has moved on by the time a command is chosen.
    const auto pointer = std::make_shared<TLatLong>(InvalidLatLong);
    QObject::connect(&app.Get<TMapModes>(), &TMapModes::FillingMenu, &traffic,
                     [pointer](QMenu&, const TLatLong& position) { *pointer = position; });
    // The function is copied because the caller's own goes out of scope; the other names refer to
    // objects that the context owns.
    const auto query = [&, pointer, present] {
        app.Get<TAISDashFrame>().SelectVesselAt(*pointer, SearchDegreesPerPixel(view.Projection()), present);
    };
    app.Commands.Add(Menu::MapContext, "QueryAisTargets", Translate("Ais.Query", "Query AIS Targets"), query)
        .VisibleWhen([&] { return traffic.GetVesselCount() > 0; });
}

}  // namespace

// Needs the map, its modes, the port pool and the receiver to be provided already, since Get
// throws without them. Where AIS is switched off or charts are unsupported, nothing is created and
// no command appears.
void AddAis(AppContext& app) {
    if (!GetAppProfile().AisEnabled || !EncSupportEnabled()) return;
    auto& view = app.Get<TCvnMap>();
    auto& traffic = app.Own<TCvnNmeaVdm>();
    auto& input = app.Own<TAisInput>(traffic, app.Get<TCvnCommPool>(), app.Get<TGpsReceiver>());
    view.Layers().Add(app.Own<TAisLayer>(traffic));
    app.Own<TSilentVesselRemoval>(traffic);
    // AddDashboard runs once, as this lambda is built; calls and copies of it reuse the same dock.
    const auto present = [&app, &dock = AddDashboard(app, traffic, input)] {
        TAISDashFrame& frame = app.Get<TAISDashFrame>();
        dock.show();
        frame.Expand();
    };

    app.Commands.Add(Menu::Ais, "Ais", Translate("F0090040", "AIS..."), present).WithIcon(ToolIcon("ship"));
    // Makes the dashboard if need be but leaves the dock as it is, shown or hidden.
    app.Commands.Add(Menu::Ais, "AisPort", Translate("Ais01175", "Change Port") + "...",
                     [&app] { app.Get<TAISDashFrame>().ChangePort(); });
    app.Commands.Add(Menu::Settings, "AisSettings", Translate("F0090040", "AIS..."), [&app, present] {
        present();
        app.Get<TAISDashFrame>().ShowOptionsPage();
    });
    AddQuery(app, present);

    app.On(&AppContext::Started, [&] { input.Open(); });
    app.On(&AppContext::Closing, [&] { input.Close(); });
    app.On(&AppContext::SettingsChanged, [&app] {
        // A dashboard not made yet has nothing to refresh, and a change of settings is no reason
        // to make it.
        if (TAISDashFrame* frame = app.Made<TAISDashFrame>()) {
            frame->LoadOptionControls();
            frame->RefreshVesselList();
        }
    });
}
