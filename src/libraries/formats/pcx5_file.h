#pragma once

#include "libraries/formats/data_formats.h"

struct EPcx5 : ECorvane {
    using ECorvane::ECorvane;
};

/// The waypoints, routes and one track of a PCX5 text. Throws EPcx5.
TExchangeData ReadPcx5(const QString& text);

TDataFormat Pcx5Format();
