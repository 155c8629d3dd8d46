#pragma once

#include <QFileInfo>

#include "core/ui/sound.h"

/// While one exists, it notes the sounds that are played: "notice", "warning", "alarm" or a file's base name.
class TSoundLog {
public:
    TSoundLog() : outer_(SetSoundPlayer([this](const QString& path) { Played << QFileInfo(path).baseName(); })) {}
    ~TSoundLog() { SetSoundPlayer(outer_); }

    QStringList Played;

private:
    TSoundPlayer outer_;
};
