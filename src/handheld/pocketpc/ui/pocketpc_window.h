#pragma once

#include <memory>

#include "core/library/folder_tree.h"
#include "core/ui/dialog.h"
#include "handheld/pocketpc/pocketpc_device.h"
#include "maprecord/map_info.h"

class QComboBox;
class QGroupBox;
class QTabWidget;
class QTreeWidget;
class TCvnMap;
struct TExchangePage;
class TLibraryBrowser;
class TPocketPCProgressForm;
class TRouteLibrary;
class TTrackLibrary;
class TWaypointLibrary;

/// Where the maps of the Maps page come from: the map library, and a hidden view that exports one of its maps.
struct TPocketPcMaps {
    TItemTree<TCvnMapInfo>* Library = nullptr;
    std::function<std::unique_ptr<TCvnMap>()> MakeView;
    /// Makes the library's generated entries again, so that the Maps page offers what is installed now.
    std::function<void()> RefreshLibrary;
    /// Marks a map whose file is gone or cannot be opened, which cannot be exported either.
    std::function<QIcon(const TCvnMapInfo&)> Icon;
};

/// The user's libraries beside a docked Pocket PC, with buttons that copy between them. Each change goes to the
/// handheld at once; what did not arrive is named to the user, and the handheld's lists are read again afterwards.
class TPocketPCExchangeForm : public TDialog {
public:
    TPocketPCExchangeForm(QWidget* parent, TWaypointLibrary& waypoints, TRouteLibrary& routes, TTrackLibrary& tracks,
                          TPocketPcMaps maps = {});
    ~TPocketPCExchangeForm() override;

    /// Connects, fills both sides and shows the window. False without a handheld.
    bool ConnectDevice();
    /// The same without showing it; gives whether a handheld is connected.
    bool Connect();
    TCEInfoVariant* Device() const { return device_.get(); }

    enum Page { MapsPage, ExportedMapsPage, WaypointsPage, RoutesPage, TracksPage };
    void ShowPage(Page page);

    void UploadWaypoints();
    void DownloadWaypoints();
    void DeleteWaypoints();
    void UploadRoutes();
    void DownloadRoutes();
    void DeleteRoutes();
    void UploadTracks();
    void DownloadTracks();
    void DeleteTracks();
    /// The selected library maps, exported, into the main memory or onto the chosen card.
    void UploadLibraryMaps(bool toCard);
    /// The selected exported maps.
    void UploadExportedMaps(bool toCard);
    void DeleteDeviceMaps(bool onCard, bool exportedPage);
    void DeleteExportedMaps();

    /// The folder of maps prepared for the handheld.
    static QString ExportedMapsFolder();

private:
    struct TMapLists;

    /// On a Windows Mobile 5 handheld that still runs the 2002 application, offers to move it on; gives what the
    /// handheld then holds.
    TDeviceProbe OfferConversion(TDeviceProbe probe);
    TExchangePage& BuildDataPage(Page page, TLibraryBrowser* browser, const QString& title, QStringList deviceColumns);
    QWidget* BuildMapLists(TMapLists& lists, bool exportedPage);
    void BuildMapsPage();
    void BuildExportedMapsPage();
    void FillDeviceLists();
    void RefreshDeviceMaps();
    void FillExportedMaps();
    void RefreshButtons();
    /// Asks first; names what the handheld kept. A waypoint that a route of the handheld uses stays, and the user is
    /// told so.
    void DeleteSelected(DeviceList list, const TExchangePage& page, const QString& question,
                        const std::function<QString(int row)>& nameOf,
                        const std::function<bool(const QString& name)>& remove);
    /// Tells the user which items did not reach their side.
    void ReportFailures(const QStringList& items);
    int FindDeviceWaypoint(const QString& name) const;
    /// Nearer than 0.1 m; -1 when none is.
    int FindDeviceWaypointAt(const TLatLong& position) const;
    bool IsWaypointInDeviceRoute(const QString& name) const;
    double DeviceRouteLength(const TCERoute& route) const;
    int ChosenCard(const QComboBox& selector) const;
    QString CardFolder(const QComboBox& selector) const;

    TWaypointLibrary& waypoints_;
    TRouteLibrary& routes_;
    TTrackLibrary& tracks_;
    TPocketPcMaps maps_;
    std::unique_ptr<TPocketPCProgressForm> progress_;
    std::unique_ptr<TCEInfoVariant> device_;
    QTabWidget* pages_;
    std::vector<std::unique_ptr<TExchangePage>> dataPages_;
    std::unique_ptr<TMapLists> mapLists_;
    std::unique_ptr<TMapLists> exportedLists_;
    TLibraryBrowser* mapBrowser_ = nullptr;
    QTreeWidget* exportedFiles_ = nullptr;
    QWidget* exportedSheet_ = nullptr;
};
