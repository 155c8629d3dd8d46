/*
 * Shows the files of one account and lets the user open, create, share or delete them. Execute
 * picks the server, logs in and lists the files before the window appears; a selection then fills
 * the hidden name field, which enables OK, and Apply downloads that file into Data. A new file
 * only sets FileName and Description with Data empty, and the caller sends the content later
 * through UploadFile. Requests go through RunWithServiceNotices, which shows service notices
 * itself and reports them upward as ECancelled. The accepted login is kept for the run, so that
 * another window can offer it again.
 */
#include "online/service/ui/exchange_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QTreeWidget>

#include "core/profile/app_profile.h"
#include "core/time/iso8601.h"
#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "online/service/ui/login_dialogs.h"
#include "platform/launch.h"
#include "platform/paths.h"

namespace {

constexpr int ExchangeWindowHelp = 8000;

// The order matches the header labels and the texts of each row in FillList, so a new column has
// to be added in all three places, and in the tooltip loop.
enum Column { NameColumn, SizeColumn, DateColumn };

// The account that a login of this run accepted.
QString RunEmail;
// Both last as long as the process and are shared by all windows of this class; Login offers them
// when the server has no values of its own.
QString RunPassword;

QString SizeText(const QString& size) {
    bool isNumber = false;
    const qint64 bytes = size.trimmed().toLongLong(&isNumber);
    // A size that is no whole number is shown as the service sent it.
    return isNumber ? FormatByteSize(bytes) : size;
}

QString DateText(const QString& date) {
    const auto parsed = TryParseIso8601(date);
    const QDateTime moment = parsed ? ToQDateTime(parsed->Time) : QDateTime::currentDateTime();
    return QLocale().toString(moment, QLocale::ShortFormat);
}

QString DescriptionText(const QString& base64) {
    try {
        return QString::fromUtf8(DecodeBase64Text(base64));
    } catch (const ECorvane&) {
        // Text that is not valid Base64 is shown as received, so a description sent in plain form
        // is not lost.
        return base64;
    }
}

}  // namespace

bool ShowQuenlinkError(const QString& message, const QString& link, QWidget* parent) {
    // The notice may come up while a save shows the hourglass; it waits for the user, so it shows the arrow.
    PushCursor(Qt::ArrowCursor);
    // The guard restores the cursor on every way out, an exception included.
    const auto restore = qScopeGuard(PopCursor);
    TDialog dialog(parent, "QuenlinkErrorDialog", Translate("QUENLINK_00300", "Quen-Link - Error"),
                   QDialogButtonBox::Ok);
    auto* text = Make<QLabel>(&dialog, "Label1", message);
    text->setWordWrap(true);
    dialog.Body()->addWidget(text);
    // Without a link the home page stands in; if that is unset too, only the message is shown.
    const QString target = link.isEmpty() ? QuenlinkPage("/") : link;
    if (!target.isEmpty()) {
        auto* url = Make<QLabel>(&dialog, "URLLabel");
        // The href is only a placeholder that makes the label clickable, and the handler opens the
        // captured address. The visible text is escaped because the label reads it as HTML.
        url->setText(QString("<a href=\"link\">%1</a>").arg(target.toHtmlEscaped()));
        QObject::connect(url, &QLabel::linkActivated, &dialog, [target] { OpenAddress(QUrl(target)); });
        dialog.Body()->addWidget(url);
    }
    return dialog.Execute();
}

// Put every request of the window inside this. Other errors pass through unchanged for the caller
// to report, while a notice becomes ECancelled once the user has seen it, so it is not reported
// twice.
void RunWithServiceNotices(QWidget* parent, const std::function<void()>& request) {
    try {
        request();
    } catch (const EQuenlinkNotice& notice) {
        ShowQuenlinkError(notice.Message(), notice.Link, parent);
        throw ECancelled();
    }
}

TQuenlinkNewDialog::TQuenlinkNewDialog(QWidget* parent)
    : TDialog(parent, "QuenlinkNewDialog", Translate("QUENLINK_00400", "Quen-Link Create New File")) {
    Body()->addWidget(new QLabel(Translate("QUENLINK_00401", "Please enter a File Name and optional description.")));
    QFormLayout* form = AddForm();
    name_ = Make<QLineEdit>(this, "FileNameEdit");
    description_ = Make<QPlainTextEdit>(this, "DescriptionMemo");
    kind_ = Make<QComboBox>(this, "ComboBoxFileType");
    kind_->addItems({Translate("QUENLINK_00402", "GPX File"), Translate("QUENLINK_00403", "Google Earth File (KMZ)")});
    form->addRow(Translate("QUENLINK_00404", "File Name:"), name_);
    form->addRow(Translate("QUENLINK_00405", "Description:"), description_);
    form->addRow(Translate("QUENLINK_00406", "Save as Type:"), kind_);
    auto updateOk = [this] { Buttons()->button(QDialogButtonBox::Ok)->setEnabled(!name_->text().trimmed().isEmpty()); };
    connect(name_, &QLineEdit::textChanged, this, updateOk);
    // The signal comes only with a change of the text, so the empty field has to be checked once
    // by hand.
    updateOk();
}

