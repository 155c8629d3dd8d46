/*
 * Gives tests controlled surroundings and drives Qt from them. UseEmptyHome points the environment
 * at a new temporary folder, and the file helpers work there or in the samples folder. WaitUntil
 * and Settle run the event loop; Screenshot and ListedFiles use them to let a widget come to rest
 * before they look at it. The guard types at the end make file operations fail while they exist,
 * by changing limits or permissions that their destructors put back.
 */
#include "support/test_support.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/environment.h"

namespace {

QString SamplesFolder() {
    return QDir::cleanPath(qEnvironmentVariable("CVN_SAMPLES", QStringLiteral(QT_TESTCASE_SOURCEDIR "/samples")));
}

rlim_t ExchangeFileSizeLimit(rlim_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes. The hard one is written back as it was read, which is what lets
    // an ordinary user raise the soft limit again afterwards.
    const rlim_t previous = std::exchange(limit.rlim_cur, bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    return previous;
}

/// Root passes over the folders' permissions by this capability; gives whether this thread had it in effect.
bool ExchangeDacOverride(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    constexpr std::uint32_t override = 1u << CAP_DAC_OVERRIDE;
    const bool had = data[0].effective & override;
    // Only the effective set is touched. The capability stays in the permitted set, so a later
    // call can switch it on again.
    data[0].effective = on ? data[0].effective | override : data[0].effective & ~override;
    syscall(SYS_capset, &header, data);
    return had;
}

}  // namespace

void UseEmptyHome() {
    static std::unique_ptr<QTemporaryDir> home;
    // The new folder is made before the old one is deleted, so the path differs from the one
    // before.
    home = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/cvn-home-XXXXXX");
    qputenv("HOME", QFile::encodeName(home->path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home->path()));
    // With these unset, the standard folders fall back to their places below HOME.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) qunsetenv(name);
    // The shared data folder is the last of the system's data folders; one inside the home keeps the tests off the
    // system's own and lets them write there without being root.
    static const QByteArray systemData = qEnvironmentVariableIsEmpty("XDG_DATA_DIRS")
                                             ? QByteArray("/usr/local/share:/usr/share")
                                             : qgetenv("XDG_DATA_DIRS");
    // systemData is static and so taken on the first call, before this line changes the variable.
    // Read afresh each time, it would gather the folders of earlier homes.
    qputenv("XDG_DATA_DIRS", systemData + ':' + QFile::encodeName(home->path()) + "/common");
    // Comes after the environment is set, so that the settings are read with the new home in
    // place.
    Settings::Reload();
    SetAppProfile(nullptr);
    SetDisplayMode(DisplayMode::Day);
}

QString HomePath(const QString& name) {
    return QDir::homePath() + '/' + name;
}

QString WriteHomeFile(const QString& name, const QByteArray& contents) {
    SaveFile(HomePath(name), contents);
    return HomePath(name);
}

QString SamplePath(const QString& name) {
    const QString path = SamplesFolder() + '/' + name;
    // Marks the test as failed but does not stop it; the path is returned all the same.
    if (!QFileInfo::exists(path)) ADD_FAILURE() << "The sample file " << qPrintable(path) << " is missing.";
    return path;
}

bool HaveSamples() {
    return QFileInfo(SamplesFolder()).isDir();
}

QString SamplesFolderPath() {
    return SamplesFolder();
}

QJsonDocument ReadSampleJson(const QString& name) {
    return QJsonDocument::fromJson(ReadWholeFile(SamplePath(name)));
}

QByteArray RunTool(const QString& program, const QStringList& arguments, const QByteArray& input) {
    QProcess tool;
    tool.start(program, arguments);
    tool.write(input);
    // A tool that reads its input to the end would otherwise wait for more, and the wait below has
    // no time limit.
    tool.closeWriteChannel();
    const bool succeeded =
        tool.waitForFinished(-1) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    EXPECT_TRUE(succeeded) << qPrintable(program) << " failed: " << tool.readAllStandardError().constData();
    return tool.readAllStandardOutput();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    QTimer wakeUp;
    // The loop below sleeps until an event comes. This timer wakes it every 5 ms, so that a
    // condition that changes without an event, such as a file appearing, and the deadline are both
    // noticed.
    wakeUp.start(5);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        // A wait inside a posted event (a dialog answered by a script) is not woken by events that were posted before
        // that event was delivered, so they are sent here by hand.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void Settle() {
    // What one round posts, such as a layout and then its repaint, is handled in the next.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        // processEvents may leave objects given to deleteLater alive, so their deletion is sent
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QImage Screenshot(QWidget& widget, const QString& name) {
    Settle();
    const QImage picture = widget.grab().toImage();
    if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty()) {
        ForceFolders(folder);
        picture.save(folder + '/' + name + ".png");
    }
    return picture;
}

void Press(const QObject& parent, const QString& objectName) {
    // An action takes precedence over a button of the same name. With neither, Child throws. A
    // failed assertion leaves only this function, and the calling test goes on unless it checks
    // for that.
    if (auto* action = parent.findChild<QAction*>(objectName)) {
        ASSERT_TRUE(action->isEnabled()) << qPrintable(objectName) << " is disabled";
        action->trigger();
    } else {
        auto& button = Child<QAbstractButton>(parent, objectName);
        ASSERT_TRUE(button.isEnabled()) << qPrintable(objectName) << " is disabled";
        button.click();
    }
}

TFullDisk::TFullDisk(qint64 bytes) : previousLimit_(ExchangeFileSizeLimit(bytes)) {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test can handle. The limit holds for the whole
    // process, not just this thread.
    std::signal(SIGXFSZ, SIG_IGN);
}

TFullDisk::~TFullDisk() {
    ExchangeFileSizeLimit(previousLimit_);
}

TReadOnlyFolder::TReadOnlyFolder(const QString& folder)
    : folder_(folder), previous_(QFile::permissions(folder)), overrode_(ExchangeDacOverride(false)) {
    // The old permissions were read in the initialisers, before this changes them. The capability
    // had to go as well, since root could write here whatever the permissions say.
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

TReadOnlyFolder::~TReadOnlyFolder() {
    QFile::setPermissions(folder_, previous_);
    // Capabilities belong to a thread, so the guard must be destroyed on the thread that made it.
    ExchangeDacOverride(overrode_);
}

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Shows the first 400 bytes. Those that are not plain text appear as percent codes, so 0x81 prints
// as %81.
void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.left(400).toPercentEncoding(" $*,.:/<>=").constData() << '"';
}

QStringList ListedFiles(QDialog& dialog, const QString& folder) {
    // The cast is not checked: the dialog must be a QFileDialog, and one drawn by Qt itself, since
    // the list view is looked up among its children.
    auto& files = static_cast<QFileDialog&>(dialog);
    files.setDirectory(folder);
    const auto& view = Child<QListView>(files, "listView");
    const auto names = [&] {
        QStringList shown;
        const QModelIndex root = view.rootIndex();
        for (int row = 0; row < view.model()->rowCount(root); ++row) {
            shown << view.model()->index(row, 0, root).data().toString();
        }
        return shown;
    };
    (void)WaitUntil([&] { return !names().isEmpty(); });
    // The rows may come in several batches, so the events still waiting are handled before the
    // final reading. For an empty folder the wait above runs to its full limit, and the list is
    // empty.
    Settle();
    return names();
}
