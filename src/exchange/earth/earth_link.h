#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/translate.h"
#include "exchange/earth/earth_kml.h"
#include "exchange/earth/earth_layers.h"

class TCvnMap;
class TEarthComponent;

namespace Earth {

inline const TSetting<bool> Visible{"GE", "GE_VISIBLE", false};
inline const TSetting<bool> CloseWithProgram{"GE", "Close", true};
inline const TSetting<bool> Sync{"GE", "Sync", true};
inline const TSetting<bool> PlotGps{"GE", "PlotGPS", true};
/// Where the user can get the component, and help when the globe cannot start.
inline const TSetting<QString> InstallAddress{"GE", "InstallAddress", {}};
inline const TSetting<QString> HelpAddress{"GE", "HelpAddress", {}};

/// The layer file and the overlay images.
QString DataFolder();
/// Imported views of the globe.
QString ImagesFolder();

}  // namespace Earth

/// A view of the globe saved as a picture, with the places of a grid of its pixels.
struct TEarthViewImage {
    QString File;
    QString Name;
    bool Open = true;
    QSize Size;
    std::vector<std::pair<QPoint, TLatLong>> TiePoints;
};

/// Keeps the globe in a panel of the main window in step with the program: the view, the layers of waypoints,
/// routes, tracks and maps, and the live track. Every call waits until the component has said that the globe runs.
class TCvnGE {
public:
    TCvnGE();
    ~TCvnGE();

    /// Fired with whether the globe runs.
    std::function<void(bool)> OnLoaded;

    bool IsLoaded() const { return loaded_; }
    /// The component, bound once. Without it, and unless silent, the user is told which one is missing. False too
    /// when the program closed the link while a failure was shown.
    bool LoadPackage(bool silent);
    /// Starts the globe in the panel; the answer comes to `OnLoaded`.
    bool LoadGE(QWidget* panel);
    void OnGELoaded(bool loaded);

    bool Sync = Earth::Sync.Get();
    bool PlotGps = Earth::PlotGps.Get();
    bool CloseWithProgram() const { return close_; }
    void SetShutDownGE(bool close);

    void SyncWithMap(TCvnMap& view);
    void ShowWaypoints(const std::vector<TCvnExchangeWaypoint>& waypoints);
    void ShowRoutes(const std::vector<TCvnExchangeRoute>& routes, std::uint32_t defaultColor);
    void ShowTracks(const std::vector<TCvnExchangeTrack>& tracks);
    /// One leg of the live track from the end of the last one; the first of a track starts and ends at its fix.
    void SendTrackLeg(int course, const QString& trackName, const TLatLong& position, const QString& iconName,
                      int color, bool recording);
    int MouseWheel(int step);
    void SetRotation(double mapRotation);
    /// The view, or its selection, as a ground overlay on a grid of latitude and longitude. Throws ECorvane for a
    /// scanned map that is turned in itself, and for an area too large.
    bool SendMapOverlay(TCvnMap& view);
    /// Asks for a name, saves the bare globe's view and finds the places of 20 x 20 of its pixels. Null when the user
    /// cancels or the component cannot tell places.
    std::optional<TEarthViewImage> ImportView(QWidget* owner);
    /// Whether the globe tells where its pixels lie, which a view made into a map needs.
    bool CanImportViews() const;

    TCvnFeatureList* Layers() const { return layers_.get(); }
    bool IsPanelVisible() const;
    QString GpsIconName;
    QString IconFolder;

private:
    bool Ready() const { return component_ && loaded_; }
    void AddLayer(LayerKind kind, const TText& title, const std::function<QString(const QString&)>& build);
    QString GpsIconFile() const;
    void SaveSettings() const;
    /// Keeps the layers in their file at once, so that a program that ends without closing loses none; a failure is
    /// shown. False when the program closed the link while the failure was shown.
    [[nodiscard]] bool SaveLayers();

    /// Ends the timers of the link with it, and tells a call that waits that the link has gone.
    std::unique_ptr<QObject> guard_ = std::make_unique<QObject>();
    std::unique_ptr<TEarthComponent> component_;
    std::unique_ptr<TCvnFeatureList> layers_;
    QPointer<QWidget> panel_;
    TExchangeGE kml_;
    bool loaded_ = false;
    bool close_ = Earth::CloseWithProgram.Get();
    double rotation_ = 0;
    int overlayOpacity_ = TCvnFeature::DefaultOpacity;
    QString legTrack_;
    int legCount_ = 0;
    TLatLong legEnd_;
};
