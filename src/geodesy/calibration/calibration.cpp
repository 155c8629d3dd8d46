/*
 * Fits the link between the pixels of a map image and projected coordinates from tie points, and
 * converts positions both ways. The usual order is projection, tie points, then Calibrate, which
 * stores a fit; LoadFromString and Assign can supply one instead. Conversions read it through Fit,
 * which throws while there is none, and those that involve a location also need the projection.
 * Adding a point leaves an existing fit as it was, so Calibrate must run again for the point to
 * count.
 */
#include "geodesy/calibration/calibration.h"

#include "core/geo/area.h"
#include "core/translate.h"
#include "geodesy/calibration/polynomial_fit.h"
#include "geodesy/projections/projection.h"
#include "platform/byte_stream.h"

namespace {

constexpr double SamePixel = 0.1;
constexpr double SameMapPosition = 0.00001;
/// With this many points the order that their number allows is taken untried.
constexpr int PointsWithoutTrials = 200;

constexpr int MaxRefinements = 10;
constexpr double RefinementStep = 0.7;
constexpr double RefinedPixelError = 1.0;

constexpr qsizetype AffineStringSize = 97;
// One method byte, then two directions, each with an order byte, 7 bytes of padding and twenty
// doubles: 1 + 2 * (8 + 160) = 337. The affine form has only six doubles for each direction: 1 + 2
// * 48 = 97.
constexpr qsizetype PolynomialStringSize = 337;
constexpr int OrderPadding = 7;
/// An affine set stores the factors of x and y before the constant.
constexpr std::array<int, 3> AffineTermOrder{1, 2, 0};

ECalibration InvalidData() {
    return ECalibration(Translate("G01500", "Invalid Calibration Data"));
}

ECalibration UnknownMethod() {
    return ECalibration(Translate("G01510", "Unknown Calibration Method"));
}

ECalibration Colinear() {
    return ECalibration(Translate("G01530", "All points are colinear"));
}

template <class T>
T Determined(const std::optional<T>& result) {
    if (!result) throw Colinear();
    return *result;
}

bool IsKnown(TCalibrationMethod method) {
    return method == TCalibrationMethod::ThreePoint || method == TCalibrationMethod::LeastSquares;
}

bool IsNear(const TDoublePoint& a, const TDoublePoint& b, double tolerance) {
    return std::abs(a.X - b.X) < tolerance && std::abs(a.Y - b.Y) < tolerance;
}

/// The first three points whose pixels span the largest triangle.
std::optional<std::array<TTiePoint, 3>> WidestTriple(const std::vector<TTiePoint>& points) {
    std::optional<std::array<TTiePoint, 3>> widest;
    double largestArea = 0;
    for (auto i = points.begin(); i != points.end(); ++i) {
        for (auto j = i + 1; j != points.end(); ++j) {
            for (auto k = j + 1; k != points.end(); ++k) {
                const double area = TriangleArea(i->Pixel, j->Pixel, k->Pixel);
                // The negated test also skips an area that is not a number. Equal areas keep the
                // earlier triple, and when no area exceeds zero the result stays empty, which
                // FitThreePoints reports as colinear.
                if (!(area > largestArea)) continue;
                largestArea = area;
                widest = {*i, *j, *k};
            }
        }
    }
    return widest;
}

// The higher order must win on both axes; a gain in X with a tie in Y is not enough.
bool IsBetter(const TPolynomialFit& fit, const TPolynomialFit& other) {
    return std::abs(fit.Quality[0]) > std::abs(other.Quality[0]) &&
           std::abs(fit.Quality[1]) > std::abs(other.Quality[1]);
}

void WriteSet(ByteWriter& out, const TPolynomialCoefficients& set, bool affine) {
    if (!affine) out.U8(set.Order).Fill(OrderPadding);
    for (const auto* axis : {&set.Terms.X, &set.Terms.Y}) {
        if (affine) {
            for (const int term : AffineTermOrder) out.F64((*axis)[term]);
        } else {
            for (const double factor : *axis) out.F64(factor);
        }
    }
}

TPolynomialCoefficients ReadSet(ByteReader& in, bool affine) {
    TPolynomialCoefficients set;
    if (!affine) {
        set.Order = in.U8();
        in.Skip(OrderPadding);
    }
    for (auto* axis : {&set.Terms.X, &set.Terms.Y}) {
        if (affine) {
            for (const int term : AffineTermOrder) (*axis)[term] = in.F64();
        } else {
            for (double& factor : *axis) factor = in.F64();
        }
    }
    return set;
}

}  // namespace

