/*
 * Starts, closes and restarts the main window for the journey tests and runs commands and the
 * probe tool for them.
 */
#include "support/app/journey.h"

#include <QJsonArray>
#include <QTest>

#include "app/startup.h"
#include "platform/settings.h"
#include "platform/user_folders.h"

void Journey::Start() {
    PrepareProgram({GetExecutableFolder() + "Corvane45"});
    window_ = std::make_unique<TCorvane45Main>();
    window_->Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    Settle();
}

void Journey::Quit() {
    if (window_) window_->close();
    window_.reset();
    Settle();
}

void Journey::Restart() {
    Quit();
    // Comes after Quit, so that whatever closing saved is read again, as in a new process.
    Settings::Reload();
    Start();
}

void Journey::Run(const QString& commandId) {
    // Refreshed first, as the check below relies on up-to-date visibility and enabling.
    App().Commands.Refresh();
    const TCommand* command = App().Commands.Find(commandId);
    ASSERT_TRUE(command && command->isVisible() && command->isEnabled()) << qPrintable(commandId) << " is not offered";
    App().Commands.Run(commandId);
    Settle();
}

QJsonArray Probe(const QStringList& arguments, const QByteArray& input) {
    // Trimming removes the last newline, which would otherwise become a trailing comma and make
    // the array invalid.
    const QByteArray lines = RunTool(GetExecutableFolder() + "cvn-probe", arguments, input).trimmed();
    return QJsonDocument::fromJson('[' + QByteArray(lines).replace('\n', ',') + ']').array();
}
