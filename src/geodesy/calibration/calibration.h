#pragma once

#include <QByteArray>

#include <array>
#include <memory>
#include <optional>

#include "geodesy/calibration/transform_2d.h"

class TProjection;

struct ECalibration : ECorvane {
    using ECorvane::ECorvane;
};

/// The numbers are stored.
enum class TCalibrationMethod : std::uint8_t { NotChosen, ThreePoint, LeastSquares };

/// For each target axis the factors of 1, x, y, x², xy, y², x³, x²y, xy², y³.
struct TCalibrationTerms {
    using TAxis = std::array<double, 10>;

    TAxis X{};
    TAxis Y{};
};

/// One direction of a fit. An affine transform is of order 1.
struct TPolynomialCoefficients {
    int Order = 1;
    TCalibrationTerms Terms;

    TDoublePoint Apply(const TDoublePoint& source) const;
};

/// Ties the pixels of a map image to the coordinates of its projection. Failures throw ECalibration.
/// The conversions that take or give a location shift between WGS84 and the projection's datum.
class TCalibration {
public:
    /// Chosen by the first `Calibrate` and then kept.
    TCalibrationMethod Method = TCalibrationMethod::NotChosen;
    /// The fewest tie points for a least-squares fit of order 3, 2 and 1.
    int CubicMinPoints = 21;
    int QuadraticMinPoints = 11;
    int LinearMinPoints = 3;

    void Clear() { *this = {}; }
    /// Takes over the fit and the projection, but not the tie points.
    void Assign(const TCalibration& source);

    const TProjection* Projection() const { return projection_.get(); }
    /// Keeps a copy, and must come before the tie points. Null turns the tie points into WGS84 longitude and latitude
    /// and fits again, for those who store the coefficients.
    void SetProjection(const TProjection* projection);

    /// A point that repeats the pixel or the position of an earlier one is ignored.
    void AddTiePoint(const TTiePoint& point);
    void AddRefPoint(const TRefPoint& point);
    const std::vector<TTiePoint>& TiePoints() const { return tiePoints_; }
    int TiePointCount() const { return static_cast<int>(tiePoints_.size()); }

    void Calibrate();
    void ClearFit();
    /// Whether `Calibrate` succeeded. A loaded fit converts without being valid in this sense.
    bool IsValid() const { return valid_; }
    /// The order of a valid least-squares fit, else 0.
    int PolynomialOrder() const;

    QByteArray SaveToString() const;
    void LoadFromString(const QByteArray& bytes);
    const TCalibrationTerms& GetPixelToXYCoefficients() const { return Fit().PixelToMap.Terms; }
    const TCalibrationTerms& GetXYToPixelCoefficients() const { return Fit().MapToPixel.Terms; }

    TDoublePoint XYToPixel(const TDoublePoint& map) const { return Fit().MapToPixel.Apply(map); }
    TDoublePoint PixelFToXY(const TDoublePoint& pixel) const;
    TDoublePoint PixelToXY(const QPoint& pixel) const { return PixelFToXY(PointToDoublePoint(pixel)); }

    TDoublePoint LatLonToXY(const TLatLong& location) const;
    QPoint LatLonToPixel(const TLatLong& location) const { return RoundToPixel(XYToPixel(LatLonToXY(location))); }
    TLatLong PixelFToLatLon(const TDoublePoint& pixel) const;
    TLatLong PixelToLatLon(const QPoint& pixel) const { return PixelFToLatLon(PointToDoublePoint(pixel)); }

private:
    struct TFit {
        TPolynomialCoefficients PixelToMap;
        TPolynomialCoefficients MapToPixel;
    };

    const TFit& Fit() const;
    const TProjection& RequireProjection() const;
    TDoublePoint PixelToXYRefined(const TDoublePoint& pixel) const;
    int ChooseOrderFromPointCount() const;
    TFit FitThreePoints() const;
    TFit FitLeastSquares() const;

    std::vector<TTiePoint> tiePoints_;
    std::optional<TFit> fit_;
    bool valid_ = false;
    std::shared_ptr<const TProjection> projection_;
};
