/*
 * Converts positions between a datum and WGS84, and reads and writes datums as text, bytes and
 * XML. Both directions meet in Convert, which picks a plain shift, Molodensky or Helmert by Kind
 * and turns the signs round for the way back. The setters clear isWgs84_ as soon as a parameter
 * makes the datum differ, and while that flag stands the conversions return their input untouched.
 * Loading and Assign build a separate datum first and copy it over at the end, so a failure half
 * way changes nothing.
 */
#include "geodesy/datums/datum.h"

#include <QXmlStreamWriter>

#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

using TTriple = TDatum::TTriple;

constexpr double ArcSecondsPerDegree = 3600;
constexpr double OnePpm = 1e-6;
/// Nearer to a pole Molodensky's longitude term has no meaning.
constexpr double MolodenskyLatitudeLimit = 89.99;
/// The height above the ellipsoid at which every position is taken to lie, in metres.
constexpr double HelmertHeight = 465.636;
/// A line of the user's file holds the flattening difference in this unit.
constexpr double TextFlatteningUnit = 1e-4;
// Name, ellipsoid, two ellipsoid differences and three translations; the longer record adds three
// rotations and the scale.
constexpr int ThreeParameterFields = 7;
constexpr int SevenParameterFields = 11;

/// Takes a position on `from` to the ellipsoid `to`, whose origin lies so that coordinates grow by `shift`.
TLatLong Molodensky(const TLatLong& position, const TEllipsoid& from, const TEllipsoid& to, const TTriple& shift) {
    if (std::abs(position.Latitude) > MolodenskyLatitudeLimit) return position;
    const double phi = DegToRad(position.Latitude), lambda = DegToRad(position.Longitude);
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    const double a = from.SemiMajorAxis, e2 = from.EccentricitySquared(), axisRatio = 1 - from.Flattening;
    const double w2 = 1 - e2 * sinPhi * sinPhi;
    // The radii of curvature at this latitude: n across the meridian, m along it. No height is
    // added to either.
    const double n = a / std::sqrt(w2), m = n * (1 - e2) / w2;
    // What the change of size and flattening contributes to the latitude; the longitude needs no
    // such term.
    const double ofShape =
        (to.SemiMajorAxis - a) * n * e2 / a + (to.Flattening - from.Flattening) * (m / axisRatio + n * axisRatio);
    const double north =
        -sinPhi * (shift[0] * cosLambda + shift[1] * sinLambda) + shift[2] * cosPhi + ofShape * sinPhi * cosPhi;
    const double east = shift[1] * cosLambda - shift[0] * sinLambda;
    // Metres become angles by dividing by the radius of the meridian, or of the parallel for the
    // longitude. 111 metres north is thus about 0.001 degrees. The division by cosPhi is why
    // positions close to a pole were sent back above.
    return {position.Latitude + RadToDeg(north / m), position.Longitude + RadToDeg(east / (n * cosPhi))};
}

TTriple ToGeocentric(const TLatLong& position, const TEllipsoid& ellipsoid) {
    const double phi = DegToRad(position.Latitude), lambda = DegToRad(position.Longitude);
    const double sinPhi = std::sin(phi), e2 = ellipsoid.EccentricitySquared();
    const double n = ellipsoid.SemiMajorAxis / std::sqrt(1 - e2 * sinPhi * sinPhi);
    const double fromAxis = (n + HelmertHeight) * std::cos(phi);
    // The factor 1 - e2 is there because the normal to a flattened ellipsoid meets the axis away
    // from its centre.
    return {fromAxis * std::cos(lambda), fromAxis * std::sin(lambda), (n * (1 - e2) + HelmertHeight) * sinPhi};
}

/// One step of Bowring's method.
TLatLong ToGeodetic(const TTriple& point, const TEllipsoid& ellipsoid) {
    const auto [x, y, z] = point;
    const double axisRatio = 1 - ellipsoid.Flattening, e2a = ellipsoid.EccentricitySquared() * ellipsoid.SemiMajorAxis;
    const double p = std::sqrt(x * x + y * y);
    // rise over p is the tangent of a first estimate of the reduced latitude; sinU and cosU come
    // from it without calling a trigonometric function.
    const double rise = z * (axisRatio + e2a / std::sqrt(p * p + z * z));
    const double length = std::sqrt(p * p + rise * rise), sinU = rise / length, cosU = p / length;
    // Both arguments are Bowring's terms multiplied by the axis ratio, which lets e2a serve in
    // each. atan2 also copes with p = 0 on the axis and gives 90 degrees north or south there. The
    // height is dropped.
    const double phi = std::atan2(z * axisRatio + e2a * sinU * sinU * sinU, axisRatio * (p - e2a * cosU * cosU * cosU));
    return {RadToDeg(phi), RadToDeg(std::atan2(y, x))};
}

