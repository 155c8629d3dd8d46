#pragma once

#include "core/ui/progress_form.h"
#include "handheld/link/desktop_link.h"

/// The window in which copies to and from the handheld show their progress, for as long as it exists.
class TPocketPCProgressForm : public TLinkProgress {
public:
    explicit TPocketPCProgressForm(QWidget* owner);
    ~TPocketPCProgressForm() override;

    bool IsShown() const override { return form_.isVisible(); }
    void SetShown(bool shown) override { form_.setVisible(shown); }
    /// The window has no frame: its title stands as its heading, the file's name below the bar.
    void SetTitle(const QString& title) override;
    void SetFileName(const QString& text) override { form_.SetMessage(text); }
    void SetMaximum(int maximum) override { form_.SetMax(maximum); }
    int GetPosition() const override { return form_.GetPosition(); }
    void SetPosition(int position) override { form_.SetPosition(position); }

private:
    TProgressForm form_;
    TLinkProgress* previous_;
};

/// Installs the application of the docked handheld's generation from the program's packages, with the progress window
/// showing each copy. False when nothing was installed or a file did not arrive.
bool InstallPocketPcApplicationShowingProgress(QWidget* owner);
