/*
 * Builds a tabbed window over one shared TGpsReceiver, and a small second window that holds just a
 * fix panel. The constructor builds the four pages in tab order, and each page fills its controls
 * from the receiver and its settings and refreshes them on signals. Commands go the other way,
 * from a button or list to the receiver or its driver. Transfers go through RunTransfer, which
 * installs the driver's questions, starts the work, then waits in a transfer window or leaves it
 * to run in the background. The receiver is held by reference, so it must outlive both windows.
 */
#include "gps/ui/gps_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "gps/drivers/data_logger.h"
#include "gps/ui/comm_settings_dialog.h"
#include "gps/ui/instruments/dials.h"
#include "gps/ui/instruments/live_panels.h"
#include "gps/ui/transfer_dialogs.h"
#include "mapview/display_settings.h"
#include "platform/format.h"
#include "platform/user_folders.h"

namespace {

// The values are tab indexes and must follow the order of the addTab calls in the constructor:
// position is 0, model is 1. The two later pages need no name, as nothing here jumps to them.
enum Page { PositionPage, ModelPage };

constexpr int MonitorLines = 500;

/// A transfer that runs without the transfer window: a failure is told when it comes. False for one that has ended
/// at once without success.
bool FollowInBackground(TGpsTransfer& transfer) {
    // Still running, so the outcome is not known yet and has to be awaited through OnEnd.
    if (transfer.IsRunning()) {
        // The watcher is both a child of the transfer and the context of the connection. If the
        // transfer is destroyed first, a queued call is dropped along with the watcher, so the
        // captured reference is not used after its end.
        auto* watch = new QObject(&transfer);
        // Queued: the driver ends it in the midst of its packets, where no message box may wait for the user.
        QObject::connect(
            &transfer, &TGpsTransfer::OnEnd, watch,
            [watch, &transfer](TransferState state) {
                // Deleting the watcher ends the connection. Without this, a later transfer on the
                // same object would be reported once more for each earlier one.
                watch->deleteLater();
                if (state == TransferState::Failed) ShowErrorBox(transfer.StatusText());
            },
            Qt::QueuedConnection);
        // True means no more than that the transfer has begun; a later failure reaches the user
        // through the watcher, not the caller.
        return true;
    }
    // A transfer can fail inside the start call itself, before anything was connected to OnEnd, so
    // its state is read here directly.
    if (transfer.State() == TransferState::Failed) ShowErrorBox(transfer.StatusText());
    return transfer.State() == TransferState::Done;
}

}  // namespace

