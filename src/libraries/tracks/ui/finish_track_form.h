#pragma once

#include "core/ui/dialog.h"

class QLineEdit;
class QRadioButton;
class TCvn3Track;

/// Stays up while a track is drawn on the map. Its owner acts on what it asks for.
class TFinishTrackForm : public TToolWindow {
    Q_OBJECT
public:
    TFinishTrackForm(const TCvn3Track& track, QWidget* parent);

    /// What was typed; empty when that cannot be a name.
    QString TrackName() const;
    void ShowEditing(bool editing);

signals:
    void OnDone();
    /// The user agreed to delete the points.
    void OnCancel();
    void OnDraw();
    void OnEdit();
    void OnClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Cancel();

    QLineEdit* name_;
    QRadioButton* draw_;
    QRadioButton* edit_;
};
