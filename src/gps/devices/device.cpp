/*
 * Words the waypoint limit and passes progress to whoever listens; the limit itself is not
 * enforced here.
 */
#include "gps/devices/device.h"

#include "core/translate.h"
#include "platform/format.h"

QString TCvnDevice::WaypointLimitText() const {
    return Format(Translate("Device.TooManyWaypoints", "The device holds no more than %d waypoints."), WaypointLimit);
}

// Without a listener the progress is dropped, so devices can report unconditionally.
void TCvnDevice::NotifyProgress(const TDeviceProgress& progress) const {
    if (OnProgress) OnProgress(progress);
}

void TCvnDevice::ReportProgress(const QString& message, int position, int lowest, int highest) const {
    NotifyProgress({.Show = true, .Text = message, .Position = position, .Lowest = lowest, .Highest = highest});
}
