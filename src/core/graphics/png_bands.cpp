/*
 * Gives access to parts of a PNG without holding all its pixels. `Open` checks the chunks, joins
 * the compressed data and inflates it once from end to end, saving a copy of the inflater and the
 * row above at the start of each block. `Decode` then asks `Block` for the blocks that a rectangle
 * touches, and `Block` resumes from the saved copy unless the block is still kept. After `Open`
 * the kept blocks are the only state that changes, and `KeptLock` guards them.
 */
#include "core/graphics/png_bands.h"

#include <zlib.h>

#include <mutex>
#include <utility>
#include <vector>

#include "core/graphics/pictures.h"
#include "core/translate.h"
#include "platform/byte_stream.h"

namespace {

constexpr char Signature[] = "\x89PNG\r\n\x1A\n";
constexpr qsizetype SignatureSize = 8;
/// A copy of the inflater's state, about 40 KB, is kept at the start of each block of rows; a block decodes to about
/// this many bytes, and the last few blocks decoded are kept.
constexpr qint64 BlockBytes = 4 << 20;
constexpr int MostRowsABlock = 256;
constexpr std::size_t BlocksKept = 4;

// The values are PNG's own colour type codes, since `Open` casts the header's byte to this type.
enum class PngColour { Rgb = 2, Palette = 3 };
// The order matters: `ReadRow` casts a row's filter byte, 0 to 4, straight to this type.
enum class PngFilter { None, Sub, Up, Average, Paeth };

EPictureDamaged Damaged() {
    return EPictureDamaged(Translate("Picture.Damaged", "The picture is damaged or incomplete, and was not opened."));
}

// Ties go to the left, then to the one above. For left 10, above 20 and above-left 15 the estimate
// is 15, the distances are 5, 5 and 0, and the answer is 15.
std::uint8_t Paeth(int left, int above, int aboveLeft) {
    const int estimate = left + above - aboveLeft;
    const int toLeft = std::abs(estimate - left), toAbove = std::abs(estimate - above),
              toAboveLeft = std::abs(estimate - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft) return left;
    return toAbove <= toAboveLeft ? above : aboveLeft;
}

/// One inflater, owned. zlib's state points back to its stream, so the stream stays where it was made.
struct TInflater {
    std::unique_ptr<z_stream> Stream = std::make_unique<z_stream>();
    // True only while zlib holds state for this stream, so that the destructor ends it exactly
    // once.
    bool Live = false;

    TInflater() = default;
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;
    // Checkpoints move when their vector grows. Clearing the source's `Live` keeps its destructor
    // from passing the stream, now null there, to `inflateEnd`.
    TInflater(TInflater&& other) noexcept : Stream(std::move(other.Stream)), Live(std::exchange(other.Live, false)) {}
    ~TInflater() {
        if (Live) inflateEnd(Stream.get());
    }

    // The stream reads straight from this buffer, and so does each copy made of it. The bytes must
    // therefore outlive them all and never be changed or reallocated after this call.
    void Start(QByteArray& compressed) {
        Stream->next_in = reinterpret_cast<Bytef*>(compressed.data());
        Stream->avail_in = static_cast<uInt>(compressed.size());
        Live = inflateInit(Stream.get()) == Z_OK;
        if (!Live) throw std::bad_alloc();
    }
    // Call it on a fresh inflater, as both callers do: the state of a live one would be
    // overwritten without being freed.
    void CopyFrom(const TInflater& source) {
        Live = inflateCopy(Stream.get(), source.Stream.get()) == Z_OK;
        if (!Live) throw std::bad_alloc();
    }
    /// Fills `row` whole, or throws for a stream that ends or fails first.
    void Read(std::vector<std::uint8_t>& row) {
        Stream->next_out = row.data();
        Stream->avail_out = static_cast<uInt>(row.size());
        while (Stream->avail_out > 0) {
            const int result = inflate(Stream.get(), Z_NO_FLUSH);
            // The stream may end exactly as the last row fills. An earlier end, or input that runs
            // out, leaves the row short and is reported as damage.
            if (result == Z_STREAM_END && Stream->avail_out == 0) break;
            if (result != Z_OK) throw Damaged();
        }
    }
};

struct TCheckpoint {
    // Stands just before the filter byte of the block's first row.
    TInflater Inflater;
    /// The row above, unfiltered.
    std::vector<std::uint8_t> Above;
};

}  // namespace

