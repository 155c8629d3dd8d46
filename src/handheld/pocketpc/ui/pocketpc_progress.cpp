#include "handheld/pocketpc/ui/pocketpc_progress.h"

TPocketPCProgressForm::TPocketPCProgressForm(QWidget* owner) : form_(owner), previous_(LinkProgress()) {
    form_.setObjectName("PocketPCProgressForm");
    form_.setWindowTitle("Copy File ");
    SetLinkProgress(this);
}

TPocketPCProgressForm::~TPocketPCProgressForm() {
    SetLinkProgress(previous_);
}
