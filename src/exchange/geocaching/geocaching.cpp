#include "exchange/geocaching/geocaching.h"

#include "platform/format.h"

namespace {

/// The key that the program's installation leaves for its user, with the program's folder in "InstallDir".
constexpr char ProgramKey[] = R"(Software\Corvane\Corvane45)";

}  // namespace

void RegisterLocAssociation() {
    // A copy that is merely run, and not installed for this user, leaves the user's files to the program they chose.
    if (!Settings(ProgramKey).Find("InstallDir")) return;
    AssociateFileKind(Geocaching::LocFiles);
}

void UnregisterLocAssociation() {
    try {
        DissociateFileKind(Geocaching::LocFiles);
    } catch (const ECorvane&) {
        // Giving up a claim is never worth a complaint.
    }
}

QString GeocacheSearchAddress(const TLatLong& position) {
    QString address = Geocaching::SearchAddress.Get().trimmed();
    if (address.isEmpty()) return {};
    return address.replace("{lat}", FormatInvariant("%.6f", position.Latitude))
        .replace("{lon}", FormatInvariant("%.6f", position.Longitude));
}
