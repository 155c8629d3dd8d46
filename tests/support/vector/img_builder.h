#pragma once

#include <QByteArray>
#include <QStringList>

/// A small IMG map of one level and one subdivision: one line of `Steps` vertices after its first, each `StepUnits` map
/// units east of the last, where `AreaLabel` is set a square area of `AreaSide` units north-east of the first vertex,
/// and copyright entries `CopyrightRecordSize` bytes apart.
struct TImgBuilder {
    /// Map units of the first vertex.
    int Longitude = -123 * (1 << 24) / 360;
    int Latitude = 45 * (1 << 24) / 360;
    int Steps = 229;
    /// Map units east of each vertex, below 256.
    int StepUnits = 1;
    QString LineLabel = "MAIN ST";
    QString AreaLabel;
    /// Below 256.
    int AreaSide = 200;
    QStringList Copyrights{"FIRST HOLDER", "SECOND HOLDER"};
    int CopyrightRecordSize = 4;
    /// Stored in every byte after the first.
    char XorKey = 0;

    QByteArray Build() const;
};
