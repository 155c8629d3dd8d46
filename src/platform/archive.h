#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files.h"

struct zip;

struct TZipEntry {
    /// As stored, and so not to be trusted as a path.
    QString Name;
    /// Unpacked, as the archive declares it; reading never gives more.
    qint64 Size = 0;
    /// Packed, in the archive.
    qint64 PackedSize = 0;
    std::size_t Index = 0;
};

/// What a member of one kind may unpack to: up to `Plain` bytes always, and beyond that up to `Ratio` times its packed
/// bytes, but never more than `Largest`. Text packs to a tenth or so, a photo hardly at all; a member that claims far
/// more was made to fill memory or the disk.
struct TMemberLimit {
    qint64 Plain;
    qint64 Ratio;
    qint64 Largest;
};

/// Asked, with the question in the user's words, before unpacking writes far more than the archive's size; true goes
/// on.
using TAskToUnpack = std::function<bool(const QString& question)>;

/// Reads a ZIP archive. Throws EBadData, naming the archive and what is wrong with it, when it is not one or is
/// damaged.
class TZipReader {
public:
    static TZipReader Open(const QString& path);
    static TZipReader FromBytes(const QByteArray& bytes);

    /// The files, without folder entries and links.
    const std::vector<TZipEntry>& Entries() const { return entries_; }
    /// Case-blind, with '\' taken for '/'.
    std::optional<TZipEntry> Find(const QString& name) const;
    /// Throws EBadData, naming the member and the archive, when the entry goes beyond `limit`.
    void Check(const TZipEntry& entry, const TMemberLimit& limit) const;
    /// The same for these two, before anything is unpacked.
    QByteArray Read(const TZipEntry& entry, qint64 limit = DefaultReadLimit) const;
    QByteArray Read(const TZipEntry& entry, const TMemberLimit& limit) const;
    /// Whether the file at `path` holds the entry's contents; it is compared piece by piece.
    bool Matches(const TZipEntry& entry, const QString& path) const;

    /// Before `entries` are unpacked into `folder`: throws EBadData, naming the archive, when they would not fit in
    /// the free space there. When they would write far more than the archive's size, `ask` hears so first; without
    /// it they are refused with EBadData, and when it says no, ECancelled is thrown.
    void CheckRoom(const std::vector<TZipEntry>& entries, const QString& folder, const TAskToUnpack& ask = {}) const;
    /// Saves the entry under its own name below `folder` and gives the path; nothing when the name would leave it.
    /// Throws EBadData when the entry would not fit in the free space there.
    std::optional<QString> Extract(const TZipEntry& entry, const QString& folder) const;
    /// The same by way of `batch`, whose commit brings the file into place.
    std::optional<QString> Extract(const TZipEntry& entry, const QString& folder, TSaveBatch& batch) const;
    /// Extracts every entry, after `CheckRoom`, in one batch, and gives the names that were refused.
    QStringList ExtractAll(const QString& folder, const TAskToUnpack& ask = {}) const;

private:
    /// `error` is libzip's code of what kept it from opening the archive.
    TZipReader(zip* archive, int error, QByteArray bytes, QString name, qint64 size);
    using TSave = std::function<void(const QString& path, const std::function<void(QIODevice&)>& write)>;
    std::optional<QString> Extract(const TZipEntry& entry, const QString& folder, const TSave& save) const;
    void Stream(const TZipEntry& entry, qint64 limit, const std::function<void(QByteArrayView)>& take) const;
    [[noreturn]] void ThrowTooLarge(const TZipEntry& entry) const;
    /// It unpacks to more or fewer bytes than it is declared to hold.
    [[noreturn]] void ThrowWrongSize(const TZipEntry& entry) const;
    void CheckFreeSpace(qint64 total, const QString& folder) const;

    QByteArray bytes_;
    std::shared_ptr<zip> archive_;
    QString name_;
    /// Of the archive itself.
    qint64 size_ = 0;
    std::vector<TZipEntry> entries_;
};

/// Collects entries and packs them at the end. Throws EFileError.
class TZipWriter {
public:
    void Add(const QString& name, const QByteArray& contents);
    void AddFile(const QString& name, const QString& path);

    QByteArray ToBytes() const;
    void Save(const QString& path) const;

private:
    struct TSource {
        QString Name;
        QString Path;
        QByteArray Contents;
    };

    std::vector<TSource> sources_;
};
