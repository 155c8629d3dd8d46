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

class TFieldList;
class TFieldStore;

/// The bytes of a field. Those read from a file are a view of the file's bytes, which the record's list of fields
/// keeps: a cell has 100,000 fields, which would otherwise be as many allocations and copies. A field copied or moved
/// on its own takes bytes of its own, so that it never outlives the bytes that it shows; so does a change. Packed, so
/// that with its tag a field takes 24 bytes, not 32.
class [[gnu::packed]] TFieldBytes {
public:
    TFieldBytes() = default;
    TFieldBytes(std::string_view bytes) { Own(bytes); }
    TFieldBytes(const std::string& bytes) : TFieldBytes(std::string_view(bytes)) {}
    TFieldBytes(const char* bytes) : TFieldBytes(std::string_view(bytes)) {}
    TFieldBytes(const TFieldBytes& other) { Own(other); }
    TFieldBytes(TFieldBytes&& other) { Take(other); }
    TFieldBytes& operator=(const TFieldBytes& other);
    TFieldBytes& operator=(TFieldBytes&& other);
    ~TFieldBytes() { Release(); }

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    operator std::string_view() const { return {data_, size_}; }
    std::size_t find(char character, std::size_t from = 0) const {
        return std::string_view(*this).find(character, from);
    }
    std::string substr(std::size_t at, std::size_t count = std::string::npos) const {
        return std::string(std::string_view(*this).substr(at, count));
    }
    /// As `std::string::replace`.
    void replace(std::size_t at, std::size_t count, std::string_view with);
    bool operator==(const TFieldBytes& other) const { return std::string_view(*this) == std::string_view(other); }

private:
    friend class TFieldList;
    friend struct TIso8211Record;

    void Own(std::string_view bytes);
    /// A view stays a view: for the list of fields, which keeps the bytes that its views show.
    void Share(const TFieldBytes& other);
    /// Takes the bytes of its own that `other` has, and copies a view.
    void Take(TFieldBytes& other);
    void Release() noexcept {
        if (owned_) delete[] data_;
    }
    void SetView(std::string_view part) {
        Release();
        data_ = part.data();
        size_ = static_cast<std::uint32_t>(part.size());
        owned_ = false;
    }

    const char* data_ = nullptr;
    std::uint32_t size_ = 0;
    bool owned_ = false;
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
    std::array<char, 10> text_{};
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
static_assert(sizeof(TIso8211Field) == 24, "a cell has 260,000 fields");

/// The fields of a record. Those read from a file lie in a block that the fields of many records share, with the
/// file's bytes that their views show, and which the list keeps: a cell has 70,000 records, whose lists would otherwise
/// be as many allocations of fresh memory. A change, and a copy, give the list fields of its own.
class TFieldList {
public:
    using value_type = TIso8211Field;
    using iterator = TIso8211Field*;
    using const_iterator = const TIso8211Field*;
    using size_type = std::size_t;

    TFieldList() = default;
    TFieldList(const std::vector<TIso8211Field>& fields);
    TFieldList(std::initializer_list<TIso8211Field> fields) : TFieldList(std::vector<TIso8211Field>(fields)) {}
    TFieldList(const TFieldList& other);
    TFieldList(TFieldList&& other) noexcept;
    TFieldList& operator=(const TFieldList& other);
    TFieldList& operator=(TFieldList&& other) noexcept;
    ~TFieldList();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    TIso8211Field* data() { return data_; }
    const TIso8211Field* data() const { return data_; }
    iterator begin() { return data_; }
    iterator end() { return data_ + size_; }
    const_iterator begin() const { return data_; }
    const_iterator end() const { return data_ + size_; }
    TIso8211Field& operator[](std::size_t index) { return data_[index]; }
    const TIso8211Field& operator[](std::size_t index) const { return data_[index]; }
    TIso8211Field& front() { return data_[0]; }
    const TIso8211Field& front() const { return data_[0]; }
    TIso8211Field& back() { return data_[size_ - 1]; }
    const TIso8211Field& back() const { return data_[size_ - 1]; }

    void clear();
    iterator erase(const_iterator at);
    TIso8211Field& emplace_back(TIso8211Field field);
    TIso8211Field& push_back(TIso8211Field field) { return emplace_back(std::move(field)); }
    bool operator==(const TFieldList& other) const;

private:
    friend struct TIso8211Record;

    /// Fields of its own, `extra` more than `count` of them copied from the list, the others with no bytes.
    void OwnCopy(const TIso8211Field* from, std::size_t count, std::size_t extra);
    void Free() noexcept;

    TIso8211Field* data_ = nullptr;
    std::uint32_t size_ = 0;
    /// Whether `data_` is an array of its own, else a part of the store's block.
    bool owned_ = false;
    /// Keeps the bytes that the views show, and the block.
    std::shared_ptr<const TFieldStore> store_;
};

/// The fields of the records read from one file, in blocks, with the file's bytes. Not shared between threads while
/// it is filled.
class TFieldStore {
public:
    /// With room for `expected` fields in its first block.
    TFieldStore(std::shared_ptr<const void> bytes, std::size_t expected)
        : bytes_(std::move(bytes)), expected_(expected) {}
    TFieldStore(const TFieldStore&) = delete;
    TFieldStore& operator=(const TFieldStore&) = delete;
    ~TFieldStore();

    /// Room for `count` fields that follow one another, made with no bytes.
    TIso8211Field* Take(std::size_t count);

private:
    struct TBlock {
        TIso8211Field* Fields;
        std::size_t Used;
        std::size_t Size;
    };

    std::shared_ptr<const void> bytes_;
    std::size_t expected_;
    std::vector<TBlock> blocks_;
};

/// The directory and the leader's counts are worked out when the record is written, so `Fields` may be changed freely.
struct TIso8211Record {
    std::array<char, Iso8211LeaderSize> Leader{};
    TFieldList Fields;

    /// The fields hold a copy of the record's bytes.
    void ReadFromStream(ByteReader& in);
    /// The fields are views of the bytes that `in` reads, which `store` keeps, and lie in its blocks.
    void ReadFromStream(ByteReader& in, const std::shared_ptr<TFieldStore>& store);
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
    void LoadFromStream(const QByteArray& bytes);
    /// How a file's bytes are read.
    enum class TAccess {
        Copied,
        /// Shown where they lie, with no copy: only for a file that this program alone writes, and that it replaces
        /// whole, as `SaveFile` does. A file that another program cut short while it was mapped would end this one.
        Mapped,
    };
    void LoadFromFile(const QString& fileName, TAccess access = TAccess::Copied);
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
    /// Called once the records are read, and before, when there are none.
    virtual void Loaded() {}
    /// `bytes` lie in what `keeper` holds.
    void Load(const QByteArray& bytes, const std::shared_ptr<const void>& keeper);
    bool IsAborted(qint64 current, qint64 total, const TIso8211Record& record) const;
};
