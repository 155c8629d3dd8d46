#pragma once

#include <QObject>

#include <functional>
#include <memory>

/// In rising order of urgency. None lasts longer than a second.
enum class AlertTone { Notice, Warning, Alarm };

// Sounds play in the background. Where nothing can play them, the desktop's bell rings.

void PlayTone(AlertTone tone);
/// Plays a WAV file, or `fallback` when there is no such file, so that an alarm is never silent.
void PlaySoundFile(const QString& path, AlertTone fallback = AlertTone::Warning);

/// A player with the slots "play", "pause" and "stop", not yet started. Null where there is no loudspeaker.
std::unique_ptr<QObject> OpenMediaPlayer(const QString& path, bool looping);

using TSoundPlayer = std::function<void(const QString& wavePath)>;
/// Puts `player` in the place of the loudspeaker, or an empty one back. Gives the one before.
TSoundPlayer SetSoundPlayer(TSoundPlayer player);
