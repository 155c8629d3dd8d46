#pragma once

#include "core/geo/lat_long_box.h"
#include "platform/settings.h"

class TS57;

/// Support reads debug files with the same two values: 16 and 8 bytes, as hexadecimal digits.
inline const TSetting<QString> EncDebugKey{"ENC", "Debug Key", "6B1F0C93D2A7485EB3C41E7790AD5F28"};
inline const TSetting<QString> EncDebugVector{"ENC", "Debug Key Vector", "3E9A51C7086DF4B2"};

struct TEncDebugView {
    QString MapName;
    TLatLongBox Bounds;
    double MetresPerPixel = 0;
};

/// The cell, its updates, and the same cell of the other usage bands: from its whole exchange set, if it is in one.
QStringList CollectChartFiles(const QString& chartFile);

/// Saves an enciphered archive of the charts, the view and the settings, for support. Passwords and keys are left
/// out, and the plain archive never reaches the disk.
void CreateEncDebugFile(const QString& path, const TS57& engine, const TEncDebugView& view);
