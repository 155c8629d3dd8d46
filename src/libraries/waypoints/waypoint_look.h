#pragma once

#include "libraries/waypoints/waypoint.h"
#include "platform/settings.h"

/// The picture of a waypoint that has none of its own.
inline constexpr const char* DefaultIconFile = "00000000.BMP";
/// The icon sub-folder of the receiver model last chosen, ending in a backslash.
inline const TSetting<QString> DeviceIconSubfolder{"GPS", "Icons", {}};

/// An icon and how its caption is written.
struct TWaypointLook {
    /// Relative to the icons folder.
    QString IconName;
    /// The receiver's symbol number; negative when none is known.
    int IconNumber = -1;
    TCvnFont CaptionFont;
    QColor CaptionColor = Qt::white;
    WaypointCaptionStyle CaptionStyle = WaypointCaptionStyle::Outlined;
    /// In the numbers of `TCaptionPosition`.
    std::uint8_t CaptionPosition = 1;
};

/// Gives a waypoint from a receiver the picture of its symbol in the chosen model's icons, when there is one.
void SetReceiverSymbolIcon(TCvnWP& waypoint, int symbol);

TWaypointLook LookOf(const TCvnWP& waypoint);
/// The icon is taken as named, whether or not there is a picture of that name.
void SetLook(TCvnWP& waypoint, const TWaypointLook& look);

/// The user's choice for new waypoints.
TWaypointLook DefaultWaypointLook();
void SetDefaultWaypointLook(const TWaypointLook& look);
