#pragma once

#include <QObject>

#include <functional>
#include <memory>

/// In rising order of urgency. None lasts longer than a second.
enum class AlertTone { Notice, Warning, Alarm };

// Sounds play in the background. Where nothing can play them, the desktop's bell rings. Both give false when the sound
// could not be started; a sound that fails later is told only to the failure handler.

bool PlayTone(AlertTone tone);
/// Plays a WAV file, or `fallback` when there is no such file, so that an alarm is never silent.
bool PlaySoundFile(const QString& path, AlertTone fallback = AlertTone::Warning);

/// A player with the slots "play", "pause" and "stop", not yet started. Null where there is no loudspeaker.
std::unique_ptr<QObject> OpenMediaPlayer(const QString& path, bool looping);

/// Is told, on the interface thread, of the WAV file of each sound that could not be played; the bell stands in for it.
void SetSoundFailureHandler(std::function<void(const QString& wavePath)> handler);

using TSoundPlayer = std::function<void(const QString& wavePath)>;
/// Puts `player` in the place of the loudspeaker, or an empty one back. Gives the one before.
TSoundPlayer SetSoundPlayer(TSoundPlayer player);
