#include "raster/resample.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

namespace {

/// Blue, green, red and weight in sixteen bits each, so that one addition sums a pixel.
using TPacked = std::uint64_t;
/// As many pixels as a packed sum holds.
constexpr int PackedLimit = 256;
/// The bits of which a dark colour has none: each channel is below 32.
constexpr QRgb BrightBits = 0xE0E0E0;

TPacked Pack(QRgb colour, bool emphasis) {
    const TPacked weight = 1 + (emphasis & !(colour & BrightBits));
    return weight << 48 | TPacked(qRed(colour)) << 32 | TPacked(qGreen(colour)) << 16 | TPacked(qBlue(colour));
}

struct TCellSum {
    std::uint64_t Blue = 0, Green = 0, Red = 0, Weight = 0;

    void Add(TPacked sum) {
        Blue += sum & 0xFFFF;
        Green += sum >> 16 & 0xFFFF;
        Red += sum >> 32 & 0xFFFF;
        Weight += sum >> 48;
    }
    QRgb Average() const { return qRgb(Red / Weight, Green / Weight, Blue / Weight); }
};

/// Division by a cell's weight as a multiplication, exact for the sums of a packed cell: with m = 2^32 / w rounded up,
/// n * m / 2^32 exceeds n / w by less than n / 2^32, which stays below 1 / w while n * w < 2^32.
class TReciprocals {
public:
    constexpr TReciprocals() {
        for (std::size_t weight = 1; weight < table_.size(); ++weight) table_[weight] = (1ull << 32) / weight + 1;
    }

    /// The average of a cell of at most `PackedLimit` pixels.
    QRgb Average(TPacked sum) const {
        const std::uint64_t by = table_[sum >> 48];
        const auto part = [&](int shift) { return static_cast<int>(((sum >> shift) & 0xFFFF) * by >> 32); };
        return qRgb(part(32), part(16), part(0));
    }

private:
    /// A pixel weighs one or two.
    std::array<std::uint64_t, 2 * PackedLimit + 1> table_{};
};

constexpr TReciprocals Reciprocals;

class TIndexedPixels {
public:
    TIndexedPixels(const QList<QRgb>& palette, bool emphasis) {
        for (std::size_t i = 0; i < packed_.size(); ++i) {
            packed_[i] = Pack(palette.value(i), emphasis);
            TCellSum cell;
            cell.Add(packed_[i]);
            averages_[i] = cell.Average();
        }
    }

    /// The average of a cell whose pixels are all of one index, which most cells of a chart are.
    std::optional<QRgb> OneColour(const uchar* line, qsizetype stride, int x, int width, int height) const {
        const uchar first = line[x];
        std::uint32_t four;
        std::memset(&four, first, sizeof(four));
        for (int y = 0; y < height; ++y) {
            const uchar* pixel = line + y * stride + x;
            int i = 0;
            for (; i + 4 <= width; i += 4) {
                if (std::memcmp(pixel + i, &four, sizeof(four)) != 0) return std::nullopt;
            }
            for (; i < width; ++i) {
                if (pixel[i] != first) return std::nullopt;
            }
        }
        return averages_[first];
    }

    /// A cell of four by four pixels from `pixel` on, as the first reductions of the overview and of a chart shown
    /// whole make them: of one index, or summed a row at a time.
    QRgb AverageOfFour(const uchar* pixel, qsizetype stride) const {
        std::array<std::uint32_t, 4> rows;
        for (int y = 0; y < 4; ++y) std::memcpy(&rows[y], pixel + y * stride, sizeof(rows[y]));
        const bool oneRow = rows[0] == rows[1] && rows[0] == rows[2] && rows[0] == rows[3];
        if (oneRow && rows[0] == std::rotl(rows[0], 8)) return averages_[*pixel];
        TPacked sum = 0;
        for (int y = 0; y < 4; ++y) sum += SumOfWord<std::uint32_t>(pixel + y * stride);
        return Reciprocals.Average(sum);
    }

    TPacked Sum(const uchar* line, int x, int count) const {
        const uchar* pixel = line + x;
        TPacked sum = 0;
        // Most of a chart is runs of one colour.
        for (; count >= Word; count -= Word, pixel += Word) sum += SumOfWord<std::uint64_t>(pixel);
        // The rows of a cell of four, as in the first reductions of the overview and of a chart shown whole.
        if (count >= HalfWord) {
            sum += SumOfWord<std::uint32_t>(pixel);
            count -= HalfWord;
            pixel += HalfWord;
        }
        for (int i = 0; i < count; ++i) sum += packed_[pixel[i]];
        return sum;
    }

private:
    static constexpr int Word = sizeof(std::uint64_t);
    static constexpr int HalfWord = Word / 2;

