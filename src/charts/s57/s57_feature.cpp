/*
 * Decodes feature records and their attribute lists from raw field bytes, and encodes attribute
 * lists back. Entries lie one after another as a two-byte code, a text and a terminator; decoding
 * takes them off the front of a shrinking view and writes each text straight into the value that
 * keeps it. A value's size alone tells whether its characters lie in place or on the heap, so size
 * and storage have to change together. The queries search the decoded list anew at each call, and
 * find nothing in a feature read without its attributes.
 */
#include "charts/s57/s57_feature.h"

#include <limits>

#include "charts/iso8211/iso8211.h"
#include "platform/numbers.h"

namespace {

constexpr std::size_t CodeSize = 2;
constexpr std::size_t FridSize = 12;

bool IsTerminator(char16_t character) {
    return character == UnitTerminator || character == FieldTerminator;
}

/// Takes a value and its terminator off the front of `data`, into `value`; a value cut short ends with the data.
void TakeValue(std::string_view& data, S57Encoding encoding, TS57Value& value) {
    if (encoding != S57Encoding::Ucs2) {
        // Looked for byte by byte: a cell has some 100,000 values, mostly of a few bytes, and a search for either of
        // two bytes would look each byte up in those two.
        std::size_t end = 0;
        while (end < data.size() && data[end] != UnitTerminator && data[end] != FieldTerminator) ++end;
        // Without the cast to unsigned, a byte such as 0xE9 would become 0xFFE9 where `char` is
        // signed.
        std::ranges::transform(data.substr(0, end), value.Resize(end),
                               [](char c) { return char16_t(static_cast<unsigned char>(c)); });
        // Steps over the terminator too. When there is none, `end` is already the size, and the
        // minimum keeps the cut within the data.
        data.remove_prefix(std::min(end + 1, data.size()));
        return;
    }
    // Two bytes a character, least significant first; an odd byte at the end is left.
    const auto at = [&](std::size_t i) {
        return char16_t(std::uint8_t(data[2 * i]) | std::uint8_t(data[2 * i + 1]) << 8);
    };
    const std::size_t characters = data.size() / 2;
    std::size_t end = 0;
    while (end < characters && !IsTerminator(at(end))) ++end;
    char16_t* const text = value.Resize(end);
    for (std::size_t i = 0; i < end; ++i) text[i] = at(i);
    // Counts in whole characters, so an odd last byte remains; it is too short for another entry
    // and ends the loop in `DecodeAttributes`.
    data.remove_prefix(2 * std::min(end + 1, characters));
}

void WriteText(ByteWriter& out, QStringView text, S57Encoding encoding) {
    if (encoding == S57Encoding::Latin1) {
        out.Bytes(text.toLatin1());
        return;
    }
    for (const QChar character : text) out.U16(character.unicode());
}

}  // namespace

// Takes over the heap buffer, or copies the characters held in place. `size_` is set first because
// `IsShort` reads it.
TS57Value::TS57Value(TS57Value&& other) noexcept : size_(other.size_) {
    if (IsShort()) {
        std::copy_n(other.short_, size_, short_);
    } else {
        long_ = other.long_;
    }
    // A size of 0 counts as short, so the other's destructor does not delete the buffer that now
    // belongs here.
    other.size_ = 0;
}

TS57Value& TS57Value::operator=(const TS57Value& other) {
    // The copy is made before anything is released, so a failed allocation leaves the old value
    // intact.
    if (this != &other) *this = TS57Value(other);
    return *this;
}

TS57Value& TS57Value::operator=(TS57Value&& other) noexcept {
    if (this == &other) return *this;
    // Must come before `size_` changes, since the old size decides whether there is a buffer to
    // delete.
    Release();
    size_ = other.size_;
    if (IsShort()) {
        std::copy_n(other.short_, size_, short_);
    } else {
        long_ = other.long_;
    }
    other.size_ = 0;
    return *this;
}

char16_t* TS57Value::Resize(std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) throw EBadData("Attribute value too long");
    Release();
    // Ten characters fit in place, an eleventh needs the heap. If `new` throws, `Release` has
    // already left an empty, valid value.
    if (size > ShortSize) long_ = new char16_t[size];
    size_ = static_cast<std::uint32_t>(size);
    return data();
}

void TS57Value::Assign(const char16_t* text, std::size_t size) {
    // Filled apart from this value, so `text` may point into its own buffer.
    TS57Value value;
    std::copy_n(text, size, value.Resize(size));
    *this = std::move(value);
}

