/*
 * Refuses every transfer by default: each method throws ECorvaneGps with a translated reason, so a
 * device overrides just the jobs it can do. The refusals are independent of one another.
 */
#include "gps/drivers/data_logger.h"

#include "core/translate.h"

// Does not fall back on the separate downloads: a device that overrides those three still refuses
// this one until it overrides it as well.
void TCvnDataLogger::DownloadAll() {
    throw ECorvaneGps(Translate("Logger.NoDownloadAll", "Downloading is not supported by this device"));
}

void TCvnDataLogger::DownloadRoutes() {
    throw ECorvaneGps(Translate("Logger.NoDownloadRoutes", "Downloading routes is not supported by this device"));
}

void TCvnDataLogger::DownloadTracks() {
    throw ECorvaneGps(Translate("Logger.NoDownloadTracks", "Downloading tracks is not supported by this device"));
}

void TCvnDataLogger::DownloadWaypoints() {
    throw ECorvaneGps(Translate("Logger.NoDownloadWaypoints", "Downloading waypoints is not supported by this device"));
}

void TCvnDataLogger::UploadRoute(const QString&, const TCvnBaseRoute&) {
    throw ECorvaneGps(Translate("Logger.NoUploadRoute", "Uploading routes is not supported by this device"));
}

void TCvnDataLogger::UploadTrack(const QString&, const TCvnBaseTrack&) {
    throw ECorvaneGps(Translate("Logger.NoUploadTrack", "Uploading tracks is not supported by this device"));
}

void TCvnDataLogger::UploadWaypoints(const TWaypointSelection&) {
    throw ECorvaneGps(Translate("Logger.NoUploadWaypoints", "Uploading waypoints is not supported by this device"));
}
