#include "marine/ais/ais_playback.h"

#include "platform/files.h"
#include "platform/numbers.h"

namespace {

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

}  // namespace

void TAisPlayback::Open(const QString& path) {
    QByteArray bytes = ReadWholeFile(path);
    isRecording_ = path.endsWith(".CAL", Qt::CaseInsensitive);
    if (!isRecording_) bytes.replace("\r\n", "\n").replace('\r', '\n').append('\n');
    rest_ = ByteReader(bytes);
    started_ = Ticks();
    firstTime_.reset();
    timer_.Start(readRate_);
    if (isRecording_) Tick();
}

void TAisPlayback::Stop() {
    timer_.Stop();
    rest_ = ByteReader(QByteArray());
}

void TAisPlayback::SetReadRate(std::chrono::milliseconds interval) {
    readRate_ = interval;
    if (IsPlaying()) timer_.Start(readRate_);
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
        const TDateTime time = ByteReader(rest_).F64();
        if (!firstTime_) firstTime_ = time;
        if (Round64((time - *firstTime_) * SecondsPerDay * 1000) > (Ticks() - started_).count()) return;
        rest_.Skip(sizeof(time));
        deliver_(rest_.Bytes(rest_.U32()));
    }
}
