/*
 * Shows link copies in a progress window by making it the current link progress while it exists,
 * and installs the handheld's application with such a window open.
 */
#include "handheld/pocketpc/ui/pocketpc_progress.h"

#include "core/ui/cursor_stack.h"
#include "handheld/pocketpc/pocketpc_device.h"

TPocketPCProgressForm::TPocketPCProgressForm(QWidget* owner) : form_(owner), previous_(LinkProgress()) {
    form_.setObjectName("PocketPCProgressForm");
    SetTitle("Copy File ");
    SetLinkProgress(this);
}

void TPocketPCProgressForm::SetTitle(const QString& title) {
    form_.SetHeading(title.trimmed());
    form_.setWindowTitle(title);
}

TPocketPCProgressForm::~TPocketPCProgressForm() {
    // Windows may nest as long as the last one opened is destroyed first.
    SetLinkProgress(previous_);
}

bool InstallPocketPcApplicationShowingProgress(QWidget* owner) {
    const TPocketPCProgressForm progress(owner);
    const THourglass hourglass;
    const QString folder = PocketPcPackageFolder();
    return InstallPocketPcApplication(folder + "App", folder + "Maps");
}
