/*
 * Replays a stored file of AIS input through the `deliver_` callback, paced by a timer. Opening a
 * file stops the old playback, reads the new file whole and tries it on a decoder of its own
 * before any playback state is set, so a refused file leaves nothing playing. From then on each
 * tick takes text off the front of `rest_`, by line or by record time, and the timer stops once
 * that is used up or breaks off.
 */
#include "marine/ais/ais_playback.h"

#include "core/translate.h"
#include "gps/nmea/line_splitter.h"
#include "gps/nmea/sentence.h"
#include "marine/ais/ais_message.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

// At the default interval of 500 ms this makes four lines a second.
constexpr int LinesATick = 2;

/// Logs put time stamps before a sentence and quote it.
QByteArray SentenceOf(QByteArray line) {
    if (line.startsWith('$')) return line;
    const auto start = line.indexOf('!');
    if (start < 0) return {};
    line.remove(0, start);
    const auto quote = line.indexOf('"');
    return quote < 0 ? line : line.first(quote);
}

/// Whether playing the file would give the decoder something to act on: an AIS message that it completes, or an NMEA
/// sentence that it passes on. A recording is played as far as it is whole.
bool PlaysAnything(const QByteArray& bytes, bool isRecording) {
    TNmeaLineSplitter lines;
    TAisSentenceReader reader;
    bool found = false;
    const auto play = [&](const QByteArray& text) {
        lines.Feed({text.constData(), static_cast<std::size_t>(text.size())}, [&](std::string_view sentence) {
            found = found || IsWholeNmeaSentence(sentence) || reader.Read(sentence).has_value();
        });
    };
    ByteReader in(bytes);
    try {
        while (!found && !in.AtEnd()) {
            if (isRecording) {
                in.Skip(sizeof(TDateTime));
                play(in.Bytes(in.U32()));
            } else {
                play(SentenceOf(in.BytesUntil('\n')) + "\r\n");
            }
        }
    } catch (const EBadData&) {
    }
    return found;
}

}  // namespace

bool IsWholeNmeaSentence(std::string_view sentence) {
    return sentence.size() > ShortestNmeaSentence && sentence.starts_with('$') && IsNmeaChecksumValid(sentence);
}

void TAisPlayback::Open(const QString& path) {
    Stop();
    QByteArray bytes = ReadWholeFile(path);
    const bool isRecording = path.endsWith(".CAL", Qt::CaseInsensitive);
    // CRLF goes first, or it would become two line ends. The appended one closes a last line that
    // has none. A recording is left alone: its times and lengths are binary and may hold these
    // bytes.
    if (!isRecording) bytes.replace("\r\n", "\n").replace('\r', '\n').append('\n');
    if (!PlaysAnything(bytes, isRecording)) {
        throw EBadData(Format(Translate("Ais.NothingToPlay",
                                        "%s holds no AIS message that can be decoded; it is damaged or no AIS log, and "
                                        "was not played."),
                              path));
    }
    isRecording_ = isRecording;
    rest_ = ByteReader(bytes);
    started_ = Ticks();
    firstTime_.reset();
    timer_.Start(readRate_);
    // The first record is due at once, so it does not wait for a tick.
    if (isRecording_) Tick();
}

void TAisPlayback::Stop() {
    timer_.Stop();
    rest_ = ByteReader(QByteArray());
}

void TAisPlayback::SetReadRate(std::chrono::milliseconds interval) {
    readRate_ = interval;
    if (timer_.IsActive()) timer_.Start(readRate_);
}

void TAisPlayback::Tick() {
    try {
        isRecording_ ? PlayDueRecords() : PlayLines();
        if (rest_.AtEnd()) Stop();
    } catch (const EBadData&) {
        Stop();  // A recording that was cut short ends there.
    }
}

void TAisPlayback::PlayLines() {
    for (int count = 0; count < LinesATick && !rest_.AtEnd(); ++count) {
        deliver_(SentenceOf(rest_.BytesUntil('\n')) + "\r\n");
    }
}

void TAisPlayback::PlayDueRecords() {
    while (!rest_.AtEnd()) {
        // Reads from a copy, so that `rest_` still stands at the start of the record when it is
        // not due yet.
        const TDateTime time = ByteReader(rest_).F64();
        if (!firstTime_) firstTime_ = time;
        // The times count days: a record 1.5 seconds after the first gives 1500 ms and waits until
        // that long after `started_`. One dated before the first gives a negative number and goes
        // out at once.
        if (Round64((time - *firstTime_) * SecondsPerDay * 1000) > (Ticks() - started_).count()) return;
        rest_.Skip(sizeof(time));
        deliver_(rest_.Bytes(rest_.U32()));
    }
}
