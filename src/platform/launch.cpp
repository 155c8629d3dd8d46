#include "platform/launch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>

#include <algorithm>
#include <optional>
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

const QStringList AddressSchemes = {"http", "https", "mailto"};

/// Milliseconds that the desktop's opener is given to say that it found no program. One still running by then has
/// started a program that keeps it waiting, such as a browser that was not open yet.
constexpr int OpenerVerdict = 3000;

/// Runs the desktop's opener and waits for its verdict: it ends at once with an error when no program takes the
/// address. Qt launches it detached, and so calls that a success too.
bool RunDesktopOpener(const QUrl& address) {
    const QString opener = "xdg-open";
    const QStringList arguments{address.toString(QUrl::FullyEncoded)};
    if (Starter()) return Starter()(opener, arguments);
    auto* process = new QProcess(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(opener, arguments);
    if (!process->waitForStarted()) {
        process->deleteLater();
        return false;
    }
    if (!process->waitForFinished(OpenerVerdict)) return true;
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

/// Takes the addresses that no other handler claims, so that `OpenAddress` hears whether a program took them.
class TDesktopOpener : public QObject {
    Q_OBJECT
public:
    TDesktopOpener() {
        for (const QString& scheme : AddressSchemes) QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~TDesktopOpener() override {
        for (const QString& scheme : AddressSchemes) QDesktopServices::unsetUrlHandler(scheme);
    }
    TDesktopOpener(const TDesktopOpener&) = delete;
    TDesktopOpener& operator=(const TDesktopOpener&) = delete;

    std::optional<bool> Verdict;

public slots:
    void Open(const QUrl& address) { Verdict = RunDesktopOpener(address); }
};

// Made before anything else can claim the schemes, so that a handler set later, as a test's, comes first.
TDesktopOpener DesktopOpener;

}  // namespace

QUrl WebPageAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    const bool schemeGiven = trimmed.contains("://");
    const QUrl address = schemeGiven ? QUrl(trimmed) : QUrl::fromUserInput(trimmed);
    const bool web = address.isValid() && (address.scheme() == "https" || address.scheme() == "http") &&
                     !address.host().isEmpty() && (schemeGiven || address.host().contains('.'));
    return web ? address : QUrl();
}

bool OpenAddress(const QUrl& address) {
    if (!address.isValid() || !AddressSchemes.contains(address.scheme())) return false;
    DesktopOpener.Verdict.reset();
    const bool handed = QDesktopServices::openUrl(address);
    // Another handler gives only whether it was called.
    return DesktopOpener.Verdict.value_or(handed);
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

#include "launch.moc"
