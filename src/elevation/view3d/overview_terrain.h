#pragma once

#include <QImage>
#include <QTransform>

#include <functional>
#include <optional>
#include <vector>

#include "core/types.h"

/// The whole of a raster map as the 3D view's distant landscape: its reduced picture, with what places its pixels.
struct TLandscapeSource {
    QImage Picture;
    /// Of the full map, in its own pixels.
    QSize MapSize;
    /// A pixel of the full map (y downward) as a position.
    std::function<std::optional<TLatLong>(const QPointF& mapPixel)> ToLatLon;
    /// The map's own heights in metres at a pixel of the full map, where the file carries them; none elsewhere.
    std::function<std::optional<double>(const QPoint& mapPixel)> EmbeddedHeight;
};

/// The coarse terrain of a whole raster map around the detail terrain, under the map's reduced picture. It has a
/// sample every `Step` pixels of the picture; the picture is cut away where the detail terrain lies.
class TOverviewTerrain {
public:
    /// Metres at a position, or none.
    using THeight = std::function<std::optional<double>(const TLatLong& position)>;

    /// Samples at most this many along either side. Reduced pictures are fitted into 640 x 480, so each of their
    /// pixels gets a sample; only a picture larger than any map gives is sampled more sparsely.
    static constexpr int MostSamples = 1024;

    void Set(TLandscapeSource overview, const THeight& height);
    void Clear();
    bool IsSet() const { return overview_.has_value(); }
    const QImage& Picture() const { return overview_->Picture; }
    const TLandscapeSource& Overview() const { return *overview_; }

    /// Picture pixels between samples.
    int Step() const { return step_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    /// Of sample (column, row), rows from the picture's top: its pixel of the full map.
    QPointF MapPixelOf(int column, int row) const;
    /// Its picture pixel.
    QPointF PicturePixelOf(int column, int row) const;
    /// Metres; 0 where nothing answers. The map's own heights count first.
    float HeightAt(int column, int row) const { return heights_[static_cast<std::size_t>(row) * columns_ + column]; }

    /// Puts the map's pixels into the scene through `toScene`, and the detail terrain's rectangle (in scene units)
    /// into a hole of the picture.
    void Place(const std::function<std::optional<QPointF>(const TLatLong&)>& toScene, const QRectF& detail);
    const QTransform& MapToScene() const { return mapToScene_; }
    /// Pixels of the picture under the detail terrain, left transparent: first and limit column and row, limits
    /// excluded, rows as the picture stores them. Empty while none.
    const QRect& Hole() const { return hole_; }
    /// Counts the changes of samples, placing and hole.
    int Revision() const { return revision_; }

private:
    std::optional<TLandscapeSource> overview_;
    int step_ = 1;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<float> heights_;
    QTransform mapToScene_;
    QRect hole_;
    int revision_ = 0;
};
