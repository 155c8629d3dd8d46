#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "geodesy/projections/projection.h"

/// One area of a CEL file for tests: a grid of stored values in a projection, cut into tiles.
struct TCelAreaSpec {
    TProjection Projection{ProjectionType::ArcSeconds};
    double Left = 0;
    double Top = 0;
    double CellWidth = 1;
    double CellHeight = 1;
    int Columns = 4;
    int Rows = 4;
    int TileWidth = 2;
    int TileHeight = 2;
    double Scale = 1;
    bool Bathymetric = false;
    bool Compressed = false;
    /// Row after row from the north; missing values are 0.
    std::vector<std::int16_t> Values;
    /// Tiles to store empty.
    std::vector<int> EmptyTiles;
    /// The stream form of a coverage polygon, or nothing.
    QByteArray Coverage;
    QByteArray MetaData;
};

struct TCelFileSpec {
    std::vector<TCelAreaSpec> Areas;
    bool Bathymetric = false;
    bool DepthData = false;
    /// Entries of a language code and a text.
    std::vector<std::pair<QByteArray, QByteArray>> Description;
    std::vector<std::pair<QByteArray, QByteArray>> Warning;
    std::uint32_t HeaderSize = 32;
};

/// The bytes of a CEL file as the format lays them down.
QByteArray WriteCelFile(const TCelFileSpec& layout);
/// A coverage polygon in stream form: the ring's offsets in 1e-7 degree from its south-west bound, and holes.
struct TPolygonSpec {
    double South = 0;
    double West = 0;
    double North = 0;
    double East = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Points;
    std::vector<TPolygonSpec> Children;
};
QByteArray WritePolygon(const TPolygonSpec& polygon);
