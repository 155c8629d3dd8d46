/*
 * Collects the bytes of one direction and writes them to the log as a hex dump. `Add` holds an
 * incomplete block back until more bytes fill it, or until a change of direction, a packet, a text
 * or the closing of the log forces it out, so pieces of odd sizes still give full blocks.
 */
#include "gps/drivers/protocol_log.h"

#include "core/text/encodings.h"
#include "core/translate.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace {

constexpr qsizetype BlockSize = 64;

}  // namespace

TProtocolLog::~TProtocolLog() {
    WritePending(pending_.size());
}

void TProtocolLog::SetFile(const QString& path) {
    // What is pending belongs to the old file, so it goes out before that is closed.
    WritePending(pending_.size());
    file_.close();
    offset_ = 0;
    if (path.isEmpty()) return;
    file_.setFileName(path);
    if (!file_.open(QIODevice::Append | QIODevice::Unbuffered)) {
        throw EFileError(
            Format(Translate("Gps.LogFailed", "The log %s cannot be written: %s"), path, file_.errorString()));
    }
}

void TProtocolLog::Add(Direction direction, const QByteArray& bytes) {
    if (!file_.isOpen()) return;
    if (direction != direction_) {
        // `WritePending` takes its prefix from `direction_`, so the old bytes must go before it
        // changes.
        WritePending(pending_.size());
        direction_ = direction;
        offset_ = 0;
    }
    pending_ += bytes;
    // Rounds down to whole blocks: of 150 pending bytes, 150 / 64 * 64 = 128 are written and 22
    // wait.
    WritePending(pending_.size() / BlockSize * BlockSize);
}

void TProtocolLog::AddPacket(Direction direction, const QString& name, const QByteArray& data) {
    if (!file_.isOpen()) return;
    WritePending(pending_.size());
    direction_ = direction;
    file_.write(((direction == Direction::Sent ? ">> " : "<< ") + name + "\r\n").toLatin1());
    offset_ = 0;
    pending_ = data;
    WritePending(pending_.size());
    offset_ = 0;
}

void TProtocolLog::AddText(const QString& lines) {
    if (!file_.isOpen()) return;
    WritePending(pending_.size());
    file_.write(lines.toLatin1());
    offset_ = 0;
}

void TProtocolLog::WritePending(qsizetype count) {
    // Nothing is pending while the log is closed, so this return also keeps the destructor and
    // `SetFile` from writing to a closed file.
    if (count == 0) return;
    const QString lines = HexDump(direction_ == Direction::Sent ? ">> " : "<< ", pending_.first(count), offset_);
    file_.write(lines.toLatin1() + (lines.endsWith('\n') ? "" : "\r\n"));
    pending_.remove(0, count);
    offset_ += count;
}
