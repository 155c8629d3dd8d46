#include "app/main_window.h"
#include "mapview/map_view.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "probe/probe.h"

namespace {

double NumberOf(const QString& text) {
    const auto number = ParseDouble(text);
    if (!number) throw ECorvane(text + " is not a number");
    return *number;
}

const TProbeCommand render("render", "FILE OUT.png [LAT LON SCALE]", 2, [](const QStringList& arguments) {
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