TDoublePoint TPolynomialCoefficients::Apply(const TDoublePoint& source) const {
    const auto evaluate = [this, x = source.X, y = source.Y](const TCalibrationTerms::TAxis& c) {
        double sum = c[0] + c[1] * x + c[2] * y;
        if (Order > 1) sum += (c[3] * x + c[4] * y) * x + c[5] * y * y;
        if (Order > 2) sum += (c[6] * x + c[7] * y) * x * x + (c[8] * x + c[9] * y) * y * y;
        return sum;
    };
    return {evaluate(Terms.X), evaluate(Terms.Y)};
}

void TCalibration::Assign(const TCalibration& source) {
    Method = source.Method;
    fit_ = source.fit_;
    // The projection is shared, not cloned. AddRefPoint swaps in a changed clone instead of
    // altering it, so the other calibration keeps its zone.
    projection_ = source.projection_;
}

void TCalibration::SetProjection(const TProjection* projection) {
    // Handing back the current projection does nothing, even with tie points present. Null without
    // a projection also ends here, so the loop below can rely on having one.
    if (projection == projection_.get()) return;
    if (projection) {
        if (!tiePoints_.empty()) throw ECalibration("Cannot set projection after adding tie points");
        projection_ = projection->Clone();
        return;
    }
    for (TTiePoint& point : tiePoints_) {
        const TLatLong location = projection_->XYToWgs84(point.Map);
        point.Map = {location.Longitude, location.Latitude};
    }
    // The points are now longitudes and latitudes: nothing may go through the old projection again.
    projection_.reset();
    Calibrate();
}

void TCalibration::AddTiePoint(const TTiePoint& point) {
    const auto repeats = [&](const TTiePoint& known) {
        // One match is enough: with a known pixel (100, 50), a new point at (100.05, 50.05) is
        // dropped even if its map position differs, so the first of two conflicting points wins.
        return IsNear(known.Pixel, point.Pixel, SamePixel) || IsNear(known.Map, point.Map, SameMapPosition);
    };
    if (std::ranges::none_of(tiePoints_, repeats)) tiePoints_.push_back(point);
}

void TCalibration::AddRefPoint(const TRefPoint& point) {
    if (!projection_) throw ECalibration("Cannot assign RefPoint without projection");
    if (tiePoints_.empty()) {
        // The first point sets the zone and later ones leave it alone, since tie points from two
        // zones would not share one grid.
        auto zoned = projection_->Clone();
        zoned->SetZoneReference(zoned->GetDatum().FromWGS84(point.Location));
        projection_ = std::move(zoned);
    }
    AddTiePoint({.Map = LatLonToXY(point.Location), .Pixel = point.Pixel});
}

void TCalibration::Calibrate() {
    if (Method == TCalibrationMethod::NotChosen) {
        // The choice sticks: if the first call sees three points, later calls stay with ThreePoint
        // and use the widest triple even when more points have come in.
        Method = TiePointCount() == 3 ? TCalibrationMethod::ThreePoint : TCalibrationMethod::LeastSquares;
    }
    // Dropped before the checks, so a failed call leaves no fit from older points behind.
    ClearFit();
    if (!IsKnown(Method)) throw UnknownMethod();
    if (TiePointCount() < 3) {
        throw ECalibration(Translate("G01520", "At least three points are required for calibration"));
    }
    fit_ = Method == TCalibrationMethod::ThreePoint ? FitThreePoints() : FitLeastSquares();
    valid_ = true;
}

void TCalibration::ClearFit() {
    fit_.reset();
    valid_ = false;
}

int TCalibration::PolynomialOrder() const {
    return Method == TCalibrationMethod::LeastSquares && valid_ ? fit_->MapToPixel.Order : 0;
}

int TCalibration::ChooseOrderFromPointCount() const {
    const int count = TiePointCount();
    if (count >= CubicMinPoints) return 3;
    if (count >= QuadraticMinPoints) return 2;
    return count >= LinearMinPoints ? 1 : 0;
}

TCalibration::TFit TCalibration::FitThreePoints() const {
    const auto triple = Determined(WidestTriple(tiePoints_));
    // Three points fix the three factors of each axis exactly, so the two separate fits undo each
    // other apart from rounding. Pixels that span a triangle do not ensure that the map positions
    // do, hence a check on each direction.
    return {.PixelToMap = Determined(FitPolynomial(triple, 1, FitDirection::PixelToMap)).Coefficients,
            .MapToPixel = Determined(FitPolynomial(triple, 1, FitDirection::MapToPixel)).Coefficients};
}

