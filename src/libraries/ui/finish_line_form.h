#pragma once

#include "core/ui/dialog.h"

class QLineEdit;
class QRadioButton;
class TCvnBaseLine;

/// Stays up while a track or route is drawn on the map. Its owner acts on what it asks for.
class TFinishLineForm : public TToolWindow {
    Q_OBJECT
public:
    /// What was typed; empty when that cannot be a name.
    QString LineName() const;
    void ShowEditing(bool editing);
    /// In the upper right corner of the map.
    void ShowOver(const QWidget& view);
    /// Brings it up with the name ready for typing.
    void TakeFocus();
    /// Moves to the upper corner of the map that lies away from the view's `point`, the last one drawn, near which
    /// the next is likely to go.
    void KeepAwayFrom(const QWidget& view, const QPoint& point);

signals:
    void OnDone();
    /// The user agreed to delete the points.
    void OnCancel();
    void OnDraw();
    void OnEdit();
    void OnClose();

protected:
    struct TKind {
        QString ObjectName;
        QString EditName;
        QString Title;
        QString CancelQuestion;
        std::function<int()> Count;
        /// Metres.
        std::function<double()> Length;
    };

    TFinishLineForm(const TCvnBaseLine& line, const TKind& kind, QWidget* parent);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Cancel();

    QString cancelQuestion_;
    QLineEdit* name_;
    QRadioButton* draw_;
    QRadioButton* edit_;
};
