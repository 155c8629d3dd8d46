#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "core/types.h"

/// The globe component, bound by name at run time. Each call does nothing when its entry point is missing.
class TEarthComponent {
public:
    static constexpr char Name[] = "CorvaneGE";

    /// Throws EMissingComponent, naming it, when the component is not installed.
    TEarthComponent();
    ~TEarthComponent();

    static bool IsAvailable();

    /// `loaded` runs on the interface thread, whatever thread the component calls back on.
    bool Load(quint64 hostWindow, std::function<void(bool)> loaded);
    void Close();
    void SetShutDown(bool closeWithProgram);
    void SynchronizeView(double widthMetres, const TLatLong& centre, double rotation);
    void LoadKml(const QString& kml);
    void LoadTrackLeg(const QString& trackName, const QString& iconFile, int lineColor, const TLatLong& start,
                      const TLatLong& end, int leg, int course, bool recording);
    /// Null without the entry point, or off the earth.
    std::optional<TLatLong> PanelXYToLatLon(int x, int y);
    std::optional<double> CameraLongitude();
    bool CanLocatePixels() const;
    void SetRotation(double rotation);
    int MouseWheel(int step);
    void SetFeatureVisibility(const QString& title, bool visible);
    void HideAllLoadedKml();
    bool CanChangeLayers() const;

private:
    struct TEntries;
    std::unique_ptr<TEntries> entries_;
};
