#pragma once

#include <functional>

#include "libraries/waypoints/waypoint_library.h"

// By the extension.
bool IsPhoto(const QString& path);
bool IsSound(const QString& path);

/// From the photo's Exif data, else from the camera's own position text when the camera maker's component is there;
/// nothing when neither holds a sound position. Throws when the file cannot be read.
std::optional<TLatLong> ReadImageGps(const QString& photo);

/// The camera's 32-byte position text: "@", the date and time as YYMMDDhhmmss (year 99 is 1999, 00 to 98 are 2000 to
/// 2098), then N or S, two digits of degrees and five of thousandths of minutes, then E or W, three digits of degrees
/// and five of thousandths of minutes. Nothing for a text that does not hold together.
std::optional<TLatLong> DecodeCameraGpsText(const QByteArray& text);

/// Writes the sounds that the camera put into the photo to WAV files beside it, and gives their paths. Throws
/// "Cannot find Kodak support library" or "Cannot load Kodak support library" when the photo holds a sound and the
/// camera maker's component is missing or does not load.
QStringList ExtractSounds(const QString& photo);

/// Why the camera maker's component cannot be used, in the words above; nothing when it loads. Photos with Exif
/// positions do without it.
std::optional<QString> CameraComponentProblem();

/// Within this many metres of a photo's position a waypoint may stand for it.
constexpr double PhotoNearWaypointMetres = 50;

/// Given the waypoint that lies nearer than `PhotoNearWaypointMetres`, whether a new one is still made.
using TStillCreateWaypoint = std::function<bool(const TCvnWP& nearest)>;

/// A photo with a position is linked, with its sounds, to a new waypoint of the current folder, or to the nearest
/// waypoint when that lies nearer than `PhotoNearWaypointMetres`, `stillCreate` says no, and it is still in the
/// library once answered. Any other photo, and a sound, is linked to `selected` when there is one. Gives whether the
/// file was used.
bool ImportPhotoOrSound(TWaypointLibrary& library, const QString& path, TCvnWP* selected,
                        const TStillCreateWaypoint& stillCreate);