TCalibration::TFit TCalibration::FitLeastSquares() const {
    const int highestOrder = ChooseOrderFromPointCount();
    if (highestOrder == 0) throw Colinear();
    const auto forward = [this](int order) { return FitPolynomial(tiePoints_, order, FitDirection::MapToPixel); };

    // An order that the points do not determine, such as a cubic over three meridians, gives way to the next.
    for (int order = highestOrder; order > 1; --order) {
        const auto fit = forward(order);
        if (!fit) continue;
        // The lower order uses the leading terms of the same equations, so it meets the same first
        // pivots. With 25 points and the default minimums the cubic must beat the quadratic;
        // failing that, the quadratic must beat the linear fit.
        if (TiePointCount() < PointsWithoutTrials && !IsBetter(*fit, Determined(forward(order - 1)))) continue;
        if (const auto back = FitPolynomial(tiePoints_, order, FitDirection::PixelToMap)) {
            return {.PixelToMap = back->Coefficients, .MapToPixel = fit->Coefficients};
        }
    }
    const TPolynomialCoefficients linear = Determined(forward(1)).Coefficients;
    // A linear fit is inverted rather than fitted again, so that going to pixels and back returns
    // the start, apart from rounding.
    return {.PixelToMap = Determined(InvertAffine(linear)), .MapToPixel = linear};
}

QByteArray TCalibration::SaveToString() const {
    // The first byte names the layout, not the Method in use: a least-squares fit that ended up
    // linear is written as ThreePoint and has that Method once loaded.
    const bool affine = Fit().MapToPixel.Order <= 1 && Fit().PixelToMap.Order <= 1;
    ByteWriter out;
    out.U8(static_cast<std::uint8_t>(affine ? TCalibrationMethod::ThreePoint : TCalibrationMethod::LeastSquares));
    WriteSet(out, Fit().PixelToMap, affine);
    WriteSet(out, Fit().MapToPixel, affine);
    return out.Data();
}

void TCalibration::LoadFromString(const QByteArray& bytes) {
    if (bytes.isEmpty()) throw InvalidData();
    ByteReader in(bytes);
    const auto method = static_cast<TCalibrationMethod>(in.U8());
    if (!IsKnown(method)) throw UnknownMethod();
    const bool affine = method == TCalibrationMethod::ThreePoint;
    // The exact size is settled before anything is stored, so the reads below stay within the
    // bytes and a refused string leaves the object unchanged.
    if (bytes.size() != (affine ? AffineStringSize : PolynomialStringSize)) throw InvalidData();
    Method = method;
    // Braced initialisers run from left to right, which keeps the reads in the order SaveToString
    // writes: pixel to map first.
    fit_ = TFit{.PixelToMap = ReadSet(in, affine), .MapToPixel = ReadSet(in, affine)};
}

const TCalibration::TFit& TCalibration::Fit() const {
    if (!fit_) throw IsKnown(Method) ? InvalidData() : UnknownMethod();
    return *fit_;
}

const TProjection& TCalibration::RequireProjection() const {
    if (!projection_) throw ECalibration("Projection not available");
    return *projection_;
}

TDoublePoint TCalibration::PixelFToXY(const TDoublePoint& pixel) const {
    return Fit().PixelToMap.Order > 1 ? PixelToXYRefined(pixel) : Fit().PixelToMap.Apply(pixel);
}

/// The two polynomials are not each other's inverse. Map to pixel is the master, and this steers towards it.
TDoublePoint TCalibration::PixelToXYRefined(const TDoublePoint& pixel) const {
    const auto missOf = [&](const TDoublePoint& map) { return ToQPointF(pixel) - ToQPointF(XYToPixel(map)); };
    const auto length = [](const QPointF& miss) { return std::hypot(miss.x(), miss.y()); };

    QPointF trial = ToQPointF(pixel);
    TDoublePoint best = Fit().PixelToMap.Apply(pixel);
    for (int step = 0; step < MaxRefinements; ++step) {
        const QPointF miss = missOf(best);
        if (length(miss) < RefinedPixelError) break;
        // The correction builds up in pixel space. If the target is (100, 100) and best maps back
        // to (104, 100), the miss is (-4, 0) and the trial moves by -2.8 to (97.2, 100).
        trial += RefinementStep * miss;
        const TDoublePoint next = Fit().PixelToMap.Apply(PointToDoublePoint(trial));
        // A step that widens the miss is thrown away and ends the search with the previous best.
        if (length(missOf(next)) > length(miss)) break;
        best = next;
    }
    return best;
}

TDoublePoint TCalibration::LatLonToXY(const TLatLong& location) const {
    return RequireProjection().Wgs84ToXY(location);
}

TLatLong TCalibration::PixelFToLatLon(const TDoublePoint& pixel) const {
    return RequireProjection().XYToWgs84(PixelFToXY(pixel));
}
