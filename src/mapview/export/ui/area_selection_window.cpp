/*
 * Builds a tool window that edits a shared area selection and mirrors it. The corner fields are
 * copied into the selection only on Apply or Enter, while Clear and the check box act on it
 * directly. Its Changed signal leads back to ShowCorners, which refreshes the fields and the check
 * box. The selection is held by reference and must outlive the window.
 */
#include "mapview/export/ui/area_selection_window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListView>
#include <QPushButton>
#include <QShortcut>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/message_box.h"
#include "geodesy/entry/location_edit.h"
#include "mapview/export/area_selection.h"

TAreaSelectionWindow::TAreaSelectionWindow(TAreaSelection& selection, QWidget* parent)
    : QWidget(parent, Qt::Tool), selection_(selection) {
    setObjectName("SelectForm");
    setWindowTitle(Translate("Selection.Title", "Area Selection"));
    first_ = Make<TLocationEdit>(this, "FirstCorner");
    second_ = Make<TLocationEdit>(this, "SecondCorner");
    auto* points = Make<QListView>(this, "SelectionPoints");
    // The selection is itself the list's model, so added and cleared points appear without any
    // code here.
    points->setModel(&selection);
    shown_ = Make<QCheckBox>(this, "ShowSelection");
    shown_->setText(Translate("Selection.Show", "Show selection on the map"));
    shown_->setChecked(selection.Shown());

    auto* buttons = Make<QDialogButtonBox>(this, "SelectionButtons");
    QPushButton* apply = buttons->addButton(Translate("Selection.Apply", "&Apply"), QDialogButtonBox::ApplyRole);
    apply->setObjectName("ApplyButton");
    apply->setToolTip(Translate("Selection.ApplyTip", "Selects the area between the two corners"));
    QPushButton* clear = buttons->addButton(Translate("Selection.Clear", "C&lear"), QDialogButtonBox::ResetRole);
    clear->setObjectName("ClearButton");
    clear->setToolTip(Translate("Selection.ClearTip", "Clears the selection and its points"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName("CloseButton");

    auto* layout = new QFormLayout(this);
    layout->addRow(Translate("Selection.First", "First corner:"), first_);
    layout->addRow(Translate("Selection.Second", "Second corner:"), second_);
    layout->addRow(Translate("Selection.Points", "Points:"), points);
    layout->addRow(shown_);
    layout->addRow(buttons);

    connect(apply, &QPushButton::clicked, this, &TAreaSelectionWindow::ApplyCorners);
    // As in a dialog: Enter applies and Escape closes.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &TAreaSelectionWindow::ApplyCorners);
    }
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(clear, &QPushButton::clicked, &selection, &TAreaSelection::Clear);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Unticking calls SetShown(false), which emits Changed, and ShowCorners then calls
    // setChecked(false). The box is already unticked, so no further toggled signal follows and the
    // loop ends.
    connect(shown_, &QCheckBox::toggled, &selection, &TAreaSelection::SetShown);
    connect(&selection, &TAreaSelection::Changed, this, &TAreaSelectionWindow::ShowCorners);
    // Changed tells only of later changes, so a selection made before the window opened is fetched
    // here.
    ShowCorners();
}

void TAreaSelectionWindow::ShowCorners() {
    shown_->setChecked(selection_.Shown());
    // An unset corner is not copied, so after Clear the fields keep the positions they last held.
    if (IsValidLatLong(selection_.FirstCorner())) first_->SetPosition(selection_.FirstCorner());
    if (IsValidLatLong(selection_.SecondCorner())) second_->SetPosition(selection_.SecondCorner());
}

void TAreaSelectionWindow::ApplyCorners() {
    ReportErrors([&] {
        // The order matters: storing the second corner emits Changed, and ShowCorners then
        // rewrites both fields. Were the second stored first, the old first corner could replace
        // what was typed before it is read here.
        selection_.SetFirstCorner(first_->GetPosition());
        selection_.SetSecondCorner(second_->GetPosition());
    });
}
