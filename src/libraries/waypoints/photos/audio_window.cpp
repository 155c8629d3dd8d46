/*
 * Plays a sound in a single window that is reused while it is open. Present hands each file to
 * Open, which replaces the player and sets off the Play action. Without a player, Play falls back
 * on PlaySoundFile, and the other two buttons are disabled.
 */
#include "libraries/waypoints/photos/audio_window.h"

#include <QPointer>
#include <QToolBar>

#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/sound.h"

void TCvnAudioForm::Present(const QString& path, QWidget* parent, bool looping) {
    // Becomes null when the window is deleted on closing, so that the next call makes a new one.
    static QPointer<TCvnAudioForm> window;
    if (!window) window = new TCvnAudioForm(parent);
    window->Open(path, looping);
    // Qualified, since the static Present of this class hides the inherited one.
    window->TToolWindow::Present();
}

TCvnAudioForm::TCvnAudioForm(QWidget* parent)
    : TToolWindow(parent, "CvnAudioForm", Translate("Audio.Title", "Play Sound")) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = Make<QToolBar>(this, "Buttons");
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addAction(MakeAction(this, "PlayAction", Translate("Audio.Play", "Play"), ToolIcon("play"),
                              [this] { player_ ? Tell("play") : void(PlaySoundFile(path_)); }));
    bar->addAction(MakeAction(this, "PauseAction", Translate("Audio.Pause", "Pause"), ToolIcon("pause"),
                              [this] { Tell("pause"); }));
    bar->addAction(
        MakeAction(this, "StopAction", Translate("Audio.Stop", "Stop"), ToolIcon("square"), [this] { Tell("stop"); }));
    (new QVBoxLayout(this))->addWidget(bar, 0, Qt::AlignCenter);
}

void TCvnAudioForm::Open(const QString& path, bool looping) {
    // Set before Play is triggered below, which may read it.
    path_ = path;
    player_ = OpenMediaPlayer(path, looping);
    for (const char* name : {"PauseAction", "StopAction"}) findChild<QAction*>(name)->setEnabled(player_ != nullptr);
    findChild<QAction*>("PlayAction")->trigger();
}

// The player is known only as a QObject, so its slots are called by name.
void TCvnAudioForm::Tell(const char* slot) {
    if (player_) QMetaObject::invokeMethod(player_.get(), slot);
}