void TQuenlinkNewDialog::SetFileName(const QString& name) {
    name_->setText(name);
}

QString TQuenlinkNewDialog::GetFileName() const {
    return name_->text();
}

void TQuenlinkNewDialog::SetDescription(const QString& description) {
    description_->setPlainText(description);
}

QString TQuenlinkNewDialog::GetDescription() const {
    return description_->toPlainText();
}

void TQuenlinkNewDialog::SetGoogleEarthOnly(bool only) {
    // Index 1 is KMZ, in the order of addItems, and Apply relies on the same index. The disabled
    // box also tells Execute not to reset the type.
    kind_->setCurrentIndex(only ? 1 : 0);
    kind_->setEnabled(!only);
}

// The name sets the type beforehand: "Tour.KMZ" selects KMZ, and an empty name selects GPX unless
// the box is locked. Any other name leaves the current choice alone.
bool TQuenlinkNewDialog::Execute() {
    if (name_->text().toLower().contains(".kmz")) {
        kind_->setCurrentIndex(1);
    } else if ((name_->text().isEmpty() && kind_->isEnabled()) || kind_->currentIndex() < 0) {
        kind_->setCurrentIndex(0);
    }
    return TDialog::Execute();
}

// Makes the extension follow the chosen type: with KMZ, "Tour" and "Tour.gpx" both become
// "Tour.kmz". The result goes back into the field, where GetFileName finds it.
void TQuenlinkNewDialog::Apply() {
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) return;
    const QString extension = kind_->currentIndex() == 1 ? ".kmz" : ".gpx";
    name_->setText(ExtensionOf(name).isEmpty() ? name + extension : ChangeExtension(name, extension));
}

