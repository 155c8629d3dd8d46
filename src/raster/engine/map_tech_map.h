#pragma once

#include "raster/base_map.h"
#include "raster/engine/map_tech.h"

/// The reader of the maps that the tiled map engine draws. It reads and converts through an engine of its own, made
/// from the record's, so that the record's engine is never opened for drawing.
class TMapTechMap : public TCvnBaseMap {
public:
    ~TMapTechMap() override;

    TRasterMapType GetMapType() const override { return TRasterMapType::Engine; }
    QString GetInfoText() const override;
    bool IsReferenced() const override { return engine_ && engine_->IsLoaded(); }
    TDoublePoint LatLonToPixel(const TLatLong& location) const override;
    TLatLong PixelToLatLon(const TDoublePoint& pixel) const override;

    /// Opens the chart of a record's engine. Throws as the engine does, and then keeps no engine.
    void OpenEngine(const TMapTech& source);
    const TMapTech* Engine() const { return engine_.get(); }

protected:
    TRasterLayout OpenFile(const QString& fileName) override;
    void CloseFile() override { engine_.reset(); }
    void DecodeRect(const QRect& rect, QImage& target) override;
    QImage DecodeReduced(int level, const QRect& rect) override;
    QList<QRgb> DisplayPalette() const override;
    /// The engine reaches every pixel of a chart to draw its overview.
    bool BuildsOverviewInBackground() const override { return true; }
    /// At most 512 pixels each way, the whole chart stretched into it, in the tiles' own colours whatever the mode.
    TOverviewStyle OverviewStyle() const override {
        return {.Size = ImageSize().boundedTo({512, 512}), .Colours = TMapColours::Original};
    }

private:
    static QList<QRgb> TileSetPalette(const TMapTech& engine);
    const TMapTech& RequireEngine() const;

    std::unique_ptr<TMapTech> engine_;
    /// Set by `OpenEngine` for the `OpenFile` that follows.
    std::unique_ptr<TMapTech> pending_;
};

/// The record of a chart file, with an engine that holds its description. Nothing for an ECW image that is not placed.
std::optional<TCvnMapInfo> LoadEngineRecord(const QString& path);
/// Fills a record from an engine's stored form, as the map library keeps it.
void RestoreEngineRecord(TCvnMapInfo& record, const QByteArray& stored);
/// The reader of a record that holds an engine; null for any other record.
std::unique_ptr<TCvnBaseMap> OpenEngineRecord(const TCvnMapInfo& record);
