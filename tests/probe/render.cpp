#include <png.h>

#include <csetjmp>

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

void WriteToDevice(png_structp png, png_bytep bytes, png_size_t count) {
    auto* out = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (out->write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(count)) != static_cast<qint64>(count)) {
        png_error(png, "write failed");
    }
}

void FlushNothing(png_structp) {}

/// Writes the RGB32 picture as a PNG of red, green and blue, at zlib's level 1 and without row filters: the filters
/// that Qt's writer tries on every row cost more than drawing the frame, and pack a map's runs of one colour no
/// better. False when writing failed. Nothing here but plain data may live across the jump of an error.
bool WriteFastPng(const QImage& picture, QIODevice& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, WriteToDevice, FlushNothing);
    png_set_IHDR(png, info, picture.width(), picture.height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // RGB32 lies in memory as blue, green, red and a byte to drop, on a machine of this byte order.
    png_set_filler(png, 0, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) png_set_bgr(png);
    for (int y = 0; y < picture.height(); ++y) png_write_row(png, picture.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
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
