#include "platform/launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>

#include <algorithm>
#include <utility>

namespace {

TProgramStarter::TStart& Starter() {
    static TProgramStarter::TStart start;
    return start;
}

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
    if (Starter()) return Starter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

bool StartTimeZoneSettings() {
    // GNOME, KDE Plasma, and the older system tools that other desktops use.
    const std::pair<QString, QStringList> panels[] = {
        {"gnome-control-center", {"datetime"}}, {"kcmshell5", {"clock"}}, {"time-admin", {}}};
    return std::ranges::any_of(panels, [](const auto& panel) { return StartProgram(panel.first, panel.second); });
}

TProgramStarter::TProgramStarter(TStart start) : previous_(std::exchange(Starter(), std::move(start))) {}

TProgramStarter::~TProgramStarter() {
    Starter() = std::move(previous_);
}
