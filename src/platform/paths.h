#pragma once

#include <QStringList>

#include <optional>

/// The last name of a path. Both '/' and '\' separate, since stored paths come from other systems too.
QString FileNameOf(const QString& path);
/// The file name without its extension.
QString BaseNameOf(const QString& path);
/// The folder with its closing separator; empty for a bare name.
QString FolderOf(const QString& path);
/// The extension with its dot, as written; empty when there is none.
QString ExtensionOf(const QString& path);
QString ChangeExtension(const QString& path, const QString& extension);
/// Case-blind; `extension` includes its dot.
bool HasExtension(const QString& path, const QString& extension);
QString WithTrailingSlash(const QString& folder);

/// Case-blind match with '*' and '?'. Several masks are joined by ';', and "*.*" matches every name.
bool MatchesMask(const QString& name, const QString& masks);

/// The existing file or folder that `path` names when case is ignored and '\' is taken for '/'.
std::optional<QString> FindPath(const QString& path);
/// The file beside `path` with the same base name and this extension, in whatever case.
std::optional<QString> FindCompanion(const QString& path, const QString& extension);

enum class Search { Flat, Recursive };

/// Full paths of the matching files in name order, those of sub-folders first. Sub-folders that are hidden,
/// unreadable or were already visited through a link are passed over.
QStringList FindFiles(const QString& folder, const QString& masks, Search search = Search::Flat);

/// The only way in which a name from a file, archive or server becomes a path. The name may have sub-folders.
/// Gives nothing when it is empty or absolute, has a drive prefix or "..", or leaves `folder` through a link.
std::optional<QString> JoinInside(const QString& folder, const QString& outsideName);
