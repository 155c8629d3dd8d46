/*
 * Builds small S-57 cells in memory, field by field. The free functions each encode one field;
 * `TS57Builder` gathers them into records, and `Bytes` puts the data set's own records in front
 * and wraps everything as an ISO 8211 file. `File` and `Write` both start from those bytes, so a
 * test reads through the same parser either way.
 */
#include "support/charts/s57_builder.h"

#include "support/test_support.h"

TIso8211Field S57Field(const char* tag, const ByteWriter& data) {
    // The terminator is added here, so callers pass bare data.
    return {tag, data.Data().toStdString() + FieldTerminator};
}

TIso8211Field VectorId(S57RecordName name, int id, S57Instruction instruction) {
    return S57Field("VRID", ByteWriter().U8(name).U32(id).U16(instruction).U8(instruction));
}

TIso8211Field FeatureId(int id, S57Instruction instruction, S57Class objectClass, S57Primitive primitive) {
    ByteWriter out;
    out.U8(100).U32(id).U8(static_cast<int>(primitive)).U8(2).U16(static_cast<int>(objectClass));
    return S57Field("FRID", out.U16(1).U8(instruction));
}

TIso8211Field Coordinates(std::initializer_list<int> values) {
    // Pairs with the latitude first, in hundredths of a degree, because `Bytes` writes a
    // coordinate factor of 100: 4727 is 47.27.
    ByteWriter out;
    for (const int value : values) out.I32(value);
    return S57Field("SG2D", out);
}

TIso8211Field SpatialPointers(S57RecordName name, std::initializer_list<int> ids) {
    ByteWriter out;
    for (const int id : ids) out.U8(name).U32(id).U8(1).U8(1).U8(2);
    return S57Field("FSPT", out);
}

TIso8211Field NodePointers(int first, int last) {
    ByteWriter out;
    // Orientation and usage are both 255, which means not applicable; the 1 marks the beginning
    // node and the 2 below the end node.
    out.U8(S57ConnectedNode).U32(first).U16(0xFFFF).U8(1).U8(0xFF);
    return S57Field("VRPT", out.U8(S57ConnectedNode).U32(last).U16(0xFFFF).U8(2).U8(0xFF));
}

TIso8211Field ArrayControl(const char* tag, int instruction, int index, int count) {
    return S57Field(tag, ByteWriter().U8(instruction).U16(index).U16(count));
}

TIso8211Field Attributes(const std::vector<TS57Attribute>& attributes) {
    return {"ATTF", EncodeAttributes(attributes, S57Encoding::Latin1)};
}

TIso8211Field NationalAttributes(const std::vector<TS57Attribute>& attributes) {
    ByteWriter out;
    for (const TS57Attribute& attribute : attributes) {
        out.U16(static_cast<int>(attribute.Code));
        // National text is UTF-16, so characters and terminators alike take two bytes.
        for (const QChar character : attribute.Value) out.U16(character.unicode());
        out.U16(UnitTerminator);
    }
    return {"NATF", out.U16(FieldTerminator).Data().toStdString()};
}

TS57Builder& TS57Builder::Add(std::vector<TIso8211Field> fields) {
    Records.push_back(std::move(fields));
    return *this;
}

TS57Builder& TS57Builder::AddPoint(int id, S57Class objectClass, int latitude, int longitude,
                                   const std::vector<TS57Attribute>& attributes) {
    // The feature and its node can share a number because their record names differ.
    Add({FeatureId(id, S57Insert, objectClass), Attributes(attributes), SpatialPointers(S57IsolatedNode, {id})});
    return Add({VectorId(S57IsolatedNode, id), Coordinates({latitude, longitude})});
}

TS57Builder& TS57Builder::AddSquare(int id, S57Class objectClass, int south, int west, int size,
                                    const std::vector<TS57Attribute>& attributes) {
    Add({FeatureId(id, S57Insert, objectClass, S57Primitive::Area), Attributes(attributes),
         SpatialPointers(S57Edge, {id})});
    // One edge that starts and ends at the same node, the south-west corner. Its coordinates hold
    // only the other three corners, clockwise from the north-west.
    Add({VectorId(S57Edge, id), NodePointers(id, id),
         Coordinates({south + size, west, south + size, west + size, south, west + size})});
    return Add({VectorId(S57ConnectedNode, id), Coordinates({south, west})});
}

QByteArray TS57Builder::Bytes() const {
    ByteWriter id;
    id.U8(10).U32(1).U8(1).U8(5).Bytes(Name + "\x1F" + QByteArray::number(Edition) + "\x1F" +
                                       QByteArray::number(Update));
    // The literal is split because a hex escape swallows every hex digit after it: \x1F directly
    // before "2.0" would take in the 2.
    id.Bytes(
          "\0372024010120240202"
          "03.1\x01\x1F"
          "2.0\x1F\x01")
        .U16(550)
        .Bytes("\x1F");
    std::vector<std::vector<TIso8211Field>> records{
        {S57Field("DSID", id), S57Field("DSSI", ByteWriter().U8(2).U8(1).U8(2))},
        {S57Field("DSPM", ByteWriter().Fill(8).U32(Scale).Fill(4).U32(100).U32(10))}};
    records.insert(records.end(), Records.begin(), Records.end());

    TIso8211 file;
    std::memcpy(file.DDR.Leader.data(), "000003LE1 0900000 ! 0004", Iso8211LeaderSize);
    file.DDR.AddField("0000", "0000;&\x1E");
    for (std::vector<TIso8211Field>& fields : records) {
        // Each record begins with its 0001 field. `records` is a copy, so `Records` stays as it
        // was and `Bytes` can be called again.
        fields.insert(fields.begin(), S57Field("0001", ByteWriter().U16(0)));
        file.Records.push_back({file.DDR.Leader, fields});
    }
    return file.SaveToStream();
}

TS57File TS57Builder::File() const {
    TS57File file;
    file.LoadFromStream(Bytes());
    return file;
}

QString TS57Builder::Write(const QString& name) const {
    return WriteHomeFile(name, Bytes());
}
