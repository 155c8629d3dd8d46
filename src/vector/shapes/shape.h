#pragma once

#include <QPolygonF>
#include <QStringList>

#include <array>
#include <memory>
#include <mutex>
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
    /// Set by the layer's users: the feature is then neither drawn nor labelled.
    bool Hidden = false;

    /// The bounds make sense and every ring is closed.
    bool IsValid() const;
};

/// What the painter of a layer made of it for the last view it drew: see shape_painter.cpp.
struct TShapeViewGeometry;

/// Keeps a layer's last view geometry for the next frame of the same view. Frames may be drawn on several threads at
/// once. A layer that is moved or changed starts without one.
class TShapeViewMemo {
public:
    TShapeViewMemo() = default;
    TShapeViewMemo(TShapeViewMemo&&) noexcept {}
    TShapeViewMemo& operator=(TShapeViewMemo&&) noexcept {
        Keep(nullptr);
        return *this;
    }

    std::shared_ptr<const TShapeViewGeometry> Get() const {
        const std::lock_guard lock(mutex_);
        return geometry_;
    }
    void Keep(std::shared_ptr<const TShapeViewGeometry> geometry) const {
        const std::lock_guard lock(mutex_);
        geometry_ = std::move(geometry);
    }

private:
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const TShapeViewGeometry> geometry_;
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
    /// For the painter alone.
    const TShapeViewMemo& ViewMemo() const { return viewMemo_; }

private:
    struct TCvnShapeQuadNode {
        std::vector<int> Features;
        std::array<std::unique_ptr<TCvnShapeQuadNode>, 4> Quadrants;
    };

    void Collect(const TCvnShapeQuadNode& node, const TLatLongBox& cell, const TLatLongBox& box,
                 std::vector<const TShapeFeature*>& found) const;

    std::vector<TShapeFeature> features_;
    TCvnShapeQuadNode root_;
    TShapeViewMemo viewMemo_;
};
