/*
 * Converts positions to plane coordinates and back through a formulas object that the type's table
 * entry makes. Setters store their part of the state and then call `Derive`, which rebuilds that
 * object from ellipsoid, parameters and zone reference together. The conversions add the longitude
 * offset and the wrapping around it.
 */
#include "geodesy/projections/projection.h"

#include "geodesy/projections/formulas/formulas.h"
#include "geodesy/projections/projection_types.h"
#include "geodesy/projections/zones.h"

namespace {

const TProjectionTypeInfo& InfoOf(ProjectionType type) {
    const TProjectionTypeInfo* info = FindProjectionType(type);
    if (!info) throw ECorvane("Unrecognized Projection");
    return *info;
}

}  // namespace

TProjection::TProjection(ProjectionType type) : type_(type) {
    TakeDefaults();
    Derive();
}

TProjection::TProjection(ProjectionType type, const TProjectionParams& params, const TDatum* datum) : type_(type) {
    TakeDefaults();
    // Without a datum the type's initial one stays, whereas `SetDatum(nullptr)` removes it.
    if (datum) TakeDatum(datum);
    SetParams(params);
}

TProjection TProjection::With(const TProjectionParams& params) const {
    TProjection copy = *this;
    copy.SetParams(params);
    return copy;
}

TDoublePoint TProjection::LatLonToXY(const TLatLong& position) const {
    double longitude = NearMeridian(position.Longitude + LongitudeOffset, 0);
    // So -170 becomes 190, 20 degrees past 170 instead of 340 before it.
    if (CrossesDateLine && honoursDateLine_ && longitude < 0) longitude += 360;
    return formulas_->Project({position.Latitude, longitude});
}

TLatLong TProjection::XYToLatLon(const TDoublePoint& point, bool wrap) const {
    TLatLong position = formulas_->Unproject(point);
    // The offset comes off before wrapping, since taking it off can push the longitude out of
    // range again.
    position.Longitude -= LongitudeOffset;
    if (wrap) position.Longitude = NearMeridian(position.Longitude, 0);
    return position;
}

double TProjection::GetCentralMeridian() const {
    if (type_ == ProjectionType::UTM) return UtmCentralMeridian(params_.Zone);
    return CrossesDateLine ? 180 : 0;
}

void TProjection::SetDatum(const TDatum* datum) {
    TakeDatum(datum);
    Derive();
}

void TProjection::SetParams(const TProjectionParams& params) {
    // Michelin keeps its type's defaults whatever is passed.
    if (type_ != ProjectionType::Michelin) TakeParams(params);
    Derive();
}

void TProjection::SetZoneReference(const TLatLong& position) {
    zoneReference_ = position;
    Derive();
}

void TProjection::TakeDefaults() {
    const TProjectionTypeInfo& info = InfoOf(type_);
    honoursDateLine_ = info.HonoursDateLine;
    paramsSet_ = info.InitialParams.has_value();
    params_ = info.InitialParams.value_or(TProjectionParams{});
    if (info.InitialDatum) {
        const TDatum datum = info.InitialDatum();
        TakeDatum(&datum);
    }
}

// `datum_` is replaced last, so the argument may be the projection's own datum.
void TProjection::TakeDatum(const TDatum* datum) {
    auto copy = datum ? std::make_shared<TDatum>() : nullptr;
    if (copy) copy->Assign(*datum);
    // The copy of a plain shift has WGS84's ellipsoid, but `UpsDatum` is a plain shift that exists for its own.
    const TDatum* measure = type_ == ProjectionType::UPS ? datum : copy.get();
    ellipsoid_ = measure ? measure->Ellipsoid() : TEllipsoid{};
    datum_ = std::move(copy);
}

// The new formulas start without any zone that the old ones remembered from a forward conversion.
void TProjection::Derive() {
    TProjectionParams params = params_;
    // Changed in the local copy, so `Params` still returns the zone code as given.
    if (type_ == ProjectionType::FrenchNTF) params.Zone = frenchZone_;
    formulas_ = InfoOf(type_).MakeFormulas({ellipsoid_, params, zoneReference_, paramsGiven_});
}

TProjection::TFormulasOf::TFormulasOf(const TFormulasOf& other) {
    *this = other;
}

TProjection::TFormulasOf& TProjection::TFormulasOf::operator=(const TFormulasOf& other) {
    if (this == &other) return *this;
    // Null means there is no remembered zone, so the object can be shared; otherwise a conversion
    // through one copy would move the zone of the other.
    auto copy = other.formulas_ ? other.formulas_->CopyOfState() : nullptr;
    formulas_ = copy ? std::move(copy) : other.formulas_;
    return *this;
}

TProjection::TFormulasOf& TProjection::TFormulasOf::operator=(std::shared_ptr<const TProjectionFormulas> formulas) {
    formulas_ = std::move(formulas);
    return *this;
}
