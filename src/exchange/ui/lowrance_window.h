#pragma once

#include "core/ui/dialog.h"
#include "core/ui/exchange_page.h"
#include "exchange/usr/usr_file.h"
#include "libraries/formats/data_formats.h"
#include "libraries/ui/library_pages.h"

class QTabWidget;
class QTreeWidget;
class TLibraryBrowser;
class TCvnRoute;
class TRouteLibrary;
class TTrackLibrary;
class TWaypointLibrary;

/// The libraries beside the contents of one Lowrance file: items go up into the file's lists and down into the
/// libraries, and reach the file only when the user saves. The lists hold UTC; the file keeps local time.
class TLowranceExchangeForm : public TDialog {
public:
    enum Page { WaypointsPage = 2, RoutesPage = 3, TracksPage = 4 };

    /// A library may be missing, and its page is then left out.
    TLowranceExchangeForm(QWidget* parent, TWaypointLibrary& waypoints, TRouteLibrary* routes, TTrackLibrary* tracks);
    ~TLowranceExchangeForm() override;

    /// A missing file is no error: the lists start empty for an export. Throws EUsr or EFileError.
    void LoadUsrFile(const QString& path);
    void ShowPage(int page);
    /// True when the file was written.
    bool Execute() { return TDialog::Execute(); }

    const QString& FileName() const { return fileName_; }
    bool Modified() const { return isWindowModified(); }
    const TUsrContents& Contents() const { return contents_; }

    /// Their commands change the file's lists; the file is written by `Save`.
    const TLibraryPages& Pages() const { return libraryPages_; }
    /// Each stays open when no file was written.
    void Save();
    void SaveAs();

    void reject() override;

private:
    void BuildPage(DataKind kind, TExchangePage& page, TLibraryBrowser* browser, const QString& title);
    void FillLists();
    void Changed();
    /// Qt's modified mark of the window, without the title's placeholder: the program's close path asks about it.
    void MarkModified(bool modified) { setAttribute(Qt::WA_WindowModified, modified); }
    void WriteFile();
    void RefreshButtons();

    // The file's routes name their points, and the file holds each of them as a waypoint: a waypoint that a route
    // names is neither replaced nor deleted.
    void UploadWaypoints();
    void DownloadWaypoints();
    void DeleteWaypoints();
    bool IsNameUsedByRoute(const QString& name) const;
    /// A route goes up with its points as waypoints of the file.
    void UploadRoutes();
    std::optional<TCvnExchangeRoute> RouteOfFileWaypoints(TCvnRoute& route);
    /// A route's point that the file keeps without a position takes that of the file's waypoint of its name.
    void DownloadRoutes();
    void DeleteRoutes();
    void UploadTracks();
    void DownloadTracks();
    void DeleteTracks();

    TWaypointLibrary& waypoints_;
    TRouteLibrary* routes_;
    TTrackLibrary* tracks_;
    TUsrContents contents_;
    QString fileName_;
    QTabWidget* pages_;
    TLibraryPages libraryPages_;
    std::vector<std::pair<TLibraryBrowser*, QString>> previousFolders_;
};

/// Opens the window on the file at the page of the request's kind, where the user moves items between the libraries
/// and the file.
void ExchangeUsrFile(const TExchangeRequest& request);
