#pragma once

#include <QMessageBox>

#include <functional>
#include <initializer_list>

enum class MessageKind { Warning, Error, Information, Confirmation, Plain };

/// The program's one message box. The text is plain, never markup. Closing the box counts as Cancel. A help context
/// other than 0 adds a Help button. Without `defaultButton`, Qt chooses the first that accepts.
QMessageBox::StandardButton ShowMessageBox(const QString& text, MessageKind kind,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok, int helpContext = 0,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

/// A button of a message box that the question names otherwise than its standard caption.
struct TButtonCaption {
    QMessageBox::StandardButton Button;
    QString Caption;
};
/// The same, with some buttons named as the question needs.
QMessageBox::StandardButton ShowMessageBox(const QString& text, MessageKind kind, QMessageBox::StandardButtons buttons,
                                           std::initializer_list<TButtonCaption> captions);

/// The same, under a caption of the question's own in place of the kind's.
QMessageBox::StandardButton ShowTitledMessageBox(const QString& title, const QString& text, MessageKind kind,
                                                 QMessageBox::StandardButtons buttons);

void ShowErrorBox(const QString& text);
void ShowWarningBox(const QString& text);
void ShowInformationBox(const QString& text);
/// Asks with Yes and No.
bool Confirm(const QString& question);

/// Runs `action` and shows the message of an exception that it throws, unless the user cancelled. Gives whether it
/// ran to its end. Wrap every slot that can throw in it: Qt's own frames are not safe to unwind.
bool ReportErrors(const std::function<void()>& action);

/// Says what opens the guide at a topic.
void SetHelpHandler(std::function<void(int helpContext)> handler);
void ShowHelp(int helpContext);
