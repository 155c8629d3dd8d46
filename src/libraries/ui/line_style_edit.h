#pragma once

#include "core/objects/base_line.h"
#include "core/ui/dialog.h"

class QComboBox;
class TColorButton;

/// The rows "Lines:" and "Points:", each a list of previews and a colour.
class TLineStyleEdit : public QWidget {
public:
    TLineStyleEdit(const TStoredLineStyle& style, QWidget* parent);

    /// `Hidden` is as it was given.
    TStoredLineStyle Style() const;

private:
    void DrawPreviews();

    bool hidden_;
    QComboBox* lineWidth_;
    TColorButton* lineColor_;
    QComboBox* markSize_;
    TColorButton* markColor_;
};

/// Edits how one track or route is drawn.
class TCvnTrackDisplayDlg : public TDialog {
public:
    TCvnTrackDisplayDlg(QWidget* parent, const QString& title, const TStoredLineStyle& style);

    TStoredLineStyle Style() const { return edit_->Style(); }

private:
    TLineStyleEdit* edit_;
};
