#pragma once

#include "geodesy/calibration/vector_mapping.h"
#include "mapview/vector/vector_map.h"

/// The base of the vector kinds that have a centre, a scale and a rotation. A kind supplies `Open` and `PaintMap`; in
/// the latter `projection.PlaneToDevice()` takes (longitude, latitude) to the device and `projection.Scale()` is the
/// scale to draw for.
class TNewVectorMap : public TCvnVectorMap {
    Q_OBJECT
public:
    explicit TNewVectorMap(QWidget* parent = nullptr);

    /// The mapping of the window, as of now.
    TCvnVectorMapping Mapping() const;
    const TLatLong& GetCentre() const { return mapping_.Centre(); }
    void SetCentre(const TLatLong& centre);

    TMapProjection Projection() const override { return TMapProjection(Mapping()); }
    void PanBy(const QPointF& pixels) override;
    void CenterOn(const TLatLong& position) override;
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) override;
    double GetScale() const override { return mapping_.Scale(); }
    /// Within 1:500 and 1:200,000,000.
    void SetScale(double denominator) override;
    void SetUpDirection(std::optional<double> bearing) override;

protected:
    QSize BufferSize() const override;
    void ShowArea(const TLatLongBox& area) override;
    void HoldProportions(bool hold) override;

private:
    void Fit(const std::vector<std::pair<TLatLong, TLatLong>>& diagonals);

    /// Its size is not kept up, since a hidden widget learns of a new size late.
    TCvnVectorMapping mapping_;
};
