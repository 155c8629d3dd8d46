#pragma once

#include <QString>

#include <array>
#include <cstdint>

#include "core/types.h"
#include "geodesy/datums/ellipsoid.h"

class QXmlStreamWriter;

/// The numbers are stored in files.
enum class DatumKind : std::uint8_t { Shift, ThreeParameter, SevenParameter };

/// A geodetic reference system, told by its difference from WGS84. A value; a new one is WGS84 itself.
class TDatum {
public:
    using TTriple = std::array<double, 3>;

    QString Name = QStringLiteral("WGS84");
    QString EllipsoidName;
    DatumKind Kind = DatumKind::Shift;

    /// Molodensky. The translation has the sign of PROJ's towgs84.
    static TDatum ThreeParameter(const QString& name, double deltaA, double deltaF, const TTriple& translation);
    /// Helmert. The translation and the scale are negated against PROJ's towgs84; the rotations (arc-seconds) are not.
    static TDatum SevenParameter(const QString& name, double deltaA, double deltaF, const TTriple& translation,
                                 const TTriple& rotation, double scalePpm);
    /// From a line of the user's datum file. Throws EBadData.
    static TDatum CreateFromText(const QString& line);

    /// Unlike a plain copy, takes the shown name and only the parameters that the source's kind uses.
    void Assign(const TDatum& source);

    TLatLong ToWGS84(const TLatLong& position) const;
    TLatLong FromWGS84(const TLatLong& position) const;

    /// Whether both conversions leave every position as it is.
    bool IsWGS84() const { return isWgs84_; }
    /// The name to show: "Unknown" for a datum that is called WGS84 but differs from it.
    QString GetName() const;
    TEllipsoid Ellipsoid() const { return {Wgs84SemiMajorAxis - deltaA_, Wgs84Flattening - deltaF_}; }

    // WGS84's semi-major axis (metres) and flattening minus this datum's.
    double GetDeltaA() const { return deltaA_; }
    double GetDeltaF() const { return deltaF_; }
    void SetDeltaA(double metres) { Store(deltaA_, metres); }
    void SetDeltaF(double difference) { Store(deltaF_, difference); }

    double GetDeltaX() const { return translation_[0]; }
    double GetDeltaY() const { return translation_[1]; }
    double GetDeltaZ() const { return translation_[2]; }

    // Arc-seconds.
    double GetRotationX() const { return Rotation(0); }
    double GetRotationY() const { return Rotation(1); }
    double GetRotationZ() const { return Rotation(2); }

    double GetScalePpm() const;
    void SetScalePpm(double ppm);

    /// For `DatumKind::Shift`: this datum's latitude and longitude minus WGS84's, in degrees.
    TLatLong GetLatLonShift() const { return shift_; }
    void SetLatLonShift(const TLatLong& shift);
    void SetDeltaLat(double degrees) { Store(shift_.Latitude, degrees); }
    void SetDeltaLon(double degrees) { Store(shift_.Longitude, degrees); }

    QByteArray SaveToString() const;
    /// Throws EBadData and then leaves the datum as it was.
    void LoadFromString(const QByteArray& bytes);
    /// Adds attributes to the element that has just been started.
    void WriteXml(QXmlStreamWriter& xml) const;

    bool operator==(const TDatum&) const = default;

private:
    enum class Direction { ToWgs84, FromWgs84 };

    void Store(double& field, double value);
    double Rotation(std::size_t axis) const;
    void SetRotation(std::size_t axis, double arcSeconds);
    void SetRotationRadians(std::size_t axis, double radians);
    void ReadParameters(class ByteReader& in);
    TLatLong Convert(const TLatLong& position, Direction direction) const;
    TLatLong Helmert(const TLatLong& position, Direction direction) const;

    bool isWgs84_ = true;
    double deltaA_ = 0;
    double deltaF_ = 0;
    TTriple translation_{};
    /// Radians.
    TTriple rotation_{};
    TTriple rotationSine_{};
    TTriple rotationCosine_{1, 1, 1};
    /// A fraction, not parts per million.
    double scale_ = 0;
    TLatLong shift_;
};

/// WGS84: the datum of whatever has none of its own.
const TDatum& DefaultDatum();

/// Without blanks, and with ASCII letters in upper case.
QString NormalizeDatumName(const QString& name);
QString GetDatumKey(const TDatum& datum);
