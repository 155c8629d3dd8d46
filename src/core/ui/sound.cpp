/*
 * Plays alert tones and WAV files through a component library, or through a replacement player
 * when one is set. Tones are synthesised into files in the temporary folder, so both kinds take
 * the same path through `Play`. Failures, whether thrown or called back, meet in `SoundFailed`,
 * whose counter tells `Play` if the start went wrong.
 */
#include "core/ui/sound.h"

#include <QApplication>
#include <QDataStream>
#include <QFileInfo>

#include <array>

#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/user_folders.h"

namespace {

constexpr int SampleRate = 22050;

struct TMelody {
    const char* FileName;
    double NoteSeconds;
    /// Hertz; 0 is a rest.
    std::array<double, 4> Notes;
};

// Indexed by the value of `AlertTone`, so the order has to follow that enum.
constexpr TMelody Melodies[] = {
    {"notice.wav", 0.12, {659, 880, 1047, 0}},
    {"warning.wav", 0.15, {880, 0, 880, 0}},
    {"alarm.wav", 0.22, {1400, 1000, 1400, 1000}},
};

TSoundPlayer Replacement;
std::function<void(const QString&)> FailureHandler;
/// The loudspeaker plays one sound at a time, so a failure told later is of the last one started.
QString LastPath;
int Failures = 0;

void SoundFailed() {
    ++Failures;
    QApplication::beep();
    if (FailureHandler) FailureHandler(LastPath);
}

/// One channel of 16-bit samples.
QByteArray WaveFileOf(const TMelody& melody) {
    constexpr double Amplitude = 26000;
    constexpr double FadeSamples = 150;  // A note that starts or ends at once clicks.
    // For the notice, 0.12 s gives 2646 samples a note; four notes of two bytes a sample make
    // 21168 bytes.
    const int noteSamples = Round(melody.NoteSeconds * SampleRate);
    const qint32 dataSize = noteSamples * melody.Notes.size() * sizeof(qint16);

    QByteArray wave;
    QDataStream out(&wave, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data header make 36.
    out << qint32{36 + dataSize};
    out.writeRawData("WAVEfmt ", 8);
    out << qint32{16} << qint16{1} << qint16{1} << qint32{SampleRate} << qint32{SampleRate * 2} << qint16{2}
        << qint16{16};
    out.writeRawData("data", 4);
    out << dataSize;
    for (const double hertz : melody.Notes) {
        for (int i = 0; i < noteSamples; ++i) {
            // Rises over the first 150 samples and falls over the last: sample 75 has half the
            // loudness. A rest needs no case of its own, as the sine of 0 is 0.
            const double fade = std::min({1.0, i / FadeSamples, (noteSamples - i) / FadeSamples});
            out << static_cast<qint16>(Amplitude * fade * std::sin(2 * std::numbers::pi * hertz * i / SampleRate));
        }
    }
    return wave;
}

void PlayOnLoudspeaker(const QString& path) {
    void (*play)(const char* path, void (*onFailure)()) = nullptr;
    TComponentLibrary("cvn_sound").Bind(play, "CvnPlayWaveFile");
    play(path.toUtf8().constData(), SoundFailed);
}

// The path comes from a function so that an `ECorvane` thrown while the file is made also ends in
// the bell and false.
bool Play(const std::function<QString()>& wavePath) {
    const int failuresBefore = Failures;
    try {
        // Otherwise a failure to make the path would be reported with the path of the sound
        // before.
        LastPath.clear();
        LastPath = wavePath();
        Replacement ? Replacement(LastPath) : PlayOnLoudspeaker(LastPath);
    } catch (const ECorvane&) {
        SoundFailed();
    }
    return Failures == failuresBefore;
}

}  // namespace

bool PlayTone(AlertTone tone) {
    return Play([&melody = Melodies[static_cast<int>(tone)]] {
        const QString path = GetTempFolder() + melody.FileName;
        // Written once and used again; a file already there is played as it is.
        if (!QFileInfo::exists(path)) SaveFile(path, WaveFileOf(melody));
        return path;
    });
}

bool PlaySoundFile(const QString& path, AlertTone fallback) {
    return QFileInfo(path).isFile() ? Play([&] { return path; }) : PlayTone(fallback);
}

// Also null while a replacement player is set, so that nothing bypasses it.
std::unique_ptr<QObject> OpenMediaPlayer(const QString& path, bool looping) {
    if (Replacement || !TComponentLibrary::IsAvailable("cvn_sound")) return nullptr;
    QObject* (*open)(const char* path, bool looping) = nullptr;
    TComponentLibrary("cvn_sound").Bind(open, "CvnOpenMediaPlayer");
    return std::unique_ptr<QObject>(open(path.toUtf8().constData(), looping));
}

void SetSoundFailureHandler(std::function<void(const QString& wavePath)> handler) {
    FailureHandler = std::move(handler);
}

TSoundPlayer SetSoundPlayer(TSoundPlayer player) {
    return std::exchange(Replacement, std::move(player));
}
