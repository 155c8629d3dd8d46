#pragma once

#include <QColor>

#include "core/types.h"

/// A line that the user drew freehand.
struct TCvnPath {
    TLatLongArray Points;
    QColor Color = Qt::black;
    /// Screen pixels.
    int Width = 1;
};

/// The contents of a drawing file (".CDR"). Paths without points are left out.
QByteArray WritePaths(const std::vector<TCvnPath>& paths);
/// Reads every record whatever its version, passes over damaged paths, and stops where the records no longer follow
/// each other. `passedOver`, when given, counts what was left out: each record passed over, and what follows a broken
/// one.
std::vector<TCvnPath> ReadPaths(const QByteArray& bytes, int* passedOver = nullptr);
