#pragma once

#include <QStringList>
#include <QUrl>

#include <functional>

// Each of these gives false when it refuses or the system fails. No shell is involved.

/// Opens an http, https or mailto address in the user's program for it. False also when the desktop has no program
/// for it, or that program could not be started; `TProgramStarter` sees the desktop's opener and its argument.
bool OpenAddress(const QUrl& address);

/// The web page that a text names; empty for any other text, so that nothing but a page is opened. An installation
/// may write a page without its scheme, such as www.firm.example/upgrade, which is a web page as well.
QUrl WebPageAddress(const QString& text);

/// Whether the file is a picture, sound, film or plain document, and so no program, script or launcher.
bool IsPassiveDocument(const QString& path);
/// Opens an existing file or folder in the user's program for it. Test `IsPassiveDocument` first unless the user
/// asked for this very file.
bool OpenDocument(const QString& path);

bool StartProgram(const QString& program, const QStringList& arguments = {});

/// Opens the desktop's date and time settings, where the time zone is chosen: the first of the known settings
/// programs that starts. False when none of them is installed.
bool StartTimeZoneSettings();

/// While one exists, `StartProgram` hands each program to it instead of starting it, and gives its answer, so that a
/// test sees what would have run.
class TProgramStarter {
public:
    using TStart = std::function<bool(const QString& program, const QStringList& arguments)>;
    explicit TProgramStarter(TStart start);
    ~TProgramStarter();
    TProgramStarter(const TProgramStarter&) = delete;
    TProgramStarter& operator=(const TProgramStarter&) = delete;

private:
    TStart previous_;
};
