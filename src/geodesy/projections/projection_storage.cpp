/*
 * Turns the parameters of a projection into their stored forms and back: a compact block for one
 * type, a record with one layout for all types, and XML attributes. The field list of the type
 * drives the block and the XML, so writing and reading walk the same fields in the same order.
 * Data from a record passes through `TakeParams`, which copies just the fields that the type has,
 * before `Derive` runs. The string form puts a type byte before the block and, where the
 * projection has its own datum, the datum's bytes after it.
 */
#include <QXmlStreamWriter>

#include "geodesy/projections/projection_types.h"
#include "platform/byte_stream.h"

namespace {

struct TFrenchZoneForms {
    int InRecord;
    const char* InXml;
};

// The position in this table is the zone held in memory and in the block. Zone 1 is 2 in the
// record and "II" in XML; zone 4 is -2 and "II ETENDU". Reordering the rows would change the
// meaning of stored blocks.
constexpr TFrenchZoneForms FrenchZones[] = {{1, "I"}, {2, "II"}, {3, "III"}, {4, "IV"}, {-2, "II ETENDU"}};

/// In the order of `ParamField`, which is also that of the record.
constexpr std::array NumberMembers{&TProjectionParams::LatitudeOfOrigin, &TProjectionParams::CentralMeridian,
                                   &TProjectionParams::FirstParallel,    &TProjectionParams::SecondParallel,
                                   &TProjectionParams::ScaleFactor,      &TProjectionParams::FalseEasting,
                                   &TProjectionParams::FalseNorthing};

// Only for the fields from `OriginLatitude` to `Northing`. `Zone` and those after it lie past the
// end of the array, so the switches below handle them before their default case.
double TProjectionParams::*NumberMember(ParamField field) {
    return NumberMembers[static_cast<std::size_t>(field)];
}

bool IsFrenchZone(int zone) {
    return zone >= 0 && zone < std::ssize(FrenchZones);
}

// The type must have a row in the type table, since the lookup's result is used without a null
// test.
std::span<const TStoredParam> ParamsOf(ProjectionType type) {
    return FindProjectionType(type)->Params;
}

/// The Michelin origin is in the record and the XML, but as a constant it has no parameter block.
std::span<const TStoredParam> BlockOf(ProjectionType type) {
    return type == ProjectionType::Michelin ? std::span<const TStoredParam>() : ParamsOf(type);
}

// The block has no tags: for TM it is origin latitude, meridian, scale, easting and northing in a
// row. Each case must match the one in `ReadBlock`, or all fields after it shift.
QByteArray WriteBlock(ProjectionType type, const TProjectionParams& params) {
    ByteWriter out;
    for (const TStoredParam& param : BlockOf(type)) {
        switch (param.Field) {
            case ParamField::Zone: out.I32(params.Zone); break;
            case ParamField::FrenchZone: out.U8(params.Zone); break;
            case ParamField::Row: out.I8(params.Row); break;
            case ParamField::South: out.Bool(params.South); break;
            default: out.F64(params.*NumberMember(param.Field));
        }
    }
    return out.Data();
}

// Fields that the type does not store keep the defaults of `TProjectionParams`.
TProjectionParams ReadBlock(ProjectionType type, ByteReader in) {
    TProjectionParams params;
    for (const TStoredParam& param : BlockOf(type)) {
        switch (param.Field) {
            case ParamField::Zone: params.Zone = in.I32(); break;
            // A byte of 0x82 gives zone 2.
            case ParamField::FrenchZone: params.Zone = in.U8() & 0x7F; break;
            case ParamField::Row: params.Row = in.I8(); break;
            case ParamField::South: params.South = in.Bool(); break;
            default: params.*NumberMember(param.Field) = in.F64();
        }
    }
    return params;
}

QString XmlText(ParamField field, const TProjectionParams& params) {
    switch (field) {
        case ParamField::Zone: return QString::number(params.Zone);
        case ParamField::FrenchZone: return IsFrenchZone(params.Zone) ? FrenchZones[params.Zone].InXml : "";
        // XML cannot hold the zero of a band that was never given.
        case ParamField::Row: return params.Row >= ' ' ? QString(QChar::fromLatin1(params.Row)) : QString();
        case ParamField::South: return params.South ? "True" : "False";
        default: return FloatToText(params.*NumberMember(field));
    }
}

}  // namespace