/// About X, then Y, then Z.
TTriple Rotate(TTriple point, const TTriple& sines, const TTriple& cosines) {
    // Axis 0 turns Y and Z, axis 1 turns Z and X, axis 2 turns X and Y. Each turn works on the
    // result of the one before, so the order matters. A quarter turn about X, sine 1 and cosine 0,
    // takes (0, 1, 0) to (0, 0, 1).
    for (std::size_t axis = 0; axis < 3; ++axis) {
        double& u = point[(axis + 1) % 3];
        double& v = point[(axis + 2) % 3];
        // Kept aside because the next line still needs the old u.
        const double turnedU = u * cosines[axis] - v * sines[axis];
        v = u * sines[axis] + v * cosines[axis];
        u = turnedU;
    }
    return point;
}

TTriple Scaled(const TTriple& triple, double factor) {
    return {triple[0] * factor, triple[1] * factor, triple[2] * factor};
}

EBadData InvalidDatumInformation() {
    return EBadData(Translate("G01460", "Invalid Datum Information"));
}

}  // namespace

TDatum TDatum::ThreeParameter(const QString& name, double deltaA, double deltaF, const TTriple& translation) {
    TDatum datum;
    datum.Name = name;
    datum.Kind = DatumKind::ThreeParameter;
    datum.SetDeltaA(deltaA);
    datum.SetDeltaF(deltaF);
    // Going through Store lets a datum whose numbers are all 0 remain WGS84.
    for (std::size_t axis = 0; axis < 3; ++axis) datum.Store(datum.translation_[axis], translation[axis]);
    return datum;
}

TDatum TDatum::SevenParameter(const QString& name, double deltaA, double deltaF, const TTriple& translation,
                              const TTriple& rotation, double scalePpm) {
    TDatum datum = ThreeParameter(name, deltaA, deltaF, translation);
    datum.Kind = DatumKind::SevenParameter;
    // SetRotation and SetScalePpm clear the WGS84 flag even for 0, so a datum made here goes
    // through Helmert whatever its numbers.
    for (std::size_t axis = 0; axis < 3; ++axis) datum.SetRotation(axis, rotation[axis]);
    datum.SetScalePpm(scalePpm);
    return datum;
}

TDatum TDatum::CreateFromText(const QString& line) {
    const auto invalid = [&] { return EBadData(Format(Translate("G01470", "%s: Invalid datum record"), line)); };
    const QStringList fields = line.split(',');
    if (fields.size() != ThreeParameterFields && fields.size() != SevenParameterFields) throw invalid();
    std::vector<double> n;
    // The two leading fields are names, so n[0] is the third field. One field that is no number
    // rejects the whole line.
    for (const QString& field : fields.mid(2)) {
        const auto number = ParseDouble(field);
        if (!number) throw invalid();
        n.push_back(*number);
    }
    // A field of 0.5 stands for a flattening difference of 0.00005.
    const double deltaF = n[1] * TextFlatteningUnit;
    TDatum datum = fields.size() == ThreeParameterFields
                       ? ThreeParameter(fields[0], n[0], deltaF, {n[2], n[3], n[4]})
                       : SevenParameter(fields[0], n[0], deltaF, {n[2], n[3], n[4]}, {n[5], n[6], n[7]}, n[8]);
    // Only a label: the shape used in conversions comes from the two differences.
    datum.EllipsoidName = fields[1];
    return datum;
}

