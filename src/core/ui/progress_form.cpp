#include "core/ui/progress_form.h"

#include <QLabel>
#include <QProgressBar>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/windows.h"
#include "platform/format.h"

namespace {

/// Painting more often would only slow the work down.
constexpr int MillisecondsBetweenPaints = 30;
/// Steps of at least this share of a run are painted however quickly they come.
constexpr qint64 PaintsInARun = 100;

}  // namespace

TProgressForm::TProgressForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("ProgressForm");
    setWindowTitle(Translate("G07410", "Progress"));
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* frame = Make<QFrame>(this, "Frame");
    frame->setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    outer->addWidget(frame);

    heading_ = Make<QLabel>(frame, "HeadingLabel");
    QFont bold = font();
    bold.setBold(true);
    heading_->setFont(bold);
    heading_->setTextFormat(Qt::PlainText);
    heading_->hide();
    bar_ = Make<QProgressBar>(frame, "ProgressBar");
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(260);
    bar_->setFixedHeight(10);
    info_ = Make<QLabel>(frame, "InfoLabel");
    info_->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 12);
    for (QWidget* part : std::initializer_list<QWidget*>{heading_, bar_, info_}) layout->addWidget(part);
    Refresh();
    resize(sizeHint());
}

void TProgressForm::SetMin(int value) {
    bar_->setMinimum(value);
}

void TProgressForm::SetMax(int value) {
    bar_->setMaximum(value);
    SetPosition(position_);
}

void TProgressForm::SetPosition(int value) {
    position_ = std::clamp(value, bar_->minimum(), bar_->maximum());
    Refresh();
    // A step of a hundredth of the work is always shown: the next step may be a slow one, and the window would show
    // the count before it for as long as that takes. Only the many small steps of a long run are thinned out.
    const qint64 range = qint64(bar_->maximum()) - bar_->minimum();
    const bool smallStep = std::abs(qint64(position_) - paintedPosition_) * PaintsInARun < range;
    if (sincePaint_.isValid() && !sincePaint_.hasExpired(MillisecondsBetweenPaints) && smallStep &&
        position_ < bar_->maximum())
        return;
    repaint();
    paintedPosition_ = position_;
    sincePaint_.start();
}

void TProgressForm::SetMessage(const QString& text) {
    message_ = text;
    Refresh();
    FitContents();
}

void TProgressForm::SetHeading(const QString& text) {
    heading_->setText(text);
    heading_->setHidden(text.isEmpty());
    FitContents();
}

void TProgressForm::setVisible(bool visible) {
    ShowOverOwnerAtOnce(*this, visible);
}

void TProgressForm::Refresh() {
    bar_->setValue(position_);
    info_->setText(message_.isEmpty() ? Format(Translate("G07420", "%d of %d"), position_, bar_->maximum()) : message_);
}

/// Grows for a long text but never narrows, so that changing texts do not make it flicker.
void TProgressForm::FitContents() {
    bar_->parentWidget()->layout()->activate();
    layout()->invalidate();
    layout()->activate();
    const QSize wanted(std::max(width(), sizeHint().width()), sizeHint().height());
    if (wanted != size()) resize(wanted);
    CentreOnOwner(*this);
    repaint();
}
