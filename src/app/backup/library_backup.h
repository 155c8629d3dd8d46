#pragma once

#include <QStringList>

// Backups are ZIP archives with a folder for each kind of the user's data. A kind is named by its files' extension.

QString GetBackupFolder();

/// Makes "Backup0.ZIP", moving the three before it up by one, unless one was made today or there is nothing to keep.
void BackupLibrariesDaily();

/// Checks the archive, keeps what is on the disk now in "BeforeRestore.ZIP" (or "BeforeRestore2.ZIP" and so on, the
/// first that is free), and has the next start put the archive's files of these kinds in place. Throws, with nothing
/// changed, when the archive is damaged or is no backup.
void PrepareRestore(const QString& archive, const QStringList& extensions);

/// Carries out a prepared restore; call it before any library is read. One that is interrupted is done again.
void FinishRestore();
/// Drops a prepared restore, for a restart that does not happen: no later start may put the backup in place of what
/// the user does since.
void CancelRestore();