TQuenlinkDialog::TQuenlinkDialog(QWidget* parent)
    : TDialog(parent, "QuenlinkDialog", Translate("QUENLINK_00500", "Quen-Link Select File")), requests_(this) {
    auto* tools = Make<QToolBar>(this, "ToolBar");
    refresh_ = MakeButton(this, "RefreshButton", Translate("QUENLINK_00501", "Refresh"), [this] { ListFiles(); });
    delete_ = MakeButton(this, "DeleteButton", Translate("QUENLINK_00502", "Delete"), [this] { DeleteSelectedFile(); });
    delete_->setToolTip(Translate("QUENLINK_00503", "Delete File"));
    auto* newFile = MakeButton(this, "BtnNew", Translate("QUENLINK_00504", "New"), [this] { NewFile(false); });
    newFile->setToolTip(Translate("QUENLINK_00505", "Create New"));
    auto* help =
        MakeButton(this, "HelpButton", Translate("QUENLINK_00506", "Help"), [] { ShowHelp(ExchangeWindowHelp); });
    refresh_->setToolTip(refresh_->text());
    help->setToolTip(help->text());
    for (QPushButton* button : {refresh_, delete_, newFile, help}) tools->addWidget(button);
    // Refresh is enabled once the server has an account, Delete once a row is selected.
    refresh_->setEnabled(false);
    delete_->setEnabled(false);
    Body()->addWidget(tools);

    auto* connected = new QHBoxLayout;
    connected->addWidget(Make<QLabel>(this, "Label2", Translate("QUENLINK_00507", "Connected to ")));
    connected->addWidget(MakeServiceLink(this, "RzURLLabel1", "Quen-Link", "/"));
    connected->addStretch(1);
    Body()->addLayout(connected);

    serverCombo_ = Make<QComboBox>(this, "ServerComboBox");
    serverCombo_->hide();
    Body()->addWidget(serverCombo_);

    list_ = Make<QTreeWidget>(this, "ListView");
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({Translate("QUENLINK_00508", "File Name"), Translate("QUENLINK_00509", "Size"),
                            Translate("QUENLINK_00510", "Date Modified")});
    list_->header()->resizeSection(NameColumn, 200);
    list_->header()->resizeSection(SizeColumn, 65);
    list_->header()->resizeSection(DateColumn, 150);
    list_->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight);
    Body()->addWidget(list_, 1);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double click counts as OK, but only while OK itself is allowed.
        if (Buttons()->button(QDialogButtonBox::Ok)->isEnabled()) accept();
    });

    Body()->addWidget(Make<QLabel>(
        this, "Label1",
        Translate("QUENLINK_00511",
                  "Select a GPX file to retrieve from Quen-Link, or use \"New\" to create a file for uploading.")));
    auto* account = new QHBoxLayout;
    accountLabel_ = Make<QLabel>(this, "Label4");
    wrongAccount_ = Make<QLabel>(this, "Label3");
    wrongAccount_->setText(QString("<a href=\"other\">%1</a>").arg(Translate("QUENLINK_00512", "Wrong Account?")));
    connect(wrongAccount_, &QLabel::linkActivated, this, [this] {
        ReportErrors([this] {
            ForgetRunAccount();
            // Only the password is cleared; the address stays and is offered again in the login
            // window.
            if (selected_) selected_->Password.clear();
            if (Login()) ListFiles();
        });
    });
    account->addWidget(accountLabel_);
    account->addSpacing(8);
    account->addWidget(wrongAccount_);
    account->addStretch(1);
    Body()->addLayout(account);

    fileNameEdit_ = Make<QLineEdit>(this, "FileNameEdit");
    fileNameEdit_->setReadOnly(true);
    // The field is never shown. It carries the selected name, and its change signal is what
    // switches OK on and off.
    fileNameEdit_->hide();
    Body()->addWidget(fileNameEdit_);
    connect(fileNameEdit_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });

    auto* share = MakeButton(this, "BitBtnShareonFacebook", Translate("QUENLINK_00513", "Share on Facebook"),
                             [this] { NewFile(true); });
    Buttons()->addButton(share, QDialogButtonBox::ActionRole);

    auto server = std::make_unique<TQuenlinkServer>();
    server->SetBaseUrl(GetQuenlinkBaseUrl());
    server->AppId = GetAppProfile().GetServiceAppId();
    server->ApiKey = GetAppProfile().GetServiceKey();
    serverCombo_->addItem(server->DisplayName);
    // Without the service's home page the link is hidden, and the host says where the files are.
    if (QuenlinkPage("/").isEmpty()) {
        // The label is found by its object name, so "Label2" has to stay the same here and where
        // the label is made.
        findChild<QLabel*>("Label2")->setText(Translate("QUENLINK_00507", "Connected to ") + server->GetHostName());
    }
    // An entry's position here has to equal its index in the combo box, which is how
    // ServerComboBoxChange finds it. selected_ points to the object itself, which stays in place
    // when the vector grows.
    servers_.push_back(std::move(server));
    resize(520, 420);
}

TQuenlinkDialog::~TQuenlinkDialog() = default;

void TQuenlinkDialog::ForgetRunAccount() {
    RunEmail.clear();
    RunPassword.clear();
}

void TQuenlinkDialog::SetAccountEmail(const QString& email) {
    // Takes effect at the next Execute, which copies the address to the server; the label does not
    // change yet.
    accountEmail_ = email;
}

void TQuenlinkDialog::ShowAccount(const QString& email) {
    accountLabel_->setText(email);
}

void TQuenlinkDialog::UpdateOk() {
    Buttons()->button(QDialogButtonBox::Ok)->setEnabled(!fileNameEdit_->text().trimmed().isEmpty());
}

bool TQuenlinkDialog::Execute() {
    // Each showing of the window gets one quick login attempt again; see Login.
    firstLogin_ = true;
    try {
        if (serverCombo_->count() > 0) serverCombo_->setCurrentIndex(0);
        ServerComboBoxChange();
        UpdateOk();
        if (accountLabel_->text().isEmpty() && !accountEmail_.isEmpty()) ShowAccount(accountEmail_);
        // With no catalogue and no second server to choose, the window would have nothing to
        // offer, so it is not opened.
        if (!catalogLoaded_ && servers_.size() < 2) return false;
        return TDialog::Execute();
    } catch (const ECancelled&) {
        // The user has cancelled or has already read the notice, so the window ends without
        // another message.
        return false;
    }
}

