#include "libraries/tracks/ui/finish_track_form.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "libraries/tracks/track.h"
#include "platform/format.h"

TFinishTrackForm::TFinishTrackForm(const TCvn3Track& track, QWidget* parent)
    : TToolWindow(parent, "FinishTrackForm", Translate("DrawTrack.Title", "Drawing Track")),
      name_(Make<QLineEdit>(this, "TrackNameEdit", track.Name)),
      draw_(Make<QRadioButton>(this, "DrawRadioButton", Translate("DrawTrack.Draw", "Draw"))),
      edit_(Make<QRadioButton>(this, "EditRadioButton", Translate("DrawTrack.Edit", "Edit"))) {
    // It opens in the middle of a stroke on the map.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* status = Make<QLabel>(this, "StatusLabel");
    const auto showStatus = [status, &track] {
        status->setText(Format("%d %s, %s", track.Count(), Translate("DrawTrack.Points", "points"),
                               FormatDistance(track.GetLength())));
    };
    showStatus();
    connect(&track, &TCvnBaseLine::OnChange, status, showStatus);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Make<QLabel>(this, "HintLabel", Translate("DrawTrack.Hint", "Click Done when finished")), 0, 0, 1,
                    3);
    grid->addWidget(Make<QLabel>(this, "NameLabel", Translate("G06530", "Name:")), 1, 0);
    grid->addWidget(name_, 1, 1, 1, 2);
    grid->addWidget(draw_, 2, 1);
    grid->addWidget(edit_, 2, 2);
    grid->addWidget(status, 3, 0, 1, 3);
    grid->addWidget(MakeButton(this, "DoneButton", Translate("DrawTrack.Done", "Done"), [this] { emit OnDone(); }), 4,
                    1);
    grid->addWidget(MakeButton(this, "CancelButton", Translate("Button.Cancel", "Cancel"), [this] { Cancel(); }), 4, 2);

    draw_->setChecked(true);
    connect(draw_, &QRadioButton::clicked, this, &TFinishTrackForm::OnDraw);
    connect(edit_, &QRadioButton::clicked, this, &TFinishTrackForm::OnEdit);
    connect(name_, &QLineEdit::returnPressed, this, &TFinishTrackForm::OnDone);
}

QString TFinishTrackForm::TrackName() const {
    const QString name = name_->text().trimmed();
    return name.contains(QRegularExpression(R"([*?\\/:])")) ? QString() : name;
}

void TFinishTrackForm::ShowEditing(bool editing) {
    (editing ? edit_ : draw_)->setChecked(true);
}

void TFinishTrackForm::Cancel() {
    if (Confirm(Translate("DrawTrack.ConfirmCancel", "Delete Track Points?"))) emit OnCancel();
}

void TFinishTrackForm::closeEvent(QCloseEvent*) {
    emit OnClose();
}

void TFinishTrackForm::keyPressEvent(QKeyEvent* event) {
    if (!event->matches(QKeySequence::Cancel)) return TToolWindow::keyPressEvent(event);
    Cancel();
}
