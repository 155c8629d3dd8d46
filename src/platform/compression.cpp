/*
 * Packs and unpacks whole buffers with zlib and bzip2. Each function sets up a stream, has a scope
 * guard release it even on an exception, and hands one loop a step that calls the library. The
 * loop grows the output, enforces the limit and turns failures into EBadData.
 */
#include "platform/compression.h"

#define ZLIB_CONST
#include <bzlib.h>
#include <zlib.h>

#include <QScopeGuard>

#include <algorithm>

#include "platform/errors.h"

namespace {

enum class Step { More, Finished, Failed };

// zlib reads the wrapping from this number: negative means no header or checksum, and 16 added
// means gzip.
int WindowBits(DeflateWrap wrap) {
    constexpr int GzipFlag = 16;
    switch (wrap) {
        case DeflateWrap::Raw: return -MAX_WBITS;
        case DeflateWrap::Gzip: return MAX_WBITS + GzipFlag;
        default: return MAX_WBITS;
    }
}

/// Drives a zlib or bzip2 stream, which name their buffers alike, until `step` has finished it.
template <class Stream, class Stepper>
QByteArray Pump(Stream& stream, QByteArrayView input, qsizetype limit, Stepper step) {
    constexpr qsizetype LargestStep = 1 << 30;
    // Both libraries count the input in an unsigned 32-bit field, which a larger size would
    // overflow.
    if (input.size() > UINT_MAX) throw EBadData("The data is too large");
    stream.next_in = reinterpret_cast<decltype(stream.next_in)>(const_cast<char*>(input.data()));
    stream.avail_in = input.size();

    QByteArray output;
    for (Step state = Step::More; state != Step::Finished;) {
        const qsizetype done = output.size();
        const qsizetype wanted = std::clamp<qsizetype>(std::max(done, input.size() * 4), 4096, LargestStep);
        // One byte more than allowed tells an exact fit from an excess: with a limit of 100 the
        // room is 101, so 100 bytes pass and a 101st is noticed. At the limit there is still room
        // for a step that only reads the stream's end.
        const qsizetype room = std::min(wanted, limit - done) + 1;
        output.resize(done + room);
        stream.next_out = reinterpret_cast<decltype(stream.next_out)>(output.data() + done);
        stream.avail_out = room;
        state = step();
        output.chop(stream.avail_out);
        if (output.size() > limit) throw EBadData("The compressed data is larger than it may be");
        // A step that wants to go on though it has room left has run out of input, so the stream
        // was cut short.
        if (state == Step::Failed || (state == Step::More && stream.avail_out > 0)) {
            throw EBadData("The compressed data is damaged");
        }
    }
    return output;
}

Step ZlibStep(int result) {
    if (result == Z_STREAM_END) return Step::Finished;
    // Z_BUF_ERROR only says that no progress was possible. `Pump` tells from the room left whether
    // to enlarge the output or give up.
    return result == Z_OK || result == Z_BUF_ERROR ? Step::More : Step::Failed;
}

Step Bzip2Step(int result) {
    if (result == BZ_STREAM_END) return Step::Finished;
    // Bzip2's errors are negative; its positive codes report progress, such as BZ_FINISH_OK while
    // packing.
    return result >= BZ_OK ? Step::More : Step::Failed;
}

QByteArray InflateCounting(QByteArrayView packed, qsizetype limit, DeflateWrap wrap, qsizetype* used) {
    z_stream stream{};
    inflateInit2(&stream, WindowBits(wrap));
    const auto end = qScopeGuard([&] { inflateEnd(&stream); });
    QByteArray bytes = Pump(stream, packed, limit, [&] { return ZlibStep(inflate(&stream, Z_NO_FLUSH)); });
    // Reached only when the stream ended properly, so bytes that follow it are not counted.
    if (used) *used = stream.total_in;
    return bytes;
}

constexpr qsizetype NoLimit = std::numeric_limits<qsizetype>::max();

}  // namespace

QByteArray Deflate(QByteArrayView bytes, int level, DeflateWrap wrap) {
    constexpr int DefaultMemoryLevel = 8;
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, WindowBits(wrap), DefaultMemoryLevel, Z_DEFAULT_STRATEGY);
    const auto end = qScopeGuard([&] { deflateEnd(&stream); });
    // The whole input is there from the start, so each call asks to finish, and the loop repeats
    // it until the stream ends.
    return Pump(stream, bytes, NoLimit, [&] { return ZlibStep(deflate(&stream, Z_FINISH)); });
}

QByteArray Inflate(QByteArrayView packed, qsizetype limit, DeflateWrap wrap) {
    return InflateCounting(packed, limit, wrap, nullptr);
}

QByteArray InflatePrefix(QByteArrayView packed, qsizetype limit, qsizetype* used) {
    return InflateCounting(packed, limit, DeflateWrap::Zlib, used);
}

QByteArray Bzip2Pack(QByteArrayView bytes, int level) {
    bz_stream stream{};
    // Bzip2 refuses block sizes outside 1 to 9, so a level of 0 becomes 1.
    if (BZ2_bzCompressInit(&stream, std::clamp(level, 1, 9), 0, 0) != BZ_OK) throw std::bad_alloc();
    const auto end = qScopeGuard([&] { BZ2_bzCompressEnd(&stream); });
    return Pump(stream, bytes, NoLimit, [&] { return Bzip2Step(BZ2_bzCompress(&stream, BZ_FINISH)); });
}

QByteArray Bzip2Unpack(QByteArrayView packed, qsizetype limit) {
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) throw std::bad_alloc();
    const auto end = qScopeGuard([&] { BZ2_bzDecompressEnd(&stream); });
    return Pump(stream, packed, limit, [&] { return Bzip2Step(BZ2_bzDecompress(&stream)); });
}
