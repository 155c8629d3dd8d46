#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "app/features/features.h"
#include "charts/cards/shown_chart.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/ui/prompts.h"
#include "libraries/libraries.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/ui/held_selection.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "maplibrary/library_file.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "online/maps/map_links.h"
#include "online/maps/online_products.h"
#include "online/maps/ui/marrowby_map.h"
#include "online/service/map_products.h"
#include "online/service/online_exchange.h"
#include "online/service/products/chart_products.h"
#include "online/service/products/pack_update.h"
#include "online/service/quenlink_protocol.h"
#include "online/service/ui/exchange_window.h"
#include "online/service/ui/product_dialogs.h"
#include "online/service/ui/services_dialog.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

template <class Item>
TExchangeData Selected(const std::vector<Item*>& items) {
    TExchangeData data;
    for (const Item* item : items) {
        const auto record = ToExchangeRecord(*item);
        if constexpr (std::is_same_v<decltype(record), const TCvnExchangeWaypoint>) {
            data.Waypoints.push_back(record);
        } else if constexpr (std::is_same_v<decltype(record), const TCvnExchangeRoute>) {
            data.Routes.push_back(record);
        } else {
            data.Tracks.push_back(record);
        }
    }
    return data;
}

/// The name under which a share goes up, whatever is shared.
const QString SharedFileName = "Corvane Facebook.kml";

/// Asks for a name and sends the data as a new online file.
void SendToService(QWidget* parent, const TExchangeData& data) {
    SendNewFileToQuenlink(parent, [&data](const QString& name) { return WriteOnlineFile(data, name); });
}

/// Shares the data on Facebook as a KMZ, with the comment that the user gives. Cancel sends nothing.
void ShareOnFacebook(QWidget* parent, const TExchangeData& data) {
    if (data.IsEmpty()) return;
    const QByteArray file = WriteOnlineFile(data, ChangeExtension(SharedFileName, ".kmz"));
    const auto comment = AskForText(parent, Translate("QUENLINK_00030", "Add Facebook Comment"),
                                    Translate("QUENLINK_00040", "Enter Comment:"), {});
    if (comment) SendStreamToQuenlink(parent, file, SharedFileName, *comment, true);
}

void OpenOnlineMap(AppContext& app, const QString& entry) {
    auto& library = app.Get<TMapLibrary>();
    const QString path = "\\" + OnlineFolderName() + "\\" + entry + "\\" + entry;
    if (!PrepareOnlineMapLink(entry)) {
        ShowWarningBox(Translate("MARROWBY_04090", "The account gives no map links for %1.").arg(entry));
        return;
    }
    // Its file name is the map kind's pseudo path, which no file stands behind.
    if (const TCvnMapInfo* map = library.FindMapByPath(path)) app.Get<TCvnMap>().OpenMap({.Path = map->FileName});
}

/// A product's maps are offered in the library window's modal pick, at the product's folder; the map picked there
/// opens.
void ShowLibraryFolders(AppContext& app, TMarrowbyInfoDialog& dialog) {
    dialog.ShowLibraryFolder = [&app](const QString& folder) { app.Get<TCvnLibForm>().SelectMapModalAt(folder); };
}

void ManageServices(AppContext& app) {
    TMarrowbyInfoDialog dialog(&app.Window);
    dialog.Mode = GetAppProfile().HasOnlineMaps() ? ServicesMode::ManageMaps : ServicesMode::Exchange;
    ShowLibraryFolders(app, dialog);
    if (!dialog.Execute()) return;
    if (dialog.Mode == ServicesMode::Exchange) {
        OpenOnlineExchange(&app.Window, app.Get<TLibraries>(), dialog.AccountEmail, dialog.AccountPassword);
    } else if (dialog.Mode == ServicesMode::OpenMap) {
        OpenOnlineMap(app, dialog.MapEntryName);
    }
}

