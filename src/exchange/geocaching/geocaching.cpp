/*
 * Claims or gives up the user's .LOC association, and builds a cache search address from the
 * user's own template.
 */
#include "exchange/geocaching/geocaching.h"

#include "platform/format.h"

void RegisterLocAssociation() {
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
    // Six decimals come to about 0.1 m; a latitude of 47.5 goes in as 47.500000.
    return address.replace("{lat}", FormatInvariant("%.6f", position.Latitude))
        .replace("{lon}", FormatInvariant("%.6f", position.Longitude));
}
