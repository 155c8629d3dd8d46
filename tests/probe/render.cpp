#include <zlib.h>

#include <QScopeGuard>
#include <QThread>

#include <future>

#include "app/features/raster_formats.h"
#include "app/main_window.h"
#include "core/graphics/display_mode.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "probe/probe.h"
#include "raster/raster_readers.h"

namespace {

/// A piece of a picture's rows as the body of a PNG: each row a filter byte of none and its red, green and blue, packed
/// at zlib's level 1 as deflate data that a later piece continues, and their Adler-32.
struct TPackedRows {
    QByteArray Deflated;
    uLong Adler = 1;
    qint64 Length = 0;
};

/// Rows `top` to `bottom` - 1 of an RGB32 picture. The last piece ends the stream; the others end on a byte, so that
/// the pieces follow one another as one stream. The rows are laid out a few at a time in a buffer that stays in the
/// cache, and not all at once in fresh memory.
TPackedRows PackRows(const QImage& picture, int top, int bottom, bool last) {
    constexpr int RowsAtOnce = 16;
    const int width = picture.width();
    const qsizetype rowBytes = 1 + 3 * qsizetype{width};
    QByteArray raw(rowBytes * std::min(RowsAtOnce, bottom - top), Qt::Uninitialized);
    TPackedRows packed;
    packed.Length = rowBytes * (bottom - top);
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    const auto end = qScopeGuard([&stream] { deflateEnd(&stream); });
    packed.Deflated.resize(static_cast<qsizetype>(deflateBound(&stream, packed.Length)) + 16);
    stream.next_out = reinterpret_cast<Bytef*>(packed.Deflated.data());
    stream.avail_out = static_cast<uInt>(packed.Deflated.size());
    int status = Z_OK;
    for (int first = top; first < bottom; first += RowsAtOnce) {
        const int rows = std::min(RowsAtOnce, bottom - first);
        auto* out = reinterpret_cast<uchar*>(raw.data());
        for (int y = first; y < first + rows; ++y) {
            *out++ = 0;
            const auto* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < width; ++x, out += 3) {
                out[0] = static_cast<uchar>(qRed(pixels[x]));
                out[1] = static_cast<uchar>(qGreen(pixels[x]));
                out[2] = static_cast<uchar>(qBlue(pixels[x]));
            }
        }
        stream.next_in = reinterpret_cast<Bytef*>(raw.data());
        stream.avail_in = static_cast<uInt>(rowBytes * rows);
        packed.Adler = adler32_z(packed.Adler, stream.next_in, stream.avail_in);
        const bool final = first + rows >= bottom;
        status = deflate(&stream, final ? (last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) throw std::bad_alloc();
    }
    packed.Deflated.resize(packed.Deflated.size() - stream.avail_out);
    if (status != (last ? Z_STREAM_END : Z_OK)) throw std::bad_alloc();
    return packed;
}

void AppendBigEndian(QByteArray& bytes, std::uint32_t value) {
    for (const int shift : {24, 16, 8, 0}) bytes.append(static_cast<char>(value >> shift & 0xFF));
}

/// A chunk: its length, its type and data, and their CRC.
void AppendChunk(QByteArray& file, const char* type, const QByteArray& data) {
    AppendBigEndian(file, static_cast<std::uint32_t>(data.size()));
    const qsizetype typeAt = file.size();
    file.append(type, 4).append(data);
    AppendBigEndian(file, static_cast<std::uint32_t>(crc32_z(
                              0, reinterpret_cast<const Bytef*>(file.constData()) + typeAt, file.size() - typeAt)));
}

/// Writes the RGB32 picture as a PNG of red, green and blue, without row filters, its rows packed in pieces on all
/// cores: the filters that Qt's writer tries on every row cost more than drawing the frame, pack a map's runs of one
/// colour no better, and a picture packed on one core took a fifth of the command. False when writing failed.
bool WriteFastPng(const QImage& picture, QIODevice& out) {
    const int height = picture.height();
    const int pieces = std::clamp(QThread::idealThreadCount(), 1, std::max(1, height / 64));
    std::vector<std::future<TPackedRows>> packing;
    for (int piece = 0; piece < pieces; ++piece) {
        packing.push_back(std::async(std::launch::async, PackRows, std::cref(picture), piece * height / pieces,
                                     (piece + 1) * height / pieces, piece == pieces - 1));
    }
    // A zlib stream of deflate data at the fastest level, with no dictionary.
    QByteArray body("\x78\x01", 2);
    uLong adler = 1;
    for (auto& piece : packing) {
        const TPackedRows packed = piece.get();
        body.append(packed.Deflated);
        adler = adler32_combine(adler, packed.Adler, packed.Length);
    }
    AppendBigEndian(body, static_cast<std::uint32_t>(adler));

    QByteArray header;
    AppendBigEndian(header, static_cast<std::uint32_t>(picture.width()));
    AppendBigEndian(header, static_cast<std::uint32_t>(height));
    // Eight bits a channel, red, green and blue, deflated, filtered by rows, not interlaced.
    header.append("\x08\x02\x00\x00\x00", 5);
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(file, "IHDR", header);
    AppendChunk(file, "IDAT", body);
    AppendChunk(file, "IEND", {});
    return out.write(file) == file.size();
}

double NumberOf(const QString& text) {
    const auto number = ParseDouble(text);
    if (!number) throw ECorvane(text + " is not a number");
    return *number;
}

/// Takes the display mode from the options before the other arguments.
QStringList TakeDisplayMode(QStringList arguments) {
    for (; !arguments.isEmpty() && arguments.front().startsWith("--"); arguments.pop_front()) {
        if (arguments.front() == "--night") {
            SetDisplayMode(DisplayMode::Night);
        } else if (arguments.front() == "--dusk") {
            SetDisplayMode(DisplayMode::Dusk);
        } else {
            throw ECorvane("Unknown option " + arguments.front());
        }
    }
    if (arguments.size() < 2) throw ECorvane("render needs FILE and OUT.png");
    return arguments;
}

/// The kinds of map that open a path. A chart or a picture that the program's own raster readers take needs only those
/// and the raster window, which the main window's features register in the same way; any other kind, and a map set
/// whose sheets are looked up in the map library, comes with a main window, which is never started.
class TKindsOfMap {
public:
    explicit TKindsOfMap(const QString& path) {
        RegisterRasterFormats();
        if (RasterReaders().Files.Find(path) && !HasExtension(path, ".cx4") && !HasExtension(path, ".cp2")) {
            RegisterEngineFormats();
            AddRasterMapKind(*readersOnly_);
        } else {
            window_ = std::make_unique<TCorvane45Main>();
        }
    }

