#pragma once

#include <QColor>
#include <QObject>

#include "core/graphics/display_mode.h"
#include "core/types.h"

class TCvnBaseLine;

struct EMapTrack : ECorvane {
    using ECorvane::ECorvane;
};

struct TMapTrackPoint {
    TLatLong Location;
    /// No line leads to this point.
    bool SegmentStart = false;
};

/// The line that shows a track, a route or a figure on the map. Its owner registers it with `TCvnMap::AddTrack`; it
/// leaves the view when it is destroyed. Repaints are gathered by the view, so changes need no bracket.
class TMapTrack : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int Count() const { return static_cast<int>(points_.size()); }
    const std::vector<TMapTrackPoint>& Points() const { return points_; }

    /// Takes constant time, in the view too.
    void AddPoint(const TMapTrackPoint& point) { InsertPoint(Count(), point); }
    // These three throw EMapTrack for an index out of range.
    const TMapTrackPoint& GetPoint(int index) const;
    void InsertPoint(int index, const TMapTrackPoint& point);
    void SetPoint(int index, const TMapTrackPoint& point);
    /// An index out of range is ignored.
    void DeletePoint(int index);
    void SetPoints(std::vector<TMapTrackPoint> points);
    void Clear() { SetPoints({}); }

    const QColor& LineColor() const { return lineColor_; }
    /// Screen pixels; 0 draws no line.
    int LineWidth() const { return lineWidth_; }
    /// The colour of the markers.
    const QColor& FillColor() const { return fillColor_; }
    /// The side of the square at each point, in screen pixels; 0 draws none.
    int MarkerSize() const { return markerSize_; }
    bool Hidden() const { return hidden_; }
    /// The points get their numbers while the view's route labels are on.
    bool NumberPoints() const { return numberPoints_; }
    /// Which of the night and dusk inks the line takes where its own colour would not be seen: a route's by default.
    TInkRole InkRole() const { return inkRole_; }

    void SetLineColor(const QColor& color) { SetLook(lineColor_, color); }
    void SetLineWidth(int width) { SetLook(lineWidth_, width); }
    void SetFillColor(const QColor& color) { SetLook(fillColor_, color); }
    void SetMarkerSize(int size) { SetLook(markerSize_, size); }
    void SetHidden(bool hidden) { SetLook(hidden_, hidden); }
    void SetNumberPoints(bool on) { SetLook(numberPoints_, on); }
    void SetInkRole(TInkRole role) { SetLook(inkRole_, role); }
    /// Colours, sizes and visibility.
    void TakeLook(const TCvnBaseLine& line);

signals:
    /// `removed` points from `first` on gave way to `added` others.
    void OnPointsReplaced(int first, int removed, int added);
    /// The look changed.
    void OnChange();

private:
    template <class T>
    void SetLook(T& field, const T& value) {
        if (field == value) return;
        field = value;
        emit OnChange();
    }

    std::vector<TMapTrackPoint> points_;
    QColor lineColor_ = Qt::black;
    QColor fillColor_ = Qt::black;
    int lineWidth_ = 0;
    int markerSize_ = 0;
    bool hidden_ = false;
    bool numberPoints_ = false;
    TInkRole inkRole_ = TInkRole::Route;
};