void TQuenlinkDialog::ServerComboBoxChange() {
    files_.clear();
    // The old list is dropped before the server changes, so that no row of one account can be used
    // with another.
    listed_ = false;
    FillList();
    const int index = serverCombo_->currentIndex();
    selected_ = index >= 0 && index < int(servers_.size()) ? servers_[index].get() : nullptr;
    if (!selected_) return;
    selected_->Email = accountEmail_;
    selected_->Password = AccountPassword;
    // One missing half is enough to ask for a login; if that is refused, Refresh stays as it was
    // and nothing is listed.
    if (selected_->Email.isEmpty() || selected_->Password.isEmpty()) {
        catalogLoaded_ = false;
        if (!Login()) return;
    }
    refresh_->setEnabled(index >= 0);
    // Sharing needs no list at this point. listed_ stays false, so MayUploadAs fetches the names
    // when they are needed.
    if (refresh_->isEnabled() && !ShareOnFacebook) ListFiles();
}

bool TQuenlinkDialog::Login() {
    if (!selected_) return false;
    TQuenlinkLoginDialog login(this);
    // The server's own values go first, then those of the run's last accepted login.
    login.SetEmail(selected_->Email.isEmpty() ? RunEmail : selected_->Email);
    login.SetPassword(selected_->Password.isEmpty() ? RunPassword : selected_->Password);
    bool accepted = false;
    // The exchange clears the flag whatever the outcome, so login.Execute() is tried at most once
    // per showing. After that, or when it is not accepted, AskLogin decides.
    if (std::exchange(firstLogin_, false)) accepted = login.Execute();
    if (!accepted && !login.AskLogin()) return false;
    // The account is kept in three places: in the server for the requests, in the run's values for
    // later windows, and in accountEmail_ and AccountPassword, from which ServerComboBoxChange
    // fills the server again.
    selected_->Email = RunEmail = login.GetEmail();
    selected_->Password = RunPassword = login.GetPassword();
    accountEmail_ = selected_->Email;
    AccountPassword = selected_->Password;
    ShowAccount(selected_->Email);
    return true;
}

// True only when a catalogue was read. Throws ECancelled when the user cancels a request or a
// notice was shown; other errors are offered for a retry here.
bool TQuenlinkDialog::ListFiles() {
    // Emptied before the request, so a failure leaves an empty list and not an outdated one.
    files_.clear();
    listed_ = false;
    FillList();
    if (!selected_ || selected_->BaseUrl.isEmpty()) return false;
    for (;;) {
        try {
            std::optional<std::vector<TQuenlinkFile>> listed;
            RunWithServiceNotices(this, [&] {
                // Copied anew at each attempt, because the login before a retry may have changed
                // the address or the password.
                requests_.Server = *selected_;
                listed = requests_.List();
            });
            // A reply that is no catalogue leaves listed_ false, and the method returns false
            // without a message.
            if (listed) {
                catalogLoaded_ = listed_ = true;
                allNames_.clear();
                for (TQuenlinkFile& file : *listed) {
                    // allNames_ takes every file, files_ only GPX and KMZ, because an upload could
                    // also replace a file that is not shown. The name has to be copied before the
                    // file is moved away.
                    allNames_ << file.FileName;
                    if (IsListedMimeType(file.MimeType)) files_.push_back(std::move(file));
                }
            }
            FillList();
            return listed_;
        } catch (const ECancelled&) {
            throw;
        } catch (const ECorvane& error) {
            // Retry goes through a login first, since wrong account data may be the cause. Cancel
            // or a refused login ends with an empty list.
            if (ShowMessageBox(error.Message(), MessageKind::Error, QMessageBox::Retry | QMessageBox::Cancel) !=
                    QMessageBox::Retry ||
                !Login()) {
                return false;
            }
        }
    }
}

bool TQuenlinkDialog::MayUploadAs(const QString& name) {
    // The service takes every upload as a replacement: a file of that name would be gone without a word, whatever its
    // kind, listed or not. A listing that fails, its error told, ends the choice of a name.
    if (!listed_ && !ListFiles()) throw ECancelled();
    // Case is ignored, so "tour.gpx" counts as taken when the account holds "Tour.GPX".
    const bool taken = allNames_.contains(name, Qt::CaseInsensitive);
    return !taken || Confirm(name + Translate("QUENLINK_00516", " already exists on Quen-Link. Replace it?"));
}

void TQuenlinkDialog::FillList() {
    list_->clear();
    for (const TQuenlinkFile& file : files_) {
        // Row n has to show files_[n], as SelectedRow's result is used directly as an index into
        // files_. Sorting the widget alone would open or delete the wrong file.
        auto* row = new QTreeWidgetItem(list_, {file.FileName, SizeText(file.Size), DateText(file.Date)});
        row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        const QString description = DescriptionText(file.Description);
        if (!description.isEmpty()) {
            for (int column = 0; column < 3; ++column) row->setToolTip(column, description);
        }
    }
    // Called directly so that the name field, OK and Delete fit the refilled list even if the
    // widget sends no signal.
    SelectionChanged();
}

