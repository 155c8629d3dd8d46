#pragma once

#include "core/ui/dialog.h"

class QLabel;

/// Shows a note or a picture that comes with a chart. Load one file, then `Execute`.
class TShowFileForm : public TDialog {
public:
    explicit TShowFileForm(QWidget* parent);

    /// HTML is shown without scripts, links or anything that it refers to.
    void LoadTextFile(const QString& path);
    /// A picture larger than the screen is fitted, and has its full size while the window is maximised.
    void LoadPicture(const QString& path);

protected:
    void changeEvent(QEvent* event) override;

private:
    void SetFileName(const QString& path);

    QLabel* picture_ = nullptr;
    QSize fullSize_;
    QSize fittedSize_;
};
