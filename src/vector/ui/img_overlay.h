#pragma once

#include <QPointer>

#include "mapview/paint/map_layer.h"
#include "vector/ui/img_map.h"

/// Draws the IMG maps of the map library over whatever map the view shows, raster or vector.
class TGarminOverlay : public TMapOverlay {
    Q_OBJECT
public:
    explicit TGarminOverlay(const std::vector<TCvnMapInfo>& libraryMaps, QObject* parent = nullptr);
    ~TGarminOverlay() override;

    void Paint(QPainter& painter, const TMapProjection& projection) override;
    TDashboardFrame* GetDashboard() override { return dashboard_; }
    TGarminImgDashboardFrame& Dashboard() { return *dashboard_; }

private:
    QPointer<TGarminImgDashboardFrame> dashboard_;
};
