/*
 * Shows a line of plain text in a small framed tooltip sized to fit.
 */
#include "mapview/ui/query_info_form.h"

TCvnQueryInfoForm::TCvnQueryInfoForm(QWidget* parent) : QLabel(parent, Qt::ToolTip) {
    setObjectName("CvnQueryInfoForm");
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Without tracking, moves arrive only while a button is down, and a bare pointer would not
    // hide it.
    setMouseTracking(true);
}

void TCvnQueryInfoForm::ShowText(const QString& text) {
    constexpr QMargins Padding(5, 3, 5, 3);
    setText(text);
    resize(fontMetrics().size(0, text).grownBy(Padding));
}

void TCvnQueryInfoForm::mouseMoveEvent(QMouseEvent*) {
    hide();
}
