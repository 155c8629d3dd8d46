#pragma once

#include <QObject>

#include <functional>

#include "core/types.h"
#include "platform/settings.h"

class TCvnMap;
class TCvnMapObject;
class TGpsReceiver;

/// What the view keeps in sight.
enum class CentreOn { Nothing, Gps, Track, Route };

inline const TSetting<bool> CenterGps{"Center", "GPS", true};

/// Shows the vessel on the map with its course vector, and keeps it in view.
class TVesselFollower : public QObject {
public:
    TVesselFollower(const TGpsReceiver& receiver, TCvnMap& view);
    ~TVesselFollower() override;

    CentreOn Centring() const { return centring_; }
    void SetCentring(CentreOn centring);
    /// Takes up the settings of icon and course vector.
    void RefreshLook();

    /// Asked at each followed fix; true when another map is about to open for the position, so the view should wait.
    std::function<bool(const TLatLong& position)> LoadsMapFor;

private:
    void HandleGpsLocation();
    void PlaceVessel();
    void KeepInView();
    /// Where the vessel will be at the end of its course vector.
    TLatLong Ahead() const;

    const TGpsReceiver& receiver_;
    TCvnMap& view_;
    TCvnMapObject& vessel_;
    CentreOn centring_ = CenterGps.Get() ? CentreOn::Gps : CentreOn::Nothing;
    bool longVector_ = false;
};
