#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>

#include <set>

#include "app/features/features.h"
#include "app/main_window.h"
#include "app/maps/map_opener.h"
#include "app/maps/modal_wait.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "gps/gps_receiver.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "online/maps/map_links.h"
#include "online/maps/marrowby_settings.h"
#include "online/maps/online_products.h"
#include "online/maps/ui/marrowby_map.h"
#include "online/maps/ui/marrowby_setup_dialog.h"
#include "online/service/map_products.h"
#include "online/service/products/chart_products.h"
#include "online/service/quenlink_protocol.h"
#include "platform/clock.h"
#include "platform/settings.h"

// All that the program knows of the online topographic maps is said here.

namespace {

/// The product that the user picks, preset to the one at `position`; 0 when cancelled.
int ChooseProduct(QWidget* parent, const TLatLong& position) {
    TDialog dialog(parent, "OnlineProductDialog", Translate("OnlineMaps.OpenTitle", "Open Online Map"));
    auto* products = Make<QComboBox>(&dialog, "OnlineProductBox");
    for (int product = 1; product <= 4; ++product) products->addItem(ProductName(product), product);
    const int here = FindMarrowbyProductAt(position.Latitude, position.Longitude);
    if (here > 0) products->setCurrentIndex(here - 1);
    dialog.AddForm()->addRow(Translate("OnlineMaps.MapLabel", "Map:"), products);
    return dialog.Execute() ? products->currentData().toInt() : 0;
}

/// Tells the user when no link of the product is known or coming: nothing would be fetched. Where the exchange service
/// is set, the opened map asks the user's account for its links instead.
void WarnWithoutLinks(int product) {
    const auto& links = TMarrowbyLink::Instance();
    if (links.HasLinks(ProductCode(product)) || links.IsFetching()) return;
    if (GetAppProfile().ShowQuenlink && !GetQuenlinkBaseUrl().isEmpty()) return;
    if (LoadMarrowbySettings().Offline) return;
    ShowInformationBox(Translate("OnlineMaps.NoLinks",
                                 "No address of the online map service is set, so only tiles that are already in the "
                                 "cache are shown."));
}

/// Warns weekly in the last weeks of the user's access to the product, daily in its last week.
void WarnOfExpiry(int product) {
    int daysLeft = 0;
    if (!TMarrowbyLink::Instance().NeedsExpiryNotice(ProductCode(product), daysLeft, int(NowLocal()))) return;
    ShowInformationBox(
        daysLeft > 0 ? Translate("OnlineMaps.Expires", "Your access to the %1 ends in %2 days.")
                           .arg(ProductName(product))
                           .arg(daysLeft)
                     : Translate("OnlineMaps.Expired", "Your access to the %1 has ended.").arg(ProductName(product)));
}

void OpenOnlineMap(TCvnMap& view, int product, const TLatLong& position) {
    // Asks, in the offline mode, whether to go online; the links that it cannot make ready the map asks the account
    // for once it has opened.
    PrepareOnlineMapLink(ProductName(product));
    WarnWithoutLinks(product);
    WarnOfExpiry(product);
    TMapSource source{.Path = ProductMapId(product)};
    // Elsewhere the product opens at its home position.
    if (IsValidLatLong(position) && FindMarrowbyProductAt(position.Latitude, position.Longitude) == product) {
        source.Position = position;
    }
    view.OpenMap(source);
}

TLatLong WhereTheUserIs(AppContext& app, TCvnMap& view) {
    const auto& receiver = app.Get<TGpsReceiver>();
    if (receiver.IsFixValid()) return receiver.Fix().Location;
    return view.HasMap() ? view.GetCenter() : InvalidLatLong;
}

/// Offers the online map once a run for each product whose link is known, where the GPS position lies on no map
/// that is shown. Asked after the other handlers of the fix, which may open a map of the library there.
void OfferWhereNoMapCovers(AppContext& app, TCvnMap& view) {
    auto& receiver = app.Get<TGpsReceiver>();
    auto offered = std::make_shared<std::set<int>>();
    const auto offer = [&view, &receiver, offered] {
        if (!GetMarrowbyAutoload() || !receiver.IsFixValid() || view.HostAs<TMarrowbyMap>()) return;
        const TLatLong position = receiver.Fix().Location;
        // The outline of the world is too coarse to count as a map of the place.
        const bool world = view.GetMapFileName().compare("WORLDMAP:", Qt::CaseInsensitive) == 0;
        if (view.HasMap() && !world && view.IsPositionOnMap(position)) return;
        const int product = FindMarrowbyProductAt(position.Latitude, position.Longitude);
        if (product == 0 || !TMarrowbyLink::Instance().HasLinks(ProductCode(product))) return;
        if (!offered->insert(product).second) return;
        ReportErrors([&] {
            if (ExecuteAvailableDialog(&view, ProductName(product))) OpenOnlineMap(view, product, position);
        });
    };
    // The offer opens a map in place of the one shown, which a modal window may be working on: it waits for the
    // window to close, and looks at the boat's position then.
    auto wait = std::make_shared<TModalWait>();
    QObject::connect(&receiver, &TFixSource::OnLocationChanged, &view, [&view, offer, wait] {
        QTimer::singleShot(0, &view, [offer, wait] {
            if (!wait->IsWaiting()) wait->Run(offer);
        });
    });
}

/// Runs `show` as the window is about to show, before those that listen for its showing.
class TBeforeShowing : public QObject {
public:
    TBeforeShowing(QWidget& window, std::function<void()> show) : QObject(&window), show_(std::move(show)) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Show) show_();
        return false;
    }

