/*
 * Puts a question with two accepting buttons and Cancel. Each accepting button records its answer
 * in `movesWaypoint_` when clicked; `Ask` runs the dialog, reads that answer afterwards and, if
 * the box is ticked, stores it as a setting.
 */
#include "core/ui/route_move_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "core/objects/route_point.h"
#include "core/translate.h"

TRouteWPMoveDlg::TRouteWPMoveDlg(QWidget* parent)
    : TDialog(parent, "RouteWPMoveDlg", Translate("G10000", "Move Route Waypoint"), QDialogButtonBox::Cancel) {
    const QString question =
        Translate("G10010",
                  "You are moving a route point that is associated with a waypoint\r\nMoving the waypoint may affect "
                  "other routes.\r\n\r\nDo you want to move the associated waypoint?");
    Body()->addWidget(Make<QLabel>(this, "Question", question));
    remember_ = Make<QCheckBox>(this, "DoNotAskAgain", Translate("G10020", "Do not ask me again."));
    Body()->addWidget(remember_);

    const auto addAnswer = [this](const QString& name, const QString& caption, bool moves) {
        auto* button = Make<QPushButton>(this, name, caption);
        connect(button, &QPushButton::clicked, this, [this, moves] { movesWaypoint_ = moves; });
        // Both answers accept the dialog, so its result cannot tell them apart; `movesWaypoint_`
        // does.
        Buttons()->addButton(button, QDialogButtonBox::AcceptRole);
        return button;
    };
    addAnswer("YesButton", Translate("G10030", "&Yes"), true)->setDefault(true);
    addAnswer("NoButton", Translate("G10040", "&No"), false);
    Buttons()->button(QDialogButtonBox::Cancel)->setText(Translate("G00130", "&Cancel"));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<bool> TRouteWPMoveDlg::Ask() {
    if (!Execute()) return std::nullopt;
    // A cancelled dialog has returned above, so a ticked box stores nothing then.
    if (remember_->isChecked()) RouteMoveWaypoints.Set(movesWaypoint_ ? MoveWaypoints::Always : MoveWaypoints::Never);
    return movesWaypoint_;
}
