#pragma once

#include <memory>
#include <optional>

#include "geodesy/datums/datum.h"

class TProjectionFormulas;

/// A projection's formulas cannot give a result for this position.
struct EProjError : ECorvane {
    using ECorvane::ECorvane;
};

/// The type codes, as they are stored in files.
enum class ProjectionType : std::uint8_t {
    UTM,
    Mercator,
    UK,
    IrishOld,
    Can,
    Sinusoidal,
    EquidistantCylindrical,
    Lambert,
    Polyconic,
    TM,
    Swiss,
    Albers,
    GaussKruger,
    FinnKKJ,
    Swedish,
    FinnYKJ,
    NZ,
    Cassini,
    Aus,
    AlbersSphere,
    MercatorSphere,
    LambertAzimuthalSpherical,
    WagnerIV,
    Israeli,
    Gnomonic,
    Bonne,
    Michelin,
    Austrian,
    Soviet,
    UPS = 30,
    Belgian,
    Iceland,
    FrenchNTF,
    DutchRD,
    Krovak,
    IsraeliITM,
    Hungarian,
    ArcSeconds,
    Argentine,
    IrishTmWgs84,
    SweRef99,
    LambertNC,
    None,
};

/// The parameters of every type, in degrees and metres. Each type takes those that it has and ignores the others.
struct TProjectionParams {
    /// Also the centre of the azimuthal projections, and the standard parallel of Bonne's.
    double LatitudeOfOrigin = 0;
    double CentralMeridian = 0;
    double FirstParallel = 0;
    double SecondParallel = 0;
    double ScaleFactor = 0;
    double FalseEasting = 0;
    double FalseNorthing = 0;
    /// For UTM and the Canadian, Gauss-Krüger and Argentine grids, 0 is automatic: each position takes its own zone.
    /// The French grid counts 0 to 3 for I to IV, and 4 for II étendu.
    int Zone = 0;
    /// UTM's latitude band; only stored.
    char Row = 0;
    bool South = false;

    bool operator==(const TProjectionParams&) const = default;
};

inline constexpr std::size_t ProjectionRecordSize = 65;

/// A map projection or national grid with its parameters and datum: a value that is cheap to copy. Datum and
/// parameters may be set in either order. A grid whose zone is automatic keeps the zone that its last forward
/// conversion chose for the inverse ones that follow, so such a conversion changes it; a copy keeps its own.
class TProjection {
public:
    /// Degrees added to each longitude before projecting, and taken off after unprojecting.
    double LongitudeOffset = 0;
    /// The map spans 180°: the cylindrical, Lambert and New Zealand projections carry on eastwards past it.
    bool CrossesDateLine = false;

    /// Throws ECorvane for a code that is no type.
    explicit TProjection(ProjectionType type);
    TProjection(ProjectionType type, const TProjectionParams& params, const TDatum* datum = nullptr);
    TProjection(const TProjection&) = default;
    TProjection& operator=(const TProjection&) = default;
    virtual ~TProjection() = default;

    std::unique_ptr<TProjection> Clone() const { return std::make_unique<TProjection>(*this); }
    /// A copy with other parameters: `UtmWgs84Projection().With({.Zone = 33, .South = true})`.
    TProjection With(const TProjectionParams& params) const;

    // Positions on the projection's own datum. Outside its domain the result is not finite, except that the gnomonic,
    // Wagner IV, polyconic and Krovak formulas throw EProjError.
    TDoublePoint LatLonToXY(const TLatLong& position) const;
    TLatLong XYToLatLon(const TDoublePoint& point, bool wrap = true) const;
    TLatLong EastNorthToLatLon(double easting, double northing, bool wrap = true) const {
        return XYToLatLon({easting, northing}, wrap);
    }

    // The same with the datum shift.
    TDoublePoint Wgs84ToXY(const TLatLong& position) const { return LatLonToXY(GetDatum().FromWGS84(position)); }
    TLatLong XYToWgs84(const TDoublePoint& point, bool wrap = true) const {
        return GetDatum().ToWGS84(XYToLatLon(point, wrap));
    }

    ProjectionType GetTypeCode() const { return type_; }
    /// The zone's meridian for UTM; for all others 180 with `CrossesDateLine`, else 0.
    double GetCentralMeridian() const;

    bool HasDatum() const { return datum_ != nullptr; }
    /// WGS84 when it has none.
    const TDatum& GetDatum() const { return datum_ ? *datum_ : DefaultDatum(); }
    /// Keeps a copy; null means none.
    void SetDatum(const TDatum* datum);
    void SetDatum(const TDatum& datum) { SetDatum(&datum); }
    const TEllipsoid& Ellipsoid() const { return ellipsoid_; }

    const TProjectionParams& Params() const { return params_; }
    void SetParams(const TProjectionParams& params);
    /// A point alone does not tell its zone. While the zone is automatic, points are unprojected in the zone of this
    /// position (on the projection's datum); whoever ties a map to such a projection names one of the map's.
    void SetZoneReference(const TLatLong& position);

    /// The size of the type's stored parameter block.
    std::size_t ParamSize() const;
    /// The stored block; empty while the parameters were never set.
    QByteArray GetParams() const;
    /// Takes the first `ParamSize` bytes. An empty block is ignored, a short one throws EBadData.
    void SetParamBlock(const QByteArray& block);

    /// `ProjectionRecordSize` bytes, in one layout for all types.
    QByteArray SaveToRecord() const;
    void LoadFromRecord(const QByteArray& record);
    /// Type code, parameter block and datum, for `ProjectionFromString`.
    QByteArray SaveToString() const;
    /// Adds attributes and a "datum" child to the element that has just been started.
    void WriteXml(QXmlStreamWriter& xml) const;

private:
    void TakeDefaults();
    void TakeDatum(const TDatum* datum);
    void TakeParams(const TProjectionParams& params);
    void Derive();