private:
    std::function<void()> show_;
};

/// The four entries of the online maps are generated ones of the library, made again with the others after each load
/// and change, in the editions that keep the standard entries and have the online maps. When one of them needed a
/// folder of its own, the library shows the online folder: at once while it is on show, else as it next shows unless
/// another folder was chosen meanwhile, so that maps added from the menus before still go to their own folders.
void KeepOnlineEntries(AppContext& app) {
    const TAppProfile& profile = GetAppProfile();
    if (!profile.HasWorldMap() || !profile.HasOnlineMaps()) return;
    auto& library = app.Get<TMapLibrary>();
    auto& window = app.Get<TCvnLibForm>();
    const auto pending = std::make_shared<bool>(false);
    const auto dialogPanel = std::make_shared<QPointer<TMapLibraryPanel>>();
    const auto showPending = [&library, pending] {
        TFolder* online = library.FindFolder("\\" + OnlineFolderName());
        if (std::exchange(*pending, false) && online) library.SetCurrentFolder(*online);
    };
    const auto refresh = [&library, &window, pending, dialogPanel, showPending] {
        static bool refreshing = false;
        if (std::exchange(refreshing, true)) return;
        const auto done = qScopeGuard([] { refreshing = false; });
        ReportErrors([&] { *pending = AddOnlineTopoEntries(library) || *pending; });
        if (window.isVisible() || (*dialogPanel && (*dialogPanel)->isVisible())) showPending();
    };
    QObject::connect(&library, &TMapLibrary::OnLibraryChanged, &app.Window, refresh);
    app.On(&AppContext::Started, refresh);
    // A folder chosen meanwhile, by the user or a command, is the one to show.
    QObject::connect(&library, &TMapLibrary::CurrentFolderChanged, &window, [pending] { *pending = false; });
    new TBeforeShowing(window, showPending);
    QObject::connect(&app, &AppContext::MapLibraryPanelMade, &window,
                     [dialogPanel, showPending](TMapLibraryPanel& panel) {
                         *dialogPanel = &panel;
                         showPending();
                     });
}

void RememberOnlineView(AppContext& app, const TCvnMap& view) {
    if (auto* library = app.Find<TMapLibrary>(); library && view.HostAs<TMarrowbyMap>())
        RememberViewInLibrary(*library, view);
}

}  // namespace

