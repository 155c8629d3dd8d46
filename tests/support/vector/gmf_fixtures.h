#pragma once

#include <QString>

/// Writes a map of the vector-engine double into the test's home: a road and a park in the box
/// 10 to 11 east, 50 to 51 north, with `extra` lines after the header.
QString WriteGmfMap(const QString& name, const QString& extra = {});
/// Makes the engine's doubles reachable.
void UseVmiDoubles();
