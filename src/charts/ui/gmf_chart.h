#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/geo/lat_long_box.h"
#include "mapview/paint/map_projection.h"
#include "platform/settings.h"
#include "vector/vmi/data_set_options.h"
#include "vector/vmi/map_layers.h"
#include "vector/vmi/vmi_config.h"
#include "vector/vmi/vmi_engine.h"

class QPainter;
class QObject;
class QWidget;

/// Where a GMF map of a data set was last looked at: the value "View" under its key.
struct TGmfView {
    double Scale = 0;
    TLatLong Centre;
};

/// The key of a data set's GMF settings.
Settings GmfDataSetKey(std::pair<int, int> dataSet);
std::optional<TGmfView> ReadGmfView(std::pair<int, int> dataSet);
void WriteGmfView(std::pair<int, int> dataSet, const TGmfView& view);

/// A GMF vector map in the chart view: the engine with its map, the configuration, the map layers and the options of
/// its data set.
class TGmfChart {
public:
    /// The world outline is drawn under the map only at smaller scales than this.
    static constexpr double OutlineScale = 500000;

    /// Throws EVmi when the engine is missing, and ECorvane with the engine's text when the map does not open.
    explicit TGmfChart(const QString& path);
    ~TGmfChart();

    TVMI& Engine() { return *engine_; }
    const TVMI& Engine() const { return *engine_; }
    TLatLongBox Extent() const;
    TVmiConfig& Config() { return config_; }
    TCvnMapLayers& Layers() { return layers_; }
    TGmfDataSetOptions* Options() { return options_.get(); }
    /// The data set's "Automatic Query": the view queries where the pointer rests.
    bool QueriesOnRest() const;

    /// On the screen the view's scale is handed on; on paper and in pictures the engine measures it.
    void Paint(QPainter& painter, const TMapProjection& projection, double viewScale);
    /// The engine asks about a layer.
    void LayerStyle(const QString& layer, VmiLayerStyle& style, bool& draw) const;
    /// The data set's dialog, or the map layers window while the advanced configuration is on. True when the map
    /// is to be drawn again. `owner` owns this chart: once the dialog has closed, the chart is touched only while the
    /// owner is still there.
    bool ShowSettings(QWidget* parent, const QObject& owner);

    /// The map layers window asks for the map to be drawn again.
    std::function<void()> OnChange;

private:
    void ApplyFonts();

    std::unique_ptr<TVMI> engine_;
    TVmiConfig config_;
    TCvnMapLayers layers_;
    std::unique_ptr<TGmfDataSetOptions> options_;
};
