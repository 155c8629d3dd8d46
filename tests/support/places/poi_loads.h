#pragma once

#include <QCoreApplication>

#include "places/poi_lookup.h"

/// Lets the background loads of the lookup finish: each load's completion is posted to this thread, which starts the
/// next.
inline void WaitForPoiLoads(const TPoiLookup& lookup) {
    while (!lookup.PendingTitles().isEmpty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
