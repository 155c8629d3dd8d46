/*
 * Lets one process hold the instance lock and answer the requests that others send over the notify
 * channel. A process that fails to claim the lock can pass its files on. The holder queues
 * whatever arrives while it has no window, and Serve replays the queue in order of arrival.
 */
#include "app/instance.h"

#include <thread>

#include "app/main_window.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "platform/stored_text.h"

using namespace std::chrono_literals;

namespace {

/// What a request to come to the front must carry.
const QByteArray InstanceId = "1";

void BringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
}

}  // namespace

QStringList FilesOf(const QStringList& arguments) {
    QStringList files;
    // Switches drop out unless they happen to name a file; a relative path is resolved against
    // this process's current folder.
    for (const QString& argument : arguments.mid(1)) {
        if (const QFileInfo file(argument); file.isFile()) files << file.absoluteFilePath();
    }
    return files;
}

bool TRunningInstance::Claim() {
    if (!lock_.TryAcquire()) return false;
    // Listening starts only with the lock held, so a process that failed to get it does not
    // listen.
    channel_.Listen();
    QObject::connect(&channel_, &TRequestChannel::Received, [this](int request, const QByteArray& data) {
        ReportErrors([&] { HandleNotifyMessage(static_cast<InstanceRequest>(request), data); });
    });
    return true;
}

bool TRunningInstance::ClaimWhenFree() {
    // At most 600 tries, 200 ms apart.
    for (auto waited = 0ms; waited < 2min; waited += 200ms) {
        if (Claim()) return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

bool TRunningInstance::HandOffCommandLine(const QStringList& arguments) {
    // The executable's path goes first because the receiver's FilesOf skips the first line, and
    // HandleRemoteCommandLine compares it when it is the only one.
    const QStringList lines = QStringList{QCoreApplication::applicationFilePath()} + FilesOf(arguments);
    return TRequestChannel::Send(NotifyChannelName, static_cast<int>(InstanceRequest::CommandLine),
                                 (lines.join("\r\n") + "\r\n").toUtf8());
}

void TRunningInstance::Serve(TCorvane45Main& window) {
    window_ = &window;
    QObject::connect(&window.App(), &AppContext::Closing, &channel_, [this] { window_ = nullptr; });
    // The queue is emptied before the loop, so a request queued while another is handled cannot
    // disturb the iteration.
    for (const auto& [request, data] : std::exchange(early_, {})) HandleNotifyMessage(request, data);
}

void TRunningInstance::HandleNotifyMessage(InstanceRequest request, const QByteArray& data) {
    if (!window_) {
        early_.emplace_back(request, data);
    } else if (request == InstanceRequest::ReloadMapLibrary) {
        // A modal window, such as a chooser of maps, may hold records of the library that a reload frees.
        window_->RunCommandWhenFree("ReloadMapLibrary");
    } else if (request == InstanceRequest::BringToFront) {
        if (data == InstanceId) BringToFront(*window_);
    } else if (request == InstanceRequest::CommandLine) {
        BringToFront(*window_);
        HandleRemoteCommandLine(SplitLines(QString::fromUtf8(data)));
    } else {
        // RefreshDisplays and any number without a branch of its own end here.
        emit window_->App().SettingsChanged();
    }
}

void TRunningInstance::HandleRemoteCommandLine(const QStringList& lines) {
    if (lines.size() == 1 && lines.front() != QCoreApplication::applicationFilePath()) {
        ShowWarningBox(Translate("G00237",
                                 "Cannot start application while another version of Corvane is running.\n\nYou must "
                                 "terminate the current Corvane application before starting the new application."));
    } else {
        window_->OpenFiles(FilesOf(lines));
    }
}
