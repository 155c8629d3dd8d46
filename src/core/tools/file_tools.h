#pragma once

#include <QString>

#include "platform/date_time.h"

// What fails here throws EFileError, unless it says otherwise.

/// Links are removed, never followed. An empty name or a missing folder is left alone.
void DeleteFolderTree(const QString& folder);

enum class ExistingFiles { Keep, Replace };
void CopyFolderTree(const QString& source, const QString& target, ExistingFiles existing);

/// "track.trk" gives "track.tr~" and "README" gives "README.~~~".
QString MakeBackupFileName(const QString& path);

/// The last write in UTC; 0 for a missing file.
TDateTime GetFileDateTime(const QString& path);

/// In KB, MB or GB, rounded up where there are no decimals.
QString FormatByteSize(qint64 size);
/// In KB to TB, with two decimals below ten units.
QString FormatByteSizePrecise(qint64 size);

/// In bytes.
qint64 TotalPhysicalMemory();