/// The links of an online map come with the user's account. When the run knows none for the map that has opened, the
/// account is asked: at once with the remembered login, else in the services dialog, where the user may also choose
/// another map. The map then loads its view again from the links.
void TakeLinksFromAccount(AppContext& app, TMarrowbyMap& opened) {
    const QPointer<TMarrowbyMap> map = &opened;
    const QString code = ProductCode(map->Product());
    const TMarrowbyLink& links = TMarrowbyLink::Instance();
    if (links.HasLinks(code) || links.IsFetching() || map->IsOffline() || GetQuenlinkBaseUrl().isEmpty()) return;
    TMarrowbyInfoDialog dialog(&app.Window);
    dialog.Mode = ServicesMode::MapAboutToOpen;
    dialog.MapSetName = ProductName(map->Product());
    // Asked by the map, not by the user: once a product and run, after the notice, and as "Display Dialog" says.
    dialog.AutoShow = true;
    ShowLibraryFolders(app, dialog);
    const bool accepted = dialog.Execute();
    if (accepted && dialog.Mode == ServicesMode::OpenMap) return OpenOnlineMap(app, dialog.MapEntryName);
    if (map && links.HasLinks(code)) map->ApplySettings(true);
}

/// The user's own switch to the online mode brings up the services dialog in its map mode, even where it would not come
/// up by itself; once the user confirms it, the map loads its view from the product's links. Without an address of the
/// exchange service there is no account to ask, and the map goes on with the links it has.
void AskAccountForLinks(AppContext& app, TMarrowbyMap& switched) {
    const QPointer<TMarrowbyMap> map = &switched;
    if (TMarrowbyLink::Instance().IsFetching() || GetQuenlinkBaseUrl().isEmpty()) return;
    TMarrowbyInfoDialog dialog(&app.Window);
    dialog.Mode = ServicesMode::MapAboutToOpen;
    dialog.MapSetName = ProductName(map->Product());
    ShowLibraryFolders(app, dialog);
    if (!dialog.Execute()) return;
    if (dialog.Mode == ServicesMode::OpenMap) return OpenOnlineMap(app, dialog.MapEntryName);
    if (PrepareOnlineMapLink(dialog.MapSetName) && map) map->ApplySettings(true);
}

/// Each library window has the exchange in its tool bar, and its list's menu sends and shares: what is selected, and
/// where a window sends without a selection, what `all` gives.
void AddLibraryWindowCommands(AppContext& app) {
    auto& waypoints = app.Get<TCvnWPForm>();
    auto& routes = app.Get<TCvnRouteForm>();
    auto& tracks = app.Get<TGPSTrackForm>();
    const struct {
        Menu Window;
        QString Noun;
        QWidget* Parent;
        std::function<TExchangeData()> Data;
        std::function<TExchangeData()> All;
        QString ShareCaption;
    } windows[] = {
        {Menu::WaypointsWindow, "Waypoints", &waypoints, [&] { return Selected(waypoints.SelectedWaypoints()); },
         // The folder's tree when nothing is selected.
         [&] {
             auto& library = app.Get<TWaypointLibrary>();
             return Selected(library.AllItems(library.CurrentFolder()));
         },
         Translate("QUENLINK_00081", "&Share on Facebook")},
        {Menu::RoutesWindow,
         "Routes",
         &routes,
         [&] { return Selected(routes.SelectedRoutes()); },
         {},
         Translate("QUENLINK_00082", "Share on &Facebook")},
        {Menu::TracksWindow,
         "Tracks",
         &tracks,
         [&] { return Selected(tracks.SelectedTracks()); },
         {},
         Translate("QUENLINK_00083", "Share on Facebook")},
    };
    for (const auto& window : windows) {
        app.Commands
            .Add(window.Window, window.Noun + "QuenlinkExchange", Translate("QUENLINK_00091", "Quen-Link Exchange"),
                 [&app, parent = window.Parent] { OpenOnlineExchange(parent, app.Get<TLibraries>(), {}, {}); })
            .WithIcon(ToolIcon("radio-tower"))
            .EnabledWhen(
                [lines = qobject_cast<TLineLibraryWindow*>(window.Parent)] { return !lines || !lines->Locked(); });
        const auto fill = [window](QMenu& menu) {
            const TExchangeData selected = window.Data();
            menu.addSeparator();
            QAction* send =
                MakeAction(&menu, "SendtoQuenlink1", Translate("QUENLINK_00070", "Send to Quen-Link..."),
                           ToolIcon("radio-tower"), [window, selected] {
                               SendToService(window.Parent, selected.IsEmpty() && window.All ? window.All() : selected);
                           });
            send->setEnabled(!selected.IsEmpty() || window.All);
            QAction* share = MakeAction(&menu, "ShareonFacebook1", window.ShareCaption, ToolIcon("flag"),
                                        [window, selected] { ShareOnFacebook(window.Parent, selected); });
            share->setEnabled(!selected.IsEmpty());
            menu.addActions({send, share});
        };
        if (window.Window == Menu::WaypointsWindow)
            QObject::connect(&waypoints, &TCvnWPForm::FillingItemMenu, &app, fill);
        if (window.Window == Menu::RoutesWindow)
            QObject::connect(&routes, &TCvnRouteForm::FillingRouteMenu, &app, fill);
        if (window.Window == Menu::TracksWindow)
            QObject::connect(&tracks, &TGPSTrackForm::FillingTrackMenu, &app, fill);
    }
}