    /// The pixels of a word, in one step when they are of one index.
    template <class TWord>
    TPacked SumOfWord(const uchar* pixel) const {
        TWord word;
        std::memcpy(&word, pixel, sizeof(word));
        if (word == std::rotl(word, 8)) return packed_[*pixel] * sizeof(word);
        TPacked sum = 0;
        for (std::size_t i = 0; i < sizeof(word); ++i) sum += packed_[pixel[i]];
        return sum;
    }

    std::array<TPacked, 256> packed_;
    std::array<QRgb, 256> averages_;
};

struct TRgbPixels {
    bool Emphasis;

    std::optional<QRgb> OneColour(const uchar*, qsizetype, int, int, int) const { return std::nullopt; }

    TPacked Sum(const uchar* line, int x, int count) const {
        const QRgb* pixel = reinterpret_cast<const QRgb*>(line) + x;
        TPacked sum = 0;
        for (int i = 0; i < count; ++i) sum += Pack(pixel[i], Emphasis);
        return sum;
    }
};

/// Where each cell begins, and then where the last one ends.
using TEdges = std::vector<int>;

/// Averages `width` by `height` pixels, from column `x` of `line` on.
template <class Pixels>
QRgb AverageCell(const Pixels& pixels, const uchar* line, qsizetype stride, int x, int width, int height) {
    if (const auto colour = pixels.OneColour(line, stride, x, width, height)) return *colour;
    TCellSum cell;
    if (qint64{width} * height <= PackedLimit) {
        TPacked sum = 0;
        for (int y = 0; y < height; ++y) sum += pixels.Sum(line + y * stride, x, width);
        return Reciprocals.Average(sum);
    } else {
        for (int y = 0; y < height; ++y) {
            for (int done = 0; done < width; done += PackedLimit) {
                cell.Add(pixels.Sum(line + y * stride, x + done, std::min(width - done, PackedLimit)));
            }
        }
    }
    return cell.Average();
}

template <class Pixels>
QImage AverageCells(const QImage& source, const Pixels& pixels, const TEdges& columns, const TEdges& rows) {
    const int width = std::ssize(columns) - 1;
    const qsizetype stride = source.bytesPerLine();
    QImage target(width, std::ssize(rows) - 1, QImage::Format_RGB32);
    for (int y = 0; y < target.height(); ++y) {
        const uchar* line = source.constScanLine(rows[y]);
        const int height = rows[y + 1] - rows[y];
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        int x = 0;
        if constexpr (std::is_same_v<Pixels, TIndexedPixels>) {
            if (height == 4) {
                for (; x < width && columns[x + 1] - columns[x] == 4; ++x) {
                    out[x] = pixels.AverageOfFour(line + columns[x], stride);
                }
            }
        }
        for (; x < width; ++x) {
            out[x] = AverageCell(pixels, line, stride, columns[x], columns[x + 1] - columns[x], height);
        }
    }
    return target;
}

QImage Average(const QImage& source, const TEdges& columns, const TEdges& rows, DarkEmphasis emphasis) {
    const bool on = emphasis == DarkEmphasis::On;
    if (source.format() == QImage::Format_Indexed8) {
        return AverageCells(source, TIndexedPixels(source.colorTable(), on), columns, rows);
    }
    return AverageCells(source.convertToFormat(QImage::Format_RGB32), TRgbPixels{on}, columns, rows);
}

/// Pixel p goes to cell p * cells / length, which leaves no cell empty.
TEdges EvenEdges(int length, int cells) {
    TEdges edges;
    for (qint64 cell = 0; cell <= cells; ++cell) edges.push_back((cell * length + cells - 1) / cells);
    return edges;
}

TEdges SteppedEdges(int length, int step) {
    TEdges edges;
    for (int edge = 0; edge < length; edge += step) edges.push_back(edge);
    edges.push_back(length);
    return edges;
}

}  // namespace

