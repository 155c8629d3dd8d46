#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <vector>

/// A small IMG map of one level and one subdivision: one line of `Steps` vertices after its first, each `StepUnits` map
/// units east of the last, where `AreaLabel` is set a square area of `AreaSide` units north-east of the first vertex,
/// and copyright entries `CopyrightRecordSize` bytes apart. Points, indexed points and a road network are added when
/// given.
struct TImgBuilder {
    /// A point record as stored: `Flags` are the bits 22 and 23 of its label field. With bit 23 a subtype byte follows;
    /// with bit 22 the label is reached through the points-of-interest section.
    struct TPoint {
        std::uint8_t Type = 0;
        std::uint32_t Flags = 0;
        QString Label;
        std::uint8_t Subtype = 0;
        /// Map units from the subdivision's centre.
        std::int16_t East = 0;
        std::int16_t North = 0;
    };

    /// Map units of the first vertex.
    int Longitude = -123 * (1 << 24) / 360;
    int Latitude = 45 * (1 << 24) / 360;
    int Steps = 229;
    /// Map units east of each vertex, below 256.
    int StepUnits = 1;
    QString LineLabel = "MAIN ST";
    /// Type codes of the line and the area.
    std::uint8_t LineType = 0x06;
    std::uint8_t AreaType = 0x03;
    QString AreaLabel;
    /// Below 256.
    int AreaSide = 200;
    QStringList Copyrights{"FIRST HOLDER", "SECOND HOLDER"};
    int CopyrightRecordSize = 4;
    /// Stored in every byte after the first.
    char XorKey = 0;
    std::vector<TPoint> Points;
    std::vector<TPoint> IndexedPoints;
    /// Names of the roads of a NET subfile; the line takes the last one, through its road record.
    QStringList Roads;
    /// The header bytes at LBL 0x5F and NET 0x1D, which move no offset.
    std::uint8_t LblByte5F = 0;
    std::uint8_t NetByte1D = 0;
    /// Parts of kinds that hold no map objects (styles, indexes, sort orders), each of `ExtraPartSize` bytes, stored
    /// after the map's own.
    QStringList ExtraKinds;
    int ExtraPartSize = 2048;
    /// The kind of the part stored last, which a file cut short loses first; empty keeps the built order.
    QString LastKind;

    QByteArray Build() const;
};
