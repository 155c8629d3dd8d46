#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/errors.h"

enum class ByteOrder { Little, Big };

static_assert(std::endian::native == std::endian::little);

/// The one reader of outside bytes. Whatever would pass the end throws EBadData ("Short read") and reads nothing.
class ByteReader {
public:
    /// Shares the bytes, so a temporary is fine.
    explicit ByteReader(QByteArray bytes, ByteOrder order = ByteOrder::Little)
        : owner_(std::move(bytes)), data_(owner_.constData()), size_(owner_.size()), order_(order) {}

    std::size_t Size() const { return size_; }
    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return size_ - position_; }
    bool AtEnd() const { return position_ == size_; }
    void SetOrder(ByteOrder order) { order_ = order; }

    ByteReader& Seek(std::size_t position) {
        if (position > size_) ThrowShortRead();
        position_ = position;
        return *this;
    }
    ByteReader& Skip(std::size_t count) {
        Take(count);
        return *this;
    }
    /// Checks that `count` items of `itemSize` bytes are left. Call it before a stored count sizes anything.
    std::size_t CheckCount(std::int64_t count, std::size_t itemSize) const {
        if (count < 0 || static_cast<std::size_t>(count) > Remaining() / std::max<std::size_t>(itemSize, 1)) {
            ThrowShortRead();
        }
        return count;
    }

    std::uint8_t U8() { return Number<std::uint8_t>(); }
    std::int8_t I8() { return Number<std::int8_t>(); }
    std::uint16_t U16() { return Number<std::uint16_t>(); }
    std::int16_t I16() { return Number<std::int16_t>(); }
    std::uint32_t U24();
    std::int32_t I24() { return static_cast<std::int32_t>(U24() << 8) >> 8; }
    std::uint32_t U32() { return Number<std::uint32_t>(); }
    std::int32_t I32() { return Number<std::int32_t>(); }
    std::uint64_t U64() { return Number<std::uint64_t>(); }
    std::int64_t I64() { return Number<std::int64_t>(); }
    float F32() { return Number<float>(); }
    double F64() { return Number<double>(); }
    /// A ten-byte extended-precision number, always lowest byte first.
    long double F80();
    bool Bool() { return U8() != 0; }

    QByteArray Bytes(std::size_t count) { return View(count).toByteArray(); }
    /// No copy: valid while this reader, or one made from the same bytes, lives.
    QByteArrayView View(std::size_t count) { return {Take(count), static_cast<qsizetype>(count)}; }
    /// A reader over the next `count` bytes, which this one passes.
    ByteReader Slice(std::size_t count);
    /// The bytes before the next `terminator`, which is passed too.
    QByteArray BytesUntil(char terminator = '\0');

    // Texts are stored text (see stored_text.h).

    /// A field of `size` bytes whose text ends at the first zero.
    QString FixedText(std::size_t size);
    QString ZeroEndedText();
    /// A text behind its length of one, two or four bytes.
    QString Text8();
    QString Text16();
    QString Text32();

private:
    [[noreturn]] static void ThrowShortRead();

    const char* Take(std::size_t count) {
        if (count > Remaining()) ThrowShortRead();
        position_ += count;
        return data_ + position_ - count;
    }

    template <class T>
    T Number() {
        std::array<char, sizeof(T)> raw;
        std::memcpy(raw.data(), Take(sizeof(T)), sizeof(T));
        if (order_ == ByteOrder::Big) std::reverse(raw.begin(), raw.end());
        return std::bit_cast<T>(raw);
    }

    QByteArray owner_;
    const char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    ByteOrder order_;
};

/// Builds what `ByteReader` reads. Calls chain: `out.U16(version).Text32(name)`.
class ByteWriter {
public:
    explicit ByteWriter(ByteOrder order = ByteOrder::Little) : order_(order) {}

    const QByteArray& Data() const { return data_; }
    std::size_t Size() const { return data_.size(); }
    void Reserve(std::size_t size) { data_.reserve(size); }

    ByteWriter& U8(std::uint8_t value) { return Number(value); }
    ByteWriter& I8(std::int8_t value) { return Number(value); }
    ByteWriter& U16(std::uint16_t value) { return Number(value); }
    ByteWriter& I16(std::int16_t value) { return Number(value); }
    ByteWriter& U24(std::uint32_t value);
    ByteWriter& U32(std::uint32_t value) { return Number(value); }
    ByteWriter& I32(std::int32_t value) { return Number(value); }
    ByteWriter& U64(std::uint64_t value) { return Number(value); }
    ByteWriter& I64(std::int64_t value) { return Number(value); }
    ByteWriter& F32(float value) { return Number(value); }
    ByteWriter& F64(double value) { return Number(value); }
    ByteWriter& F80(long double value);
    ByteWriter& Bool(bool value) { return U8(value ? 1 : 0); }

    ByteWriter& Bytes(QByteArrayView bytes);
    ByteWriter& Fill(std::size_t count, char byte = '\0');
    /// Exactly `size` bytes: the text cut at a whole character, then zeros.
    ByteWriter& FixedText(const QString& text, std::size_t size);
    ByteWriter& ZeroEndedText(const QString& text);
    /// A text that is too long for its length field is cut at a whole character.
    ByteWriter& Text8(const QString& text);
    ByteWriter& Text16(const QString& text);
    ByteWriter& Text32(const QString& text);

    /// Overwrites four bytes written earlier, for a size or offset that was not known then.
    void PatchU32(std::size_t position, std::uint32_t value);

private:
    template <class T>
    ByteWriter& Number(T value) {
        auto raw = std::bit_cast<std::array<char, sizeof(T)>>(value);
        if (order_ == ByteOrder::Big) std::reverse(raw.begin(), raw.end());
        data_.append(raw.data(), raw.size());
        return *this;
    }

    QByteArray data_;
    ByteOrder order_;
};
