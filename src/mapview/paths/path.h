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
/// Reads the path records, passes over records of other types and damaged paths, and stops where the records no longer
/// follow each other. `passedOver`, when given, counts the damage left out: each damaged path, and what follows a
/// broken record.
std::vector<TCvnPath> ReadPaths(const QByteArray& bytes, int* passedOver = nullptr);
