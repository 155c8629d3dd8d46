#pragma once

#include <QString>

class TCvnBaseMap;

/// What the map information window shows. A chart that was opened by its path speaks for itself.
QString RasterInfoText(const TCvnBaseMap& reader, bool openedByPath);
/// The notice that goes with copies and printouts.
QString RasterCopyright(const TCvnBaseMap& reader);
