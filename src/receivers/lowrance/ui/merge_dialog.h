#pragma once

#include <optional>

#include "core/ui/dialog.h"

/// Asks whether uploaded waypoints are merged with those on the receiver or replace them.
class TLowMergeDlg : public TDialog {
    Q_OBJECT
public:
    explicit TLowMergeDlg(QWidget* parent);

    bool Replace() const { return replace_; }

    /// The answer, or nothing when the user cancels.
    static std::optional<bool> AskReplace();

private:
    bool replace_ = false;
};
