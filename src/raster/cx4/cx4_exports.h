#pragma once

#include <QIODevice>

class TCx4Map;

/// Rows in one band of `ExportImage`.
inline constexpr int ExportBandRows = 128;

/// Writes the whole image of an open container as one BMP, a band of rows at a time from the bottom up, so that the
/// image is never held whole. A tile that cannot be read leaves its part of the band white. Throws ECorvane, also for
/// an image too large for a BMP.
void ExportImage(const TCx4Map& map, QIODevice& out);
void ExportImage(const TCx4Map& map, const QString& path);

/// The calibration text that a handheld viewer's converter reads beside such an image: nine reference points on a
/// grid of 3 by 3, with their positions from the container's own georeference. An empty `name` takes the map's.
QByteArray PathAwayCalibration(const TCx4Map& map, const QString& name);
void WritePathAwayCalibration(const TCx4Map& map, const QString& path, const QString& name);