    /// Shared between copies, unless they remember a zone.
    class TFormulasOf {
    public:
        TFormulasOf() = default;
        TFormulasOf(const TFormulasOf& other);
        TFormulasOf& operator=(const TFormulasOf& other);
        TFormulasOf& operator=(std::shared_ptr<const TProjectionFormulas> formulas);
        const TProjectionFormulas* operator->() const { return formulas_.get(); }

    private:
        std::shared_ptr<const TProjectionFormulas> formulas_;
    };

    ProjectionType type_;
    bool honoursDateLine_ = false;
    bool paramsSet_ = false;
    /// Set by `SetParams` and `LoadFromRecord`, not by the type's defaults.
    bool paramsGiven_ = false;
    TProjectionParams params_;
    /// The French zone code in force: a code outside the zones is kept in `params_` but changes nothing.
    int frenchZone_ = 0;
    std::optional<TLatLong> zoneReference_;
    TEllipsoid ellipsoid_;
    std::shared_ptr<const TDatum> datum_;
    TFormulasOf formulas_;
};

/// Reads what `SaveToString` wrote. Throws ECorvane.
std::unique_ptr<TProjection> ProjectionFromString(const QByteArray& bytes);
/// Whether a stored code names a type that can be created.
bool IsProjectionType(int code);

inline ProjectionType GetProjectionType(const TProjection* projection) {
    return projection ? projection->GetTypeCode() : ProjectionType::None;
}

// Both go by the low seven bits of the code.
/// The fixed English name, for files.
QString GetProjectionName(ProjectionType type);
QString GetProjectionDisplayName(ProjectionType type);

/// A name for making projections of one type: `TProjUTM utm({.Zone = 33}, &datum);`. It adds nothing, so it may be
/// stored as a plain `TProjection`; ask `GetTypeCode` for the type, never `dynamic_cast`.
template <ProjectionType Type>
struct TProjectionOf : TProjection {
    TProjectionOf() : TProjection(Type) {}
    explicit TProjectionOf(const TProjectionParams& params, const TDatum* datum = nullptr)
        : TProjection(Type, params, datum) {}
};

using TProjUTM = TProjectionOf<ProjectionType::UTM>;
using TProjMercator = TProjectionOf<ProjectionType::Mercator>;
using TProjUK = TProjectionOf<ProjectionType::UK>;
using TProjIrishOld = TProjectionOf<ProjectionType::IrishOld>;
using TProjCan = TProjectionOf<ProjectionType::Can>;
using TProjSinusoidal = TProjectionOf<ProjectionType::Sinusoidal>;
using TProjEquidistantCylindrical = TProjectionOf<ProjectionType::EquidistantCylindrical>;
using TProjLambert = TProjectionOf<ProjectionType::Lambert>;
using TProjPolyconic = TProjectionOf<ProjectionType::Polyconic>;
using TProjTM = TProjectionOf<ProjectionType::TM>;
using TProjSwiss = TProjectionOf<ProjectionType::Swiss>;
using TProjAlbers = TProjectionOf<ProjectionType::Albers>;
using TProjGaussKruger = TProjectionOf<ProjectionType::GaussKruger>;
using TProjFinnKKJ = TProjectionOf<ProjectionType::FinnKKJ>;
using TProjSwedish = TProjectionOf<ProjectionType::Swedish>;
using TProjFinnYKJ = TProjectionOf<ProjectionType::FinnYKJ>;
using TProjNZ = TProjectionOf<ProjectionType::NZ>;
using TProjCassini = TProjectionOf<ProjectionType::Cassini>;
using TProjAus = TProjectionOf<ProjectionType::Aus>;
using TProjAlbers_Sphere = TProjectionOf<ProjectionType::AlbersSphere>;
using TProjMercator_Sphere = TProjectionOf<ProjectionType::MercatorSphere>;
using TProjLambert_Azimuthal_Spherical = TProjectionOf<ProjectionType::LambertAzimuthalSpherical>;
using TProjWagnerIV = TProjectionOf<ProjectionType::WagnerIV>;
using TProjIsraeli = TProjectionOf<ProjectionType::Israeli>;
using TProjGnomonic = TProjectionOf<ProjectionType::Gnomonic>;
using TProjBonne = TProjectionOf<ProjectionType::Bonne>;
using TProjMichelin = TProjectionOf<ProjectionType::Michelin>;
using TProjAustrian = TProjectionOf<ProjectionType::Austrian>;
using TProjSoviet = TProjectionOf<ProjectionType::Soviet>;
using TProjUPS = TProjectionOf<ProjectionType::UPS>;
using TProjBelgian = TProjectionOf<ProjectionType::Belgian>;
using TProjIceland = TProjectionOf<ProjectionType::Iceland>;
using TProjFrenchNTF = TProjectionOf<ProjectionType::FrenchNTF>;
using TProjDutchRD = TProjectionOf<ProjectionType::DutchRD>;
using TProjKrovak = TProjectionOf<ProjectionType::Krovak>;
using TProjIsraeliITM = TProjectionOf<ProjectionType::IsraeliITM>;
using TProjHungarian = TProjectionOf<ProjectionType::Hungarian>;
using TProjArcSeconds = TProjectionOf<ProjectionType::ArcSeconds>;
using TProjArgentine = TProjectionOf<ProjectionType::Argentine>;
using TProjIrishTmWgs84 = TProjectionOf<ProjectionType::IrishTmWgs84>;
using TProjSweRef99 = TProjectionOf<ProjectionType::SweRef99>;
using TProjLambertNC = TProjectionOf<ProjectionType::LambertNC>;
