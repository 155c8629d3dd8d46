#pragma once

#include "core/ui/dialog.h"

/// The notice at the end of each transfer with a Garmin receiver on USB, which gives no progress on the way. It does
/// not hold the user up, and a second end shows the same window again.
class TTransferCompleteForm : public TDialog {
    Q_OBJECT
public:
    explicit TTransferCompleteForm(QWidget* parent);

    /// Shows the one notice, making it when there is none, in front and with the information sound.
    static void ShowTransferComplete(QWidget* parent);
    /// The notice while it is open.
    static TTransferCompleteForm* Current();
};