QImage ResampleBitmap(const QImage& source, const QSize& size, DarkEmphasis emphasis) {
    if (source.depth() <= 1) throw ECvnBitmap("Unsupported Bitmap Pixel Format");
    if (size.isEmpty()) return {};
    if (source.width() < size.width() || source.height() < size.height()) {
        return source.convertToFormat(QImage::Format_RGB32)
            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return Average(source, EvenEdges(source.width(), size.width()), EvenEdges(source.height(), size.height()),
                   emphasis);
}

QImage AverageCells(const QImage& source, const std::vector<int>& columns, const std::vector<int>& rows,
                    DarkEmphasis emphasis) {
    const auto isValid = [](const std::vector<int>& edges, int length) {
        return edges.size() >= 2 && edges.front() >= 0 && edges.back() <= length &&
               std::ranges::adjacent_find(edges, std::greater_equal<>()) == edges.end();
    };
    if (source.depth() <= 1) throw ECvnBitmap("Unsupported Bitmap Pixel Format");
    if (!isValid(columns, source.width()) || !isValid(rows, source.height())) return {};
    return Average(source, columns, rows, emphasis);
}

TRunReduction::TRunReduction(const QList<QRgb>& palette, int factor, DarkEmphasis emphasis, const QSize& size,
                             TTakeCells takeCells)
    : shift_(std::countr_zero(static_cast<unsigned>(std::clamp(factor, 1, PackedLimit)))),
      width_(size.width()),
      height_(size.height()),
      takeCells_(std::move(takeCells)) {
    // Rows of cells are handed on a few at a time, up to about 256 KB of them.
    constexpr qint64 MostBytesAtOnce = 256 << 10;
    const int width = ((size.width() - 1) >> shift_) + 1;
    const int rowsAtOnce =
        static_cast<int>(std::clamp<qint64>(MostBytesAtOnce / (4 * std::max<qint64>(width, 1)), 1, 16));
    cells_ = QImage(width, rowsAtOnce, QImage::Format_RGB32);
    for (std::size_t i = 0; i < packed_.size(); ++i) packed_[i] = Pack(palette.value(i), emphasis == DarkEmphasis::On);
    parts_.assign(cells_.width(), 0);
    steps_.assign(cells_.width() + 1, 0);
    if ((1 << (2 * shift_)) > PackedLimit) wide_.assign(cells_.width(), {});
}

void TRunReduction::AddRow(std::span<const TIndexRun> runs) {
    if (rows_ >= height_) return;
    const int factor = 1 << shift_;
    TPacked* const parts = parts_.data();
    TPacked* const steps = steps_.data();
    int x = 0;
    for (const auto& [index, given] : runs) {
        int left = std::min(given, width_ - x);
        if (left <= 0) break;
        const TPacked colour = packed_[static_cast<uchar>(index)];
        int cell = x >> shift_;
        x += left;
        // The part in a cell begun by an earlier run, the cells that it fills along the row, and a part of the last.
        if (const int into = (x - left) & (factor - 1)) {
            const int part = std::min(left, factor - into);
            parts[cell] += colour * part;
            left -= part;
            if (left == 0) continue;
            ++cell;
        }
        if (const int filled = left >> shift_) {
            const TPacked whole = colour << shift_;
            steps[cell] += whole;
            steps[cell + filled] -= whole;
            cell += filled;
        }
        if (const int rest = left & (factor - 1)) parts[cell] += colour * rest;
    }
    ++rows_;
    if (!wide_.empty()) {
        TPacked filled = 0;
        for (std::size_t cell = 0; cell < wide_.size(); ++cell) {
            filled += std::exchange(steps[cell], 0);
            const TPacked sum = std::exchange(parts[cell], 0) + filled;
            for (int lane = 0; lane < 4; ++lane) wide_[cell][lane] += sum >> (16 * lane) & 0xFFFF;
        }
        steps_.back() = 0;
    }
    if ((rows_ & (factor - 1)) == 0 || rows_ == height_) EndCells();
}

void TRunReduction::EndCells() {
    const int row = (rows_ - 1) >> shift_;
    auto* out = reinterpret_cast<QRgb*>(cells_.scanLine(row % cells_.height()));
    if (wide_.empty()) {
        // Along a row of one colour the sums stay the same.
        TPacked filled = 0;
        TPacked last = 0;
        QRgb lastColour = Reciprocals.Average(0);
        for (std::size_t cell = 0; cell < parts_.size(); ++cell) {
            filled += std::exchange(steps_[cell], 0);
            const TPacked sum = std::exchange(parts_[cell], 0) + filled;
            if (sum != last) {
                last = sum;
                lastColour = Reciprocals.Average(sum);
            }
            out[cell] = lastColour;
        }
        steps_.back() = 0;
    } else {
        for (std::size_t cell = 0; cell < wide_.size(); ++cell) {
            const auto& [blue, green, red, weight] = wide_[cell];
            out[cell] = weight == 0 ? qRgb(0, 0, 0) : qRgb(red / weight, green / weight, blue / weight);
            wide_[cell] = {};
        }
    }
    const int held = row % cells_.height() + 1;
    if (held == cells_.height() || rows_ == height_) {
        takeCells_(row + 1 - held,
                   QImage(cells_.constBits(), cells_.width(), held, cells_.bytesPerLine(), QImage::Format_RGB32));
    }
}

QImage ReduceBitmap(const QImage& source, int factor, DarkEmphasis emphasis) {
    return Average(source, SteppedEdges(source.width(), factor), SteppedEdges(source.height(), factor), emphasis);
}
