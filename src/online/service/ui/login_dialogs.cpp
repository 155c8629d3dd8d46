#include "online/service/ui/login_dialogs.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "online/service/quenlink_protocol.h"
#include "online/service/remembered_login.h"
#include "platform/launch.h"

namespace {

constexpr int LoginFrameHelp = 7005;

void AddFields(QWidget* parent, QFormLayout& form, QLineEdit*& email, QLineEdit*& password, QCheckBox*& remember) {
    email = Make<QLineEdit>(parent, "EmailEdit");
    password = Make<QLineEdit>(parent, "PasswordEdit");
    password->setEchoMode(QLineEdit::Password);
    remember = Make<QCheckBox>(parent, "RememberMeCheckBox", Translate("QUENLINK_00110", "Remember me."));
    email->setMinimumWidth(email->fontMetrics().averageCharWidth() * 32);
    form.addRow(Translate("QUENLINK_00100", "Email"), email);
    form.addRow(Translate("QUENLINK_00101", "Password"), password);
    form.addRow(remember);
}

/// The login goes on when the password could not be remembered; the user is told why.
void RememberLogin(const QString& email, const QString& password) {
    if (const QString failure = StoreLogin(email, password); !failure.isEmpty()) ShowWarningBox(failure);
}

}  // namespace

QWidget* MakeServiceLink(QWidget* parent, const QString& objectName, const QString& caption, const QString& path) {
    const QString address = QuenlinkPage(path);
    auto* label = Make<QLabel>(parent, objectName);
    label->setText(QString("<a href=\"link\">%1</a>").arg(caption.toHtmlEscaped()));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(label, &QLabel::linkActivated, label, [address] { OpenAddress(QUrl(address)); });
    label->setVisible(!address.isEmpty());
    return label;
}

TQuenlinkLoginDialog::TQuenlinkLoginDialog(QWidget* parent)
    : TDialog(parent, "QuenlinkLoginDialog", Translate("QUENLINK_00120", "Quen-Link Login")) {
    QFormLayout* form = AddForm();
    AddFields(this, *form, email_, password_, remember_);
    auto* links = new QHBoxLayout;
    links->addWidget(MakeServiceLink(this, "SignUpLabel", Translate("QUENLINK_00130", "Sign Up Now!"), "/signup"));
    links->addWidget(MakeServiceLink(this, "ForgotLabel", Translate("QUENLINK_00131", "Forgot your password?"),
                                     "/sessions/forgot_password"));
    links->addWidget(MakeServiceLink(this, "WhyLabel", Translate("QUENLINK_00132", "Why Quen-Link?"), "/why-quenlink"));
    links->addStretch(1);
    Body()->addLayout(links);
    // The stored account itself is erased when the dialog next closes with OK.
    connect(remember_, &QCheckBox::clicked, this, [](bool checked) { SetRememberLogin(checked, checked, true); });
}

QString TQuenlinkLoginDialog::GetEmail() const {
    return email_->text();
}

void TQuenlinkLoginDialog::SetEmail(const QString& email) {
    email_->setText(email);
}

QString TQuenlinkLoginDialog::GetPassword() const {
    return password_->text();
}

void TQuenlinkLoginDialog::SetPassword(const QString& password) {
    password_->setText(password);
}

void TQuenlinkLoginDialog::LoadRemembered() {
    const TRememberedLogin login = LoadRememberedLogin(email_->text());
    email_->setText(login.RememberEmail ? login.Email : QString());
    password_->setText(login.RememberPassword ? login.Password : QString());
    remember_->setChecked(login.RememberEmail);
}

bool TQuenlinkLoginDialog::Execute() {
    LoadRemembered();
    return !email_->text().isEmpty() && !password_->text().isEmpty();
}

bool TQuenlinkLoginDialog::AskLogin() {
    LoadRemembered();
    if (!email_->text().isEmpty()) password_->setFocus();
    if (!TDialog::Execute()) return false;
    RememberLogin(email_->text(), password_->text());
    return true;
}

TQuenlinkLoginFrame::TQuenlinkLoginFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("QuenlinkLoginFrame");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    email_ = Make<QLineEdit>(this, "EmailEdit");
    password_ = Make<QLineEdit>(this, "PasswordEdit");
    password_->setEchoMode(QLineEdit::Password);
    remember_ = Make<QCheckBox>(this, "RememberMeCheckBox", Translate("QUENLINK_00110", "Remember me."));
    form->addRow(Translate("QUENLINK_00100", "Email"), email_);
    form->addRow(Translate("QUENLINK_00101", "Password"), password_);
    form->addRow(remember_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* help = MakeButton(this, "HelpButton", Translate("QUENLINK_00140", "&Help"), [] { ShowHelp(LoginFrameHelp); });
    auto* ok = MakeButton(this, "OKButton", Translate("QUENLINK_00141", "&OK"), [this] { Submit(); });
    buttons->addWidget(ok);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(email_, &QLineEdit::returnPressed, this, [this] { ReportErrors([this] { Submit(); }); });
    connect(password_, &QLineEdit::returnPressed, this, [this] { ReportErrors([this] { Submit(); }); });

    const TRememberedLogin login = LoadRememberedLogin(email_->text());
    if (login.RememberEmail) email_->setText(login.Email);
    if (login.RememberPassword) password_->setText(login.Password);
    remember_->setChecked(login.RememberEmail);
    // Clearing the box forgets the stored account at once.
    connect(remember_, &QCheckBox::clicked, this, [](bool checked) { SetRememberLogin(checked, checked); });
}

QString TQuenlinkLoginFrame::GetEmail() const {
    return email_->text();
}

QString TQuenlinkLoginFrame::GetPassword() const {
    return password_->text();
}

void TQuenlinkLoginFrame::SetEmail(const QString& email) {
    email_->setText(email);
}

void TQuenlinkLoginFrame::SetPassword(const QString& password) {
    password_->setText(password);
}

void TQuenlinkLoginFrame::Submit() {
    RememberLogin(email_->text(), password_->text());
    if (OnLogin) OnLogin(*this);
}
