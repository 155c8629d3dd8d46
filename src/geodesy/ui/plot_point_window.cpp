/*
 * Reads a position from the entry field and passes it on by signal, leaving the plotting, the map
 * search and the hiding to the receivers. The buttons and the keys lead to the same signals. A
 * second field for MGRS stays hidden until a click with Ctrl and Alt, which also copies the
 * position between the two fields.
 */
#include "geodesy/ui/plot_point_window.h"

#include <QKeyEvent>
#include <QPushButton>

#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "core/ui/windows.h"
#include "geodesy/entry/grid_edits.h"
#include "geodesy/entry/location_edit.h"

namespace {

constexpr int PlotPointHelp = 2630;

}  // namespace

TPlotPtForm::TPlotPtForm(QWidget* parent)
    : TToolWindow(parent, "PlotPtForm", Translate("G05950", "Plot Point")),
      locationEdit_(Make<TLocationEdit>(this, "LocationEdit")),
      mgrsEdit_(Make<TCvnMgrsEdit>(this, "MgrsEdit")) {
    auto* body = new QVBoxLayout(this);
    body->addWidget(locationEdit_);
    body->addWidget(mgrsEdit_);
    mgrsEdit_->hide();
    body->addStretch();

    auto* buttons = new QHBoxLayout;
    body->addLayout(buttons);
    buttons->addStretch();
    QPushButton* plot = MakeButton(this, "PlotButton", Translate("G05960", "&Plot"), [this] { Plot(); });
    plot->setDefault(true);
    buttons->addWidget(plot);
    buttons->addWidget(MakeButton(this, "HideButton", Translate("G05970", "&Hide"), [this] { emit OnHide(); }));
    buttons->addWidget(MakeButton(this, "FindMapButton", Translate("G05980", "&Find Map"),
                                  [this] { emit OnFindMap(GetLocation(), {}, true); }));
    buttons->addWidget(
        MakeButton(this, "HelpButton", Translate("G00140", "&Help..."), [] { ShowHelp(PlotPointHelp); }));
    SetHelpContext(*this, PlotPointHelp);
    // Kept over other programs too, so that a position read from one of them can be typed while it is in view.
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TPlotPtForm::showEvent(QShowEvent* event) {
    // A place stored from an earlier run wins.
    if (!std::exchange(shown_, true)) CentreOnOwner(*this);
    // Comes after the centring, so that a place set by the base class is the one that stays.
    TToolWindow::showEvent(event);
}

TLatLong TPlotPtForm::GetLocation() const {
    return locationEdit_->GetPosition();
}

void TPlotPtForm::Plot() {
    // GetLocation throws before the signal is sent, so an entry without a position plots nothing.
    emit OnPlot(GetLocation(), {}, true);
}

void TPlotPtForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Qt does not allow an exception to leave an event handler, so errors are reported here.
        ReportErrors([this] { Plot(); });
    } else if (event->matches(QKeySequence::Cancel)) {
        // Escape hides the plotted point and is not passed on to the base class.
        emit OnHide();
    } else {
        TToolWindow::keyPressEvent(event);
    }
}

void TPlotPtForm::mousePressEvent(QMouseEvent* event) {
    const bool chord = event->modifiers().testFlags(Qt::ControlModifier | Qt::AltModifier);
    // Both modifiers are needed, and a click on a child widget does not count as the background.
    if (!chord || childAt(event->pos())) return TToolWindow::mousePressEvent(event);
    mgrsEdit_->show();
    ReportErrors([&] {
        // The left button copies the location to the MGRS field and the right button copies it
        // back; another button just shows the field.
        if (event->button() == Qt::LeftButton) mgrsEdit_->SetPosition(GetLocation());
        if (event->button() == Qt::RightButton) locationEdit_->SetPosition(mgrsEdit_->GetPosition());
    });
}
