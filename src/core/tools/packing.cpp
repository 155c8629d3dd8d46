/*
 * Undoes the scrambling and zlib packing of stored names, and encodes bytes with PackBits. The
 * encoder gathers bytes as literals until a run of three or more appears, writes the literals,
 * then the run.
 */
#include "core/tools/packing.h"

#include "platform/compression.h"

namespace {

constexpr qsizetype LongestPackedText = 16 << 20;
constexpr qsizetype LongestPiece = 128;

void AppendLiterals(QByteArray& out, QByteArrayView bytes) {
    for (qsizetype start = 0; start < bytes.size(); start += LongestPiece) {
        const qsizetype count = std::min(LongestPiece, bytes.size() - start);
        // The header byte is the count less one, 0 to 127.
        out.append(static_cast<char>(count - 1)).append(bytes.sliced(start, count));
    }
}

// The header is one minus the count: 128 gives -127. A last piece of one gets 0, which is a
// literal of one byte.
void AppendRepeats(QByteArray& out, char byte, qsizetype count) {
    for (; count > 0; count -= LongestPiece)
        out.append(static_cast<char>(1 - std::min(LongestPiece, count))).append(byte);
}

}  // namespace

std::uint8_t ReverseByteBits(std::uint8_t byte) {
    std::uint8_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit) reversed = reversed << 1 | (byte >> bit & 1);
    return reversed;
}

QByteArray ScrambleTextBytes(QByteArray bytes) {
    for (char& byte : bytes) byte = static_cast<char>(ReverseByteBits(byte));
    std::ranges::reverse(bytes);
    return bytes;
}

QByteArray UnpackText(const QByteArray& packed) {
    // The inner call uncovers the zlib stream, the outer one the text.
    return ScrambleTextBytes(Inflate(ScrambleTextBytes(packed), LongestPackedText));
}

QByteArray PackBitsEncode(QByteArrayView bytes) {
    constexpr qsizetype ShortestRun = 3;
    QByteArray out;
    qsizetype literalStart = 0;
    for (qsizetype start = 0, end = 0; start < bytes.size(); start = end) {
        while (end < bytes.size() && bytes[end] == bytes[start]) ++end;
        // Shorter runs stay in the literals; `literalStart` does not move.
        if (end - start < ShortestRun) continue;
        AppendLiterals(out, bytes.sliced(literalStart, start - literalStart));
        AppendRepeats(out, bytes[start], end - start);
        literalStart = end;
    }
    AppendLiterals(out, bytes.sliced(literalStart));
    return out;
}
