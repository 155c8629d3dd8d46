#pragma once

#include "mapview/host/map_host.h"

struct ECvnVectorMap : ECorvane {
    using ECorvane::ECorvane;
};

struct TKeepInZone {
    /// Where a followed position is put once it has left the zone.
    QPoint Anchor;
    QSize Tolerance;

    bool Contains(const QPoint& point) const;
};

/// The zone of a view in which a followed position may stay. With a direction of travel, in degrees clockwise from the
/// top, it lies behind the centre.
TKeepInZone KeepInZoneOf(QSize view, int proximityPercent, std::optional<double> direction);

/// The base of every map that is drawn rather than scanned. By itself it shows a north-up extent stretched over the
/// window, which suits the kinds whose engine thinks in extents. A kind supplies `Open` and `PaintMap`.
class TCvnVectorMap : public TMapHost {
    Q_OBJECT
public:
    using TMapHost::TMapHost;

    TMapProjection Projection() const override;
    bool IsOnMap(const TLatLong& position) const override;
    bool ShowsObjectAt(const TLatLong& position) const override { return IsOnMap(position); }
    void PanBy(const QPointF& pixels) override;
    void KeepPositionInView(const TLatLong& position, std::optional<double> heading) override;
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) override;
    /// Shows `Coverage`.
    void ShowWholeMap() override;
    double GetScale() const override { return Projection().Scale(); }
    void SetAutoScale(bool on) override { AutoScale = on; }

    QString GetMapFileName() const override { return MapFileName; }
    QString GetMapName() const override { return Title; }
    QString GetMapInfoText() const override { return InfoText; }
    QString GetCreditText() const override { return CreditText; }

    const TLatLongBox& GetCoverage() const { return Coverage; }

protected:
    /// Makes `area` the extent. A kind whose engine adjusts it hands the adjusted one on to this.
    virtual void ShowArea(const TLatLongBox& area);
    const TLatLongBox& Extent() const { return extent_; }

    // Filled by the kind's `Open`.
    QString MapFileName;
    QString Title;
    QString CreditText;
    QString InfoText;
    /// The bounds of the whole map. Objects are shown only inside them, unless the kind overrides `IsOnMap`.
    TLatLongBox Coverage{90, -180, -90, 180};

    bool AutoScale = false;

private:
    void ScaleExtent(double factor);

    TLatLongBox extent_ = Coverage;
};
