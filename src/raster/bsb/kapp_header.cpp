#include "raster/bsb/kapp_header.h"

#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "raster/bsb/chart_text.h"
#include "raster/bsb/kapp_records.h"

namespace {

constexpr qint64 OffsetSize = 4;
constexpr std::uint8_t MoreFollows = 0x80;
constexpr std::uint8_t ValueBits = 0x7F;

QByteArray ReadChartText(const TInputFile& file) {
    constexpr qint64 BlockSize = 16 << 10;
    QByteArray text;
    while (text.size() < std::min(file.Size(), LongestChartText)) {
        const QByteArray block = file.ReadUpTo(text.size(), BlockSize);
        const qsizetype end = block.indexOf(EndOfChartText);
        if (end >= 0 || block.isEmpty()) return text + block.left(end);
        text += block;
    }
    return text;
}

/// Sets `count` pixels to one index. Most runs of a chart are short, and for them a call of memset costs more than a
/// few stores, two of which may overlap.
void FillRun(uchar* pixels, int index, qint64 count) {
    if (count >= 16) {
        std::memset(pixels, index, count);
        return;
    }
    const auto store = [&]<class TWord>(TWord) {
        const auto word = static_cast<TWord>(0x0101010101010101ull * static_cast<uchar>(index));
        std::memcpy(pixels, &word, sizeof(word));
        std::memcpy(pixels + count - sizeof(word), &word, sizeof(word));
    };
    if (count >= 8) {
        store(std::uint64_t{});
    } else if (count >= 4) {
        store(std::uint32_t{});
    } else if (count >= 2) {
        store(std::uint16_t{});
    } else if (count == 1) {
        *pixels = static_cast<uchar>(index);
    }
}

/// Hands `take` the runs of columns `left` to `right` - 1 of a row as index, first column from `left` and count, left
/// to right. What its runs do not reach gets index 0.
template <class TTake>
void ReadRowRuns(QByteArrayView row, int bitsPerPixel, qint64 left, qint64 right, TTake&& take) {
    const auto* next = reinterpret_cast<const std::uint8_t*>(row.data());
    const auto* const end = next + row.size();
    // The row's number.
    while (next != end && (*next++ & MoreFollows)) continue;

    qint64 column = 0;
    while (next != end && column < right) {
        std::uint8_t byte = *next++;
        // The end of the row, or a stray byte inside it: index 0 is no colour of a chart.
        if (byte == 0) continue;
        const int colour = (byte & ValueBits) >> (RunBits - bitsPerPixel);
        qint64 count = byte & (ValueBits >> bitsPerPixel);
        while ((byte & MoreFollows) && next != end) {
            byte = *next++;
            count = std::min(count << RunBits | (byte & ValueBits), right);
        }
        const qint64 from = std::max(column, left);
        column = std::min(column + count + 1, right);
        if (column > from) take(colour, from - left, column - from);
    }
    const qint64 reached = std::max(column, left);
    if (right > reached) take(0, reached - left, right - reached);
}

/// The number that begins at `at`, seven bits a byte with the high bit set on all but the last, or -1 where there
/// is none or it would be beyond any chart.
qint64 NumberAt(QByteArrayView data, qint64 at) {
    constexpr qint64 Largest = qint64{1} << 40;
    qint64 value = 0;
    for (; at < data.size() && value < Largest; ++at) {
        const auto byte = static_cast<std::uint8_t>(data[at]);
        value = value << RunBits | (byte & ValueBits);
        if (!(byte & MoreFollows)) return value;
    }
    return -1;
}

/// Where the runs of a row that starts at `at` end, past its closing 0 byte, or -1 when the data ends first. A 0 byte
/// before the row has all its pixels is passed over, unless the next row's number follows it.
qint64 RowEnd(QByteArrayView data, qint64 at, int bitsPerPixel, int width, qint64 nextNumber) {
    qint64 column = 0;
    while (at < data.size()) {
        std::uint8_t byte = static_cast<std::uint8_t>(data[at++]);
        if (byte == 0) {
            if (column >= width || at == data.size() || NumberAt(data, at) == nextNumber) return at;
            continue;
        }
        qint64 count = byte & (ValueBits >> bitsPerPixel);
        while ((byte & MoreFollows) && at < data.size()) {
            byte = static_cast<std::uint8_t>(data[at++]);
            count = std::min(count << RunBits | (byte & ValueBits), qint64{width});
        }
        column += count + 1;
    }
    return -1;
}

}  // namespace

void TBSBKappHeader::LoadFromFile(const QString& path) {
    const auto found = FindPath(path);
    Reset();
    if (!found) return;
    FileName = *found;
    if (HasExtension(FileName, ".geo")) {
        LoadGeoChart();
    } else {
        LoadKapChart();
    }
}

