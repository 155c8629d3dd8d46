/*
 * Asks about one failed item; an answer other than OK counts as Cancel.
 */
#include "core/ui/transfer_errors.h"

#include "core/ui/message_box.h"

bool ErrorGoesOn(const QString& text) {
    return ShowMessageBox(text, MessageKind::Error, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}
