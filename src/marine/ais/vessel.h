#pragma once

#include <deque>

#include "marine/ais/ais_message.h"

inline constexpr double MinutesPerDay = 1440;

struct TOwnShipFix {
    TLatLong Position;
    /// Over ground, in km/h.
    double Speed = 0;
    double Course = 0;
};

/// The closest point of approach.
struct TCpa {
    /// Metres.
    double Distance = 0;
    /// From when it was worked out.
    double Minutes = 0;
    /// When it is reached, in UTC.
    TDateTime Time = 0;
};

/// How a vessel lies to the own ship.
struct TEncounter {
    /// Metres.
    double Range = 0;
    double Bearing = 0;
    /// None while the two keep their distance or draw apart.
    std::optional<TCpa> Cpa;
};

/// All that is known of one vessel.
class TNmeaVdmVessel {
public:
    explicit TNmeaVdmVessel(int mmsi) : Mmsi(mmsi) {}

    int Mmsi;
    bool ClassB = false;
    /// Texts are empty until they are known.
    QString Name;
    TShipParticulars Particulars;
    TVoyage Voyage;
    /// None without a position of its own or of the own ship.
    std::optional<TEncounter> Encounter;
    /// Set while the vessel is dangerous.
    std::optional<TCpa> Danger;

    /// A dimension that is not given keeps its value.
    void TakeStaticReport(const TStaticReport& report);
    int GetLength() const { return Particulars.Dimensions.ToBow + Particulars.Dimensions.ToStern; }
    int GetBeam() const { return Particulars.Dimensions.ToPort + Particulars.Dimensions.ToStarboard; }

    /// Oldest first.
    const std::deque<TAisNavPoint>& History() const { return history_; }
    void AddNavPoint(const TAisNavPoint& point, int historyLimit);
    /// Keeps the newest points.
    void SetMaxNavPoints(int limit);
    /// Nothing in it is valid until the vessel has reported.
    const TAisNavPoint& GetLastNavPoint() const;
    bool HasValidPosition() const { return IsValidLatLong(GetLastNavPoint().Position); }
    /// Changes whenever the history does, and differs between any two vessels of a run.
    std::uint64_t HistoryRevision() const { return historyRevision_; }
    /// Minutes since the newest point; 0 without one.
    double MessageAge(TDateTime now) const;

    /// The reported position when the course or speed is not known, or the report is older than `lostAfterMinutes`.
    TLatLong GetDeadReckonedPosition(TDateTime now, int lostAfterMinutes) const;
    /// For a vessel that is at `range` and `bearing` now.
    std::optional<TCpa> ComputeCpa(const TOwnShipFix& own, double range, double bearing, TDateTime now) const;

private:
    void TouchHistory();

    std::deque<TAisNavPoint> history_;
    std::uint64_t historyRevision_ = 0;
};
