/*
 * Reads and writes what is more than one plain number: 24-bit and 80-bit values, slices and texts.
 * Reads advance through Take, directly or by way of View, which checks the bounds before it moves.
 * Texts pass through DecodeStoredText and EncodeStoredText, so both directions share one stored
 * form.
 */
#include "platform/byte_stream.h"

#include <cmath>
#include <limits>

#include "platform/stored_text.h"

namespace {

constexpr int ExtendedBias = 16383;
constexpr int ExtendedSign = 0x8000;
constexpr int ExtendedNotFinite = 0x7FFF;
constexpr std::uint64_t ExtendedIntegerBit = std::uint64_t{1} << 63;

}  // namespace

void ByteReader::ThrowShortRead() {
    throw EBadData("Short read");
}

std::uint32_t ByteReader::U24() {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(Take(3));
    // Index of the lowest byte; the highest is at 2 - low. Bytes 01 02 03 give 0x030201 in little
    // order and 0x010203 in big.
    const int low = order_ == ByteOrder::Little ? 0 : 2;
    return bytes[low] | bytes[1] << 8 | bytes[2 - low] << 16;
}

long double ByteReader::F80() {
    ByteReader in(Bytes(10));
    const std::uint64_t mantissa = in.U64();
    const int signAndExponent = in.U16();
    const int exponent = signAndExponent & ~ExtendedSign;
    // Infinities share this exponent, so they too are read as NaN.
    if (exponent == ExtendedNotFinite) return std::numeric_limits<long double>::quiet_NaN();
    // The mantissa is a whole number whose top bit counts 2^63, hence the further 63. For 1.0 it
    // is 2^63 with exponent 16383, so it is scaled by 2^-63.
    const long double magnitude = std::ldexp(static_cast<long double>(mantissa), exponent - ExtendedBias - 63);
    return signAndExponent & ExtendedSign ? -magnitude : magnitude;
}

ByteReader ByteReader::Slice(std::size_t count) {
    ByteReader slice(owner_, order_);
    slice.data_ = Take(count);
    slice.size_ = count;
    return slice;
}

QByteArray ByteReader::BytesUntil(char terminator) {
    const char* start = data_ + position_;
    const char* end = std::find(start, data_ + size_, terminator);
    // The count includes the terminator: "ab", a zero and "c" take 3 bytes and give "ab". Without
    // a terminator the count is one more than remains, so View throws.
    return View(end - start + 1).chopped(1).toByteArray();
}

QString ByteReader::FixedText(std::size_t size) {
    const char* start = Take(size);
    return DecodeStoredText({start, std::find(start, start + size, '\0')});
}

QString ByteReader::ZeroEndedText() {
    return DecodeStoredText(BytesUntil());
}

QString ByteReader::Text8() {
    return DecodeStoredText(View(U8()));
}

QString ByteReader::Text16() {
    return DecodeStoredText(View(U16()));
}

QString ByteReader::Text32() {
    return DecodeStoredText(View(U32()));
}

ByteWriter& ByteWriter::U24(std::uint32_t value) {
    return order_ == ByteOrder::Little ? U16(value).U8(value >> 16) : U8(value >> 16).U16(value);
}

ByteWriter& ByteWriter::F80(long double value) {
    std::uint64_t mantissa = 0;
    int exponent = 0;
    if (!std::isfinite(value)) {
        mantissa = ExtendedIntegerBit | ExtendedIntegerBit >> 1;
        exponent = ExtendedNotFinite;
    } else if (std::isnormal(value)) {
        // frexp gives a fraction from 0.5 up to 1, so scaling by 2^64 sets the top bit, and the
        // exponent is one too high for the bias. For 1.0 it gives 0.5 and 1, stored as 2^63 and
        // 16383. Zeros and subnormals skip this and become a signed zero.
        mantissa = std::ldexp(std::frexp(std::abs(value), &exponent), 64);
        exponent += ExtendedBias - 1;
    }
    return Bytes(ByteWriter().U64(mantissa).U16(exponent | (std::signbit(value) ? ExtendedSign : 0)).Data());
}

ByteWriter& ByteWriter::Bytes(QByteArrayView bytes) {
    data_.append(bytes);
    return *this;
}

ByteWriter& ByteWriter::Fill(std::size_t count, char byte) {
    data_.append(count, byte);
    return *this;
}

ByteWriter& ByteWriter::FixedText(const QString& text, std::size_t size) {
    const QByteArray bytes = EncodeStoredText(text, size);
    return Bytes(bytes).Fill(size - bytes.size());
}

ByteWriter& ByteWriter::ZeroEndedText(const QString& text) {
    // A zero inside the text would end it early on reading, so zeros are dropped.
    return Bytes(EncodeStoredText(QString(text).remove(QChar(0)))).U8(0);
}

ByteWriter& ByteWriter::Text8(const QString& text) {
    const QByteArray bytes = EncodeStoredText(text, UINT8_MAX);
    return U8(bytes.size()).Bytes(bytes);
}

ByteWriter& ByteWriter::Text16(const QString& text) {
    const QByteArray bytes = EncodeStoredText(text, UINT16_MAX);
    return U16(bytes.size()).Bytes(bytes);
}

ByteWriter& ByteWriter::Text32(const QString& text) {
    const QByteArray bytes = EncodeStoredText(text);
    return U32(bytes.size()).Bytes(bytes);
}

void ByteWriter::PatchU32(std::size_t position, std::uint32_t value) {
    // Replaces four bytes by four, so offsets noted elsewhere stay right; all four must already
    // have been written.
    data_.replace(position, sizeof value, ByteWriter(order_).U32(value).Data());
}