    const TMapKinds& Get() const { return window_ ? window_->App().Get<TCvnMap>().Kinds() : *readersOnly_; }

    /// The process ends with the command, and taking the window down would take longer than saving the frame.
    void Keep() { (void)window_.release(); }

private:
    std::unique_ptr<TMapKinds> readersOnly_ = std::make_unique<TMapKinds>();
    std::unique_ptr<TCorvane45Main> window_;
};

const TProbeCommand render("render", "[--night|--dusk] FILE OUT.png [LAT LON SCALE]", 2, [](QStringList arguments) {
    arguments = TakeDisplayMode(arguments);
    TKindsOfMap kinds(arguments[0]);
    auto view = std::make_unique<TCvnMap>(kinds.Get());
    view->resize(1920, 1080);
    view->show();
    view->OpenFile(arguments[0]);
    if (arguments.size() >= 5) {
        const double scale = NumberOf(arguments[4]);
        view->SetZoom(view->GetZoom() * view->Projection().Scale() / scale);
        view->SetVectorScale(scale);
        view->CenterOn({NumberOf(arguments[2]), NumberOf(arguments[3])});
    } else {
        view->ShowWholeMap();
    }
    SaveFile(arguments[1], [&](QIODevice& out) {
        const QImage frame = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (!WriteFastPng(frame, out)) throw ECorvane(arguments[1] + ": " + out.errorString());
    });
    // Neither the view nor what it draws with is taken down.
    (void)view.release();
    kinds.Keep();
});

}  // namespace
