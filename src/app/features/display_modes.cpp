#include "core/graphics/display_mode.h"

#include "app/features/features.h"
#include "core/translate.h"
#include "core/ui/icons.h"

void AddDisplayModes(AppContext& app) {
    const auto add = [&app](DisplayMode mode, const QString& id, const QString& caption, const QIcon& icon) {
        app.Commands.Add(Menu::View, id, caption, [mode] { SetDisplayMode(mode); }).WithIcon(icon).CheckedWhen([mode] {
            return GetDisplayMode() == mode;
        });
    };
    add(DisplayMode::Day, "Day", Translate("Display.Day", "Day Display"), ToolIcon("sun"));
    add(DisplayMode::Dusk, "Dusk", Translate("Display.Dusk", "Dusk Display"), ToolIcon("sunset"));
    add(DisplayMode::Night, "Night", Translate("Display.Night", "Night Display"), ToolIcon("moon"));
}
