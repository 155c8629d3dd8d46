#pragma once

#include <functional>

#include "platform/byte_stream.h"
#include "platform/clock.h"

/// "$*00" has a sound checksum and says nothing.
constexpr std::size_t ShortestNmeaSentence = 4;
/// Whether a sentence from '$' on is one that a receiver of positions would take.
bool IsWholeNmeaSentence(std::string_view sentence);

/// Plays a file of AIS input: a recording (.CAL) at its own pace, any other file two lines a tick.
/// A recording is a run of records: the time as a TDateTime, a 32-bit length, and that many bytes of text.
class TAisPlayback {
public:
    static constexpr std::chrono::milliseconds DefaultReadRate{500};

    explicit TAisPlayback(std::function<void(const QByteArray& text)> deliver) : deliver_(std::move(deliver)) {}

    /// Ends what was playing, then plays the file. Throws EFileError, and EBadData for a file that holds neither an AIS
    /// message nor an NMEA sentence.
    void Open(const QString& path);
    void Stop();
    void SetReadRate(std::chrono::milliseconds interval);

private:
    void Tick();
    void PlayLines();
    void PlayDueRecords();

    std::function<void(const QByteArray&)> deliver_;
    std::chrono::milliseconds readRate_ = DefaultReadRate;
    ByteReader rest_{QByteArray()};
    bool isRecording_ = false;
    std::chrono::milliseconds started_{};
    std::optional<TDateTime> firstTime_;
    TClockTimer timer_{[this] { Tick(); }};
};
