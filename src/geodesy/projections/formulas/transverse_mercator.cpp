#include "geodesy/projections/formulas/ellipsoid_series.h"
#include "geodesy/projections/formulas/formulas.h"
#include "geodesy/projections/zones.h"

namespace {

/// What differs between the zones of one grid.
struct TStrip {
    double Meridian = 0;
    double FalseEasting = 0;
    double FalseNorthing = 0;
};

/// Gives the strip of a position, or nothing where the grid has none.
using TStripChooser = std::optional<TStrip> (*)(const TLatLong&);

struct TTmDefinition {
    double LatitudeOfOrigin = 0;
    double Scale = 1;
    TStrip Strip;
    /// Set while the zone is automatic.
    TStripChooser Choose = nullptr;
};

class TTransverseMercator : public TProjectionFormulas {
public:
    TTransverseMercator(const TFormulaInputs& inputs, const TTmDefinition& definition)
        : earth_(inputs.Ellipsoid),
          scale_(definition.Scale),
          originArc_(earth_.MeridianArc(DegToRad(definition.LatitudeOfOrigin))),
          strip_(definition.Strip),
          choose_(definition.Choose),
          remembers_(choose_ && !inputs.ZoneReference) {
        if (inputs.ZoneReference) strip_ = StripOf(*inputs.ZoneReference);
    }

    TDoublePoint Project(const TLatLong& position) const override {
        const TStrip strip = StripOf(position);
        // Later inverse conversions follow; a position outside every zone keeps the one before.
        if (remembers_) strip_ = strip;
        const double phi = DegToRad(position.Latitude), sinPhi = std::sin(phi), cosPhi = std::cos(phi);
        double x = 0, y = earth_.MeridianArc(phi, sinPhi, cosPhi) - originArc_;
        if (std::abs(position.Latitude) != 90) {
            const double ep2 = earth_.SecondE2, n = earth_.NormalRadius(sinPhi);
            const double tanPhi = sinPhi / cosPhi, t = tanPhi * tanPhi, c = ep2 * cosPhi * cosPhi;
            const double a = cosPhi * RadiansEastOf(position.Longitude, strip.Meridian), a2 = a * a;
            x = n * a * (1 + a2 * ((1 - t + c) / 6 + a2 * (5 - 18 * t + t * t + 72 * c - 58 * ep2) / 120));
            const double fourth = (5 - t + 9 * c + 4 * c * c) / 24;
            const double sixth = (61 - 58 * t + t * t + 600 * c - 330 * ep2) / 720;
            y += n * tanPhi * a2 * (0.5 + a2 * (fourth + a2 * sixth));
        }
        return {scale_ * x + strip.FalseEasting, scale_ * y + strip.FalseNorthing};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        const double phi1 = earth_.FootpointLatitude(originArc_ + (point.Y - strip_.FalseNorthing) / scale_);
        if (std::abs(phi1) == Pi / 2) return PositionAt(phi1, 0, strip_.Meridian);
        const double sinPhi = std::sin(phi1), cosPhi = std::cos(phi1), tanPhi = sinPhi / cosPhi;
        const double ep2 = earth_.SecondE2, c = ep2 * cosPhi * cosPhi, t = tanPhi * tanPhi;
        const double d = (point.X - strip_.FalseEasting) / (earth_.NormalRadius(sinPhi) * scale_), d2 = d * d;
        const double fourth = (5 + 3 * t + 10 * c - 4 * c * c - 9 * ep2) / 24;
        const double sixth = (61 + 90 * t + 298 * c + 45 * t * t - 252 * ep2 - 3 * c * c) / 720;
        const double third = (1 + 2 * t + c) / 6;
        const double fifth = (5 - 2 * c + 28 * t - 3 * c * c + 8 * ep2 + 24 * t * t) / 120;
        // 1 + C is the ratio of the two radii of curvature.
        return PositionAt(phi1 - (1 + c) * tanPhi * d2 * (0.5 - d2 * (fourth - d2 * sixth)),
                          d * (1 - d2 * (third - d2 * fifth)) / cosPhi, strip_.Meridian);
    }

private:
    TStrip StripOf(const TLatLong& position) const { return choose_ ? choose_(position).value_or(strip_) : strip_; }

    TEllipsoidSeries earth_;
    double scale_;
    double originArc_;
    /// The zone's, that of the zone reference, or the one last chosen.
    mutable TStrip strip_;
    TStripChooser choose_;
    /// The zone is automatic and no reference names it.
    bool remembers_;

protected:
    bool Remembers() const { return remembers_; }
};

class TTmGrid : public TGreenwichGrid<TTransverseMercator> {
public:
    using TGreenwichGrid::TGreenwichGrid;

