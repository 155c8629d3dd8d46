#include <QImageWriter>

#include "app/main_window.h"
#include "core/graphics/display_mode.h"
#include "mapview/map_view.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "probe/probe.h"

namespace {

/// Zlib's level 1, which writes a frame in three quarters of the time of the default, and no larger.
constexpr int FastPngQuality = 80;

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

const TProbeCommand render("render", "[--night|--dusk] FILE OUT.png [LAT LON SCALE]", 2, [](QStringList arguments) {
    arguments = TakeDisplayMode(arguments);
    // The window is never started; it is there for the kinds of map that its features add. Neither it nor the view
    // is taken down: the process ends with the command, and that would take longer than saving the frame.
    auto window = std::make_unique<TCorvane45Main>();
    auto view = std::make_unique<TCvnMap>(window->App().Get<TCvnMap>().Kinds());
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
        QImageWriter png(&out, "PNG");
        // The fastest compression that still packs a chart well; the pixels are the same at any.
        png.setQuality(FastPngQuality);
        if (!png.write(view->grab().toImage())) throw ECorvane(arguments[1] + ": " + png.errorString());
    });
    (void)view.release();
    (void)window.release();
});

}  // namespace
