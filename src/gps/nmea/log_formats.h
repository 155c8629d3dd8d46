#pragma once

#include "libraries/formats/data_formats.h"

/// A log of NMEA sentences, as one track with a point for each fix.
TDataFormat NmeaLogFormat();
/// One "$PMGNTRK" line with its checksum; the date after the name ("ddmmyy") is today's when it is missing. Nothing for
/// another line, a wrong checksum or no position.
std::optional<TCvnTrackPoint> ParsePmgnTrkLine(std::string_view line);

/// A log of "$PMGNTRK" sentences. Add it before `NmeaLogFormat`.
TDataFormat MagellanLogFormat();
