#pragma once

#include <QWidget>

class TAreaSelection;
class TLocationEdit;
class QCheckBox;

/// The area selection window: the corners of the selection, typed or taken from the map, the points that it is to
/// hold, and whether the map shows it.
class TAreaSelectionWindow : public QWidget {
    Q_OBJECT
public:
    TAreaSelectionWindow(TAreaSelection& selection, QWidget* parent = nullptr);

private:
    void ShowCorners();
    void ApplyCorners();

    TAreaSelection& selection_;
    TLocationEdit* first_;
    TLocationEdit* second_;
    QCheckBox* shown_;
    bool showing_ = false;
};