std::vector<TS57Attribute> DecodeAttributes(std::string_view data, S57Encoding encoding) {
    std::vector<TS57Attribute> attributes;
    // Each value ends in a unit terminator, after a code of two bytes. Wide texts may hold more of these bytes, so
    // the count is only a hint, within what the data could hold.
    const auto terminators = static_cast<std::size_t>(std::ranges::count(data, UnitTerminator));
    attributes.reserve(std::min(terminators, data.size() / (CodeSize + 1)));
    // Two bytes or fewer cannot hold a code and a value. This also stops at the closing field
    // terminator, which takes one byte in Latin-1 and two in UCS-2.
    while (data.size() > CodeSize) {
        const auto code = static_cast<S57Attr>(std::uint8_t(data[0]) | std::uint8_t(data[1]) << 8);
        data.remove_prefix(CodeSize);
        TS57Attribute& attribute = attributes.emplace_back();
        attribute.Code = code;
        TakeValue(data, encoding, attribute.Value);
    }
    return attributes;
}

std::string EncodeAttributes(const std::vector<TS57Attribute>& attributes, S57Encoding encoding) {
    ByteWriter out;
    for (const TS57Attribute& attribute : attributes) {
        out.U16(static_cast<std::uint16_t>(attribute.Code));
        WriteText(out, attribute.Value.View(), encoding);
        WriteText(out, QString(UnitTerminator), encoding);
    }
    // Written in the encoding of the texts, as the decoder expects. One attribute with the value
    // "3" in Latin-1 thus takes five bytes: two of code, the digit and two terminators. An empty
    // list is this terminator alone.
    WriteText(out, QString(FieldTerminator), encoding);
    return out.Data().toStdString();
}

std::optional<TS57Feature> TS57Feature::Read(const TIso8211Record& record, S57Encoding nationalEncoding) {
    std::optional<TS57Feature> feature = ReadWithoutAttributes(record);
    if (feature) feature->Attributes = ReadAttributes(record, nationalEncoding);
    return feature;
}

std::optional<TS57Feature> TS57Feature::ReadWithoutAttributes(const TIso8211Record& record) {
    const TIso8211Field* identifier = record.FindField("FRID");
    // The reads below use the first nine bytes (1 + 4 + 1 + 1 + 2), so this check keeps them
    // inside the field.
    if (!identifier || identifier->Data.size() <= FridSize) return std::nullopt;
    TS57Feature feature;
    ByteReader in = identifier->Reader();
    feature.RecordId = in.Skip(1).U32();
    // A number above `Area`, such as 255, leaves the primitive at `None`.
    if (const int primitive = in.U8(); primitive <= static_cast<int>(S57Primitive::Area)) {
        feature.Primitive = static_cast<S57Primitive>(primitive);
    }
    feature.ObjectClass = static_cast<S57Class>(in.Skip(1).U16());
    return feature;
}

// Joins the entries of all ATTF and NATF fields in the order of the record's fields. Only NATF
// uses the national encoding.
std::vector<TS57Attribute> TS57Feature::ReadAttributes(const TIso8211Record& record, S57Encoding nationalEncoding) {
    std::vector<TS57Attribute> all;
    for (const TIso8211Field& field : record.Fields) {
        const bool national = field.HasTag("NATF");
        if (!national && !field.HasTag("ATTF")) continue;
        auto attributes = DecodeAttributes(field.Data, national ? nationalEncoding : S57Encoding::Latin1);
        if (all.empty()) {
            all = std::move(attributes);
        } else {
            std::ranges::move(attributes, std::back_inserter(all));
        }
    }
    return all;
}

// The first entry with the code counts. A missing attribute and one with an empty value look the
// same here.
QString TS57Feature::Text(S57Attr code) const {
    const auto found = std::ranges::find(Attributes, code, &TS57Attribute::Code);
    return found == Attributes.end() ? QString() : found->Value.ToString();
}

std::optional<double> TS57Feature::Number(S57Attr code) const {
    const auto found = std::ranges::find(Attributes, code, &TS57Attribute::Code);
    return found == Attributes.end() || found->Value.isEmpty() ? std::nullopt : ParseDouble(found->Value.View());
}

std::vector<int> TS57Feature::List(S57Attr code) const {
    std::vector<int> values;
    // "1,,4" gives 1 and 4; an item that is not a number gives 0.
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