    std::shared_ptr<const TProjectionFormulas> CopyOfState() const override {
        return Remembers() ? std::make_shared<TTmGrid>(*this) : nullptr;
    }
};

constexpr double MidZoneEasting = 500'000;
constexpr double SouthernNorthing = 10'000'000;
constexpr double UtmScale = 0.9996;

/// The easting that a zone's number stands for when it is written in front.
constexpr double ZonePrefix(int zone) {
    return zone * 1'000'000.0;
}

/// A transverse Mercator zone, then the plane similarity that leads from the European datum to KKJ.
class TFinnishGrid : public TTmGrid {
public:
    TFinnishGrid(const TFormulaInputs& inputs, int zone, double meridian)
        : TTmGrid(inputs, {.Strip = {meridian, ZonePrefix(zone) + MidZoneEasting}}), prefix_(ZonePrefix(zone)) {}

    TDoublePoint Project(const TLatLong& position) const override {
        const auto [e, n] = TTmGrid::Project(position);
        const double fromZone = e - prefix_;
        return {B * n + A * fromZone + Shift.X + prefix_, A * n - B * fromZone + Shift.Y};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        const double x = point.X - Shift.X - prefix_, y = point.Y - Shift.Y, d = A * A + B * B;
        return TTmGrid::Unproject({(A * x - B * y) / d + prefix_, (B * x + A * y) / d});
    }

private:
    static constexpr double A = 1.0000007515;
    static constexpr double B = 4.3933e-06;
    static constexpr TDoublePoint Shift{95.6691, -61.5805};

    double prefix_;
};

TFormulas Grid(const TFormulaInputs& inputs, const TTmDefinition& definition) {
    return std::make_shared<TTmGrid>(inputs, definition);
}

/// A grid whose zones of 0 and less are automatic.
TFormulas ZonedGrid(const TFormulaInputs& inputs, double scale, const TStrip& strip, TStripChooser choose) {
    return Grid(inputs, {0, scale, strip, inputs.Params.Zone > 0 ? nullptr : choose});
}

TStrip UtmStrip(int zone, bool south) {
    return {zone > 0 ? UtmCentralMeridian(zone) : 0, MidZoneEasting, south ? SouthernNorthing : 0};
}

constexpr double CanadianEasting = 304'800;

/// The meridian of the automatic zone, by bands of its own: maps calibrated in the automatic zone were placed by them.
std::optional<double> CanadianMeridianAt(const TLatLong& position) {
    const double west = std::abs(position.Longitude), latitude = position.Latitude;
    const auto within = [&](double from, double to) { return west > from && west <= to; };
    const auto stepsFrom = [&](double edge) { return 3 * std::trunc((west - edge) / 3); };
    if (west > 85.5 || (west > 82.5 && latitude > 45.26)) return -(84 + stepsFrom(82.5));
    if (within(66, 78)) return -(67.5 + stepsFrom(66));
    if (within(78, 79.5) || (within(79.5, 81) && latitude < 47)) return -79.5;
    if (within(81, 84) && latitude <= 45.26) return -82.5;
    if (within(79.5, 82.5) && latitude >= 47) return -81;
    // Between 81° and 82.5° west the two bands above leave 45.26° to 47° north uncovered; the 3° zones of Ontario
    // part there at 46°.
    if (within(81, 82.5)) return latitude > 46 ? -81 : -82.5;
    if (within(51.5, 57.5)) return -(53 + stepsFrom(51.5));
    if (within(57.5, 60)) return -58.5;
    if (within(60, 63)) return -61.5;
    if (within(63, 66)) return -64.5;
    return std::nullopt;
}

/// Northings count from the South Pole.
TStrip ArgentineStrip(int zone) {
    return {3.0 * zone - 75, ZonePrefix(zone) + MidZoneEasting, 10'002'288.299};
}

}  // namespace

TFormulas MakeTransverseMercator(const TFormulaInputs& inputs) {
    const TProjectionParams& p = inputs.Params;
    return std::make_shared<TTransverseMercator>(
        inputs, TTmDefinition{p.LatitudeOfOrigin, p.ScaleFactor, {p.CentralMeridian, p.FalseEasting, p.FalseNorthing}});
}

TFormulas MakeUtm(const TFormulaInputs& inputs) {
    return ZonedGrid(inputs, UtmScale, UtmStrip(inputs.Params.Zone, inputs.Params.South), [](const TLatLong& at) {
        return std::optional(UtmStrip(UtmZoneFromLatLon(at), at.Latitude < 0));
    });
}

TFormulas MakeUkGrid(const TFormulaInputs& inputs) {
    return Grid(inputs, {49, 0.9996012717, {-2, 400'000, -100'000}});
}

