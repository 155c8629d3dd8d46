/*
 * Builds the navigation warning and remembers its answer in one flag. ConfirmSelvarinWarning shows
 * the dialog modally while the flag is false and afterwards returns at once; ForgetSelvarinWarning
 * clears the flag, so the next call asks again.
 */
#include "editions/ui/chart_notice.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/graphics/display_mode.h"
#include "core/ui/dialog.h"
#include "core/ui/edition_banner.h"

namespace {

/// Lasts for the run only; it is never stored.
bool agreed = false;

constexpr const char* NoticeText =
    "This program is intended solely to provide support information and is not to be used as the primary source for "
    "navigation or position determination.\n\nThe electronic charts supported by this software product are an aid to "
    "navigation designed to facilitate the use of authorized paper charts, not to replace them.\n\nOnly official "
    "government charts and the appropriate supplementary information contain the information needed for safe "
    "navigation. As always, the mariner is responsible for carrying and using appropriate official hydrographic paper "
    "charts and notices.";

}  // namespace

TSelvarinWarningDlg::TSelvarinWarningDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("SelvarinWarningDlg");
    setWindowTitle("Warning");
    auto* columns = new QHBoxLayout(this);
    columns->addWidget(MakeEditionBanner(this), 0, Qt::AlignTop);

    auto* panel = Make<QWidget>(this, "Panel1");
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // paper would not show.
    panel->setAutoFillBackground(true);
    // White paper by day; by dusk and night the colours of a field, which keep to the dark look.
    QPalette paper = panel->palette();
    const bool day = GetDisplayMode() == DisplayMode::Day;
    // Only the two window roles change. The labels in the panel take their text colour from
    // WindowText, so both must change together to stay readable.
    paper.setColor(QPalette::Window, day ? QColor(Qt::white) : paper.color(QPalette::Base));
    paper.setColor(QPalette::WindowText, day ? QColor(Qt::black) : paper.color(QPalette::Text));
    panel->setPalette(paper);
    auto* lines = new QVBoxLayout(panel);
    auto* heading = Make<QLabel>(panel, "Label1", "WARNING");
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    auto* text = Make<QLabel>(panel, "Label2", NoticeText);
    text->setWordWrap(true);
    // A label that wraps can be squeezed very narrow; this keeps the long notice from becoming a
    // tall, thin column.
    text->setMinimumWidth(360);
    lines->addWidget(heading);
    lines->addWidget(text, 1, Qt::AlignTop);

    auto* buttons = Make<QDialogButtonBox>(this, "ButtonBox");
    QPushButton* agree = buttons->addButton("I &Agree", QDialogButtonBox::AcceptRole);
    agree->setObjectName("OkButton");
    // Enter agrees to the notice.
    agree->setDefault(true);
    QPushButton* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("CancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* right = new QVBoxLayout;
    right->addWidget(panel, 1);
    right->addWidget(buttons);
    columns->addLayout(right, 1);
}

void ForgetSelvarinWarning() {
    agreed = false;
}

bool ConfirmSelvarinWarning() {
    if (agreed) return true;
    TSelvarinWarningDlg notice;
    // Escape and closing the window end in Rejected, just as Cancel does. The flag then stays
    // false, and the next call shows the notice again.
    agreed = notice.exec() == QDialog::Accepted;
    return agreed;
}
