#pragma once

#include <QPointer>

#include "core/objects/base_route.h"
#include "gps/gps_receiver.h"
#include "gps/navigation/steering.h"

struct TArrivalOptions {
    /// Metres.
    double Distance = 100;
    bool Audible = true;
    bool Visible = true;
};

/// A point without a name gets its number.
std::vector<TLegEnd> NavPointsOf(const TCvnBaseRoute& route);

/// Leads the vessel to a point or along a route. It arrives at a point inside the arrival circle. On a leg between two
/// route points it also steps on once the vessel is abeam of the point, and says that it passed it. A point steered for
/// from where the vessel was is passed once the vessel comes abeam of it on the leg that follows it, since the line
/// through it on the vessel's own leg is only the vessel's closest approach. The last point is only arrived at.
class TNavigator : public QObject {
    Q_OBJECT
public:
    explicit TNavigator(const TGpsReceiver& receiver);

    std::function<TArrivalOptions()> ArrivalOptions = [] { return TArrivalOptions(); };

    /// The leg starts where the vessel is.
    void GoTo(const TLegEnd& destination);
    /// Heads for the point that the vessel is heading for along the route, at the first valid fix: the end of the
    /// nearest leg not yet passed abeam, or the first point when that is nearer. Follows edits to the route, and goes
    /// on with a copy when it is destroyed. Throws ECorvane for an empty one.
    void SetRoute(const QString& name, const TCvnBaseRoute& route);
    /// Makes that point the destination, as the user's choice.
    void SetTarget(int index);
    void Stop();

    bool IsActive() const { return !points_.empty(); }
    const QString& Name() const { return name_; }
    /// The route given to `SetRoute` while it is followed and lives; null when going to a point.
    const TCvnBaseRoute* Route() const { return route_.data(); }
    const std::vector<TLegEnd>& Points() const { return points_; }
    int Target() const { return target_; }
    /// Empty without a valid fix.
    const std::optional<TSteering>& Steering() const { return steering_; }
    /// Metres to the last point.
    std::optional<double> DistanceToEnd() const;

signals:
    /// The points or the target.
    void OnPlanChanged();
    /// `Steering` changed.
    void OnSteering();
    void OnArrival(const TLegEnd& point, bool isLast);
    /// The vessel is abeam of `point` outside its circle, and the next leg begins. Metres off at the closest.
    void OnPassing(const TLegEnd& point, double distance);

private:
    void Begin(const QString& name, std::vector<TLegEnd> points);
    void TakeEdits(const TCvnBaseRoute& route);
    void Retarget(int index);
    void Aim(int index);
    /// The target and origin of the leg that the vessel is on.
    void JoinRoute();
    void Update();
    /// Gives whether there is a further leg to look at.
    bool SteerLeg();

    const TGpsReceiver& receiver_;
    QMetaObject::Connection routeEdits_;
    QPointer<const TCvnBaseRoute> route_;
    QString name_;
    std::vector<TLegEnd> points_;
    int target_ = 0;
    /// Metres from the target to the last point.
    double beyondTarget_ = 0;
    /// Empty until the next fix settles it.
    std::optional<TLegEnd> origin_;
    /// The origin is where the vessel was, not a route point.
    bool legFromVessel_ = false;
    /// The vessel has been short of the line abeam of the target on the leg that follows it.
    bool wasShortOfNextLeg_ = false;
    /// The target is chosen from where the vessel is at the next valid fix.
    bool joinAtFix_ = false;
    /// Metres: the closest that the vessel has come to the target.
    double closest_ = 0;
    std::optional<TSteering> steering_;
};
