/*
 * Runs one upload of IMG maps to a Garmin receiver. Execute opens the link, fills the window, runs
 * it modally and closes the link again. The tick boxes drive the total size, which accept compares
 * with the receiver's memory before it calls Send. Send works in steps: optional erase and
 * reconnect, collecting the files, then the transfer. It keeps the window alive by processing
 * events between them, so user input can arrive in the middle of a run.
 */
#include "vector/ui/img_upload_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "platform/paths.h"

namespace {

enum Column { NameColumn, FileColumn, SizeColumn };

constexpr int UploadHelpContext = 6050;

}  // namespace

// The link is opened before the window exists, because Fill reads the receiver's version, number
// and memory from it. The window holds only a reference to the link, which therefore must outlive
// it. Without a connection nothing is shown and the result is false.
bool TFormGarminMapUpload::Execute(QWidget* parent, const TGUploadList& list, const QString& mapSet,
                                   const QString& linkKind, const QString& port) {
    // The comparison is exact: any other link kind counts as serial and uses the given port.
    const bool usb = linkKind == "USB";
    // The whole device name: ttyS0 and ttyUSB0 are two ports.
    const QString portName = usb ? QString("USB") : port;
    TGarminUploadLink link;
    if (!link.ConnectReceiver(usb, portName)) return false;
    TFormGarminMapUpload window(parent, link, usb, portName);
    window.Fill(list, mapSet);
    window.exec();
    link.DisconnectReceiver();
    return window.Uploaded();
}

TFormGarminMapUpload::TFormGarminMapUpload(QWidget* parent, TGarminUploadLink& link, bool usb, const QString& port)
    : TDialog(parent, "GarminMapUpload", Translate("GARMIN-10310", "Garmin Map Upload")),
      link_(link),
      usb_(usb),
      port_(port) {
    setMinimumSize(262, 342);
    device_ = Make<QLabel>(this, "DeviceText");
    Body()->addWidget(device_);
    list_ = Make<QTreeWidget>(this, "UploadList");
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels(
        {Translate("GARMIN-01010", "Name"), Translate("GARMIN-01020", "File Name"), Translate("GARMIN-10120", "Size")});
    list_->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight);
    list_->header()->setSectionResizeMode(FileColumn, QHeaderView::Stretch);
    // itemChanged also fires for a tick, which is how the total follows the user's choice.
    connect(list_, &QTreeWidget::itemChanged, this, [this] { UpdateTotal(); });
    Body()->addWidget(list_);
    total_ = Make<QLabel>(this, "TotalText");
    availableText_ = Make<QLabel>(this, "AvailableText");
    Body()->addWidget(total_);
    Body()->addWidget(availableText_);
    QFormLayout* form = AddForm();
    mapSet_ = Make<QLineEdit>(this, "MapSetEdit");
    mapSet_->setToolTip(Translate("GARMIN-10290", "Enter the map region name (optional)."));
    form->addRow(Translate("GARMIN-10280", "Map Region") + ":", mapSet_);
    eraseFirst_ = Make<QCheckBox>(this, "EraseFirstBox", Translate("GARMIN-10160", "Delete Device Maps First"));
    eraseFirst_->setChecked(true);
    Body()->addWidget(eraseFirst_);
    progressLabel_ = Make<QLabel>(this, "ProgressLabel", Translate("GARMIN-10190", "Upload Progress"));
    progress_ = Make<QProgressBar>(this, "UploadProgress");
    Body()->addWidget(progressLabel_);
    Body()->addWidget(progress_);
    Buttons()->addButton(QDialogButtonBox::Help);
    connect(Buttons(), &QDialogButtonBox::helpRequested, this, [] { ShowHelp(UploadHelpContext); });
    SetHelpContext(*this, UploadHelpContext);
}

void TFormGarminMapUpload::Fill(const TGUploadList& list, const QString& mapSet) {
    device_->setText(Translate("GARMIN-10140", "Device:") + ' ' + link_.ReceiverVersion() + " (" +
                     Translate("GARMIN-10180", "Unit ID") + ' ' + QString::number(link_.ReceiverId()) + ')');
    available_ = link_.ReceiverMemory();
    availableText_->setText(Translate("GARMIN-10150", "Available Size:") + ' ' + UploadSizeText(available_));
    mapSet_->setText(mapSet);
    mapSetName_ = mapSet;
    // Adding rows and setting their ticks would otherwise recount the total for each change; one
    // count after the loop is enough.
    const QSignalBlocker quiet(list_);
    for (const TGUploadItem& item : list) {
        const QFileInfo file(item.FileName);
        // One unreadable file stops the whole fill, so the window never runs with a partial list.
        if (!file.isReadable()) throw EGarminUpload(Translate("G00155", "Cannot read file:") + ' ' + item.FileName);
        auto* row = new QTreeWidgetItem(
            list_, {item.Name, QDir::toNativeSeparators(item.FileName), UploadSizeText(file.size())});
        row->setTextAlignment(SizeColumn, Qt::AlignRight);
        row->setCheckState(NameColumn, Qt::Checked);
        // The visible cells hold text for reading, with native separators and a formatted size.
        // The path as given and the size in bytes are kept as item data, and the total and the
        // upload use those.
        row->setData(NameColumn, Qt::UserRole, item.FileName);
        row->setData(SizeColumn, Qt::UserRole, qint64(file.size()));
    }
    UpdateTotal();
}