// Goes by `ParamsOf`, not `BlockOf`, so that Michelin takes its origin from a record. Members that
// the type does not list stay as they were.
void TProjection::TakeParams(const TProjectionParams& params) {
    for (const TStoredParam& param : ParamsOf(type_)) {
        switch (param.Field) {
            case ParamField::Zone: params_.Zone = params.Zone; break;
            case ParamField::FrenchZone:
                // The top bit of the code is no part of the zone.
                params_.Zone = params.Zone;
                // A code of 0x81 leaves 129 in `params_.Zone` but sets `frenchZone_` to 1. A code
                // of 7 names no zone, and `frenchZone_` keeps its value.
                if (IsFrenchZone(params.Zone & 0x7F)) frenchZone_ = params.Zone & 0x7F;
                break;
            case ParamField::Row: params_.Row = params.Row; break;
            case ParamField::South: params_.South = params.South; break;
            default: params_.*NumberMember(param.Field) = params.*NumberMember(param.Field);
        }
    }
    paramsSet_ = true;
    paramsGiven_ = true;
}

// Found by writing the present values. `ProjectionFromString` asks for it before any parameter is
// read, so the size must depend on the type alone.
std::size_t TProjection::ParamSize() const {
    return WriteBlock(type_, params_).size();
}

QByteArray TProjection::GetParams() const {
    return paramsSet_ ? WriteBlock(type_, params_) : QByteArray();
}

// An empty block, or a type that stores none, leaves the projection untouched.
void TProjection::SetParamBlock(const QByteArray& block) {
    if (!block.isEmpty() && !BlockOf(type_).empty()) SetParams(ReadBlock(type_, ByteReader(block)));
}

QByteArray TProjection::SaveToRecord() const {
    ByteWriter out;
    for (const auto member : NumberMembers) out.F64(params_.*member);
    // Written as -1 for true, while loading takes any value but 0 as true.
    out.I32(params_.South ? -1 : 0);
    // A French code outside the table goes into the record unchanged.
    const bool frenchZone = type_ == ProjectionType::FrenchNTF && IsFrenchZone(params_.Zone);
    out.I32(frenchZone ? FrenchZones[params_.Zone].InRecord : params_.Zone);
    return out.I8(params_.Row).Data();
}

void TProjection::LoadFromRecord(const QByteArray& record) {
    ByteReader in(record);
    TProjectionParams params;
    for (const auto member : NumberMembers) params.*member = in.F64();
    params.South = in.I32() != 0;
    params.Zone = in.I32();
    params.Row = in.I8();
    if (type_ == ProjectionType::FrenchNTF) {
        // Any other value keeps the zone.
        const auto* zone = std::ranges::find(FrenchZones, params.Zone, &TFrenchZoneForms::InRecord);
        // An `InRecord` of 3 becomes zone 2. For an unknown value the present zone is handed back
        // to `TakeParams`, which would otherwise overwrite it.
        params.Zone = zone != std::end(FrenchZones) ? zone - FrenchZones : params_.Zone;
    }
    TakeParams(params);
    Derive();
}

QByteArray TProjection::SaveToString() const {
    ByteWriter out;
    out.U8(static_cast<std::uint8_t>(type_)).Bytes(WriteBlock(type_, params_));
    // The datum carries no length here, so it has to come last: the reader gives it all bytes that
    // remain.
    if (datum_) out.Bytes(datum_->SaveToString());
    return out.Data();
}

void TProjection::WriteXml(QXmlStreamWriter& xml) const {
    xml.writeAttribute("name", GetProjectionName(type_));
    for (const TStoredParam& param : ParamsOf(type_)) {
        const QString text = XmlText(param.Field, params_);
        // A French code outside the zones has no name.
        if (param.Field != ParamField::FrenchZone || !text.isEmpty()) xml.writeAttribute(param.XmlName, text);
    }
    // Attributes can only be written straight after the start of their element, so the datum child
    // follows them all.
    xml.writeStartElement("datum");
    GetDatum().WriteXml(xml);
    xml.writeEndElement();
}

std::unique_ptr<TProjection> ProjectionFromString(const QByteArray& bytes) {
    const auto invalid = [] { return EBadData("Invalid Projection Information"); };
    if (bytes.isEmpty()) throw invalid();
    ByteReader in(bytes);
    auto projection = std::make_unique<TProjection>(static_cast<ProjectionType>(in.U8()));
    // Checked before reading, so a block cut short is refused instead of being read in part.
    if (in.Remaining() < projection->ParamSize()) throw invalid();
    projection->SetParamBlock(in.Bytes(projection->ParamSize()));
    if (!in.AtEnd()) {
        TDatum datum;
        datum.LoadFromString(in.Bytes(in.Remaining()));
        projection->SetDatum(datum);
    }
    return projection;
}
