#pragma once

#include "gps/gps_receiver.h"

/// Counts distance and time under way, from one run of the program to the next. Simulated fixes do not count.
class TTrip : public QObject {
public:
    explicit TTrip(const TGpsReceiver& receiver);

    /// Starts a new trip. The odometer runs on.
    void Reset();
    void SaveSettings() const;

    // Metres, seconds and km/h.
    double Odometer() const { return odometer_; }
    double Distance() const { return distance_; }
    double MovingTime() const { return movingTime_; }
    double MaxSpeed() const { return maxSpeed_; }
    double AverageSpeed() const;

private:
    void AddFix(const TGpsFix& fix);

    double odometer_;
    double distance_;
    double movingTime_;
    double maxSpeed_;
    /// Where the count stands, and when the last fix came.
    std::optional<TLatLong> counted_;
    std::chrono::milliseconds lastFix_{};
};
