#pragma once

#include "core/types.h"
#include "platform/file_associations.h"
#include "platform/settings.h"

namespace Geocaching {

inline const TSetting<bool> AssociateLoc{"Geocaching", "AssociateLOC", true};
/// The association is written again at every start.
inline const TSetting<bool> CheckAssociations{"Geocaching", "CheckAssociations", true};
/// The page that lists the caches around a place: "{lat}" and "{lon}" stand for its degrees. None by default.
inline const TSetting<QString> SearchAddress{"Geocaching", "SearchAddress", {}};

inline const TFileKind LocFiles{".LOC", "application/xml-loc", "Geocaching Waypoint"};

}  // namespace Geocaching

/// Makes the program the user's handler of .LOC files. Throws EFileError.
void RegisterLocAssociation();
/// Gives up the program's claim, leaving another program's alone. Never throws.
void UnregisterLocAssociation();

/// The search page for a place; empty without an address.
QString GeocacheSearchAddress(const TLatLong& position);
