#pragma once

#include "core/ui/dialog.h"

/// Plays one sound, with buttons to pause and stop it. Closing it ends the sound.
class TCvnAudioForm : public TToolWindow {
    Q_OBJECT
public:
    /// Plays the file in the program's one player window.
    static void Present(const QString& path, QWidget* parent, bool looping = false);

private:
    explicit TCvnAudioForm(QWidget* parent);

    void Open(const QString& path, bool looping);
    void Tell(const char* slot);

    QString path_;
    /// Null where nothing can play sounds.
    std::unique_ptr<QObject> player_;
};
