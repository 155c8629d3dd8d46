#pragma once

#include "maprecord/map_info.h"

/// The map's calibration as a JPR file; nothing for a projection that such a file cannot name.
std::optional<QByteArray> EncodeJprFile(const TCvnMapInfo& map);

/// The JPR file of a map: one beside it in whatever case, else its file name with ".JPR" for its extension, or with
/// ".JPR" added when it has none.
QString JprFileName(const QString& mapFileName);
