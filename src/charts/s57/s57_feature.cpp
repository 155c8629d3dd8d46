#include "charts/s57/s57_feature.h"

#include "charts/iso8211/iso8211.h"
#include "platform/numbers.h"

namespace {

constexpr std::size_t CodeSize = 2;
constexpr std::size_t FridSize = 12;

QString ReadValue(ByteReader& in, S57Encoding encoding) {
    QString value;
    const std::size_t characterSize = encoding == S57Encoding::Ucs2 ? 2 : 1;
    while (in.Remaining() >= characterSize) {
        const char16_t character = encoding == S57Encoding::Ucs2 ? in.U16() : in.U8();
        if (character == UnitTerminator || character == FieldTerminator) break;
        value += QChar(character);
    }
    return value;
}

void WriteText(ByteWriter& out, const QString& text, S57Encoding encoding) {
    if (encoding == S57Encoding::Latin1) {
        out.Bytes(text.toLatin1());
        return;
    }
    for (const QChar character : text) out.U16(character.unicode());
}

}  // namespace

std::vector<TS57Attribute> DecodeAttributes(std::string_view data, S57Encoding encoding) {
    std::vector<TS57Attribute> attributes;
    ByteReader in(QByteArray::fromRawData(data.data(), data.size()));
    while (in.Remaining() > CodeSize) {
        const auto code = static_cast<S57Attr>(in.U16());
        attributes.push_back({code, ReadValue(in, encoding)});
    }
    return attributes;
}

std::string EncodeAttributes(const std::vector<TS57Attribute>& attributes, S57Encoding encoding) {
    ByteWriter out;
    for (const TS57Attribute& attribute : attributes) {
        out.U16(static_cast<std::uint16_t>(attribute.Code));
        WriteText(out, attribute.Value + UnitTerminator, encoding);
    }
    WriteText(out, QString(FieldTerminator), encoding);
    return out.Data().toStdString();
}

std::optional<TS57Feature> TS57Feature::Read(const TIso8211Record& record, S57Encoding nationalEncoding) {
    const TIso8211Field* identifier = record.FindField("FRID");
    if (!identifier || identifier->Data.size() <= FridSize) return std::nullopt;
    TS57Feature feature;
    ByteReader in = identifier->Reader();
    feature.RecordId = in.Skip(1).U32();
    if (const int primitive = in.U8(); primitive <= static_cast<int>(S57Primitive::Area)) {
        feature.Primitive = static_cast<S57Primitive>(primitive);
    }
    feature.ObjectClass = static_cast<S57Class>(in.Skip(1).U16());
    for (const TIso8211Field& field : record.Fields) {
        const bool national = field.Tag == "NATF";
        if (!national && field.Tag != "ATTF") continue;
        auto attributes = DecodeAttributes(field.Data, national ? nationalEncoding : S57Encoding::Latin1);
        std::ranges::move(attributes, std::back_inserter(feature.Attributes));
    }
    return feature;
}

QString TS57Feature::Text(S57Attr code) const {
    const auto found = std::ranges::find(Attributes, code, &TS57Attribute::Code);
    return found == Attributes.end() ? QString() : found->Value;
}

std::optional<double> TS57Feature::Number(S57Attr code) const {
    const QString text = Text(code);
    return text.isEmpty() ? std::nullopt : ParseDouble(text);
}

std::vector<int> TS57Feature::List(S57Attr code) const {
    std::vector<int> values;
    for (const QString& item : Text(code).split(',', Qt::SkipEmptyParts)) values.push_back(item.toInt());
    return values;
}

int TS57Feature::Choice(S57Attr code) const {
    const std::vector<int> values = List(code);
    return values.empty() ? 0 : values.front();
}

bool TS57Feature::HasAny(S57Attr code, std::initializer_list<int> values) const {
    const std::vector<int> present = List(code);
    return std::ranges::find_first_of(present, values) != present.end();
}