/// The packs of the library, depth first, with their names.
std::vector<std::pair<QString, TCvnMapInfo>> FishingChartPacks(const TMapLibrary& library) {
    std::vector<std::pair<QString, TCvnMapInfo>> packs;
    for (const TCvnMapInfo* map : library.AllItems()) {
        if (IsFishingChartPack(*map)) packs.emplace_back(map->Name, *map);
    }
    return packs;
}

void UpdateFishingCharts(AppContext& app) {
    auto& library = app.Get<TMapLibrary>();
    TFenwoldUpdateDialog dialog(&app.Window);
    QObject::connect(&dialog, &TFenwoldUpdateDialog::MapUpdated, &app, [&library](const TCvnMapInfo& updated) {
        TCvnMapInfo* record = library.FindMapByFilePath(updated.FileName);
        if (!record) return;
        record->Assign(updated);
        library.NotifyItemChanged(record);
    });
    dialog.Execute(FishingChartPacks(library));
}

void UpdateChartProducts(AppContext& app, const QString& folderPath) {
    auto& library = app.Get<TMapLibrary>();
    TQuenlinkUpdateDialog dialog(&app.Window);
    dialog.ProductCode = FindProductOfFolder(folderPath);
    if (!dialog.Execute()) return;
    ReplaceProductEntries(library, folderPath, dialog.ProductCode, dialog.DownloadedIndex);
}

QString CurrentFolderPath(const TMapLibrary& library) {
    return library.CurrentFolder() ? library.CurrentFolder()->Path() : QString();
}

/// The downloads and updates of a library view's menus, which are offered also while the view is locked.
void AddProductMenus(AppContext& app, TMapLibraryPanel& panel) {
    auto& library = app.Get<TMapLibrary>();
    // The library may be read again or changed while a menu is open: its entries keep the maps chosen, and work on
    // those still in it.
    const auto addFolderCommands = [&app, &library, &panel](QMenu& menu, bool withDownloads) {
        const QString folder = CurrentFolderPath(library);
        const bool isProduct = !FindProductOfFolder(folder).isEmpty();
        const std::vector<TCvnMapInfo*> all =
            library.CurrentFolder() ? TMapLibrary::ItemsOf(*library.CurrentFolder()) : std::vector<TCvnMapInfo*>();
        if (withDownloads && std::ranges::any_of(all, [](const TCvnMapInfo* map) { return IsDownloadEntry(*map); })) {
            menu.addAction(MakeAction(&menu, "DownloadAllCharts",
                                      Translate("Quen-Link.DownloadAll", "Download All Charts"), {},
                                      [&library, &panel, chosen = THeldSelection(library, all)] {
                                          DownloadCharts(library, TMapTree::Typed(chosen.Remaining()), &panel);
                                      }));
        }
        if (isProduct) {
            menu.addAction(MakeAction(&menu, "UpdateCharts", Translate("MARROWBY_04060", "Update Charts..."),
                                      ToolIcon("rotate-ccw"), [&app, folder] { UpdateChartProducts(app, folder); }));
        }
    };
    QObject::connect(
        &panel, &TMapLibraryPanel::FillingMapMenu, &app, [&panel, &library, addFolderCommands](QMenu& menu) {
            std::vector<TCvnMapInfo*> entries;
            for (TItemId id : panel.Browser().SelectedIds()) {
                auto& map = TMapLibrary::ItemOf(id);
                if (IsDownloadEntry(map)) entries.push_back(&map);
            }
            const bool isProduct = !FindProductOfFolder(CurrentFolderPath(library)).isEmpty();
            if (entries.empty() && !isProduct) return;
            menu.addSeparator();
            if (!entries.empty()) {
                const QString caption = entries.size() == 1 ? Translate("Quen-Link_00500", "Download Chart")
                                                            : Translate("Quen-Link_00510", "Download Charts");
                menu.addAction(MakeAction(&menu, "DownloadCharts", caption, ToolIcon("arrow-down-to-line"),
                                          [&library, &panel, chosen = THeldSelection(library, entries)] {
                                              DownloadCharts(library, TMapTree::Typed(chosen.Remaining()), &panel);
                                          }));
            }
            // The rest of the folder, where the selection holds only part of it.
            const auto folderSize = library.CurrentFolder() ? TMapLibrary::ItemsOf(*library.CurrentFolder()).size() : 0;
            addFolderCommands(menu, (isProduct || !entries.empty()) && entries.size() != folderSize);
        });
    // A folder of a product is downloaded or brought up to date as a whole.
    QObject::connect(&panel, &TMapLibraryPanel::FillingFolderMenu, &app, [&library, addFolderCommands](QMenu& menu) {
        if (FindProductOfFolder(CurrentFolderPath(library)).isEmpty()) return;
        menu.addSeparator();
        addFolderCommands(menu, true);
    });
}

