#pragma once

#include <memory>

#include "core/library/folder_tree.h"
#include "core/ui/dialog.h"
#include "handheld/pocketpc/pocketpc_device.h"
#include "libraries/ui/library_pages.h"
#include "maprecord/map_info.h"

class QComboBox;
class QGroupBox;
class QTabWidget;
class QTreeWidget;
class TCvnMap;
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

    /// Their commands act on the handheld at once.
    const TLibraryPages& Pages() const { return libraryPages_; }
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
    TExchangePage& BuildDataPage(DataKind kind, TLibraryBrowser* browser, const QString& title,
                                 QStringList deviceColumns);
    QWidget* BuildMapLists(TMapLists& lists, bool exportedPage);
    void BuildMapsPage();
    void BuildExportedMapsPage();
    void FillDeviceLists();
    void RefreshDeviceMaps();
    void FillExportedMaps();
    void RefreshButtons();
    /// Tells the user which items did not reach their side.
    void ReportFailures(const QStringList& items);
    static QString ListTitle(DeviceList list);
    /// Tells the user which of the handheld's lists, or entries of them, could not be read.
    void ReportUnread();
    /// False, after telling the user, when one of `read` was not read at all or one of `whole` left entries out: what
    /// relies on an entry being absent from them must not go on.
    bool ListsKnown(std::initializer_list<DeviceList> read, std::initializer_list<DeviceList> whole);

    // The handheld's routes name their points, which it holds as waypoints: a waypoint that one of its routes names
    // is not copied over, and stays when deleted.
    void UploadWaypoints();
    void DownloadWaypoints();
    void DeleteWaypoints();
    bool IsWaypointInDeviceRoute(const QString& name) const;
    int FindDeviceWaypoint(const QString& name) const;
    /// A route goes up under the first eight characters of its name, and only whole: each point is the handheld's
    /// waypoint there, or the library's one there, which goes up first.
    void UploadRoutes();
    /// Nearer than 0.1 m; -1 when none is.
    int FindDeviceWaypointAt(const TLatLong& position) const;
    void DownloadRoutes();
    void DeleteRoutes();
    double DeviceRouteLength(const TCERoute& route) const;
    /// The handheld keeps a track under its plain file name, which is the name that a replaced one is found by.
    void UploadTracks();
    void DownloadTracks();
    void DeleteTracks();
    /// Asks first; names what the handheld kept. A waypoint that a route of the handheld uses stays, and the user is
    /// told so.
    void DeleteSelected(DeviceList list, const TExchangePage& page, const QString& question,
                        const std::function<QString(int row)>& nameOf,
                        const std::function<bool(const QString& name)>& remove);

    int ChosenCard(const QComboBox& selector) const;
    QString CardFolder(const QComboBox& selector) const;

    TWaypointLibrary& waypoints_;
    TRouteLibrary& routes_;
    TTrackLibrary& tracks_;
    TPocketPcMaps maps_;
    std::unique_ptr<TPocketPCProgressForm> progress_;
    std::unique_ptr<TCEInfoVariant> device_;
    QTabWidget* pages_;
    TLibraryPages libraryPages_;
    std::unique_ptr<TMapLists> mapLists_;
    std::unique_ptr<TMapLists> exportedLists_;
    TLibraryBrowser* mapBrowser_ = nullptr;
    QTreeWidget* exportedFiles_ = nullptr;
    QWidget* exportedSheet_ = nullptr;
};
