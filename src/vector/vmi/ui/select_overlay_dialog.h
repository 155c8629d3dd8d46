#pragma once

#include "core/ui/dialog.h"

class QTreeWidget;

/// "Select Overlay": which maps of the library are shown as overlays.
class TSelectOverlayDlg : public TDialog {
    Q_OBJECT
public:
    explicit TSelectOverlayDlg(QWidget* parent);

    /// An item of the same caption takes the new name and check state.
    void AddMap(const QString& caption, const QString& name, bool checked);
    int GetCount() const;
    /// Empty out of range.
    QString GetCaption(int index) const;
    /// False out of range.
    bool IsChecked(int index) const;
    /// Says so and gives false when there is nothing to choose.
    bool Execute();

private:
    QTreeWidget* list_;
};