void TDatum::Assign(const TDatum& source) {
    // Starts as WGS84 and gains only what the kind uses. A shift datum with a stray deltaA but no
    // shift therefore becomes WGS84 again, and an unknown kind brings over no parameters. Building
    // apart also lets a datum be assigned to itself.
    TDatum copy;
    if (source.Kind == DatumKind::Shift) {
        copy.SetLatLonShift(source.shift_);
    } else if (source.Kind == DatumKind::ThreeParameter) {
        copy = ThreeParameter({}, source.deltaA_, source.deltaF_, source.translation_);
    } else if (source.Kind == DatumKind::SevenParameter) {
        copy = source;
    }
    // Set after the branches, since two of them replace or leave the name. The shown name is
    // stored, so a misnamed source passes on "Unknown".
    copy.Name = source.GetName();
    copy.EllipsoidName = source.EllipsoidName;
    copy.Kind = source.Kind;
    *this = copy;
}

TLatLong TDatum::ToWGS84(const TLatLong& position) const {
    return Convert(position, Direction::ToWgs84);
}

TLatLong TDatum::FromWGS84(const TLatLong& position) const {
    return Convert(position, Direction::FromWgs84);
}

TLatLong TDatum::Convert(const TLatLong& position, Direction direction) const {
    if (isWgs84_) return position;
    const bool toWgs84 = direction == Direction::ToWgs84;
    // The shift is this datum minus WGS84, so the way to WGS84 subtracts: with a shift of 0.001,
    // latitude 50.001 becomes 50.
    const double sign = toWgs84 ? -1 : 1;
    switch (Kind) {
        case DatumKind::Shift:
            return {position.Latitude + sign * shift_.Latitude, position.Longitude + sign * shift_.Longitude};
        case DatumKind::ThreeParameter:
            // The translation already points towards WGS84. The way back swaps the ellipsoids and
            // negates it; as the formula is worked out at the given position, a round trip comes
            // back close to the start, not exactly to it.
            return toWgs84 ? Molodensky(position, Ellipsoid(), {}, translation_)
                           : Molodensky(position, {}, Ellipsoid(), Scaled(translation_, -1));
        case DatumKind::SevenParameter: return Helmert(position, direction);
    }
    // Reached for a kind number from a file that is none of the three.
    return position;
}

TLatLong TDatum::Helmert(const TLatLong& position, Direction direction) const {
    const bool toWgs84 = direction == Direction::ToWgs84;
    const double sign = toWgs84 ? -1 : 1;
    TTriple point = ToGeocentric(position, toWgs84 ? Ellipsoid() : TEllipsoid{});
    // Negating the sines reverses the rotation, as the cosines are the same for both signs. A
    // scale of 2 ppm multiplies by 0.999998 towards WGS84 and by 1.000002 away from it. Both
    // directions rotate, scale and then translate, so they undo each other closely but not
    // exactly.
    point = Scaled(Rotate(point, Scaled(rotationSine_, -sign), rotationCosine_), 1 + sign * scale_);
    for (std::size_t axis = 0; axis < 3; ++axis) point[axis] += sign * translation_[axis];
    return ToGeodetic(point, toWgs84 ? TEllipsoid{} : Ellipsoid());
}

QString TDatum::GetName() const {
    const bool misnamed = !isWgs84_ && Name.compare(DefaultDatum().Name, Qt::CaseInsensitive) == 0;
    return misnamed ? Translate("G01450", "Unknown") : Name;
}

// The flag only ever goes from true to false here: setting a parameter back to 0 does not make the
// datum WGS84 again.
void TDatum::Store(double& field, double value) {
    field = value;
    if (value != 0) isWgs84_ = false;
}

double TDatum::Rotation(std::size_t axis) const {
    return RadToDeg(rotation_[axis]) * ArcSecondsPerDegree;
}

void TDatum::SetRotation(std::size_t axis, double arcSeconds) {
    SetRotationRadians(axis, DegToRad(arcSeconds / ArcSecondsPerDegree));
    isWgs84_ = false;
}

// Keeps the angle, its sine and its cosine in step. Helmert reads only the sines and cosines, so
// an angle written elsewhere would not affect conversions.
void TDatum::SetRotationRadians(std::size_t axis, double radians) {
    Store(rotation_[axis], radians);
    rotationSine_[axis] = std::sin(radians);
    rotationCosine_[axis] = std::cos(radians);
}

double TDatum::GetScalePpm() const {
    return scale_ / OnePpm;
}

void TDatum::SetScalePpm(double ppm) {
    scale_ = ppm * OnePpm;
    isWgs84_ = false;
}

void TDatum::SetLatLonShift(const TLatLong& shift) {
    SetDeltaLat(shift.Latitude);
    SetDeltaLon(shift.Longitude);
}

