#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDevice>
#include <QJsonDocument>
#include <QWidget>

#include <chrono>
#include <functional>

// Every test starts in an empty HOME with no settings; the test program's main sees to that.

/// A path below this test's HOME.
QString HomePath(const QString& name = {});
/// Writes a file below this test's HOME and gives its path.
QString WriteHomeFile(const QString& name, const QByteArray& contents);

/// A path below the folder of real sample files: `CVN_SAMPLES`, or the project's own `tests/samples`. The test fails
/// when that file is missing.
QString SamplePath(const QString& name);
bool HaveSamples();
QString SamplesFolderPath();
QJsonDocument ReadSampleJson(const QString& name);

/// A test that reads the sample files fails, naming the folder, when they are not there.
#define REQUIRE_SAMPLES() \
    ASSERT_TRUE(HaveSamples()) << "The folder of sample files " << qPrintable(SamplesFolderPath()) << " is missing."

/// Runs a tool that serves as a yardstick and gives what it printed. The test fails when the tool does.
QByteArray RunTool(const QString& program, const QStringList& arguments, const QByteArray& input = {});

/// Handles events until `condition` holds. The limit only keeps a failing test from hanging.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit = std::chrono::seconds(30));
/// Handles the events that are waiting, deferred deletions included.
void Settle();

/// Grabs the widget, and saves the picture as `name`.png when `CVN_SCREENSHOTS` names a folder.
QImage Screenshot(QWidget& widget, const QString& name);

/// The descendant of that object name. Throws when there is none.
template <class T>
T& Child(const QObject& parent, const QString& objectName) {
    T* child = parent.findChild<T*>(objectName);
    if (!child) throw std::runtime_error("No child named " + objectName.toStdString());
    return *child;
}

/// Triggers the action or clicks the button of that object name. The test fails when it is disabled.
void Press(const QObject& parent, const QString& objectName);

/// The names that a file dialog, shown on `folder`, lists there.
QStringList ListedFiles(QDialog& dialog, const QString& folder);

/// While one exists, a write that would make any file larger than `bytes` fails, as on a full disk.
class TFullDisk {
public:
    explicit TFullDisk(qint64 bytes = 0);
    ~TFullDisk();

private:
    quint64 previousLimit_;
};

/// While one exists, no file can be made, replaced or removed in `folder` by this thread, even when it runs as root.
class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const QString& folder);
    ~TReadOnlyFolder();

private:
    QString folder_;
    QFileDevice::Permissions previous_;
    bool overrode_;
};

void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);
