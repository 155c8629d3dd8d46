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

/// An attribute's value in UTF-16, held in place when it is short, as most are ("3", "1,2", "12.5"): a cell has
/// 100,000 values, which would otherwise be as many allocations. Read it as a QString, made when asked.
class TS57Value {
public:
    TS57Value() = default;
    TS57Value(QStringView text) { Assign(reinterpret_cast<const char16_t*>(text.utf16()), text.size()); }
    TS57Value(const QString& text) : TS57Value(QStringView(text)) {}
    TS57Value(const char* text) : TS57Value(QString::fromUtf8(text)) {}
    TS57Value(const TS57Value& other) { Assign(other.data(), other.size_); }
    TS57Value(TS57Value&& other) noexcept;
    TS57Value& operator=(const TS57Value& other);
    TS57Value& operator=(TS57Value&& other) noexcept;
    ~TS57Value() { Release(); }

    /// Room for `size` characters in place of the value, to be written through what it returns: a value is decoded
    /// where it stays.
    char16_t* Resize(std::size_t size);

    const char16_t* data() const { return IsShort() ? short_ : long_; }
    char16_t* data() { return IsShort() ? short_ : long_; }
    qsizetype size() const { return qsizetype(size_); }
    bool isEmpty() const { return size_ == 0; }
    const char16_t* begin() const { return data(); }
    const char16_t* end() const { return data() + size_; }
    QStringView View() const { return QStringView(data(), qsizetype(size_)); }
    QString ToString() const { return View().toString(); }
    operator QString() const { return ToString(); }

    bool operator==(const TS57Value& other) const { return View() == other.View(); }
    bool operator==(QStringView other) const { return View() == other; }
    bool operator==(const char* other) const { return View() == QString::fromUtf8(other); }

private:
    static constexpr std::size_t ShortSize = 10;

    bool IsShort() const { return size_ <= ShortSize; }
    void Assign(const char16_t* text, std::size_t size);
    void Release() noexcept {
        if (!IsShort()) delete[] long_;
        size_ = 0;
    }

    union {
        char16_t short_[ShortSize];
        char16_t* long_;
    };
    std::uint32_t size_ = 0;
};

struct TS57Attribute {
    S57Attr Code{};
    /// Empty when the value is unknown.
    TS57Value Value;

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
