#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "charts/s57/s57_codes.h"

struct TIso8211Record;

/// The "lexical level" of attribute texts.
enum class S57Encoding { Latin1, Ucs2 };
enum class S57Primitive { None, Point, Line, Area };

struct TS57Attribute {
    S57Attr Code{};
    /// Empty when the value is unknown.
    QString Value;

    bool operator==(const TS57Attribute&) const = default;
};

/// The entries of an ATTF or NATF field.
std::vector<TS57Attribute> DecodeAttributes(std::string_view data, S57Encoding encoding);
std::string EncodeAttributes(const std::vector<TS57Attribute>& attributes, S57Encoding encoding);

/// A feature record without its geometry.
struct TS57Feature {
    std::uint32_t RecordId = 0;
    S57Class ObjectClass{};
    S57Primitive Primitive = S57Primitive::None;
    /// The national attributes follow the others.
    std::vector<TS57Attribute> Attributes;

    /// Nothing for another kind of record.
    static std::optional<TS57Feature> Read(const TIso8211Record& record, S57Encoding nationalEncoding);
    /// The same with no attributes, which take the most time; `ReadAttributes` gives them.
    static std::optional<TS57Feature> ReadWithoutAttributes(const TIso8211Record& record);
    static std::vector<TS57Attribute> ReadAttributes(const TIso8211Record& record, S57Encoding nationalEncoding);

    QString Text(S57Attr code) const;
    std::optional<double> Number(S57Attr code) const;
    /// The values of a list attribute.
    std::vector<int> List(S57Attr code) const;
    /// The value of an enumerated attribute or the first of a list; 0 when there is none.
    int Choice(S57Attr code) const;
    bool HasAny(S57Attr code, std::initializer_list<int> values) const;
};