/// Whether the account has links for the online map of that name. Without them the services dialog offers the map
/// first; a map that the user opens there is opened in its place, and then nothing more is asked. Throws ECancelled
/// when the user gives up without the links.
MapReadiness OfferOnlineMapLinks(AppContext& app, const QString& name, QWidget* parent) {
    if (PrepareOnlineMapLink(name)) return MapReadiness::Ready;
    TMarrowbyInfoDialog dialog(parent);
    dialog.Mode = ServicesMode::MapAboutToOpen;
    dialog.MapSetName = name;
    ShowLibraryFolders(app, dialog);
    const bool accepted = dialog.Execute();
    if (accepted && dialog.Mode == ServicesMode::OpenMap) {
        OpenOnlineMap(app, dialog.MapEntryName);
        return MapReadiness::Replaced;
    }
    if (!accepted || !PrepareOnlineMapLink(name)) throw ECancelled();
    return MapReadiness::Ready;
}

/// An entry of a chart for sale stands for no file: the online map of its name opens in its place once the account
/// has links for it.
MapReadiness OfferPurchase(AppContext& app, const TCvnMapInfo& entry, QWidget* parent) {
    if (OfferOnlineMapLinks(app, entry.Name, parent) == MapReadiness::Ready) OpenOnlineMap(app, entry.Name);
    return MapReadiness::Replaced;
}

/// The selected entries to download, and the map to open when it is one, each once.
std::vector<TCvnMapInfo*> DownloadsOf(TCvnMapInfo& map, const std::vector<TCvnMapInfo*>& selected) {
    std::vector<TCvnMapInfo*> entries;
    if (IsDownloadEntry(map)) entries.push_back(&map);
    for (TCvnMapInfo* other : selected) {
        if (other != &map && IsDownloadEntry(*other)) entries.push_back(other);
    }
    return entries;
}

