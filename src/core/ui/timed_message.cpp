/*
 * Builds a message window that ends by itself. The timer started in the constructor and the Close
 * button both lead to close(), after which the window deletes itself. The pointer from
 * ShowTimedMessage is therefore good only until then.
 */
#include "core/ui/timed_message.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/translate.h"

TTimedMessageForm::TTimedMessageForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), message_(new QLabel(this)) {
    setObjectName("TimedMessageForm");
    setWindowTitle(Translate("Timed.Title", "Message"));
    setAttribute(Qt::WA_DeleteOnClose);
    message_->setObjectName("MessageLabel");
    // Keeps a message with angle brackets in it from being taken for markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(Translate("Timed.Close", "&Close"), QDialogButtonBox::RejectRole);
    close->setObjectName("CloseButton");
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(buttons);
    // The time counts from construction, so a form shown late stays for less.
    timer_.StartOnce(std::chrono::seconds(Lifetime));
}

void TTimedMessageForm::SetMessage(const QString& text) {
    message_->setText(text);
}

TTimedMessageForm* ShowTimedMessage(QWidget* owner, const QString& text) {
    auto* form = new TTimedMessageForm(owner);
    form->SetMessage(text);
    form->setModal(false);
    form->show();
    return form;
}
