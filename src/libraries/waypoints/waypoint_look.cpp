/*
 * Carries the look of a waypoint, its icon and caption, between the waypoint itself, a plain value
 * and the settings that hold the user's defaults. It also gives a waypoint the icon of a
 * receiver's symbol.
 */
#include "libraries/waypoints/waypoint_look.h"

#include "platform/format.h"

namespace {

const TSetting<QString> DefaultIcon{"Waypoint", "Icon", DefaultIconFile};
const TSetting<QString> DefaultFont{"Waypoint", "Font", {}};
const TSetting<QColor> DefaultColor{"Waypoint", "BGColor", Qt::white};
const TSetting<WaypointCaptionStyle> DefaultStyle{"Waypoint", "BGStyle", WaypointCaptionStyle::Outlined};
const TSetting<int> DefaultPosition{"Waypoint", "Caption", 1};

}  // namespace

TWaypointLook LookOf(const TCvnWP& waypoint) {
    // The values are given by position, so their order must stay that of the fields of
    // `TWaypointLook`.
    return {waypoint.IconFile(),   waypoint.IconIndex,    waypoint.Font,
            waypoint.CaptionColor, waypoint.CaptionStyle, waypoint.CaptionPosition};
}

void SetLook(TCvnWP& waypoint, const TWaypointLook& look) {
    // Calls the base class's version by name, past any that `TCvnWP` has of its own.
    waypoint.TCvnBaseWaypoint::SetIconFile(look.IconName);
    waypoint.IconIndex = look.IconNumber;
    waypoint.Font = look.CaptionFont;
    waypoint.CaptionColor = look.CaptionColor;
    waypoint.CaptionStyle = look.CaptionStyle;
    waypoint.CaptionPosition = look.CaptionPosition;
    // Comes last, so that whoever is told sees the complete look.
    waypoint.Changed();
}

TWaypointLook DefaultWaypointLook() {
    // The icon number is not among the settings and keeps the struct's own default.
    return {.IconName = DefaultIcon.Get(),
            .CaptionFont = SharedFont(DefaultFont.Get()),
            .CaptionColor = DefaultColor.Get(),
            .CaptionStyle = DefaultStyle.Get(),
            .CaptionPosition = static_cast<std::uint8_t>(DefaultPosition.Get())};
}

void SetDefaultWaypointLook(const TWaypointLook& look) {
    DefaultIcon.Set(look.IconName);
    DefaultFont.Set(FontToString(look.CaptionFont));
    DefaultColor.Set(look.CaptionColor);
    DefaultStyle.Set(look.CaptionStyle);
    DefaultPosition.Set(look.CaptionPosition);
}

void SetReceiverSymbolIcon(TCvnWP& waypoint, int symbol) {
    const QString folder = DeviceIconSubfolder.Get();
    // Kept only when the picture is there.
    if (symbol >= 0 && !folder.isEmpty()) waypoint.SetIconFile(folder + FormatInvariant("%5.5d.BMP", symbol));
}
