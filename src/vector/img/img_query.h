#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QString>

#include <vector>

#include "vector/img/img_file.h"

/// One map object found near a location, with its own copy of the geometry. Vertices are (longitude, latitude).
struct TCvnGarminQueryObject {
    static constexpr double NoDistance = 1.7e308;

    int ZoomLevel = 0;
    TImgKind Kind = TImgKind::Point;
    int Subdivision = 0;
    int Index = 0;
    int Code = 0;
    /// As the map stores it.
    QString Label;
    std::vector<QPointF> Vertices;
    TLatLong Location{};
    /// Metres.
    double Distance = NoDistance;
    TLatLong Nearest{-316, -316};
    double Bearing = 0;

    /// Areas only; a location on an edge or a vertex is inside.
    bool ContainsLocation(const TLatLong& location) const;
    void ComputeDistance(const TLatLong& location);
    /// The centre of the vertices' box.
    TLatLong GetCentre() const;
};

/// How a selected result is marked on the map: a translucent purple fill and a band along lines, edged in solid purple.
struct TCvnGarminHighlightStyles {
    /// ARGB 143, 128, 0, 128.
    static constexpr QRgb FirstColor = 0x8F800080;
    /// ARGB 255, 128, 0, 128.
    static constexpr QRgb SecondColor = 0xFF800080;

    int Size = 10;
    int PenWidth = 2;
    QBrush ClearBrush{QColor::fromRgba(0)};
    QPen FirstPen{QColor::fromRgba(FirstColor), 2};
    QPen SecondPen{QColor::fromRgba(SecondColor), double(PenWidth)};
    QBrush FirstBrush{QColor::fromRgba(FirstColor)};
};

/// The objects that the last `TGarminImgFile::QueryObjects` found.
class TCvnGarminQuery {
public:
    void Clear() { Results.clear(); }

    std::vector<TCvnGarminQueryObject> Results;
    TLatLongBox SearchBox{};
    /// What the drawing pass marks the selected results with.
    static inline const TCvnGarminHighlightStyles Highlight{};
};
