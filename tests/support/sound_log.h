#pragma once

#include <QFileInfo>

#include "core/ui/sound.h"
#include "platform/errors.h"

/// While one exists, it notes the sounds that are played: "notice", "warning", "alarm" or a file's base name.
/// With `Fails` set it notes them too, but fails as a computer without a loudspeaker does.
class TSoundLog {
public:
    TSoundLog()
        : outer_(SetSoundPlayer([this](const QString& path) {
              Played << QFileInfo(path).baseName();
              if (Fails) throw ECorvane("No sound device");
          })) {}
    ~TSoundLog() { SetSoundPlayer(outer_); }

    QStringList Played;
    bool Fails = false;

private:
    TSoundPlayer outer_;
};
