/*
 * Keeps the display datum in memory under a lock, and the user's UTM datum and the recent datums
 * in the common settings. The settings hold names, which are looked up in the registry at each
 * read.
 */
#include "geodesy/datums/display_datums.h"

#include <mutex>

#include "geodesy/datums/datum_registry.h"
#include "platform/format.h"
#include "platform/settings.h"

namespace {

constexpr const char* UtmDatumSection = "UTM Datum";
const TSetting<QString> UtmDatumName{UtmDatumSection, "Datum", {}, CommonSettings};
const TSetting<int> RecentDatumCount{UtmDatumSection, "Count", 0, CommonSettings};

std::mutex displayDatumLock;
std::shared_ptr<const TDatum> displayDatum;

// Counts from 1 with leading zeros: index 0 gives 0001 and index 7 gives 0008.
QString RecentValueName(int index) {
    return FormatInvariant("%4.4d", index + 1);
}

}  // namespace

// The caller shares ownership, so a datum in use outlives its replacement by SetDisplayDatum.
std::shared_ptr<const TDatum> DisplayDatum() {
    const std::scoped_lock lock(displayDatumLock);
    return displayDatum;
}

void SetDisplayDatum(const TDatum* datum) {
    const std::scoped_lock lock(displayDatumLock);
    displayDatum = datum ? std::make_shared<const TDatum>(*datum) : nullptr;
}

const TDatum* UserUtmDatum() {
    const QString name = UtmDatumName.Get();
    return name.isEmpty() ? nullptr : DatumRegistry().FindDatum(name);
}

void SetUserUtmDatum(const TDatum* datum) {
    UtmDatumName.Set(datum ? datum->GetName() : QString());
}

std::vector<const TDatum*> RecentDatums() {
    const Settings key = CommonSettings(UtmDatumSection);
    const int count = std::min(RecentDatumCount.Get(), MaxRecentDatums);
    std::vector<const TDatum*> datums;
    for (int index = 0; index < count; ++index) {
        // A name that the registry lacks is skipped, so the list can be shorter than the stored
        // count.
        if (const TDatum* datum = DatumRegistry().FindDatum(key.ReadString(RecentValueName(index)))) {
            datums.push_back(datum);
        }
    }
    return datums;
}

void SetRecentDatums(const QStringList& names) {
    const Settings key = CommonSettings(UtmDatumSection);
    const int count = std::min<int>(names.size(), MaxRecentDatums);
    // Values stored past a smaller count stay behind, but RecentDatums stops before them.
    RecentDatumCount.Set(count);
    for (int index = 0; index < count; ++index) key.WriteString(RecentValueName(index), names[index]);
}
