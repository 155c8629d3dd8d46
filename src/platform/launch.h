#pragma once

#include <QStringList>
#include <QUrl>

// Each of these gives false when it refuses or the system fails. No shell is involved.

/// Opens an http, https or mailto address in the user's program for it.
bool OpenAddress(const QUrl& address);

/// Whether the file is a picture, sound, film or plain document, and so no program, script or launcher.
bool IsPassiveDocument(const QString& path);
/// Opens an existing file or folder in the user's program for it. Test `IsPassiveDocument` first unless the user
/// asked for this very file.
bool OpenDocument(const QString& path);

bool StartProgram(const QString& program, const QStringList& arguments = {});
