#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_stream.h"

struct EIso8211 : EBadData {
    using EBadData::EBadData;
};

inline constexpr char FieldTerminator = '\x1E';
inline constexpr char UnitTerminator = '\x1F';
inline constexpr std::size_t Iso8211LeaderSize = 24;

/// The bytes of a field. Those read from a file are a part of the file's bytes, which all its fields share and keep:
/// a cell has 100,000 fields, which would otherwise be as many allocations and copies. Copies share the bytes too;
/// a change gives the field bytes of its own.
class TFieldBytes {
public:
    TFieldBytes() = default;
    TFieldBytes(std::string bytes);
    TFieldBytes(const char* bytes) : TFieldBytes(std::string(bytes)) {}
    /// `part` lies in the bytes that `keeper` holds.
    TFieldBytes(const std::shared_ptr<const void>& keeper, std::string_view part) : keeper_(keeper), view_(part) {}

    const char* data() const { return view_.data(); }
    std::size_t size() const { return view_.size(); }
    bool empty() const { return view_.empty(); }
    operator std::string_view() const { return view_; }
    std::size_t find(char character, std::size_t from = 0) const { return view_.find(character, from); }
    std::string substr(std::size_t at, std::size_t count = std::string::npos) const {
        return std::string(view_.substr(at, count));
    }
    /// As `std::string::replace`.
    void replace(std::size_t at, std::size_t count, std::string_view with);
    bool operator==(const TFieldBytes& other) const { return view_ == other.view_; }

private:
    std::shared_ptr<const void> keeper_;
    std::string_view view_;
};

/// A field's tag, held in place: the leader gives its width in one digit, and a cell has 100,000 of them.
class TFieldTag {
public:
    TFieldTag() = default;
    /// Throws EIso8211 for more than nine characters.
    TFieldTag(std::string_view text) { Assign(text); }
    TFieldTag(const char* text) : TFieldTag(std::string_view(text)) {}
    TFieldTag(const std::string& text) : TFieldTag(std::string_view(text)) {}

    /// In place, since a tag made aside and copied here would be read whole while its bytes are still being stored.
    void Assign(std::string_view text) {
        constexpr std::size_t LongestTag = 9;
        if (text.size() > LongestTag) ThrowTooLong();
        // Most tags have four characters, copied at once.
        if (text.size() == sizeof(std::uint32_t)) {
            std::memcpy(text_.data(), text.data(), sizeof(std::uint32_t));
        } else {
            std::memcpy(text_.data(), text.data(), text.size());
        }
        size_ = static_cast<std::uint8_t>(text.size());
    }

    const char* data() const { return text_.data(); }
    std::size_t size() const { return size_; }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size_; }
    operator std::string_view() const { return {data(), size_}; }
    bool operator==(std::string_view other) const { return std::string_view(*this) == other; }

private:
    [[noreturn]] static void ThrowTooLong();

    /// Past `size_` the bytes mean nothing.
    std::array<char, 15> text_{};
    std::uint8_t size_ = 0;
};

struct TIso8211Field {
    TFieldTag Tag;
    /// The bytes of the file, with the field terminator.
    TFieldBytes Data;

    /// Valid while the field is unchanged.
    ByteReader Reader() const { return ByteReader(QByteArray::fromRawData(Data.data(), Data.size())); }
    /// Asked of every field of a cell, often several times, so the usual tag of four characters is compared at once.
    bool HasTag(std::string_view tag) const {
        if (Tag.size() != tag.size()) return false;
        if (tag.size() != sizeof(std::uint32_t)) return Tag == tag;
        std::uint32_t own = 0;
        std::uint32_t wanted = 0;
        std::memcpy(&own, Tag.data(), sizeof own);
        std::memcpy(&wanted, tag.data(), sizeof wanted);
        return own == wanted;
    }
    bool operator==(const TIso8211Field&) const = default;
};

/// The directory and the leader's counts are worked out when the record is written, so `Fields` may be changed freely.
struct TIso8211Record {
    std::array<char, Iso8211LeaderSize> Leader{};
    std::vector<TIso8211Field> Fields;

    /// The fields hold a copy of the record's bytes.
    void ReadFromStream(ByteReader& in);
    /// The fields share the bytes that `in` reads, which `file` holds.
    void ReadFromStream(ByteReader& in, const std::shared_ptr<const void>& file);
    void WriteToStream(QByteArray& out) const;

    /// The first field with that tag, or null.
    const TIso8211Field* FindField(std::string_view tag) const;
    TIso8211Field* FindField(std::string_view tag);
    TIso8211Field& AddField(std::string_view tag, std::string data);
};

using TIso8211DR = TIso8211Record;

struct TIso8211Variable {
    QString Name;
    QString Format;
};

/// The data descriptive record, which leads a file.
struct TIso8211DDR : TIso8211Record {
    /// The subfields of a field; none when the tag is not described.
    std::vector<TIso8211Variable> GetVariables(std::string_view tag) const;
};

/// A whole ISO/IEC 8211 file. Subfields are not decoded.
class TIso8211 {
public:
    TIso8211() = default;
    TIso8211(const TIso8211&) = default;
    TIso8211(TIso8211&&) noexcept = default;
    TIso8211& operator=(const TIso8211&) = default;
    TIso8211& operator=(TIso8211&&) noexcept = default;
    /// Out of line, so that every program destroys the 100,000 fields of a cell with the same optimised code.
    virtual ~TIso8211();

    /// A load that fails leaves the object empty.
    virtual void LoadFromStream(const QByteArray& bytes);
    void LoadFromFile(const QString& fileName);
    virtual QByteArray SaveToStream();
    /// The records as they stand, with none of the changes that a derived class makes before it saves.
    QByteArray WriteRecords() const;
    void SaveToFile(const QString& fileName);
    void Clear();

    TIso8211DDR DDR;
    std::vector<TIso8211DR> Records;
    QString FileName;
    /// Called after each record; setting `abort` ends the operation.
    std::function<void(qint64 current, qint64 total, const TIso8211Record& record, bool& abort)> OnProgress;

protected:
    bool IsAborted(qint64 current, qint64 total, const TIso8211Record& record) const;
};
