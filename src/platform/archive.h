#pragma once

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "platform/files.h"

struct zip;

struct TZipEntry {
    /// As stored, and so not to be trusted as a path.
    QString Name;
    qint64 Size = 0;
    std::size_t Index = 0;
};

/// Reads a ZIP archive. Throws EBadData when it is not one or is damaged.
class TZipReader {
public:
    static TZipReader Open(const QString& path);
    static TZipReader FromBytes(const QByteArray& bytes);

    /// The files, without folder entries and links.
    const std::vector<TZipEntry>& Entries() const { return entries_; }
    /// Case-blind, with '\' taken for '/'.
    std::optional<TZipEntry> Find(const QString& name) const;
    QByteArray Read(const TZipEntry& entry, qint64 limit = DefaultReadLimit) const;

    /// Saves the entry under its own name below `folder` and gives the path; nothing when the name would leave it.
    std::optional<QString> Extract(const TZipEntry& entry, const QString& folder) const;
    /// Extracts every entry and gives the names that were refused.
    QStringList ExtractAll(const QString& folder) const;

private:
    TZipReader(zip* archive, QByteArray bytes, QString name);
    void Stream(const TZipEntry& entry, qint64 limit, const std::function<void(QByteArrayView)>& take) const;

    QByteArray bytes_;
    std::shared_ptr<zip> archive_;
    QString name_;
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
