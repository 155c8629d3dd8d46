#pragma once

#include <memory>

#include "geodesy/datums/datum.h"

/// The datum in which positions are shown unless the user asks for WGS84: that of the current map. May be null.
std::shared_ptr<const TDatum> DisplayDatum();
/// Keeps a copy; null means none.
void SetDisplayDatum(const TDatum* datum);

/// The registry's datum that the settings name for the "UTM (user)" grid, or null. A look-up: keep it out of loops.
const TDatum* UserUtmDatum();
void SetUserUtmDatum(const TDatum* datum);

inline constexpr int MaxRecentDatums = 8;

/// The registry's datums that were last chosen, the latest first.
std::vector<const TDatum*> RecentDatums();
void SetRecentDatums(const QStringList& names);
