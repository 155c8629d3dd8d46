#pragma once

#include "libraries/formats/data_formats.h"

// The formats that have questions for the user.

/// Lines of the fields that the user picks.
TDataFormat FieldTextFormat();
/// Only written: waypoints as points, routes and tracks as lines or polygons.
TDataFormat ShapefileFormat();