void AddOnlineMaps(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    auto& kinds = app.Get<TMapKinds>();
    auto* status = Make<QLabel>(&app.Window, "OnlineMapStatus");
    status->hide();
    app.Window.statusBar()->addPermanentWidget(status);
    const auto makeMap = [&app, status]() -> std::unique_ptr<TMapHost> {
        auto map = std::make_unique<TMarrowbyMap>();
        // At the finest level Zoom In can do nothing more.
        QObject::connect(map.get(), &TMarrowbyMap::OnZoomInAllowed, &app.Commands, &TCommandRegistry::Refresh);
        // Loading shows in the status bar: tiles drawn of the view's cells.
        auto progress = std::make_shared<std::pair<int, int>>();
        QObject::connect(map.get(), &TMarrowbyMap::OnLoadStart, status, [status, progress](int cells) {
            *progress = {0, cells};
            status->setText(Translate("OnlineMaps.Loading", "Loading online map: %1 of %2").arg(0).arg(cells));
            status->show();
        });
        QObject::connect(map.get(), &TMarrowbyMap::OnLoadProgress, status, [status, progress](int cells) {
            progress->first = std::min(progress->first + cells, progress->second);
            status->setText(Translate("OnlineMaps.Loading", "Loading online map: %1 of %2")
                                .arg(progress->first)
                                .arg(progress->second));
        });
        QObject::connect(map.get(), &TMarrowbyMap::OnLoadDone, status, [status] { status->hide(); });
        QObject::connect(map.get(), &TMarrowbyMap::OnLoadReset, status, [status] { status->hide(); });
        // Zooming out past the coarsest level, or asking for the whole map, shows the world.
        QObject::connect(map.get(), &TMarrowbyMap::OnShowWorldMap, &app, [&app] {
            if (app.Commands.Find("WorldMap")) app.Commands.Run("WorldMap");
        });
        return map;
    };
    for (int product = 1; product <= 4; ++product) kinds.AddPseudoPath(ProductMapId(product), makeMap);

    auto& links = TMarrowbyLink::Instance();
    QObject::connect(&links, &TMarrowbyLink::LinksLoaded, &view, [&view](bool loaded) {
        if (auto* map = view.HostAs<TMarrowbyMap>(); map && loaded) map->ApplySettings(true);
    });
    app.On(&AppContext::Closing, [&links] { links.Stop(); });
    app.On(&AppContext::Started, [&links] {
        if (const QString url = MarrowbyLinkDocumentUrl(); !url.isEmpty()) links.FetchLinks(QUrl(url));
    });

    app.Commands
        .Add(Menu::Maps, "OnlineMaps", Translate("OnlineMaps.Open", "Online &Topo Map..."),
             [&app, &view] {
                 const TLatLong position = WhereTheUserIs(app, view);
                 if (const int product = ChooseProduct(&app.Window, position)) OpenOnlineMap(view, product, position);
             })
        .WithIcon(ToolIcon("globe"));
    app.Commands
        .Add(Menu::Maps, "OnlineOffline", Translate("OnlineMaps.Offline", "&Work Offline"),
             [&view] {
                 TMarrowbySettings settings = LoadMarrowbySettings();
                 settings.Offline = !settings.Offline;
                 SaveMarrowbySettings(settings);
                 if (auto* map = view.HostAs<TMarrowbyMap>()) map->SetOffline(settings.Offline);
             })
        .CheckedWhen([] { return LoadMarrowbySettings().Offline; });
    app.Commands.Add(Menu::Maps, "OnlineMapSettings", Translate("OnlineMaps.Settings", "Online M&ap Settings..."),
                     [&view] {
                         if (auto* map = view.HostAs<TMarrowbyMap>()) return map->ShowMapSettings();
                         TMarrowbySettings settings = LoadMarrowbySettings();
                         if (ExecuteSetupDialog(&view, settings) != 0) SaveMarrowbySettings(settings);
                     });
    OfferWhereNoMapCovers(app, view);
    KeepOnlineEntries(app);
    QObject::connect(&view, &TCvnMap::OnCoverageChange, &app, [&app, &view] { RememberOnlineView(app, view); });
    QObject::connect(&view, &TCvnMap::OnMapTypeChanging, &app, [&app, &view] { RememberOnlineView(app, view); });
}
