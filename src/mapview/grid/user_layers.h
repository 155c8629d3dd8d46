#pragma once

#include <QImage>

#include "mapview/paint/map_layer.h"
#include "platform/settings.h"

inline const TSetting<bool> GridLinesOn{"Preferences", "Grid Display", false};
/// In metres; 0 chooses one to suit the scale.
inline const TSetting<int> MetricGridInterval{"Layers", "Grid Interval Meters", 0};
/// In arc-seconds; 0 chooses one to suit the scale.
inline const TSetting<int> LLGridInterval{"Layers", "Grid Interval Seconds", 0};
inline const TSetting<bool> CompassOn{"Layers", "Compass", true};

/// The lines of the grid that the settings name.
class TGridLayer : public TMapLayer {
public:
    TGridLayer() : TMapLayer(TLayerOrder::Grid) {}

    void Paint(QPainter& painter, const TMapProjection& projection) override;
};

/// A picture in the bottom right corner of the screen's view.
class TCompassLayer : public TMapLayer {
public:
    TCompassLayer() : TMapLayer(TLayerOrder::Decorations) {}

    void SetPicture(const QImage& picture);
    void Paint(QPainter& painter, const TMapProjection& projection) override;

private:
    QImage picture_;
};

/// The layers that the user switches on over any map, with the settings that remember them.
class TCvnLayersForm {
public:
    explicit TCvnLayersForm(TLayerStack& stack);

    bool GridVisible() const { return grid_.Visible(); }
    void SetGridVisible(bool visible);
    /// Call it when the grid, its interval or the datum changed.
    void RefreshGrid() { emit grid_.OnChange(); }

    bool CompassVisible() const { return compass_.Visible(); }
    void SetCompassVisible(bool visible);
    void SetCompassBitmap(const QImage& picture) { compass_.SetPicture(picture); }

    /// From now on the compass switch stays as it is: windows that close with the program are not the user's choice.
    void ApplicationClosing() { closing_ = true; }

private:
    TGridLayer grid_;
    TCompassLayer compass_;
    bool closing_ = false;
};