TFormulas MakeIrishGrid(const TFormulaInputs& inputs) {
    return Grid(inputs, {53.5, 1.000035, {-8, 200'000, 250'000}});
}

TFormulas MakeIrishTmGrid(const TFormulaInputs& inputs) {
    return Grid(inputs, {53.5, 0.99982, {-8, 600'000, 750'000}});
}

TFormulas MakeSwedishGrid(const TFormulaInputs& inputs) {
    return Grid(inputs, {0, 1, {15.8082777777777, 1'500'000, 0}});
}

TFormulas MakeSweref99Grid(const TFormulaInputs& inputs) {
    return Grid(inputs, {0, UtmScale, {15, MidZoneEasting, 0}});
}

TFormulas MakeIsraeliItmGrid(const TFormulaInputs& inputs) {
    return Grid(inputs, {31.734393611111113, 1.0000067, {35.20451694444444, 219'529.584, 626'907.39}});
}

/// An approximation: the true grid is stereographic.
TFormulas MakeDutchGrid(const TFormulaInputs& inputs) {
    return Grid(inputs, {52.156160556, 0.9999079, {5.387638889, 155'000, 463'000}});
}

/// A new grid lies on the meridian of Greenwich until its zone is given.
TFormulas MakeKkjGrid(const TFormulaInputs& inputs) {
    const int zone = inputs.Params.Zone;
    return std::make_shared<TFinnishGrid>(inputs, zone, inputs.ParamsGiven ? 3.0 * zone + 18 : 0);
}

TFormulas MakeYkjGrid(const TFormulaInputs& inputs) {
    return std::make_shared<TFinnishGrid>(inputs, 3, 27);
}

/// Outside every band of the automatic zone the one before stays, on a new grid the meridian of Greenwich.
TFormulas MakeCanadianGrid(const TFormulaInputs& inputs) {
    const double meridian = inputs.ParamsGiven ? MtmCentralMeridian(inputs.Params.Zone) : 0;
    return ZonedGrid(inputs, 0.9999, {meridian, CanadianEasting}, [](const TLatLong& at) {
        const std::optional<double> meridian = CanadianMeridianAt(at);
        return meridian ? std::optional(TStrip{*meridian, CanadianEasting}) : std::nullopt;
    });
}

/// The easting of zone 0 and of the automatic zone, whatever meridian the zone lies on.
constexpr double GaussKrugerAutomaticEasting = 2'500'000;

TStrip GaussKrugerStrip(int zone) {
    if (zone <= 0) return {0, GaussKrugerAutomaticEasting};
    return {3.0 * zone, ZonePrefix(zone) + MidZoneEasting};
}

/// Zone 0 and below are automatic: the meridian is 3° × (whole degrees div 3 + 1), both cut toward zero, and the
/// easting stays that of zone 0. Maps calibrated and stored in that zone were placed by these numbers.
TFormulas MakeGaussKrugerGrid(const TFormulaInputs& inputs) {
    return ZonedGrid(inputs, 1, GaussKrugerStrip(inputs.Params.Zone), [](const TLatLong& at) {
        return std::optional(TStrip{3.0 * (Trunc(at.Longitude) / 3 + 1), GaussKrugerAutomaticEasting});
    });
}

constexpr int ArgentineZones = 7;

/// A new grid starts in zone 1; the automatic zone is one of zones 1 to 7.
TFormulas MakeArgentineGrid(const TFormulaInputs& inputs) {
    const int zone = inputs.ParamsGiven ? std::max(inputs.Params.Zone, 0) : 1;
    return ZonedGrid(inputs, 1, ArgentineStrip(zone), [](const TLatLong& at) {
        return std::optional(ArgentineStrip(std::clamp(Trunc(at.Longitude + 76.5) / 3, 1, ArgentineZones)));
    });
}

TFormulas MakeAustralianGrid(const TFormulaInputs& inputs) {
    return Grid(inputs, {0, UtmScale, UtmStrip(inputs.Params.Zone, true)});
}

/// Zones are named by their meridian east of Ferro.
TFormulas MakeAustrianGrid(const TFormulaInputs& inputs) {
    const double zone = inputs.Params.Zone;
    return Grid(inputs, {0, 1, {zone - 18 + 1.0 / 3, (zone - 28) * 100'000 + 150'000, -5'000'000}});
}

/// A new grid lies on the meridian of Greenwich until its zone is given.
TFormulas MakeSovietGrid(const TFormulaInputs& inputs) {
    const double zone = inputs.Params.Zone;
    const double meridian = inputs.ParamsGiven ? 6 * zone - (zone <= 30 ? 3 : 363) : 0;
    return Grid(inputs, {0, 1, {meridian, MidZoneEasting, 0}});
}
