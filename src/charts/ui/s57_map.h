#pragma once

#include "charts/engine/s57.h"
#include "maprecord/map_info.h"
#include "mapview/vector/new_vector_map.h"

class TGmfChart;
class TS57QueryForm;

/// The map kind of ENC cells and their collections, and of GMF vector maps, drawn over the world outline. With no
/// charts it is the world map.
class TCvnS57Map : public TNewVectorMap {
    Q_OBJECT
public:
    static inline const QString WorldMapPath = "WORLDMAP:";

    explicit TCvnS57Map(QWidget* parent = nullptr);
    ~TCvnS57Map() override;

    void Open(const TMapSource& source) override;
    TS57& Engine() { return engine_; }
    bool ShowsCharts() const { return !engine_.Charts().empty(); }
    /// Null without a GMF map.
    TGmfChart* Gmf() const { return gmf_.get(); }

    /// The world outline repeats round the globe, so a view across 180 degrees shows both sides of it, with the charts
    /// over it on either side.
    TMapProjection Projection() const override;
    /// Corners read off a view across 180 degrees are taken on the turn of the view, not the long way round.
    void ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) override;
    void PaintMap(QPainter& painter, const TMapProjection& projection) override;
    bool IsOnMap(const TLatLong& position) const override;
    bool ShowsObjectAt(const TLatLong& position) const override { return IsValidLatLong(position); }
    bool PrintsOnPage() const override { return true; }
    THandheldPicture HandheldPicture() const override { return THandheldPicture::AreaInWindowSize; }
    QString GetMapInfoText() const override;
    double GetDepthAt(const TLatLong& position) const override;
    QString GetStatusTextAt(const TLatLong& position) const override { return engine_.ChartNameAt(position); }
    const TCvnMapInfo* GetMapRecord() const override { return record_ ? &*record_ : nullptr; }
    void QueryFeaturesAt(const TLatLong& position) override;
    void ShowMapSettings() override;
    void Redraw() override;

protected:
    bool HasOwnNightColors() const override { return true; }
    /// The world or the background colour lies under the charts.
    bool FillsViewport() const override { return true; }
    /// With the GMF data set's "Automatic Query" on, the pointer at rest asks what lies under it, as a click of
    /// Query the Map does.
    void HoverElapsed(const QPoint& point) override;

private:
    TCvnVectorMapping MappingOf(const TMapProjection& projection) const;
    /// The engine's terms for each turn of longitudes that the projection's plane shows.
    std::vector<TCvnVectorMapping> MappingsOf(const TMapProjection& projection) const;
    void OpenCharts(const TMapSource& source);
    void OpenGmf(const TMapSource& source);
    void KeepGmfView() const;
    void Highlight(std::shared_ptr<const TMetricsObject> object);

    TS57 engine_;
    std::optional<TCvnMapInfo> record_;
    /// Made by the first query.
    std::unique_ptr<TS57QueryForm> queryForm_;
    std::unique_ptr<TGmfChart> gmf_;
};
