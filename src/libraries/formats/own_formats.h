#pragma once

#include "libraries/formats/data_formats.h"

// The program's own files. Each reader takes the older form of its file too.

TDataFormat WaypointFileFormat();
TDataFormat RouteFileFormat();
/// Only written.
TDataFormat LegacyRouteFileFormat();
TDataFormat TrackFileFormat();
