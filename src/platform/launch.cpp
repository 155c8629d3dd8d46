#include "platform/launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>

namespace {

bool IsPassiveType(const QMimeType& type) {
    static const QStringList documents = {"application/pdf", "application/rtf", "text/plain", "text/csv"};
    const QString name = type.name();
    if (name.startsWith("image/svg")) return false;  // It can hold scripts.
    return name.startsWith("image/") || name.startsWith("audio/") || name.startsWith("video/") ||
           documents.contains(name);
}

}  // namespace

bool OpenAddress(const QUrl& address) {
    static const QStringList schemes = {"http", "https", "mailto"};
    return address.isValid() && schemes.contains(address.scheme()) && QDesktopServices::openUrl(address);
}

bool IsPassiveDocument(const QString& path) {
    // Desktops go by the name or by the contents, so both must be harmless.
    const QMimeDatabase types;
    const QString target = QFileInfo(path).canonicalFilePath();
    const QMimeType byContents = types.mimeTypeForFile(target, QMimeDatabase::MatchContent);
    return QFileInfo(target).isFile() && IsPassiveType(types.mimeTypeForFile(target, QMimeDatabase::MatchExtension)) &&
           (byContents.isDefault() || IsPassiveType(byContents));
}

bool OpenDocument(const QString& path) {
    const QFileInfo file(path);
    return file.exists() && QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool StartProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}
