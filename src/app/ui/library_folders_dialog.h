#pragma once

#include <array>

#include "core/ui/dialog.h"

class QLineEdit;

/// Says where the libraries are kept. The choice counts from the next start on.
class TLibrariesDlg : public TDialog {
    Q_OBJECT
public:
    explicit TLibrariesDlg(QWidget* parent);

    /// After OK.
    bool FoldersChanged() const { return changed_; }

protected:
    void Apply() override;

private:
    /// The browse button of the field of place `index`.
    void Browse(std::size_t index);
    void SetBaseFolder();

    std::array<QLineEdit*, 5> edits_;
    bool changed_ = false;
};