struct TPngBands::TState {
    // The data of all IDAT chunks in file order, to which the checkpoints' inflaters point.
    QByteArray Compressed;
    QSize Size;
    PngColour Colour = PngColour::Rgb;
    int Depth = 8;
    // Without the filter byte, so row buffers are one byte longer.
    std::size_t RowBytes = 0;
    /// Bytes of a whole pixel, at least one, as the filters count them.
    int FilterStep = 1;
    QList<QRgb> Palette;
    int RowsABlock = MostRowsABlock;
    std::vector<TCheckpoint> Checkpoints;
    std::mutex KeptLock;
    /// The blocks decoded last, the latest at the end.
    std::vector<std::pair<std::size_t, std::shared_ptr<const QImage>>> Kept;

    // The lock is not held while a block is decoded, so threads do not wait for each other's
    // decoding; two that miss the same block both decode it. The shared pointer keeps a block
    // alive for its reader even after it has been dropped from `Kept`.
    std::shared_ptr<const QImage> Block(std::size_t index) {
        {
            const std::scoped_lock lock(KeptLock);
            const auto found = std::ranges::find(Kept, index, &decltype(Kept)::value_type::first);
            if (found != Kept.end()) return found->second;
        }
        const int top = int(index) * RowsABlock;
        // The last block may be shorter: with 600 rows in blocks of 256, block 2 starts at row 512
        // and has 88.
        const int rows = std::min(RowsABlock, Size.height() - top);
        auto block = std::make_shared<QImage>(
            Size.width(), rows, Colour == PngColour::Rgb ? QImage::Format_RGB32 : QImage::Format_Indexed8);
        const TCheckpoint& checkpoint = Checkpoints[index];
        TInflater inflater;
        inflater.CopyFrom(checkpoint.Inflater);
        // `above` is a copy because the loop overwrites it, while the checkpoint must stay as it
        // was for the next decoding.
        std::vector<std::uint8_t> above = checkpoint.Above, row(RowBytes + 1);
        for (int y = 0; y < rows; ++y) {
            ReadRow(inflater, row, above);
            Convert(row, 0, Size.width(), block->scanLine(y));
            // The row just unfiltered becomes the one above; the old buffer is reused for the next
            // read.
            std::swap(row, above);
        }
        const std::scoped_lock lock(KeptLock);
        // Drops the block that was added first; a hit does not move a block towards the end.
        if (Kept.size() >= BlocksKept) Kept.erase(Kept.begin());
        Kept.emplace_back(index, block);
        return block;
    }

    /// The next row, unfiltered in place: its filter byte first.
    void ReadRow(TInflater& inflater, std::vector<std::uint8_t>& row, const std::vector<std::uint8_t>& above) const {
        inflater.Read(row);
        std::uint8_t* x = row.data() + 1;
        const std::uint8_t* b = above.data() + 1;
        const std::size_t n = RowBytes;
        const std::size_t step = FilterStep;
        switch (static_cast<PngFilter>(row[0])) {
            case PngFilter::None: break;
            case PngFilter::Sub:
                // Running from left to right matters, as each byte adds the already unfiltered one
                // a pixel before it. Sums wrap at 256, as the filters require.
                for (std::size_t i = step; i < n; ++i) x[i] += x[i - step];
                break;
            case PngFilter::Up:
                for (std::size_t i = 0; i < n; ++i) x[i] += b[i];
                break;
            case PngFilter::Average:
                // The sum is made in int before it is halved, so 200 and 100 average to 150
                // instead of wrapping first.
                for (std::size_t i = 0; i < n; ++i) x[i] += ((i >= step ? x[i - step] : 0) + b[i]) / 2;
                break;
            case PngFilter::Paeth:
                for (std::size_t i = 0; i < n; ++i) {
                    // The first pixel has nothing to its left, so zeros stand in, and the
                    // prediction comes down to the byte above.
                    x[i] += i >= step ? Paeth(x[i - step], b[i], b[i - step]) : Paeth(0, b[i], 0);
                }
                break;
            default: throw Damaged();
        }
    }

