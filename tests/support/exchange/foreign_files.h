#pragma once

#include <QByteArray>
#include <QString>

// Files as other programs write them: beside what this program shows, what it does not. Saved back, each must keep
// all that the user did not change.

/// Waypoints "Spring" (with a time that cannot be read), "Camp" and "Rock", each with its symbol; a route "Loop" whose
/// point "Bay" is no waypoint; a track "Morning" with a description; metadata and extensions.
QByteArray ForeignGpx();
/// The part of `ForeignGpx` from the first `from` up to the `to` after it, as the file has it.
QString ForeignGpxPart(const QString& from, const QString& to);

/// A globe viewer's KMZ at `path`: shared styles, a waypoint "Harbour" with a packed photo, a description that goes
/// on after it, a height and a style of its own; "Lookout" with a photo on the web; a polygon, a ground overlay;
/// three receiver logs, each a folder with a "Points" folder and a line "Path". Gives the document's text.
QString WriteForeignKmz(const QString& path);
/// The names of the logs' folders.
inline const QStringList ForeignKmzLogs{"03-OCT-10 #2", "ACTIVE LOG", "ACTIVE LOG #2"};
/// The part of that text from the first `from` up to the `to` after it.
QString PartOf(const QString& text, const QString& from, const QString& to);
