/*
 * Sets up a folder that plays the handheld and steers the link's double through an environment
 * variable and the file ".link" in that folder. The constructor creates the folders before it
 * writes the first switch, as that file needs its folder. The other methods work on the folder
 * directly, so a test can prepare and inspect files without the link.
 */
#include "support/handheld/docked_handheld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "handheld/link/desktop_link.h"
#include "platform/component_library.h"
#include "support/test_support.h"

TDockedHandheld::TDockedHandheld(int osMajorVersion) : root_(HomePath("handheld")) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    QDir().mkpath(root_ + "/Program Files");
    QDir().mkpath(root_ + "/Windows/Start Menu/Programs");
    QDir().mkpath(root_ + "/Windows/Help");
    qputenv("CVN_HANDHELD_DEVICE", root_.toLocal8Bit());
    Switch(QString("os %1").arg(osMajorVersion));
}

// Disconnects while the variable still names the folder, then takes the variable away.
TDockedHandheld::~TDockedHandheld() {
    RapiDisconnect();
    qunsetenv("CVN_HANDHELD_DEVICE");
}

// No separator is added, so the path must begin with a backslash: "\Windows\Help" becomes the root
// plus "/Windows/Help".
QString TDockedHandheld::Local(const QString& devicePath) const {
    return root_ + QString(devicePath).replace('\\', '/');
}

// A missing file and an empty one both give an empty array; Exists tells them apart.
QByteArray TDockedHandheld::Read(const QString& devicePath) const {
    QFile file(Local(devicePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TDockedHandheld::Write(const QString& devicePath, const QByteArray& contents) const {
    const QString path = Local(devicePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("Cannot write the handheld");
    file.write(contents);
}

bool TDockedHandheld::Exists(const QString& devicePath) const {
    return QFileInfo::exists(Local(devicePath));
}

// Lines are added, and for switches with a number the double takes the first match. After the
// constructor's "os 5", a further "os 7" has no effect until ClearSwitches.
void TDockedHandheld::Switch(const QString& line) const {
    QFile file(root_ + "/.link");
    if (file.open(QIODevice::Append)) file.write((line + "\n").toUtf8());
}

void TDockedHandheld::ClearSwitches() const {
    QFile::remove(root_ + "/.link");
}

// The double only checks that the library file exists, so its contents don't matter. The empty
// entry creates the home folder itself.
void TDockedHandheld::InstallLibrary(bool windowsMobile5) const {
    for (const char* folder : {"", "\\Maps", "\\Trks", "\\Temp", "\\Help"}) QDir().mkpath(Local(Home + folder));
    Write(Home + (windowsMobile5 ? "\\CvnRapiWM5.dll" : "\\CvnRapi.dll"), "library");
}