    void Convert(const std::vector<std::uint8_t>& row, int left, int width, uchar* out) const {
        const std::uint8_t* x = row.data() + 1;
        if (Colour == PngColour::Rgb) {
            auto* pixels = reinterpret_cast<QRgb*>(out);
            for (int i = 0; i < width; ++i) {
                const std::uint8_t* p = x + 3 * std::size_t(left + i);
                pixels[i] = qRgb(p[0], p[1], p[2]);
            }
            return;
        }
        const int mask = (1 << Depth) - 1;
        for (int i = 0; i < width; ++i) {
            const std::size_t bit = std::size_t(left + i) * Depth;
            // Samples are packed from the high bit down. At depth 2, pixel 5 starts at bit 10,
            // which is byte 1 shifted right by 4.
            out[i] = (x[bit / 8] >> (8 - Depth - bit % 8)) & mask;
        }
    }
};

// Three outcomes: a picture ready for `Decode`, nothing for a PNG of a kind that is not read in
// bands, or an exception. Damage in the compressed rows also shows here, because the loop at the
// end unfilters every row.
std::optional<TPngBands> TPngBands::Open(const QByteArray& bytes) {
    if (!bytes.startsWith(QByteArray(Signature, SignatureSize))) {
        throw EBadData(Translate("Picture.UnknownFormat", "This is not a known kind of picture."));
    }
    auto state = std::make_unique<TState>();
    ByteReader in(bytes, ByteOrder::Big);
    in.Seek(SignatureSize);
    bool ended = false;
    bool transparent = false;
    int interlace = 0;
    while (!ended) {
        // An empty chunk takes 12 bytes: length, type and checksum. At least 8 therefore remain
        // once the length is read, and the subtraction below cannot fall under zero.
        if (in.Remaining() < 12) throw Damaged();
        const std::uint32_t length = in.U32();
        const std::size_t start = in.Position();
        if (length > in.Remaining() - 8) throw Damaged();
        const QByteArray type = bytes.mid(qsizetype(start), 4);
        const QByteArray data = bytes.mid(qsizetype(start + 4), qsizetype(length));
        in.Skip(4 + length);
        const std::uint32_t stored = in.U32();
        // The checksum covers the type and the data but not the length.
        const auto crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type.constData()), 4),
                               reinterpret_cast<const Bytef*>(data.constData()), length);
        if (crc != stored) throw Damaged();
        ByteReader field(data, ByteOrder::Big);
        if (type == "IHDR") {
            if (data.size() < 13) throw Damaged();
            const std::uint32_t width = field.U32(), height = field.U32();
            state->Depth = field.U8();
            const int colour = field.U8();
            interlace = field.Skip(2).U8();
            // The upper limit also makes both sides fit an int.
            if (width == 0 || height == 0 || width > 1u << 20 || height > 1u << 20) throw Damaged();
            state->Size = QSize(int(width), int(height));
            const bool rgb = colour == int(PngColour::Rgb) && state->Depth == 8;
            const bool palette =
                colour == int(PngColour::Palette) && state->Depth <= 8 && (state->Depth & (state->Depth - 1)) == 0;
            if (!rgb && !palette) return std::nullopt;
            state->Colour = PngColour(colour);
        } else if (type == "PLTE") {
            for (qsizetype i = 0; i + 3 <= data.size(); i += 3) {
                state->Palette << qRgb(std::uint8_t(data[i]), std::uint8_t(data[i + 1]), std::uint8_t(data[i + 2]));
            }
        } else if (type == "tRNS") {
            transparent = true;
        } else if (type == "IDAT") {
            // The chunks form one zlib stream that may be cut at any byte, so they are joined
            // before inflating.
            state->Compressed += data;
        } else if (type == "IEND") {
            ended = true;
        }
    }
    // Interlaced rows come in seven passes; a transparent RGB picture decodes with its alpha.
    if (state->Size.isEmpty() || interlace != 0 || (transparent && state->Colour == PngColour::Rgb)) {
        return std::nullopt;
    }
    if (state->Colour == PngColour::Palette && state->Palette.isEmpty()) throw Damaged();
    const int channels = state->Colour == PngColour::Rgb ? 3 : 1;
    // Rounds up to whole bytes: ten pixels of one bit take 2.
    state->RowBytes = (std::size_t(state->Size.width()) * channels * state->Depth + 7) / 8;
    state->FilterStep = std::max(1, channels * state->Depth / 8);

    TInflater inflater;
    inflater.Start(state->Compressed);
    const qint64 blockRowBytes = qint64{state->Size.width()} * (state->Colour == PngColour::Rgb ? 4 : 1);
    // A picture 10000 pixels wide in RGB has 40000 bytes a decoded row and gets 104 rows a block;
    // a narrow one stops at 256, and the widest still gets 1.
    state->RowsABlock = int(std::clamp<qint64>(BlockBytes / blockRowBytes, 1, MostRowsABlock));
    // Both start as zeros, which is what the filters expect above the first row.
    std::vector<std::uint8_t> above(state->RowBytes + 1), row(state->RowBytes + 1);
    for (int y = 0; y < state->Size.height(); ++y) {
        // The copy is taken before the row is read, so that the saved inflater and the saved row
        // above belong to the same place in the stream.
        if (y % state->RowsABlock == 0) {
            TCheckpoint& checkpoint = state->Checkpoints.emplace_back();
            checkpoint.Inflater.CopyFrom(inflater);
            checkpoint.Above = above;
        }
        state->ReadRow(inflater, row, above);
        std::swap(row, above);
    }
    return TPngBands(std::move(state));
}

