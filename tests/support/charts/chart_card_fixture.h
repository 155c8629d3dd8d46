#pragma once

#include <QString>
#include <QStringList>

// Chart cards for the double of the chart-card library, which serves one small chart around 50.1 N, 5.05 W with a
// buoy and a wreck, a photo, two ports, a tide and a current station.

/// Makes the double findable; true when it is built.
bool UseChartCardDouble();

/// How many charts the double has drawn since it was loaded.
int ChartCardRenderCount();

/// Writes a chart file that the double opens, with the given lines after its mark, padded so that the presence check
/// can read it. Gives its path.
QString WriteChartCard(const QString& path, const QStringList& lines = {}, int size = 2048);

/// A position at the double's buoy, and one at its photo.
inline constexpr double BuoyLatitude = 50.100, BuoyLongitude = -5.050;
inline constexpr double PhotoLatitude = 50.1202, PhotoLongitude = -5.1002;