// ReadParameters must read the same fields in the same order. The WGS84 flag is not written;
// loading works it out again from the values.
QByteArray TDatum::SaveToString() const {
    ByteWriter out;
    out.Text32(Name).Text32(EllipsoidName).I32(static_cast<int>(Kind));
    // An unknown kind is saved without parameters, and LoadFromString reads none for it.
    if (Kind > DatumKind::SevenParameter) return out.Data();
    out.F64(deltaA_).F64(deltaF_);
    for (const double metres : translation_) out.F64(metres);
    if (Kind == DatumKind::Shift) out.F64(shift_.Latitude).F64(shift_.Longitude);
    if (Kind == DatumKind::SevenParameter) out.F64(rotation_[0]).F64(rotation_[1]).F64(rotation_[2]).F64(scale_);
    return out.Data();
}

void TDatum::LoadFromString(const QByteArray& bytes) {
    TDatum datum;
    ByteReader in(bytes);
    try {
        datum.Name = in.Text32();
        datum.EllipsoidName = in.Text32();
        // Written as 32 bits, but only the lowest byte counts.
        datum.Kind = static_cast<DatumKind>(in.U32() & 0xFF);
        if (datum.Kind <= DatumKind::SevenParameter) datum.ReadParameters(in);
    } catch (const EBadData&) {
        throw InvalidDatumInformation();
    }
    *this = datum;
}

void TDatum::ReadParameters(ByteReader& in) {
    SetDeltaA(in.F64());
    SetDeltaF(in.F64());
    for (double& metres : translation_) Store(metres, in.F64());
    if (Kind == DatumKind::Shift) {
        SetDeltaLat(in.F64());
        SetDeltaLon(in.F64());
    } else if (Kind == DatumKind::SevenParameter) {
        // The bytes hold radians and a plain fraction, so neither value passes through the setters
        // that convert arc-seconds and ppm.
        for (std::size_t axis = 0; axis < 3; ++axis) SetRotationRadians(axis, in.F64());
        Store(scale_, in.F64());
    }
    // Bytes left over mean that the data does not fit its kind.
    if (!in.AtEnd()) throw InvalidDatumInformation();
}

void TDatum::WriteXml(QXmlStreamWriter& xml) const {
    const auto write = [&](std::initializer_list<std::pair<const char*, double>> numbers) {
        for (const auto& [name, value] : numbers) xml.writeAttribute(name, FloatToText(value));
    };
    if (!GetName().isEmpty()) xml.writeAttribute("name", GetName());
    if (!EllipsoidName.isEmpty()) xml.writeAttribute("elipsoid", EllipsoidName);
    // Also guards the array below, which is indexed by the kind.
    if (Kind > DatumKind::SevenParameter) return;
    xml.writeAttribute("method", std::array{"shift", "three", "seven"}[static_cast<int>(Kind)]);
    if (Kind == DatumKind::Shift) return write({{"delta_lat", shift_.Latitude}, {"delta_lon", shift_.Longitude}});
    write({{"delta_er", deltaA_}, {"delta_f", deltaF_}});
    write({{"delta_x", GetDeltaX()}, {"delta_y", GetDeltaY()}, {"delta_z", GetDeltaZ()}});
    if (Kind == DatumKind::SevenParameter) {
        // Here the rotations are in arc-seconds and the scale in ppm, unlike in SaveToString.
        write({{"rx", GetRotationX()}, {"ry", GetRotationY()}, {"rz", GetRotationZ()}, {"sf", GetScalePpm()}});
    }
}

const TDatum& DefaultDatum() {
    // Built on the first call, so it can be used while other static objects are being initialised.
    static const TDatum wgs84;
    return wgs84;
}

QString NormalizeDatumName(const QString& name) {
    QString key = name;
    // Only the space character goes; tabs and letters such as ö stay as they are. "Tokyo Mean"
    // becomes "TOKYOMEAN".
    key.remove(' ');
    for (QChar& character : key) {
        if (character >= 'a' && character <= 'z') character = character.toUpper();
    }
    return key;
}

QString GetDatumKey(const TDatum& datum) {
    // Uses the shown name, so a datum wrongly called WGS84 does not take the key of the real one.
    return NormalizeDatumName(datum.GetName());
}
