/*
 * Shows modal questions and messages, and turns exceptions into error boxes. The public functions
 * that show a box all end in one helper, which builds the box, runs it and reduces the result to a
 * button the caller asked for. Help requests go through a single handler shared by the whole
 * program, which the box's Help button also reaches.
 */
#include "core/ui/message_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScopeGuard>

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/button_texts.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/help_button.h"
#include "platform/errors.h"

namespace {

// Empty until SetHelpHandler is called; until then ShowHelp does nothing.
std::function<void(int)> HelpHandler;

std::pair<QString, QMessageBox::Icon> CaptionAndIcon(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning: return {Translate("G00002", "Warning"), QMessageBox::Warning};
        case MessageKind::Error: return {Translate("G00001", "Error"), QMessageBox::Critical};
        case MessageKind::Information: return {Translate("G00003", "Information"), QMessageBox::Information};
        case MessageKind::Confirmation: return {Translate("G00004", "Confirm"), QMessageBox::Question};
        // Plain messages arrive here and carry the application's title without an icon.
        default: return {GetAppProfile().GetApplicationTitle(), QMessageBox::NoIcon};
    }
}

QMessageBox::StandardButton Ask(const QString& text, MessageKind kind, QMessageBox::StandardButtons buttons,
                                int helpContext, QMessageBox::StandardButton defaultButton,
                                std::initializer_list<TButtonCaption> captions, const QString& title = {}) {
    PushCursor(Qt::ArrowCursor);
    // Restores the cursor on every way out, including an exception thrown while the box is being
    // built or is open.
    const auto restoreCursor = qScopeGuard(PopCursor);

    const auto [kindCaption, icon] = CaptionAndIcon(kind);
    const QString caption = title.isEmpty() ? kindCaption : title;
    // Must precede the construction of the box, which creates its buttons from this set. It also
    // leaves Help in the mask that the answer is tested against below, but the loop never lets
    // Help through as an answer.
    if (helpContext != 0) buttons |= QMessageBox::Help;
    // No parent: the active window may be destroyed while the box is open. Qt centres it there all the same.
    QMessageBox box(icon, caption, text, buttons);
    box.setObjectName("MessageBox");
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    NameStandardButtons(*box.findChild<QDialogButtonBox*>());
    for (const TButtonCaption& named : captions) {
        // Runs after the standard naming so that the question's own captions win. A caption for a
        // button that the box does not have is skipped.
        if (QAbstractButton* button = box.button(named.Button)) button->setText(named.Caption);
    }
    if (helpContext != 0) SetHelpContext(box, helpContext);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);

    int answer = box.exec();
    // Help closes the box without answering the question, so the topic is shown and the same box
    // is run again until another button ends it.
    for (; answer == QMessageBox::Help; answer = box.exec()) ShowHelp(helpContext);
    // A result outside the requested set becomes Cancel, even when the caller offered no Cancel
    // button. Callers therefore have to expect it; Confirm does so by comparing with Yes alone.
    return buttons & answer ? static_cast<QMessageBox::StandardButton>(answer) : QMessageBox::Cancel;
}

}  // namespace

QMessageBox::StandardButton ShowMessageBox(const QString& text, MessageKind kind, QMessageBox::StandardButtons buttons,
                                           int helpContext, QMessageBox::StandardButton defaultButton) {
    return Ask(text, kind, buttons, helpContext, defaultButton, {});
}

QMessageBox::StandardButton ShowMessageBox(const QString& text, MessageKind kind, QMessageBox::StandardButtons buttons,
                                           std::initializer_list<TButtonCaption> captions) {
    return Ask(text, kind, buttons, 0, QMessageBox::NoButton, captions);
}

QMessageBox::StandardButton ShowTitledMessageBox(const QString& title, const QString& text, MessageKind kind,
                                                 QMessageBox::StandardButtons buttons) {
    return Ask(text, kind, buttons, 0, QMessageBox::NoButton, {}, title);
}

void ShowErrorBox(const QString& text) {
    ShowMessageBox(text, MessageKind::Error);
}

void ShowWarningBox(const QString& text) {
    ShowMessageBox(text, MessageKind::Warning);
}

void ShowInformationBox(const QString& text) {
    ShowMessageBox(text, MessageKind::Information);
}

bool Confirm(const QString& question) {
    return ShowMessageBox(question, MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// A cancelled action gives false with no box, so the caller can't tell it from a failure by the
// result. Exceptions not derived from std::exception pass through to the caller. The handler for
// std::bad_alloc has to stay before the one for std::exception, its base, or it would never be
// reached.
bool ReportErrors(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const ECancelled&) {
    } catch (const std::bad_alloc&) {
        ShowErrorBox(Translate("Error.OutOfMemory", "There is not enough memory."));
    } catch (const std::exception& error) {
        ShowErrorBox(MessageOf(error));
    }
    return false;
}

void SetHelpHandler(std::function<void(int)> handler) {
    HelpHandler = std::move(handler);
}

void ShowHelp(int helpContext) {
    if (HelpHandler) HelpHandler(helpContext);
}
