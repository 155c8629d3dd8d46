#pragma once

#include <QFile>

#include <functional>
#include <vector>

#include "platform/errors.h"

// Every failure here throws EFileError, with the file's name in the message.

inline constexpr qint64 DefaultReadLimit = qint64{1} << 30;

QByteArray ReadWholeFile(const QString& path, qint64 limit = DefaultReadLimit);

/// The one way to save: temporary file, flush to disk, rename. Whatever happens, `path` holds the old contents or the
/// new ones, whole. Missing folders are created.
void SaveFile(const QString& path, const QByteArray& contents);
/// The same for contents that are streamed. The device can seek; a failed write need not be checked for, and an
/// exception from `write` leaves the old file.
void SaveFile(const QString& path, const std::function<void(QIODevice&)>& write);

/// Saves many files as `SaveFile` saves one, but with one flush to disk for them all: each is written to a temporary
/// file beside its target, and `Commit` flushes them together, then renames them. Until each is renamed its target
/// holds what it held; whatever is not committed is removed with the batch.
class TSaveBatch {
public:
    TSaveBatch() = default;
    ~TSaveBatch();
    TSaveBatch(const TSaveBatch&) = delete;
    TSaveBatch& operator=(const TSaveBatch&) = delete;

    /// As the streaming `SaveFile`; the file comes into place with `Commit`.
    void Save(const QString& path, const std::function<void(QIODevice&)>& write);
    /// As `CopyFileSafely`; the copy comes into place with `Commit`.
    void Copy(const QString& source, const QString& target, const std::function<bool(qint64 copied)>& goOn = {});
    /// The files renamed before a failure hold their new contents.
    void Commit();

private:
    struct TPending {
        QString Temporary;
        QString Target;
    };

    std::vector<TPending> pending_;
};

/// Copies by way of `SaveFile` and keeps the time of the last write. Copying a file onto itself does nothing.
/// `goOn` hears the bytes copied so far after each piece; when it says no, `target` stays as it was and
/// `ECancelled` is thrown.
void CopyFileSafely(const QString& source, const QString& target, const std::function<bool(qint64 copied)>& goOn = {});
/// Renames in one step, replacing `target`.
void ReplaceFile(const QString& source, const QString& target);
void ForceFolders(const QString& folder);

/// A large file that is read in pieces, from any thread.
class TInputFile {
public:
    explicit TInputFile(const QString& path);

    const QString& Path() const { return path_; }
    qint64 Size() const { return size_; }

    /// Exactly `count` bytes. Throws EBadData, before allocating, when the range is not inside the file.
    QByteArray ReadAt(qint64 offset, qint64 count) const;
    /// As many of `count` bytes as the file has from `offset` on.
    QByteArray ReadUpTo(qint64 offset, qint64 count) const;

private:
    QString path_;
    QFile file_;
    qint64 size_ = 0;
};