TCvnGPSForm::TCvnGPSForm(TGpsReceiver& receiver, QWidget* parent)
    : TToolWindow(parent, "GPSForm", Translate("Gps.Title", "GPS")),
      receiver_(receiver),
      pages_(Make<QTabWidget>(this, "Pages")) {
    // The builders use receiver_, which is set in the initialiser list. This page and the next
    // must stay first and second, because the Show methods select them by the Page values.
    pages_->addTab(BuildPositionPage(), Translate("Gps.Position", "Position"));
    pages_->addTab(BuildModelPage(), Translate("Gps.ModelPage", "Model"));
    pages_->addTab(BuildDisplayPage(), Translate("Gps.DisplayPage", "Display"));
    pages_->addTab(BuildDataPage(), Translate("Gps.DataPage", "Data"));
    auto* connection = MakePlainLabel(this, "ConnectionLabel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addWidget(connection);

    // Called once by hand to fill the label, then again on each change, as the signal does not
    // tell the state that already holds.
    const auto showConnection = [this, connection] { connection->setText(receiver_.ConnectionText()); };
    showConnection();
    connect(&receiver, &TGpsReceiver::OnConnectionChanged, this, showConnection);
    // Queued, so the receiver code that emits the message returns before the box starts its own
    // event loop.
    connect(
        &receiver, &TGpsReceiver::OnMessage, this,
        [](const QString& text, MessageKind kind) { ShowMessageBox(text, kind); }, Qt::QueuedConnection);
}

void TCvnGPSForm::ShowPositionPage() {
    pages_->setCurrentIndex(PositionPage);
    Present();
}

void TCvnGPSForm::ShowModelPage() {
    pages_->setCurrentIndex(ModelPage);
    Present();
}

bool TCvnGPSForm::RunTransfer(const std::function<void(TCvnGPS&)>& start) {
    // A guarded pointer, because what `start` sets off may destroy the driver. It turns null then,
    // and is tested again before each later use.
    const QPointer<TCvnGPS> driver = &receiver_.Driver();
    // One transfer at a time. Leaving before the callbacks are replaced also keeps those of the
    // running transfer in place.
    if (driver->Transfer().IsRunning()) return false;
    // The driver may ask for a route number before the transfer begins, or later, from the midst of its packets
    // once the receiver has told what it can do. The receiver stays busy while a question is up, so that no other
    // model frees the driver that waits for the answer.
    const TGpsReceiver::TCommand busy(receiver_);
    // The callbacks stay on the driver after this method returns, and a background transfer may
    // call them then. They capture the receiver and not the window, so they do not depend on the
    // window still being there.
    TGpsReceiver& receiver = receiver_;
    driver->AskRouteNumber = [&receiver](const TRouteNumberRequest& request) {
        const TGpsReceiver::TCommand asking(receiver);
        TGarRouteNoDlg dialog(request, QApplication::activeWindow());
        // Cancelling the dialog gives the driver an empty optional, which is distinct from any
        // route number.
        return dialog.Execute() ? std::optional(dialog.RouteNumber()) : std::nullopt;
    };
    driver->AskToRetry = [&receiver](const QString& question) {
        const TGpsReceiver::TCommand asking(receiver);
        return ShowMessageBox(question, MessageKind::Error, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    // Comes before `start`, since the state read further down has to be the outcome of this run
    // and not of an earlier one.
    driver->Transfer().Reset();
    try {
        start(*driver);
    } catch (...) {
        // `start` may throw after the transfer has begun. It is cancelled so that it does not stay
        // running, which would make the check at the top refuse the next one; the error then goes
        // on to the caller.
        if (driver) driver->Transfer().Cancel();
        throw;
    }
    // With the driver gone, its transfer is gone too, so there is nothing left to follow or show.
    if (!driver) return false;
    if (!driver->ShowsTransferWindow()) return FollowInBackground(driver->Transfer());
    // Execute holds the caller here until the window closes, and `busy` lives for all that time.
    // In the background case above, `busy` ends as soon as this method returns.
    return TXferStatDlg(driver->Transfer(), QApplication::activeWindow()).Execute();
}

QWidget* TCvnGPSForm::BuildPositionPage() {
    auto* page = Make<QWidget>(this, "PositionPage");
    auto* sky = Make<TSkyView>(page, "SkyView");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Make<TFixPanel>(page, "FixPanel", receiver_, TFixPanel::Detail::All));
    layout->addWidget(sky, 1);
    // The sky view itself is the followed widget, so the satellites are fetched while this tab is
    // showing, and once more each time it is shown.
    FollowReceiver(*sky, receiver_, [this, sky] { sky->SetSatellites(receiver_.Satellites()); });
    return page;
}

QWidget* TCvnGPSForm::BuildModelPage() {
    auto* page = Make<QWidget>(this, "ModelPage");
    auto* models = Make<QComboBox>(page, "ModelComboBox");
    auto* info = MakePlainLabel(page, "InfoLabel");
    auto* downloadAll = MakeButton(page, "DownloadAllButton", Translate("Gps.DownloadAll", "Download All Data"),
                                   [this] { emit OnDownloadAll(); });
    auto* test = MakeButton(page, "TestButton", Translate("Gps.Test", "&Test"), [this] { TestConnection(); });
    auto* form = new QFormLayout(page);
    // A row of several controls cannot take the label's buddy itself, so the label names the list.
    auto* modelLabel = Make<QLabel>(page, "ModelLabel", Translate("Gps.Model", "&Receiver:"));
    modelLabel->setBuddy(models);
    form->addRow(modelLabel, RowOf({models, test}));
    form->addRow(info);
    form->addRow(downloadAll);
    form->addRow(BuildPortGroup(page));
    form->addRow(BuildDgpsGroup(page));

    // Refills the whole list from the receiver. Each entry carries the model's number as its data,
    // so the selection is found by number and not by position; a number that is not in the list
    // leaves nothing selected.
    const auto showModel = [=, this] {
        models->clear();
        for (const TReceiverModel& model : receiver_.Models.All()) models->addItem(model.Name, model.Number);
        models->setCurrentIndex(models->findData(receiver_.Model().Number));
        // Without a data logger the whole row goes, not just the button, so no gap is left in the
        // form.
        form->setRowVisible(downloadAll, receiver_.Logger() != nullptr);
    };
    const auto showInfo = [=, this] {
        info->setText(receiver_.Driver().InfoText());
        // An empty text would still take up a row, so the row is hidden with it.
        form->setRowVisible(info, !info->text().isEmpty());
    };
    showModel();
    showInfo();
    // Queued, so that a change made from the list's own handler does not clear and refill the list
    // while that handler is still running.
    connect(&receiver_, &TGpsReceiver::OnModelChanged, this, showModel, Qt::QueuedConnection);
    connect(&receiver_, &TGpsReceiver::OnConnectionChanged, this, showInfo);
    // `activated` comes from the user's choice alone. The calls in showModel that set the index do
    // not raise it, so refilling the list cannot apply a model again.
    connect(models, &QComboBox::activated, this, [=, this] {
        // A refused choice leaves the list on the model in use.
        if (!ReportErrors([&] { receiver_.ApplyModel(models->currentData().toInt()); })) showModel();
    });
    return page;
}

void TCvnGPSForm::TestConnection() {
    using namespace std::chrono_literals;
    // A data logger is read through its maker's kit, not over the port: the test asks the kit for the device.
    if (TCvnDataLogger* logger = receiver_.Logger()) {
        // The hourglass lives inside the lambda, so the normal cursor is back before either the
        // error or the success message appears.
        if (!ReportErrors([logger] {
                const THourglass hourglass;
                logger->CheckDevice();
            })) {
            return;
        }
        ShowMessageBox(Translate("Gps.TestPassed", "The receiver answers."), MessageKind::Information);
        return;
    }
    // The test runs in the transfer window, which shows it, lets the user end it and keeps the receiver from being
    // changed meanwhile. One that failed has told why; one that the user ended needs no word.
    bool asks = false;
    // `asks` records whether the driver really began a test. It stays false when RunTransfer
    // refuses because another transfer is running, and the check then falls back on the data heard
    // lately.
    const bool answered = RunTransfer([&asks](TCvnGPS& driver) { asks = driver.StartProtocolTest(); });
    if (asks && !answered) return;
    // Only an answer to the test, or data that came in lately, shows that a receiver is there: an open driver proves
    // nothing.
    const TCvnGPS& driver = receiver_.Driver();
    // What came in before a serial port closed proves nothing of what is there now.
    const bool portOpen = !receiver_.Model().UsesSerialPort || (driver.Comm() && driver.Comm()->IsOpen());
    // Past the return above, `asks` implies that the test succeeded. Otherwise recent data
    // decides: with the port open, a sentence 3 seconds old passes, while one 8 seconds old goes
    // on to the warnings below.
    if (asks || (portOpen && driver.HasHeardReceiver() && driver.TimeSinceLastSentence() <= 5s)) {
        ShowMessageBox(Translate("Gps.TestPassed", "The receiver answers."), MessageKind::Information);
    } else if (receiver_.Model().UsesSerialPort && driver.Comm() && driver.Comm()->IsOpen()) {
        // The port is open but quiet, so the advice is about cable, port and baud rate. A closed
        // port, or a model without one, gets the message that no device was found.
        ShowMessageBox(Translate("Gps.TestSilent",
                                 "Nothing has been received from the receiver for a while.\r\n\r\n"
                                 "Check its cable, its port and its baud rate."),
                       MessageKind::Warning);
    } else {
        ShowMessageBox(Format(Translate("Device.NoneFound", "No %s was found.\r\n\r\nConnect it and try again."),
                              receiver_.Model().Name),
                       MessageKind::Warning);
    }
}

QWidget* TCvnGPSForm::BuildPortGroup(QWidget* page) {
    auto* group = Make<QGroupBox>(page, "PortGroup", Translate("Gps.Input", "Input"));
    auto* settings = MakePlainLabel(group, "PortLabel");
    auto* change = MakeButton(group, "ChangePortButton", Translate("Port.Change", "Change &Port..."), [this] {
        // A cancelled dialog gives an empty optional and the port stays as it was. The dialog
        // starts from the stored setting, which is kept as text.
        if (const auto chosen = EditCommSettings(this, StringToCommSettings(GpsPortSettings.Get()))) {
            ReportErrors([&] { receiver_.SetPortSettings(*chosen); });
        }
    });
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(RowOf({settings, change}));
    // Captures by reference and so may be used only while this method runs; the callback it hands
    // to the box captures `this` alone and can outlive it.
    const auto addSwitch = [&](const QString& name, const QString& caption, const TSetting<bool>& setting) {
        layout->addWidget(MakeSettingBox(group, name, caption, setting, [this] { receiver_.ApplySettings(); }));
    };
    addSwitch("AutoDetectCheckBox", Translate("Gps.AutoDetect", "&Find the port and baud rate automatically"),
              GpsAutoDetect);
    addSwitch("AnyTalkerCheckBox", Translate("Gps.AnyTalker", "Accept any &talker, not only GP"), GpsAnyTalker);
    addSwitch("ChecksumCheckBox", Translate("Gps.Checksum", "Require chec&ksums"), GpsEnforceChecksum);
    addSwitch("AisLocationCheckBox", Translate("Gps.AisLocation", "Use the position from the &AIS receiver"),
              GpsUseAisLocation);

    const auto refresh = [=, this] {
        settings->setText(GpsPortSettings.Get());
        // The port can be changed only for models that use a serial one.
        change->setEnabled(receiver_.Model().UsesSerialPort);
    };
    refresh();
    connect(&receiver_, &TGpsReceiver::OnConnectionChanged, this, refresh);
    return group;
}

QWidget* TCvnGPSForm::BuildDgpsGroup(QWidget* page) {
    TDgpsClient& dgps = receiver_.Dgps();
    auto* group = Make<QGroupBox>(page, "DgpsGroup", Translate("G03930", "DGPS-IP"));
    auto* status = MakePlainLabel(group, "DgpsLabel");
    // The click and the caption both go by IsWanted, so the button does what it says. The caption
    // is empty until the first refresh below.
    auto* button =
        MakeButton(group, "DgpsButton", {}, [&dgps] { dgps.IsWanted() ? dgps.Disconnect() : dgps.Connect(); });
    group->setLayout(RowOf({status, button}));
    const auto refresh = [=, &dgps] {
        status->setText(dgps.StatusText());
        button->setText(dgps.IsWanted() ? Translate("Dgps.Disconnect", "Dis&connect")
                                        : Translate("Dgps.Connect", "&Connect"));
    };
    refresh();
    connect(&dgps, &TDgpsClient::OnStatusChanged, this, refresh);
    return group;
}

QWidget* TCvnGPSForm::BuildDisplayPage() {
    auto* page = Make<QWidget>(this, "DisplayPage");
    auto* form = new QFormLayout(page);
    // One handler serves all the controls of the page: the signal does not say which setting
    // changed, so its receivers have to read them again.
    const auto changed = [this] { emit OnDisplayChanged(); };
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(
        MakeSettingBox(page, "VectorCheckBox", Translate("Gps.Vector", "Course &vector"), CourseVectorEnabled, changed),
        MakeSettingSpin(page, "VectorSpinEdit", CourseVectorSeconds, 1, 86400, ' ' + Translate("G03740", "Sec."),
                        changed));
    form->addRow(MakeSettingBox(page, "ProjectionCheckBox", Translate("Gps.Projection", "Course Projection"),
                                CourseProjectionEnabled, changed),
                 MakeSettingColor(page, "ProjectionColorButton", CourseProjectionColor, changed));
    form->addRow(MakeSettingBox(page, "CourseAheadCheckBox",
                                Translate("Gps.CourseAhead", "Look &ahead along the course"), CourseAhead, changed));
    form->addRow(Translate("Gps.Icon", "Position icon:"),
                 MakeSettingIcon(page, "IconButton", Translate("Gps.IconButton", "Display..."), PositionIconFile,
                                 ChooseIcon, changed));
    return page;
}

QWidget* TCvnGPSForm::BuildDataPage() {
    auto* page = Make<QWidget>(this, "DataPage");
    auto* monitor = Make<QPlainTextEdit>(page, "Monitor");
    monitor->setReadOnly(true);
    monitor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The oldest lines drop off the top beyond this count, so a window left open for days does not
    // keep growing.
    monitor->setMaximumBlockCount(MonitorLines);
    monitor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* logName = MakePlainLabel(page, "LogLabel");
    auto* logButton = MakeButton(page, "LogButton", {}, [this] { ToggleLog(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(monitor);
    layout->addLayout(RowOf({logName, logButton}));

    const auto addLine = [monitor](const QString& line) {
        // Lines that arrive while the page is hidden are dropped, not stored, so the monitor has
        // gaps for the times it was out of sight.
        if (monitor->isVisible()) monitor->appendPlainText(line);
    };
    connect(&receiver_, &TGpsReceiver::OnRecLog, this, addLine);
    // Latin-1 gives one character for each byte, so bytes that are not valid text still appear and
    // cannot make the conversion fail.
    connect(&receiver_, &TFixSource::OnRecReceived, this,
            [addLine](const QByteArray& line) { addLine(QString::fromLatin1(line)); });
    // An empty file name stands for no log, and decides the caption in the same way as it decides
    // the action in ToggleLog.
    const auto showLog = [=, this] {
        logName->setText(receiver_.LogFileName());
        logButton->setText(logName->text().isEmpty() ? Translate("Gps.StartLog", "&Log to File...")
                                                     : Translate("Gps.StopLog", "Stop &Logging"));
    };
    // Connected after the button was made with its ToggleLog handler. Qt calls slots in the order
    // of connection, so the name is read after the toggle has changed it.
    connect(logButton, &QPushButton::clicked, this, showLog);
    FollowReceiver(*page, receiver_, showLog);
    return page;
}

void TCvnGPSForm::ToggleLog() {
    // A log is open, so the click closes it; an empty name is how the receiver is told to stop.
    if (!receiver_.LogFileName().isEmpty()) return receiver_.SetLogFileName({});
    const auto file = ChooseFileToSave(this, {Translate("Gps.LogTitle", "Protocol Log"),
                                              {Translate("Gps.LogFilter", "Log files (*.log)")},
                                              GetMyDocumentsFolder() + "gps.log"});
    // A cancelled dialog gives no file, and logging stays off.
    if (file) receiver_.SetLogFileName(file->Path);
}

TBriefGPSForm::TBriefGPSForm(const TGpsReceiver& receiver, QWidget* parent)
    : TToolWindow(parent, "BriefGPSForm", Translate("Gps.BriefTitle", "Brief GPS")) {
    // Detail::Position leaves out the readouts that ask for Detail::All, such as the dilution, and
    // gives the panel two columns instead of three.
    setLayout(RowOf({Make<TFixPanel>(this, "FixPanel", receiver, TFixPanel::Detail::Position)}));
}
