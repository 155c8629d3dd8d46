/*
 * Joins two sources by satellite number: GSV parts gather in `arriving_` until a group is whole,
 * and GSA sentences mark the numbers in use.
 */
#include "gps/nmea/satellites.h"

#include <set>

#include "gps/nmea/sentence.h"

namespace {

constexpr std::size_t MaxSatellitesOfGroup = 64;
constexpr std::size_t MaxGroups = 32;

}  // namespace

bool TSatelliteTable::ReadGsv(const TNmeaFields& fields) {
    const int part = fields.Whole(2, 99);
    // Drops what is left of a group that was never finished.
    if (part == 1) arriving_.clear();
    std::size_t at = 4;
    for (; at + 2 < fields.Count() && arriving_.size() < MaxSatellitesOfGroup; at += 4) {
        const int number = fields.Whole(at, MaxNumber);
        if (number == 0) continue;
        arriving_.emplace_back() = {number, fields.Whole(at + 1, 90), fields.Whole(at + 2, 360),
                                    fields.Whole(at + 3, 99)};
    }
    // Until the last part comes, `InView` goes on showing the former group.
    if (part == 0 || part != fields.Whole(1, 99)) return false;

    if (groups_.size() > MaxGroups) groups_.clear();
    // The loop leaves `at` behind the last satellite, on the signal id: field 20 after four
    // satellites.
    groups_[{fields[0][1], fields[0][2], fields.Letter(at)}].swap(arriving_);
    arriving_.clear();
    return true;
}

void TSatelliteTable::ReadGsa(const TNmeaFields& fields) {
    // Later GSA sentences of the same fix add to the list.
    if (std::exchange(usedAreOld_, false)) used_.reset();
    for (std::size_t at = 3; at <= 14; ++at) {
        if (const int number = fields.Whole(at, MaxNumber)) used_.set(number);
    }
}

std::vector<TSatellite> TSatelliteTable::InView() const {
    std::vector<TSatellite> all;
    std::set<std::array<int, 3>> listed;  // A satellite comes once for each of its signals.
    for (const auto& [key, group] : groups_) {
        for (TSatellite satellite : group) {
            satellite.Used = used_[satellite.Number];
            // Of several signals the first group in key order is kept.
            if (listed.insert({key[0], key[1], satellite.Number}).second) all.push_back(satellite);
        }
    }
    std::ranges::stable_sort(all, {}, &TSatellite::Number);
    return all;
}