// Counts afresh from the rows instead of adding and subtracting, so it cannot drift. Ticked files
// of 1000 and 500 bytes beside an unticked one of 200 give 1500.
void TFormGarminMapUpload::UpdateTotal() {
    totalSize_ = 0;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list_->topLevelItem(i);
        if (row->checkState(NameColumn) == Qt::Checked) totalSize_ += row->data(SizeColumn, Qt::UserRole).toLongLong();
    }
    total_->setText(Translate("GARMIN-10130", "Total Size:") + ' ' + UploadSizeText(totalSize_));
}

void TFormGarminMapUpload::accept() {
    // An exact fit is refused too: 1000 bytes selected with 1000 available stops here, and the
    // window stays open for another choice.
    if (totalSize_ >= available_) {
        ShowErrorBox(
            Translate("GARMIN-10300", "Selected maps are too large for device memory. Select less IMG files."));
        return;
    }
    // The upload lets the window's events run, so a second OK meanwhile would start another inside it.
    QPushButton* ok = Buttons()->button(QDialogButtonBox::Ok);
    if (ok && !ok->isEnabled()) return;
    if (ok) ok->setEnabled(false);
    // Stays false unless Send returns true, so an upload that ends in an exception is not counted
    // as sent.
    bool sent = false;
    ReportErrors([&] { sent = Send(); });
    if (ok) ok->setEnabled(true);
    uploaded_ = sent;
    // After a failure the window stays open with OK enabled again, so the user can change the
    // selection and retry.
    if (sent) {
        ShowInformationBox(Translate("GARMIN-10260", "IMG Map(s) Uploaded."));
        TDialog::accept();
    }
}

/// Each step must succeed before the next; only when every ticked map went does it give true.
bool TFormGarminMapUpload::Send() {
    const THourglass hourglass;
    // Gives false after showing the message, so a failing step can report and leave in one
    // statement.
    const auto fail = [](const QString& step) {
        ShowErrorBox(step + ' ' + Translate("Img.Upload.Failed", "The receiver did not accept it."));
        return false;
    };
    if (eraseFirst_->isChecked()) {
        progressLabel_->setText(Translate("GARMIN-10210", "Deleting Device Maps..."));
        QApplication::processEvents();
        if (!link_.EraseReceiverMaps()) return fail(Translate("GARMIN-10210", "Deleting Device Maps..."));
        ShowMessageBox(Translate("GARMIN-10270", "Please ensure the GPS device is ON."), MessageKind::Warning);
        // After the erase the link is closed and opened again with the same port that Execute
        // used; collecting starts only on the new connection.
        if (!link_.DisconnectReceiver() || !link_.ConnectReceiver(usb_, port_)) {
            return fail(Translate("Img.Upload.Reconnect", "Connecting again..."));
        }
    }
    // The bar counts row indexes here, so three rows give 0 to 2. With one row or none the range
    // is 0 to 0, which Qt shows as a busy bar.
    progress_->setRange(0, std::max(list_->topLevelItemCount() - 1, 0));
    progress_->setValue(0);
    progressLabel_->setText(Translate("GARMIN-10200", "Collecting Upload..."));
    int added = 0;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list_->topLevelItem(i);
        if (row->checkState(NameColumn) != Qt::Checked) continue;
        if (!mapSet_->text().isEmpty()) mapSetName_ = mapSet_->text();
        if (!link_.AddUploadFile(row->data(NameColumn, Qt::UserRole).toString(), mapSetName_)) {
            return fail(row->text(FileColumn));
        }
        ++added;
        progress_->setValue(i);
        QApplication::processEvents();
    }
    // With nothing ticked the window closes through the base class, without the success message,
    // and the result remains false.
    if (added == 0) {
        TDialog::accept();
        return false;
    }
    // From here the bar counts in units of 512 bytes, because it takes only int values while sizes
    // are 64-bit. A total of 1048576 bytes gives a range of 2048, and larger results are capped at
    // INT_MAX.
    progress_->setRange(0, int(std::min<std::int64_t>(totalSize_ / 512, INT_MAX)));
    progress_->setValue(0);
    progressLabel_->setText(Translate("GARMIN-10220", "Calculating Upload..."));
    QApplication::processEvents();
    // Called during the transfer with the bytes so far: 1300 bytes set the bar to 2. Processing
    // events lets a click on Cancel take effect, and the return value then tells the link that the
    // window is gone.
    const bool done = link_.UploadFiles([this](std::int64_t bytes) {
        progressLabel_->setText(Translate("GARMIN-10230", "Uploading..."));
        progress_->setValue(int(std::min<std::int64_t>(bytes / 512, progress_->maximum())));
        QApplication::processEvents();
        return isVisible();
    });
    if (!done) return fail(Translate("GARMIN-10230", "Uploading..."));
    return true;
}
