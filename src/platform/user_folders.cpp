/*
 * Gives the standard folders with a closing slash, so that callers can append a name directly, and
 * creates temporary files and folders under unique names. Both creating functions take their
 * pattern from `TempPattern` and report failure as an `EFileError` through `ThrowCannotCreate`.
 */
#include "platform/user_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/texts.h"

namespace {

QString UserFolder(QStandardPaths::StandardLocation location) {
    return WithTrailingSlash(QStandardPaths::writableLocation(location));
}

QString TempPattern(const QString& folder) {
    // The six X are replaced by Qt with characters that make the name unique.
    return (folder.isEmpty() ? GetTempFolder() : WithTrailingSlash(folder)) + "CVNXXXXXX";
}

[[noreturn]] void ThrowCannotCreate(const QString& pattern, const QString& reason) {
    // One `arg` call fills all three places in a single pass, so a `%1` inside a folder name stays
    // as it is.
    throw EFileError(QString("%1: \"%2\": %3").arg(TextOf(PlatformText::TempFileFailed), FolderOf(pattern), reason));
}

}  // namespace

QString GetConfigFolder() {
    return UserFolder(QStandardPaths::GenericConfigLocation);
}

QString GetAppDataFolder() {
    return UserFolder(QStandardPaths::GenericDataLocation);
}

QString GetCacheFolder() {
    return UserFolder(QStandardPaths::GenericCacheLocation);
}

QString GetMyDocumentsFolder() {
    return UserFolder(QStandardPaths::DocumentsLocation);
}

QString GetCommonAppDataFolder() {
    return WithTrailingSlash(QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).last());
}

QString GetExecutableFolder() {
    return WithTrailingSlash(QCoreApplication::applicationDirPath());
}

QString GetTempFolder() {
    static const QString pattern = QDir::tempPath() + "/Corvane-XXXXXX";
    // Made on the first call and shared by later ones. It is removed with its contents at normal
    // exit, including what was created there with auto-removal off.
    static const QTemporaryDir folder(pattern);
    if (!folder.isValid()) ThrowCannotCreate(pattern, folder.errorString());
    return WithTrailingSlash(folder.path());
}

QString CreateTempFileName(const QString& folder) {
    QTemporaryFile file(TempPattern(folder));
    // The file stays, closed and empty, when `file` goes out of scope; this keeps its name
    // reserved for the caller.
    file.setAutoRemove(false);
    if (!file.open()) ThrowCannotCreate(file.fileTemplate(), file.errorString());
    return file.fileName();
}

QString CreateTempFolder(const QString& folder) {
    QTemporaryDir created(TempPattern(folder));
    created.setAutoRemove(false);
    if (!created.isValid()) ThrowCannotCreate(TempPattern(folder), created.errorString());
    return WithTrailingSlash(created.path());
}
