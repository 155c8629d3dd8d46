#pragma once

#include "maprecord/map_info.h"

/// The map's calibration as a JPR file; nothing for a projection that such a file cannot name.
std::optional<QByteArray> EncodeJprFile(const TCvnMapInfo& map);
