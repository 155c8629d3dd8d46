#pragma once

#include <array>
#include <bitset>
#include <map>
#include <vector>

class TNmeaFields;

struct TSatellite {
    int Number = 0;
    /// Degrees.
    int Elevation = 0;
    int Azimuth = 0;
    /// dB-Hz; 0 while it is not tracked.
    int Signal = 0;
    bool Used = false;
};

/// The satellites in view, put together from the GSV and GSA sentences of every constellation.
class TSatelliteTable {
public:
    /// Gives whether the sentence was the last of its group.
    bool ReadGsv(const TNmeaFields& fields);
    void ReadGsa(const TNmeaFields& fields);
    /// The next GSA sentence starts a new list of used satellites.
    void BeginFix() { usedAreOld_ = true; }

    std::vector<TSatellite> InView() const;
    int UsedCount() const { return used_.count(); }

private:
    static constexpr int MaxNumber = 999;
    /// The two letters of the talker, and the signal id.
    using TGroupKey = std::array<char, 3>;

    std::map<TGroupKey, std::vector<TSatellite>> groups_;
    std::vector<TSatellite> arriving_;
    std::bitset<MaxNumber + 1> used_;
    bool usedAreOld_ = false;
};