void AddMapProductCommands(AppContext& app) {
    auto& library = app.Get<TMapLibrary>();
    app.Commands
        .Add(Menu::Maps, "UpdateChartProducts", Translate("MARROWBY_04060", "Update Charts..."),
             [&] { UpdateChartProducts(app, CurrentFolderPath(library)); })
        .EnabledWhen([&] { return !FindProductOfFolder(CurrentFolderPath(library)).isEmpty(); });
    app.Commands
        .Add(Menu::Maps, "UpdateFishingCharts", Translate("FENWOLD_00100", "Update Fenwold's Fishing Charts..."),
             [&] { UpdateFishingCharts(app); })
        .EnabledWhen([&] { return !FishingChartPacks(library).empty(); });
    // An entry of a chart to download is downloaded when the user opens it, with the other entries selected, and
    // opens as the chart.
    SetMapPreparation([&app, &library](TCvnMapInfo& map, const std::vector<TCvnMapInfo*>& selected, QWidget* parent) {
        // Held while they download; an entry that the user deleted meanwhile is not opened.
        const std::shared_ptr<TCvnMapInfo> kept = library.Share(&map);
        const bool toDownload = IsDownloadEntry(map);
        DownloadCharts(library, DownloadsOf(map, selected), parent);
        if (toDownload && !library.FolderOf(&map)) throw ECancelled();
        if (IsDownloadEntry(map)) throw ECorvane(Translate("QUENLINK_01000", "Unable to load the online map."));
        if (map.FileName.startsWith(PurchaseEntry)) return OfferPurchase(app, map, parent);
        // In the offline mode the user is asked whether to go online first; an online map that the account has no
        // links for opens only once the services dialog has brought them. By the product's name where the id has
        // one: the entry may be renamed.
        if (IsMarrowbyMapId(map.FileName.toUpper())) {
            const int product = MarrowbyProductOfMapId(map.FileName.toUpper());
            return OfferOnlineMapLinks(app, product > 0 ? ProductName(product) : map.Name, parent);
        }
        return MapReadiness::Ready;
    });
    QObject::connect(&app, &QObject::destroyed, [] { SetMapPreparation({}); });
    const auto addMenus = [&app](TMapLibraryPanel& panel) { AddProductMenus(app, panel); };
    addMenus(app.Get<TCvnLibForm>().Panel());
    QObject::connect(&app, &AppContext::MapLibraryPanelMade, &app, addMenus);
}

/// Whether the library shows the products that are offered, as the online maps' own service calls them.
const TSetting<bool> DisplayAvailableProducts{"Marrowby", "Display Available", true};

/// The catalogues of the products that the exchange service recorded.
void LoadRecordedProducts(TMapLibrary& library) {
    const Settings products = AppSettings(R"(Quen-Link\Products)");
    for (const QString& code : products.SubKeyNames()) {
        try {
            LoadProductCatalogue(library, code, ReadProductCatalogueText(code));
        } catch (const ECorvane&) {
            // A product whose stored catalogue cannot be read adds nothing.
        }
    }
}

}  // namespace

/// The online exchange service: its account, the exchange of files with it, and the chart products it sells.
void AddOnlineService(AppContext& app) {
    if (!GetAppProfile().ShowQuenlink) return;
    app.Commands
        .Add(Menu::File, "ManageOnlineServices", Translate("MARROWBY_04080", "Manage Online Services..."),
             [&app] { ManageServices(app); })
        .WithIcon(ToolIcon("globe"));
    app.Commands.Add(Menu::File, "QuenlinkExchange", Translate("QUENLINK_00090", "Quen-Link Exchange..."),
                     [&app] { OpenOnlineExchange(&app.Window, app.Get<TLibraries>(), {}, {}); });
    AddLibraryWindowCommands(app);
    AddMapProductCommands(app);
    SetOpenChartCardHandlers([] { return ShownChartCardReader() != nullptr; },
                             [&view = app.Get<TCvnMap>()] { view.CloseMap(); });
    QObject::connect(&app, &QObject::destroyed, [] { SetOpenChartCardHandlers({}, {}); });
    // The entries of the products are made anew at each load of the library, which never stores those for sale.
    QObject::connect(&app.Get<TMapLibrary>(), &TMapLibrary::Loaded, &app, [&app] {
        auto& library = app.Get<TMapLibrary>();
        LoadRecordedProducts(library);
        if (GetAppProfile().HasWorldMap() && DisplayAvailableProducts.Get()) AddOnlineProducts(library);
    });
    if (GetAppProfile().HasOnlineMaps()) {
        // After the opening, or the change to the online mode, has run its course, so that the dialog does not come
        // up inside it.
        auto& view = app.Get<TCvnMap>();
        QObject::connect(&view, &TCvnMap::OnMapChange, &app, [&app, &view] {
            auto* map = view.HostAs<TMarrowbyMap>();
            if (!map) return;
            const auto takeLinks = [&app, map] { ReportErrors([&] { TakeLinksFromAccount(app, *map); }); };
            QTimer::singleShot(0, map, takeLinks);
            QObject::connect(map, &TMarrowbyMap::OnWentOnline, map,
                             [map, takeLinks] { QTimer::singleShot(0, map, takeLinks); });
            QObject::connect(map, &TMarrowbyMap::OnOnlineChosen, map, [&app, map] {
                QTimer::singleShot(0, map, [&app, map] { ReportErrors([&] { AskAccountForLinks(app, *map); }); });
            });
        });
    }
}
