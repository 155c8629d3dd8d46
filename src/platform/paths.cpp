/*
 * Takes stored paths apart as plain text, and finds or builds real paths on a file system where
 * case matters. The functions that take a path apart all rest on `NameStart`, so a separator or
 * dot means the same in each. `FindPath` walks down from the root or the current folder and
 * matches one name at a time through `FindInFolder`, while `FindFiles` gathers its results through
 * the recursive `CollectFiles`. `JoinInside` appends the names of an outside path to a folder and
 * checks for links after each one.
 */
#include "platform/paths.h"

#include <fnmatch.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// A failed search gives -1, so a bare name starts at 0. For `a/b\c.txt` the later separator is at
// 3 and the name starts at 4.
qsizetype NameStart(const QString& path) {
    return std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1;
}

QStringList NamesOf(QString path) {
    return path.replace('\\', '/').split('/', Qt::SkipEmptyParts);
}

std::optional<QString> FindInFolder(const QString& folder, const QString& name) {
    // The exact spelling wins when names differ only in case; otherwise the first match in name
    // order is taken.
    if (QFileInfo::exists(folder + name)) return folder + name;
    const auto entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    const auto found = std::ranges::find_if(
        entries, [&](const QString& entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
    if (found == entries.end()) return std::nullopt;
    return folder + *found;
}

void CollectFiles(const QDir& folder, const QString& masks, Search search, QSet<QString>& visited, QStringList& paths) {
    const QString identity = folder.canonicalPath();
    // A link back to a parent folder would otherwise make the recursion endless.
    if (visited.contains(identity)) return;
    visited.insert(identity);

    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    if (search == Search::Recursive) {
        for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, order)) {
            CollectFiles(folder.filePath(name), masks, search, visited, paths);
        }
    }
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, order)) {
        if (MatchesMask(name, masks)) paths << folder.filePath(name);
    }
}

bool LinkLeaves(const QString& path, const QString& folder) {
    const QFileInfo entry(path);
    if (!entry.isSymLink()) return false;
    // The closing slashes keep `/data/ab` from counting as inside `/data/a`. A link with a missing
    // target has an empty canonical path and so counts as leaving.
    return !WithTrailingSlash(entry.canonicalFilePath()).startsWith(WithTrailingSlash(QDir(folder).canonicalPath()));
}

}  // namespace

QString FileNameOf(const QString& path) {
    return path.sliced(NameStart(path));
}

QString BaseNameOf(const QString& path) {
    return ChangeExtension(FileNameOf(path), {});
}

QString FolderOf(const QString& path) {
    return path.first(NameStart(path));
}

QString ExtensionOf(const QString& path) {
    const auto dot = path.lastIndexOf('.');
    // A dot before the last name belongs to a folder: `a.b/c` has its dot at 1 but its name at 4,
    // hence no extension.
    return dot >= NameStart(path) ? path.sliced(dot) : QString();
}

QString ChangeExtension(const QString& path, const QString& extension) {
    return path.chopped(ExtensionOf(path).size()) + extension;
}

bool HasExtension(const QString& path, const QString& extension) {
    return ExtensionOf(path).compare(extension, Qt::CaseInsensitive) == 0;
}

QString WithTrailingSlash(const QString& folder) {
    return folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
}

bool MatchesMask(const QString& name, const QString& masks) {
    const QByteArray folded = name.toCaseFolded().toUtf8();
    return std::ranges::any_of(masks.split(';'), [&](const QString& mask) {
        // A '[' would open a character set in `fnmatch`; as `[[]` it matches itself.
        const QByteArray pattern = mask.trimmed().toCaseFolded().toUtf8().replace("[", "[[]");
        return pattern == "*.*" || fnmatch(pattern.constData(), folded.constData(), FNM_NOESCAPE) == 0;
    });
}

std::optional<QString> FindPath(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    if (QFileInfo::exists(path)) return path;
    std::optional<QString> found = path.startsWith('/') ? "/" : "";
    for (const QString& name : NamesOf(path)) {
        // An empty start stays empty here, so a relative path does not turn into one from the
        // root.
        found = FindInFolder(WithTrailingSlash(*found), name);
        if (!found) break;
    }
    return found;
}

std::optional<QString> FindCompanion(const QString& path, const QString& extension) {
    return FindPath(ChangeExtension(path, extension));
}

QStringList FindFiles(const QString& folder, const QString& masks, Search search) {
    QSet<QString> visited;
    QStringList paths;
    if (!folder.isEmpty()) CollectFiles(folder, masks, search, visited, paths);
    return paths;
}

std::optional<QString> JoinInside(const QString& folder, const QString& outsideName) {
    const bool isAbsolute =
        outsideName.startsWith('/') || outsideName.startsWith('\\') || outsideName.indexOf(':') == 1;
    QStringList names = NamesOf(outsideName);
    names.removeAll(".");
    if (folder.isEmpty() || isAbsolute || names.isEmpty() || names.contains("..") || outsideName.contains(QChar(0))) {
        return std::nullopt;
    }
    QString path = folder;
    for (const QString& name : names) {
        path = WithTrailingSlash(path) + name;
        if (LinkLeaves(path, folder)) return std::nullopt;
    }
    return path;
}
