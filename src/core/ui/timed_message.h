#pragma once

#include <QDialog>

#include "platform/clock.h"

class QLabel;

/// A small window with a message and a Close button that closes itself after about three seconds. Nobody waits for
/// it: `ShowTimedMessage` makes it and returns.
class TTimedMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TTimedMessageForm(QWidget* owner);

    void SetMessage(const QString& text);

    /// The seconds that it stays.
    static constexpr int Lifetime = 3;

private:
    QLabel* message_;
    TClockTimer timer_{[this] { close(); }};
};

/// Shows the message beside the owner, which keeps the window.
TTimedMessageForm* ShowTimedMessage(QWidget* owner, const QString& text);
