#pragma once

#include <memory>

#include "mapview/paint/map_layer.h"
#include "vector/vmi/data_set_options.h"
#include "vector/vmi/map_layers.h"
#include "vector/vmi/vmi_config.h"
#include "vector/vmi/vmi_engine.h"

/// The failure to show a GMF map as an overlay.
struct EVmiOverlay : EVmi {
    using EVmi::EVmi;
};

/// "Error opening GMF vector map:" and the engine's text.
QString GmfOpenErrorText(const TVMI& engine);

/// Where the configuration or the icons of a data set lie: the folder for all users of the map's data set, else that
/// of the first data set whose styles the edition accepts for it (`TAppProfile::SameId`), else `fallback` beside the
/// map.
QString GmfDataSetFolder(const TVMI& engine, const QString& mapPath, const QString& kind, const QString& fallback);

/// Draws a GMF map of the vector-map engine over whatever map the view shows. Hidden, it gives up its engine; shown
/// again, it opens the map anew. Throws EVmi from the constructor when the engine is missing.
class TVmiOverlay : public TMapOverlay {
    Q_OBJECT
public:
    explicit TVmiOverlay(QObject* parent = nullptr);
    ~TVmiOverlay() override;

    /// Shows a failure in a message box.
    void Open(const QString& path);
    /// Throws EVmiOverlay when asked to raise, else shows the failure.
    void OpenMap(const QString& path, bool raise);
    const QString& MapPath() const { return mapPath_; }
    /// Null while hidden, and after a failed open of a hidden overlay.
    TVMI* Engine() const { return engine_.get(); }
    TVmiConfig& Config() { return config_; }
    TCvnMapLayers& Layers() { return layers_; }
    TGmfDataSetOptions& Options(const TDataSetKind& kind);

    void SetVisible(bool visible) override;
    void Paint(QPainter& painter, const TMapProjection& projection) override;
    void Configure() override;

    /// The engine asks about a layer.
    void LayerStyle(const QString& layer, VmiLayerStyle& style, bool& draw);
    /// The map layers window was applied.
    void LayersUpdated();

private:
    void MakeEngine();
    void ApplyFonts(const QFont& area, const QFont& road, const QFont& label);
    TGmfDataSetOptions* OptionsOfMap();

    std::unique_ptr<TVMI> engine_;
    QString mapPath_;
    TCvnMapLayers layers_;
    TVmiConfig config_;
    TGmfDataSetOptions canada_;
    TGmfDataSetOptions northAmerica_;
    TGmfDataSetOptions teleAtlas_;
    int lastScale_ = 0;
};
