#pragma once

#include "charts/engine/s57.h"
#include "mapview/vector/new_vector_map.h"

/// The map kind of ENC cells and their collections, drawn over the world outline. With no charts it is the world map.
class TCvnS57Map : public TNewVectorMap {
    Q_OBJECT
public:
    static inline const QString WorldMapPath = "WORLDMAP:";

    explicit TCvnS57Map(QWidget* parent = nullptr);

    void Open(const TMapSource& source) override;
    /// Adds a cell to those shown, and leaves the view where it is.
    void OpenChartFile(const QString& fileName);
    TS57& Engine() { return engine_; }
    bool ShowsCharts() const { return !engine_.Charts().empty(); }

    void PaintMap(QPainter& painter, const TMapProjection& projection) override;
    bool IsOnMap(const TLatLong& position) const override;
    bool ShowsObjectAt(const TLatLong& position) const override { return IsValidLatLong(position); }
    QString GetMapInfoText() const override;
    double GetDepthAt(const TLatLong& position) const override;
    QString GetStatusTextAt(const TLatLong& position) const override { return engine_.ChartNameAt(position); }
    void Redraw() override;

protected:
    bool HasOwnNightColors() const override { return true; }

private:
    TCvnVectorMapping MappingOf(const TMapProjection& projection) const;

    TS57 engine_;
};
