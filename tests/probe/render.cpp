#include "app/main_window.h"
#include "core/graphics/display_mode.h"
#include "mapview/map_view.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "probe/probe.h"

namespace {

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
    // The window is never started; it is there for the kinds of map that its features add.
    TCorvane45Main window;
    TCvnMap view(window.App().Get<TCvnMap>().Kinds());
    view.resize(1920, 1080);
    view.show();
    view.OpenFile(arguments[0]);
    if (arguments.size() >= 5) {
        const double scale = NumberOf(arguments[4]);
        view.SetZoom(view.GetZoom() * view.Projection().Scale() / scale);
        view.SetVectorScale(scale);
        view.CenterOn({NumberOf(arguments[2]), NumberOf(arguments[3])});
    } else {
        view.ShowWholeMap();
    }
    SaveFile(arguments[1], [&](QIODevice& out) { view.grab().save(&out, "PNG"); });
});

}  // namespace
