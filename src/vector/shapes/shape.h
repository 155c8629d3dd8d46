#pragma once

#include <QPolygonF>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

#include "core/geo/lat_long_box.h"

struct EShapeError : ECorvane {
    using ECorvane::ECorvane;
};

/// The numbers are stored.
enum class TShapeType { Polygon = 1, Line, SinglePoint, MultiPoint };

/// A ring, a line or a set of points; x is the longitude and y the latitude. Outer rings run clockwise and holes the
/// other way.
struct TShapePart {
    QPolygonF Points;
    TLatLongBox Bounds;
};

struct TShapeFeature {
    TShapeType Type = TShapeType::Polygon;
    TLatLongBox Bounds;
    /// In the order of the layer's attribute names.
    QStringList Values;
    std::vector<TShapePart> Parts;

    /// The bounds make sense and every ring is closed.
    bool IsValid() const;
};

/// A layer of features with their attributes, read from the program's own CSH format.
class TCvnShape {
public:
    QStringList AttributeNames;
    TLatLongBox FileBounds;
    /// Matched by the rules of style attachments.
    int LayerIndex = 0;
    int LayerValue = 1;
    int LayerFlag3 = 0;
    std::array<QString, 3> LayerTexts;
    bool LabelsInFile = false;
    QString LabelField;

    /// Throws EShapeError for another format, and EBadData for a damaged file.
    static TCvnShape LoadFromStream(const QByteArray& bytes);

    /// One that is not valid is kept, but never selected.
    void AddFeature(TShapeFeature feature);
    const std::vector<TShapeFeature>& Features() const { return features_; }
    /// Those whose bounds meet the box, in the file's order.
    std::vector<const TShapeFeature*> SelectFeatures(const TLatLongBox& box) const;

private:
    struct TCvnShapeQuadNode {
        std::vector<int> Features;
        std::array<std::unique_ptr<TCvnShapeQuadNode>, 4> Quadrants;
    };

    void Collect(const TCvnShapeQuadNode& node, const TLatLongBox& cell, const TLatLongBox& box,
                 std::vector<const TShapeFeature*>& found) const;

    std::vector<TShapeFeature> features_;
    TCvnShapeQuadNode root_;
};