void TBSBKappHeader::LoadKapChart() {
    raster_ = std::make_shared<TInputFile>(FileName);
    const QByteArray text = ReadChartText(*raster_);
    try {
        ParseKappText(FromAnsi(text), *this);
    } catch (const EBadData& error) {
        throw EBadData(FileName + ": " + error.Message());
    }
    // The text ends with Ctrl-Z, a zero and the depth, which some charts give nowhere else.
    const QByteArray ending = raster_->ReadUpTo(text.size(), 3);
    if (BitsPerPixel == 0 && ending.size() == 3) BitsPerPixel = static_cast<uchar>(ending.back());
    ReadRowIndex();
    if (rowOffsets_.empty()) FindRows(text.size() + ending.size());
}

void TBSBKappHeader::LoadGeoChart() {
    try {
        TSoftChartGeo description;
        description.LoadFromFile(FileName);
        const TSoftChartSection* section = description.FirstSection();
        if (!section || !section->RasterHeader) return;
        const TSoftChartNos& nos = *section->RasterHeader;
        Width = nos.Width;
        Height = nos.Height;
        BitsPerPixel = nos.BitsPerPixel;
        ColorTable = nos.Palette.mid(0, nos.PaletteCount);
        raster_ = std::make_shared<TInputFile>(section->BitmapFile);
        ReadRowIndex();
        GeoReader = std::move(description);
    } catch (const ECorvane&) {
        // Other programs use the extension too; callers tell by `GeoReader`.
    }
}

void TBSBKappHeader::ReadRowIndex() {
    const qint64 indexSize = (qint64{Height} + 1) * OffsetSize;
    const qint64 indexStart = raster_->Size() - indexSize;
    if (Height <= 0 || indexStart < 0) return;
    ByteReader index(raster_->ReadAt(indexStart, indexSize), ByteOrder::Big);
    std::vector<std::uint32_t> offsets(indexSize / OffsetSize);
    std::ranges::generate(offsets, [&index] { return index.U32(); });
    if (offsets.back() == indexStart && std::ranges::is_sorted(offsets)) rowOffsets_ = std::move(offsets);
}

void TBSBKappHeader::FindRows(qint64 start) {
    // A few bytes of padding may come before a row's number.
    constexpr qint64 LongestGap = 16;
    // The rows are read at once; real charts without an index are of a few megabytes.
    constexpr qint64 LargestScan = qint64{256} << 20;
    const qint64 size = raster_->Size() - start;
    // A row takes two bytes at least.
    const bool readable = Height > 0 && Width > 0 && BitsPerPixel >= 1 && BitsPerPixel <= RunBits &&
                          size >= 2 * qint64{Height} && size <= LargestScan;
    if (!readable) return;
    const QByteArray data = raster_->ReadAt(start, size);
    std::vector<std::uint32_t> offsets;
    offsets.reserve(std::size_t(Height) + 1);
    qint64 at = 0;
    for (qint64 number = 1; number <= Height; ++number) {
        const qint64 gapEnd = std::min(at + LongestGap, qint64{data.size()});
        while (at < gapEnd && NumberAt(data, at) != number) ++at;
        if (at == gapEnd) return;
        offsets.push_back(std::uint32_t(start + at));
        while (static_cast<std::uint8_t>(data[at]) & MoreFollows) ++at;
        at = RowEnd(data, at + 1, BitsPerPixel, Width, number + 1);
        if (at < 0) return;
    }
    offsets.push_back(std::uint32_t(start + at));
    rowOffsets_ = std::move(offsets);
}

bool TBSBKappHeader::HasRows() const {
    return !rowOffsets_.empty() && BitsPerPixel >= 1 && BitsPerPixel <= RunBits;
}

void TBSBKappHeader::ReadRect(const QRect& rect, QImage& target) const {
    const std::uint32_t start = rowOffsets_.at(rect.top());
    ByteReader rows(raster_->ReadAt(start, rowOffsets_.at(rect.bottom() + 1) - start));
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        uchar* const pixels = target.scanLine(y - rect.top());
        ReadRowRuns(rows.View(rowOffsets_[y + 1] - rowOffsets_[y]), BitsPerPixel, rect.left(), rect.right() + 1,
                    [pixels](int colour, qint64 at, qint64 count) { FillRun(pixels + at, colour, count); });
    }
}

void TBSBKappHeader::ReadRuns(const QRect& rect, const TTakeRow& takeRow) const {
    const std::uint32_t start = rowOffsets_.at(rect.top());
    ByteReader rows(raster_->ReadAt(start, rowOffsets_.at(rect.bottom() + 1) - start));
    // Each run has a pixel at least, and a row's runs add up to its width.
    std::vector<TIndexRun> runs(rect.width());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        TIndexRun* next = runs.data();
        ReadRowRuns(rows.View(rowOffsets_[y + 1] - rowOffsets_[y]), BitsPerPixel, rect.left(), rect.right() + 1,
                    [&next](int colour, qint64, qint64 count) {
                        *next++ = {colour, static_cast<int>(count)};
                    });
        takeRow({runs.data(), next});
    }
}