int TQuenlinkDialog::SelectedRow() const {
    const QList<QTreeWidgetItem*> rows = list_->selectedItems();
    // -1 stands for no selection, and the callers test for it before they index files_.
    return rows.isEmpty() ? -1 : list_->indexOfTopLevelItem(rows.front());
}

void TQuenlinkDialog::SelectionChanged() {
    const int row = SelectedRow();
    if (row >= 0) {
        fileNameEdit_->setText(files_[row].FileName);
    } else {
        fileNameEdit_->clear();
    }
    delete_->setEnabled(row >= 0);
}

void TQuenlinkDialog::Apply() {
    // The results are emptied first, so a download that fails leaves no data of an earlier file
    // behind.
    Data.clear();
    FileName = fileNameEdit_->text();
    Description.clear();
    const int selectedRow = SelectedRow();
    if (selectedRow >= 0 && files_[selectedRow].FileName == FileName) {
        Description = DescriptionText(files_[selectedRow].Description);
    }
    // An exact match goes first, since the account may hold names that differ only in case. The
    // second search ignores case and takes over the catalogue's spelling for the request.
    auto found = std::ranges::find(files_, FileName, &TQuenlinkFile::FileName);
    if (found == files_.end()) {
        found = std::ranges::find_if(files_, [this](const TQuenlinkFile& file) {
            return file.FileName.compare(FileName, Qt::CaseInsensitive) == 0;
        });
        if (found != files_.end()) FileName = found->FileName;
    }
    // A name that is not in the list is no error: Data stays empty and nothing is requested.
    if (found == files_.end() || !selected_) return;
    // A failed download keeps the window open, so that no caller takes the error for an empty file.
    RunWithServiceNotices(this, [&] {
        requests_.Server = *selected_;
        Data = requests_.Download(FileName);
    });
}

void TQuenlinkDialog::NewFile(bool share) {
    if (share) ShareOnFacebook = true;
    TQuenlinkNewDialog dialog(this);
    if (share) dialog.SetGoogleEarthOnly(true);
    // A name that the account holds already goes back to the user unless the file may be replaced.
    do {
        // The same dialog object is used in every round, so a refused name comes back with the
        // description and type as entered.
        if (!dialog.Execute() || dialog.GetFileName().isEmpty()) return;
    } while (!MayUploadAs(dialog.GetFileName()));
    FileName = dialog.GetFileName();
    Description = dialog.GetDescription();
    Data.clear();
    // The qualified call passes over any accept of TDialog. FileName and Description are final
    // here, and Apply would overwrite them from the selected row.
    QDialog::accept();
}

void TQuenlinkDialog::DeleteSelectedFile() {
    const int row = SelectedRow();
    if (row < 0 || !selected_) return;
    // A copy, because ListFiles empties files_ while the name may still be needed for the request.
    const QString name = files_[row].FileName;
    switch (ShowMessageBox(name + Translate("QUENLINK_00514", ": Delete from Quen-Link?"), MessageKind::Confirmation,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes: break;
        case QMessageBox::No: return;
        // No only drops the deletion, while Cancel closes the whole window.
        default: reject(); return;
    }
    try {
        RunWithServiceNotices(this, [&] {
            requests_.Server = *selected_;
            requests_.Delete(name);
        });
    } catch (const ECancelled&) {
    } catch (const ECorvane& error) {
        ShowErrorBox(error.Message());
    }
    // Listed again after a failure as well, so the window shows what the account really holds.
    ListFiles();
}

// Needs the server that Execute selected. Failure is reported by exception and never by the
// result, which is true whenever the method returns.
bool TQuenlinkDialog::UploadFile(const QByteArray& data, const QString& fileName, double modified,
                                 const QString& mimeType, const QString& description) {
    if (!selected_ || selected_->BaseUrl.isEmpty()) {
        // Throws instead of returning false, so the caller cannot take a missing address for a
        // finished upload.
        throw EQuenlink(Translate("QUENLINK_00515", "Nothing was sent: no address of the Quen-Link service is set."));
    }
    RunWithServiceNotices(this, [&] {
        requests_.Server = *selected_;
        // ZoneOffset is not set here and stays 0, so `modified` is sent with a zero offset.
        requests_.Upload(data, fileName,
                         {.MimeType = mimeType,
                          .Description = description,
                          .Modified = modified,
                          .ShareOnFacebook = ShareOnFacebook});
    });
    // The account has changed: the next new name is held against its catalogue anew.
    listed_ = false;
    return true;
}
