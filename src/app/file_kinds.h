/*
 * Names file kinds by extension, MIME type and description for shared use.
 */
#pragma once

#include "platform/file_associations.h"

inline const TFileKind BikeTrackFiles{".BTK", "application/x-corvane-bike-track", "Corvane Bicycle Tracks"};
inline const TFileKind GribFiles{".GRB", "application/x-grib", "GRIB Weather"};
