/*
 * Keeps the display mode across runs and offers its three values in the View menu. A command
 * applies its mode, then stores it as a number; the restore turns that number back into a mode.
 */
#include "app/features/display_modes.h"

#include "app/features/features.h"
#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "platform/settings.h"

namespace {

/// 0 day, 1 night, 2 dusk. Written at each change, so that a start after a crash at night is dark as well.
const TSetting<int> StoredDisplayMode{"Preferences", "DisplayMode", 0};

// Matches the number instead of casting it, as settings can hold anything: 2 gives Dusk, but 7 or
// -1 gives Day.
DisplayMode DisplayModeOf(int stored) {
    switch (stored) {
        case static_cast<int>(DisplayMode::Night): return DisplayMode::Night;
        case static_cast<int>(DisplayMode::Dusk): return DisplayMode::Dusk;
        default: return DisplayMode::Day;
    }
}

}  // namespace

void RestoreDisplayMode() {
    SetDisplayMode(DisplayModeOf(StoredDisplayMode.Get()));
}

void AddDisplayModes(AppContext& app) {
    // The handlers outlive this call, so they copy `mode`; `app` is used only during it.
    const auto add = [&app](DisplayMode mode, const QString& id, const QString& caption, const QIcon& icon) {
        app.Commands
            .Add(Menu::View, id, caption,
                 [mode] {
                     SetDisplayMode(mode);
                     StoredDisplayMode.Set(static_cast<int>(mode));
                 })
            .WithIcon(icon)
            .CheckedWhen([mode] { return GetDisplayMode() == mode; });
    };
    add(DisplayMode::Day, "Day", Translate("Display.Day", "Day Display"), ToolIcon("sun"));
    add(DisplayMode::Dusk, "Dusk", Translate("Display.Dusk", "Dusk Display"), ToolIcon("sunset"));
    add(DisplayMode::Night, "Night", Translate("Display.Night", "Night Display"), ToolIcon("moon"));
}