TPngBands::TPngBands(std::unique_ptr<TState> state) : state_(std::move(state)) {}
// These are defaulted here because `TState` must be complete where it is destroyed.
TPngBands::TPngBands(TPngBands&&) noexcept = default;
TPngBands& TPngBands::operator=(TPngBands&&) noexcept = default;
TPngBands::~TPngBands() = default;

QSize TPngBands::Size() const {
    return state_->Size;
}

const QList<QRgb>& TPngBands::Palette() const {
    return state_->Palette;
}

// Parts of `rect` outside the picture are skipped, and the pixels of `target` there stay as they
// were. `target` must already have the picture's format and room for the rest.
void TPngBands::Decode(const QRect& rect, QImage& target) const {
    const QRect wanted = rect & QRect(QPoint(), state_->Size);
    if (wanted.isEmpty()) return;
    const int pixelBytes = state_->Colour == PngColour::Rgb ? 4 : 1;
    const int rows = state_->RowsABlock;
    // Rows 200 to 600 with blocks of 256 touch blocks 0, 1 and 2. `bottom` is the last row itself,
    // hence the inclusive comparison.
    for (int first = wanted.top() / rows; first * rows <= wanted.bottom(); ++first) {
        const std::shared_ptr<const QImage> block = state_->Block(std::size_t(first));
        const int from = std::max(wanted.top(), first * rows), to = std::min(wanted.bottom(), first * rows + rows - 1);
        for (int y = from; y <= to; ++y) {
            std::copy_n(block->constScanLine(y - first * rows) + qsizetype(wanted.left()) * pixelBytes,
                        qsizetype(wanted.width()) * pixelBytes,
                        target.scanLine(y - rect.top()) + qsizetype(wanted.left() - rect.left()) * pixelBytes);
        }
    }
}
