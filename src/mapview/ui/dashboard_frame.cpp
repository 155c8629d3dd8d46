/*
 * Builds a caption bar above a body widget and folds the body away on request. Whether the body is
 * hidden is itself the collapse state, so no separate flag can disagree with it. The caption's
 * button and a double click on the bar both end in `SetCollapsed`, which adjusts the heights and
 * then has `ShowCollapseState` bring the button's picture and hint into line.
 */
#include "mapview/ui/dashboard_frame.h"

#include <QEvent>
#include <QLabel>
#include <QToolButton>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/icons.h"

TDashboardFrame::TDashboardFrame(const QString& caption, QWidget* parent) : QWidget(parent) {
    auto* captionPanel = Make<QWidget>(this, "CaptionPanel");
    captionPanel->setBackgroundRole(QPalette::Button);
    captionPanel->setAutoFillBackground(true);
    captionPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    captionPanel->installEventFilter(this);

    captionLabel_ = Make<QLabel>(captionPanel, "CaptionLabel", caption);
    // Plain text shows a caption with angle brackets as written instead of reading it as markup.
    captionLabel_->setTextFormat(Qt::PlainText);
    QFont bold = captionLabel_->font();
    bold.setBold(true);
    captionLabel_->setFont(bold);

    collapseButton_ = Make<QToolButton>(captionPanel, "CollapseButton");
    collapseButton_->setAutoRaise(true);
    connect(collapseButton_, &QToolButton::clicked, this, [this] { SetCollapsed(!IsCollapsed()); });

    auto* closeButton = Make<QToolButton>(captionPanel, "CloseButton");
    closeButton->setAutoRaise(true);
    closeButton->setIcon(ToolIcon("x"));
    closeButton->setToolTip(Translate("Dashboard.Close", "Close"));
    connect(closeButton, &QToolButton::clicked, this, [this] {
        // Hidden before the signal, because a listener may count the panels that are still
        // showing.
        hide();
        emit OnClose();
    });

    auto* bar = new QHBoxLayout(captionPanel);
    bar->setContentsMargins(6, 1, 1, 1);
    bar->setSpacing(0);
    bar->addWidget(captionLabel_, 1);
    bar->addWidget(collapseButton_);
    bar->addWidget(closeButton);

    dashPanel_ = Make<QWidget>(this, "DashPanel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addWidget(captionPanel, 0, Qt::AlignTop);
    column->addWidget(dashPanel_, 1);
    ShowCollapseState();
}

QString TDashboardFrame::GetCaption() const {
    return captionLabel_->text();
}

void TDashboardFrame::SetCaption(const QString& caption) {
    captionLabel_->setText(caption);
}

bool TDashboardFrame::IsCollapsed() const {
    // Asks about the body relative to this frame, so the answer holds while the frame itself is
    // hidden.
    return !dashPanel_->isVisibleTo(this);
}

void TDashboardFrame::SetCollapsed(bool collapsed) {
    // A second collapse must not get past here, or the folded height would overwrite
    // `expandedHeight_`.
    if (collapsed == IsCollapsed()) return;
    if (collapsed) expandedHeight_ = height();
    dashPanel_->setVisible(!collapsed);
    // The size hint has to be worked out anew without the body before it becomes the limit. A
    // frame 300 high with a hint of 24 is held to 24; expanding lifts the limit first and then
    // asks for 300 again.
    layout()->activate();
    setMaximumHeight(collapsed ? sizeHint().height() : QWIDGETSIZE_MAX);
    if (!collapsed) resize(width(), expandedHeight_);
    ShowCollapseState();
}

void TDashboardFrame::ShowCollapseState() {
    collapseButton_->setIcon(IsCollapsed() ? ToolIcon("chevron-up") : ToolIcon("chevron-down"));
    collapseButton_->setToolTip(IsCollapsed() ? Translate("Dashboard.Restore", "Restore")
                                              : Translate("Dashboard.Minimize", "Minimize"));
}

bool TDashboardFrame::eventFilter(QObject* watched, QEvent* event) {
    // The label's parent is the caption panel, the one widget this filter is installed on.
    if (event->type() != QEvent::MouseButtonDblClick || watched != captionLabel_->parent()) return false;
    SetCollapsed(!IsCollapsed());
    return true;
}
