#pragma once

#include "libraries/formats/data_formats.h"

/// Every format of waypoints, routes and tracks that the program knows. A new one is one line of this function.
TDataFormats AllDataFormats();
