#pragma once

#include <QByteArray>
#include <QString>

// Desktop entries: the `.desktop` files through which the desktop starts programs. Only the keys of the group
// "[Desktop Entry]" count; every other line is kept as it stands.

/// The program that the entry starts: the first word of its Exec key, unquoted, as a path whose links are followed.
/// A bare name is looked for on the PATH. Empty when the entry names no program that exists.
QString DesktopEntryProgram(const QByteArray& entry);

/// The entry with `newName` as its Name, and as each translated name that was `oldName`.
QByteArray RenamedDesktopEntry(const QByteArray& entry, const QString& oldName, const QString& newName);
