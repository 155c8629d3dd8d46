#pragma once

#include "core/ui/dialog.h"

/// The edition's picture beside its name, version and notes, or beside the notice of a beta build.
class TCvnAboutBox : public TDialog {
public:
    TCvnAboutBox(QWidget* parent, const QString& title);

    void AddLine(const QString& text, bool large);
    void SetNotes(const QString& text);
    void AddLink(const QString& objectName, const QString& caption, const QUrl& target);

private:
    QVBoxLayout* lines_;
};

void ShowAbout(QWidget* parent, bool beta);
