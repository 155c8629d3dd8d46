#pragma once

#include <QString>

class TCvnBaseMap;

/// What the map information window shows.
QString RasterInfoText(const TCvnBaseMap& reader);
/// The notice that goes with copies and printouts.
QString RasterCopyright(const TCvnBaseMap& reader);
