#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/types.h"
#include "platform/errors.h"

/// A legacy calibration cannot be fitted or used. The texts are fixed English.
struct ECvnCalibration : ECorvane {
    using ECorvane::ECorvane;
};

/// The exact affine fit of the older library's maps: three tie points, pixels to grid and back.
class TCvnCalibration {
public:
    struct TTiePoint {
        TDoublePoint Grid;
        TDoublePoint Pixel;
    };
    /// (x, y) goes to (c0 x + c1 y + c2, c3 x + c4 y + c5).
    using TCoefficients = std::array<double, 6>;

    /// 0 = not set, 1 = three-point, the only method.
    std::uint8_t Method = 0;

    bool Valid() const { return valid_; }
    /// Fits to the points, which are not kept. Throws ECvnCalibration.
    void Calibrate(const std::vector<TTiePoint>& points);
    void FitThreePoint(const std::vector<TTiePoint>& points);
    void ClearFit();

    TDoublePoint PixelToXY(const TDoublePoint& pixel) const;
    TDoublePoint XYToPixel(const TDoublePoint& grid) const;
    /// 97 bytes: the method byte, the pixel-to-grid set and the grid-to-pixel set, as the map record loads them.
    QByteArray SaveToString() const;

private:
    void RequireFit() const;

    std::optional<TCoefficients> toGrid_;
    std::optional<TCoefficients> toPixel_;
    bool valid_ = false;
};
