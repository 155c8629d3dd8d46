#include "app/features/features.h"
#include "app/instance.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/edge_snap.h"
#include "core/ui/icons.h"
#include "gps/ui/dgps_dialog.h"
#include "gps/ui/gps_window.h"
#include "gps/ui/side_frames.h"

namespace {

void ChooseDgpsSource(QWidget& parent, TDgpsClient& dgps) {
    if (TDGPSDlg(&parent).Execute() && (dgps.IsWanted() || DgpsConnectOnStartup.Get())) dgps.Connect();
}

/// Another program of the user hands the receiver's driver NMEA text here, as if its port had heard it. The running
/// program only listens.
void TakeNmeaFromOtherPrograms(QWidget& window, TGpsReceiver& receiver) {
    constexpr int longestText = 255;  // characters
    auto* channel = new TRequestChannel(NmeaChannelName, &window);
    QObject::connect(channel, &TRequestChannel::Received, channel, [&receiver](int, const QByteArray& text) {
        // A message whose text did not come through still tells the driver so.
        receiver.Driver().Receive(text.isEmpty() ? QByteArray("Communication Error") : text.left(longestText));
    });
    channel->Listen();
}

}  // namespace

/// The receiver exists in every edition, so that others can connect to it; without GPS it is never opened.
void AddGps(AppContext& app) {
    auto& receiver = app.Own<TGpsReceiver>(app.Own<TCvnCommPool>());
    if (!GetAppProfile().GpsEnabled) return;
    auto& window = app.Own<TCvnGPSForm>(receiver, &app.Window);
    TakeNmeaFromOtherPrograms(window, receiver);
    SnapToScreenEdges(window);
    auto& brief = app.Own<TBriefGPSForm>(receiver, &app.Window);
    app.Window.AddDashboard("GpsDashboard", Translate("Gps.Title", "GPS"),
                            Make<TGpsInfoFrame>(&app.Window, "GpsInfoFrame", receiver), DashboardLook::Shown);

    app.Commands.Add(Menu::Navigate, "Gps", Translate("Gps.Command", "&GPS"), [&] { window.ShowPositionPage(); })
        .WithIcon(ToolIcon("satellite"));
    app.Commands.Add(Menu::Navigate, "BriefGps", Translate("Gps.BriefCommand", "&Brief GPS"), [&] { brief.Present(); });
    app.Commands.Add(Menu::Settings, "GpsSettings", Translate("Gps.SettingsCommand", "&GPS..."),
                     [&] { window.ShowModelPage(); });
    app.Commands.Add(Menu::Settings, "Dgps", Translate("Dgps.Command", "&DGPS..."),
                     [&] { ChooseDgpsSource(app.Window, receiver.Dgps()); });

    app.On(&AppContext::Started, [&] {
        receiver.OpenConnection();
        if (DgpsConnectOnStartup.Get() && !DgpsHost.Get().isEmpty()) receiver.Dgps().Connect();
    });
    app.On(&AppContext::SettingsChanged, [&] { receiver.ApplySettings(); });
    app.On(&AppContext::DevicesChanged, [&] { receiver.DevicesChanged(); });
    app.On(&AppContext::Closing, [&] {
        receiver.Dgps().Disconnect();
        receiver.CloseConnection();
    });
}
