#include "core/crypto/scramble.h"

#include <cctype>
#include <numeric>

namespace {

char SwapBitPairs(unsigned char byte) {
    return static_cast<char>((byte & 0x55) << 1 | (byte & 0xAA) >> 1);
}

char ReverseBits(unsigned char byte) {
    const int pairsReversed = (byte & 0x03) << 6 | (byte & 0x0C) << 2 | (byte & 0x30) >> 2 | (byte & 0xC0) >> 6;
    return SwapBitPairs(pairsReversed);
}

/// The two XOR kinds undo each other; the other two undo themselves.
ScrambleKind InverseOf(ScrambleKind kind) {
    if (kind == ScrambleKind::SwapBitPairs || kind == ScrambleKind::ReverseBits) return kind;
    return kind == ScrambleKind::XorPrevious ? ScrambleKind::RunningXor : ScrambleKind::XorPrevious;
}

}  // namespace

QByteArray ScrambleBytes(QByteArray bytes, ScrambleKind kind) {
    char* const first = bytes.data();
    char* const end = first + bytes.size();
    switch (kind) {
        case ScrambleKind::XorPrevious: std::adjacent_difference(first, end, first, std::bit_xor<char>()); break;
        case ScrambleKind::SwapBitPairs: std::transform(first, end, first, SwapBitPairs); break;
        case ScrambleKind::ReverseBits: std::transform(first, end, first, ReverseBits); break;
        default: std::partial_sum(first, end, first, std::bit_xor<char>());
    }
    return bytes;
}

QByteArray UnscrambleBytes(QByteArray bytes, ScrambleKind kind) {
    return ScrambleBytes(std::move(bytes), InverseOf(kind));
}

QString HexEncodeScrambled(const QByteArray& bytes, ScrambleKind kind) {
    return QString::fromLatin1((kind > ScrambleKind::None ? ScrambleBytes(bytes, kind) : bytes).toHex().toUpper());
}

QByteArray HexDecodeScrambled(QStringView hex, ScrambleKind kind) {
    if (hex.size() % 2 != 0) return {};
    QByteArray digits = hex.toLatin1();
    std::ranges::replace_if(
        digits, [](unsigned char digit) { return !std::isxdigit(digit); }, '0');
    const QByteArray bytes = QByteArray::fromHex(digits);
    return kind > ScrambleKind::None ? UnscrambleBytes(bytes, kind) : bytes;
}
