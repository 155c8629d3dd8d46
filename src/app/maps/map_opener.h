#pragma once

#include <QObject>

#include <chrono>
#include <functional>

#include "app/maps/modal_wait.h"
#include "maplibrary/map_search.h"
#include "platform/clock.h"

class TCvnMap;
struct TMapSource;

/// Another map is opened when a followed position leaves the open one.
inline const TSetting<bool> AutoloadMaps{"Map", "Autoload", false};
/// The most detailed map of a followed position is kept open.
inline const TSetting<bool> AutoScaleMaps{"Map", "Autoscale", false};
/// A raster map that is loaded automatically opens at the display scale of the one it replaces.
inline const TSetting<bool> PreserveScale{"Map", "PreserveScale", false};

/// The library's entry of the vector map on screen keeps where the user left it, so that the map opens there again.
void RememberViewInLibrary(TMapLibrary& library, const TCvnMap& view);
/// The library's entry of the map that the view named `shown`: a map of the Swiss server by its pseudo path, any
/// other by its file.
TCvnMapInfo* FindLibraryMapShownAs(const TMapLibrary& library, const QString& shown);

/// Brings the library's maps into the view: by the user's choice, by position, and on its own.
class TMapOpener : public QObject {
public:
    TMapOpener(TMapLibrary& library, TMapSearch& search, TCvnMap& view);

    /// Asks the user for a file that is lost, and throws ECancelled when none is given.
    /// A display scale above 0 is kept where the map's kind allows it.
    void OpenLibraryMap(const TCvnMapInfo& map, const TLatLong& position = InvalidLatLong, double displayScale = 0);
    /// Reads the raster map on screen again from its record, which has just changed, where and as near as the view
    /// shows it. Any other record, or a map of another kind, is left alone.
    void ReopenChangedMap(const TCvnMapInfo& map);
    /// Brings the position into view, on the edition's chart of it or else on the best map of the library when the
    /// open one does not hold it. A position already in view leaves the view where it is.
    void ShowPosition(const TLatLong& position);
    /// Called first by `ShowPosition`, to stop following the boat.
    std::function<void()> BeforeShowing;
    /// Before a position is shown that the user chose, opens the library's best map of it when the open map does
    /// not hold it, or with Auto Scale whenever that is another map.
    void OpenMapToShow(const TLatLong& position);
    /// Offers all maps of the position, the world map last. False when there are none.
    bool ChooseMapCoveringArea(const TLatLong& position);
    /// The files of the Garmin IMG maps of the map's library folder, which open together; the map's `file` alone when
    /// it is in no folder.
    QStringList ImgMapsBeside(const TCvnMapInfo& map, const QString& file) const;

    // For the centre of the view. Each gives whether there was such a map.

    bool OpenLargerScaleMap();
    bool OpenSmallerScaleMap();
    bool OpenAdjacentMap();

    /// Shows the library's map of the centre once the world map is zoomed in far enough. Gives whether it did.
    bool OpenMapForWorldView();

    /// Does what the two automatic switches ask for a position that the view follows. Without `keepResolution` the
    /// most detailed map is loaded where the open one does not hold the position, rather than the one nearest in
    /// resolution to it.
    void LoadMapFor(const TLatLong& position, bool keepResolution = true);
    /// The same for a fix: not too often, only after the fix has been handled, and never while a modal window is up.
    /// Gives whether a map is on its way.
    bool LoadMapForFix(const TLatLong& position);

private:
    QString FindLostFile(const QString& lost);
    /// A chart that its card refuses says why, and throws ECancelled.
    void OpenChartCardChart(const TMapSource& source);
    void OpenOnlineMap(const TMapSource& source);
    void NameOpenedMap(const TCvnMapInfo& map);
    bool OpenOtherMap(const TResolutionWish& wish);
    const TCvnMapInfo* AutomaticChoice(const TLatLong& position, bool keepResolution = true);
    double OpenResolution() const;
    /// Whether a map other than the world map shows on some part of the view, with the position on the screen.
    bool OpenChartShows(const TLatLong& position) const;
    /// The scale denominator that the open raster map shows now, when it is to be kept; else 0.
    double PreservedScale() const;
    /// The scale denominator that the view shows now; 0 where the map does not tell it.
    double ShownScale() const;
    /// Opens the map for the last fix, or waits a little longer.
    void RunPendingLoad();

    /// A chart that the world map took over from, because the followed boat had left it.
    struct TLeftChart {
        TCvnMapInfo Record;
        /// The zoom of a raster map, or the scale denominator of a vector map, as the user had it.
        double Zoom = 0;
    };
    /// Remembers the map on screen when the world map is about to replace it.
    void RememberLeftChart();
    /// Brings the world map to the scale across the screen that the chart it took over from showed.
    void MatchScaleAcross(double across);
    /// Opens the chart that was left again, as it was shown, around the position.
    void ReopenLeftChart(const TLatLong& position);

    TMapLibrary& library_;
    TMapSearch& search_;
    TCvnMap& view_;
    std::optional<TLeftChart> left_;
    std::optional<std::chrono::milliseconds> lastCheck_;
    /// Where the boat was at the last fix, while a map for it is on its way.
    std::optional<TLatLong> pendingAt_;
    TModalWait modalWait_;
    /// Files that failed to open on their own are not tried again at every fix.
    QStringList failed_;
};
