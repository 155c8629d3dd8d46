/*
 * Shows a small tool window with the line's name, its point count and length, and the choice
 * between drawing and editing. It changes nothing in the line: buttons and keys end in signals,
 * and the owner reads the name through LineName when it needs it. The status text follows the
 * line's own change signal.
 */
#include "libraries/ui/finish_line_form.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include "core/objects/base_line.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "platform/format.h"

TFinishLineForm::TFinishLineForm(const TCvnBaseLine& line, const TKind& kind, QWidget* parent)
    : TToolWindow(parent, kind.ObjectName, kind.Title),
      cancelQuestion_(kind.CancelQuestion),
      name_(Make<QLineEdit>(this, kind.EditName, line.Name)),
      draw_(Make<QRadioButton>(this, "DrawRadioButton", Translate("F0303630", "Draw"))),
      edit_(Make<QRadioButton>(this, "EditRadioButton", Translate("F0303640", "Edit"))) {
    // It opens in the middle of a stroke on the map.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* status = Make<QLabel>(this, "StatusLabel");
    // The lambda keeps its own copy of `kind`, since it runs on later changes, after the
    // constructor's argument may be gone.
    const auto showStatus = [status, kind] {
        status->setText(
            Format("%d %s, %s", kind.Count(), Translate("DrawTrack.Points", "points"), FormatDistance(kind.Length())));
    };
    showStatus();
    connect(&line, &TCvnBaseLine::OnChange, status, showStatus);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Make<QLabel>(this, "HintLabel", Translate("F0303610", "Click Done when finished")), 0, 0, 1, 3);
    grid->addWidget(Make<QLabel>(this, "NameLabel", Translate("F0303620", "Name:")), 1, 0);
    grid->addWidget(name_, 1, 1, 1, 2);
    grid->addWidget(draw_, 2, 1);
    grid->addWidget(edit_, 2, 2);
    grid->addWidget(status, 3, 0, 1, 3);
    grid->addWidget(MakeButton(this, "DoneButton", Translate("F0303650", "Done"), [this] { emit OnDone(); }), 4, 1);
    grid->addWidget(MakeButton(this, "CancelButton", Translate("G00130", "&Cancel"), [this] { Cancel(); }), 4, 2);

    draw_->setChecked(true);
    // The clicked signal comes from the user alone, so the setChecked calls here and in
    // ShowEditing don't send OnDraw or OnEdit back to the owner.
    connect(draw_, &QRadioButton::clicked, this, &TFinishLineForm::OnDraw);
    connect(edit_, &QRadioButton::clicked, this, &TFinishLineForm::OnEdit);
    connect(name_, &QLineEdit::returnPressed, this, &TFinishLineForm::OnDone);
}

QString TFinishLineForm::LineName() const {
    const QString name = name_->text().trimmed();
    // "  Lake 2 " gives "Lake 2", while "Lake/2" gives an empty string, as does a field of blanks.
    return name.contains(QRegularExpression(R"([*?\\/:])")) ? QString() : name;
}

void TFinishLineForm::ShowEditing(bool editing) {
    (editing ? edit_ : draw_)->setChecked(true);
}

void TFinishLineForm::ShowOver(const QWidget& view) {
    adjustSize();
    // The width must be settled by adjustSize first: for a view 800 wide and a window 200 wide,
    // the left edge goes to 600.
    move(view.mapToGlobal(QPoint(view.width() - width(), 0)));
    show();
}

void TFinishLineForm::TakeFocus() {
    raise();
    activateWindow();
    name_->setFocus(Qt::ActiveWindowFocusReason);
}

void TFinishLineForm::KeepAwayFrom(const QWidget& view, const QPoint& point) {
    // In a view 800 wide, a point at 500 sends the window to the left corner, and one at 300 to
    // the right. The exact middle counts as right, so the window goes left.
    const bool onTheLeft = point.x() >= view.width() / 2;
    move(view.mapToGlobal(QPoint(onTheLeft ? 0 : view.width() - width(), 0)));
}

void TFinishLineForm::Cancel() {
    // The line may go while the question waits, and this window with it.
    const QPointer<TFinishLineForm> alive(this);
    if (Confirm(cancelQuestion_) && alive) emit OnCancel();
}

void TFinishLineForm::closeEvent(QCloseEvent*) {
    emit OnClose();
}

void TFinishLineForm::keyPressEvent(QKeyEvent* event) {
    // Escape takes the same path as the Cancel button, question included; other keys keep their
    // usual handling.
    if (!event->matches(QKeySequence::Cancel)) return TToolWindow::keyPressEvent(event);
    Cancel();
}
