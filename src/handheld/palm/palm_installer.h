#pragma once

#include <QString>

#include "platform/errors.h"

// The Palm Desktop's install tool, which queues files for the organiser's next synchronisation. Only the Palm
// Desktop's settings and the tool's name are known of it.

struct EPalmError : ECorvane {
    using ECorvane::ECorvane;
};

/// The full path of the install tool, or an empty text.
QString FindPalmInstaller();
bool IsPalmInstallerAvailable();
/// Starts the tool, without a shell, with the file's absolute path as its one argument, and waits for it to end.
/// Throws EPalmError when the tool is missing, cannot start or reports a failure.
void RunPalmInstaller(const QString& file);
