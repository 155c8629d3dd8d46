#pragma once

#include <QCheckBox>

#include <optional>

#include "core/ui/dialog.h"

/// Asks whether the waypoint goes along with its route point, and stores an answer that is to hold from now on.
class TRouteWPMoveDlg : public TDialog {
public:
    explicit TRouteWPMoveDlg(QWidget* parent);

    /// Whether the waypoint moves too; nothing when the user cancelled.
    std::optional<bool> Ask();

private:
    QCheckBox* remember_;
    bool movesWaypoint_ = true;
};
