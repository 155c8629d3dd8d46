#pragma once

#include "libraries/formats/data_formats.h"

/// A log of NMEA sentences, as one track with a point for each fix.
TDataFormat NmeaLogFormat();
/// A log of "$PMGNTRK" sentences. Add it before `NmeaLogFormat`.
TDataFormat MagellanLogFormat();
