#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mapview/paint/drag_cache.h"
#include "mapview/paint/map_layer.h"
#include "marine/ais/nmea_vdm.h"

/// Where a vessel's label was drawn, in screen pixels of the drawing.
struct TAisLabel {
    int Mmsi = 0;
    QString Text;
    QRectF Box;
    QPointF Vessel;
    bool Dangerous = false;
};

/// Draws the vessels over the map. Their reports show within three seconds.
class TAisLayer : public TMapLayer {
public:
    explicit TAisLayer(const TCvnNmeaVdm& traffic);

    void Paint(QPainter& painter, const TMapProjection& projection) override;
    /// The labels of the last drawing, those of more interest last.
    const std::vector<TAisLabel>& Labels() const { return labels_; }

    /// A small symbol drawn once and stamped wherever it recurs.
    struct TStampKey {
        /// The outline in quarter pixels from the pixel of the vessel.
        std::array<qint16, 6> Corners;
        QRgb Fill;
        QRgb Outline;
        bool operator==(const TStampKey&) const = default;
    };
    struct TStampHash {
        std::size_t operator()(const TStampKey& key) const;
    };
    using TStamps = std::unordered_map<TStampKey, QImage, TStampHash>;
    /// A piece of all that is drawn of one vessel, save its label: `Image` goes at the pixel of the vessel's first mark
    /// plus `Offset`.
    struct TStampPiece {
        QImage Image;
        QPoint Offset;
    };
    using TVesselStamp = std::vector<TStampPiece>;
    /// Keyed by what the marks are and where they lie from the pixel of the first.
    using TVesselStamps = std::unordered_map<std::string, std::shared_ptr<const TVesselStamp>>;
    /// All of a vessel that its picture depends on, besides the view and the settings.
    struct TVesselState {
        std::uint64_t History = 0;
        TShipDimensions Dimensions;
        TLatLong Position;
        bool Dangerous = false;
        bool Selected = false;
        bool Lost = false;
        bool operator==(const TVesselState&) const = default;
    };
    /// What is drawn of a vessel that cannot be stamped, stroke by stroke.
    struct TStrokes;
    /// How a vessel was stamped in the last frame: while its state stays, the same picture goes to the same pixel.
    struct TVesselMemo {
        TVesselState State;
        /// Empty when nothing of the vessel was in reach, or when it is drawn by its strokes.
        std::shared_ptr<const TVesselStamp> Stamp;
        /// For a vessel near the edge of the view, the same strokes are drawn again.
        std::shared_ptr<const TStrokes> Strokes;
        QPoint Pixel;
        /// Where its label goes, if it has one.
        std::optional<QPointF> Label;
    };
    struct TVesselMemos {
        /// What every vessel's picture depends on besides the vessel.
        std::string View;
        std::optional<TAisSettings> Settings;
        std::unordered_map<int, TVesselMemo> ByMmsi;
    };

private:
    void RepaintSoon();
    void Repaint();

    const TCvnNmeaVdm& traffic_;
    TDragCache dragCache_;
    TStamps stamps_;
    TVesselStamps vesselStamps_;
    TVesselMemos memos_;
    std::vector<TAisLabel> labels_;
    bool outOfDate_ = false;
    TClockTimer pause_{[this] {
        if (outOfDate_) Repaint();
    }};
};

/// For the search window of "Query AIS Targets": the latitude span of the view grown by the drawing's margin of 100
/// pixels on each side, over the grown height.
double SearchDegreesPerPixel(const TMapProjection& view);
/// The name and class, and for a dangerous vessel two more lines with its TCPA and CPA.
QString VesselLabel(const TNmeaVdmVessel& vessel);
/// In metres east (x) and north (y) of the vessel, which must have a speed and a course.
QPolygonF PredictedTrack(const TAisNavPoint& point, const TAisSettings& settings);
