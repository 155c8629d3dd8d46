#pragma once

#include "libraries/waypoints/waypoint_library.h"

// By the extension.
bool IsPhoto(const QString& path);
bool IsSound(const QString& path);

/// From the photo's Exif data; nothing when that has no sound position. Throws when the file cannot be read.
std::optional<TLatLong> ReadImageGps(const QString& photo);

/// Writes the sounds that the camera put into the photo to WAV files beside it, and gives their paths. Throws
/// EMissingComponent when the photo holds a sound and the camera maker's component is not there.
QStringList ExtractSounds(const QString& photo);

/// A photo with a position becomes a waypoint of the current folder, with the photo and its sounds linked. Any other
/// photo, and a sound, is linked to `selected` when there is one. Gives whether the file was used.
bool ImportPhotoOrSound(TWaypointLibrary& library, const QString& path, TCvnWP* selected);
