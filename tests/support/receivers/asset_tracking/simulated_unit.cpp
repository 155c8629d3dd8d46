/*
 * Plays the far side of a serial line for the tracking unit and for a modem in front of it.
 * Received bytes are collected until a whole frame is there, checked, and handed to Hear, which
 * answers from the log or repeats its last answer. The modem variant wraps the unit's receive
 * handler: until a call is connected, bytes are read as commands, and afterwards they pass to the
 * unit. The last function fills in the program's dialog so that it dials that modem.
 */
#include "support/receivers/asset_tracking/simulated_unit.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>

#include <cmath>

#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

void PutBig(QByteArray& bytes, int offset, std::uint32_t value, int size) {
    for (int index = 0; index < size; ++index)
        bytes[offset + index] = static_cast<char>(value >> (8 * (size - 1 - index)));
}

QByteArray Framed(const QByteArray& data, std::uint8_t sequence, std::uint8_t acknowledged) {
    QByteArray frame(1, '\x7E');
    // The length has one byte, so data may be at most 255 bytes.
    frame += static_cast<char>(data.size());
    frame += static_cast<char>(data.isEmpty() ? 0 : sequence);
    frame += static_cast<char>(acknowledged);
    frame += data;
    char sum = 0;
    // The XOR starts after the 0x7E and takes in the length and both sequence bytes.
    for (qsizetype index = 1; index < frame.size(); ++index) sum ^= frame[index];
    return frame + sum;
}

}  // namespace

TSimulatedTrovista::TSimulatedTrovista() {
    OnReceived = [this] {
        buffer_ += TakeReceived();
        // One piece from the line may hold several frames or part of one, so this goes on until
        // the buffer has no whole frame left.
        while (true) {
            const qsizetype start = buffer_.indexOf('\x7E');
            if (start < 0) {
                buffer_.clear();
                return;
            }
            buffer_.remove(0, start);
            // Five bytes are the shortest frame: start, length, two sequence bytes and the XOR. A
            // partial frame stays in the buffer for the next piece.
            if (buffer_.size() < 5) return;
            const int length = static_cast<std::uint8_t>(buffer_[1]);
            if (buffer_.size() < length + 5) return;
            const QByteArray frame = buffer_.left(length + 5);
            buffer_.remove(0, length + 5);
            char sum = 0;
            for (int index = 1; index < length + 4; ++index) sum ^= frame[index];
            // Damaged frames get no answer, and neither do bare acknowledgements; Hear can
            // therefore count on at least one data byte.
            if (sum != frame[length + 4] || length == 0) continue;
            Hear(frame.mid(4, length), static_cast<std::uint8_t>(frame[2]));
        }
    };
}

QByteArray TSimulatedTrovista::FixMessage(const TFix& fix) {
    QByteArray message(52, '\0');
    message[0] = '\x41';
    message[1] = '\x10';
    // Offsets from the first data byte, which a stored message lacks.
    PutBig(message, 10, fix.Seconds, 4);
    // Speeds are signed 16-bit steps of 0.018 km/h: 90 km/h becomes 5000.
    PutBig(message, 14, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(fix.EastKmh / 0.018))), 2);
    PutBig(message, 16, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(fix.NorthKmh / 0.018))), 2);
    // 180 degrees are 2^31, so 45 degrees north is 0x20000000; south is negative.
    PutBig(message, 20,
           static_cast<std::uint32_t>(static_cast<std::int32_t>(std::llround(fix.Latitude / 180 * 2147483648.0))), 4);
    // Longitude is unsigned and runs east from 0 to 360: -90 becomes 270, sent as 0xC0000000.
    const double longitude = fix.Longitude < 0 ? fix.Longitude + 360 : fix.Longitude;
    PutBig(message, 24, static_cast<std::uint32_t>(std::llround(longitude / 180 * 2147483648.0)), 4);
    const bool hasAltitude = std::isfinite(fix.Altitude);
    // Altitude goes out in millimetres; without one the field is 0 and the flag at offset 33 says
    // so.
    PutBig(message, 28, static_cast<std::uint32_t>(static_cast<std::int32_t>(hasAltitude ? fix.Altitude * 1000 : 0)),
           4);
    message[33] = hasAltitude ? '\0' : '\x01';
    return message;
}

void TSimulatedTrovista::Announce() {
    // The explicit length is needed because the data begins with a zero byte.
    Answer(QByteArray("\x00\x42\x20", 3));
}

void TSimulatedTrovista::Answer(const QByteArray& data) {
    // The frame is kept whole, sequence byte included, so that Hear can send identical bytes when
    // a request is repeated.
    lastAnswer_ = Framed(data, nextSequence_++, static_cast<std::uint8_t>(lastSequence_));
    Send(lastAnswer_);
}

void TSimulatedTrovista::Hear(const QByteArray& data, std::uint8_t sequence) {
    // A lost frame leaves lastSequence_ as it was, so its repetition is taken as a new request.
    if (LoseNext > 0) {
        --LoseNext;
        return;
    }
    if (sequence == lastSequence_) {
        // Its answer was lost: the same again.
        Send(lastAnswer_);
        return;
    }
    lastSequence_ = sequence;
    const int id = static_cast<std::uint8_t>(data[0]);
    const int sub = data.size() > 1 ? static_cast<std::uint8_t>(data[1]) : 0;
    Requests.emplace_back(id, sub);
    if (id == 0x41 && sub == 0x90) {
        // The zero byte in front brings the fields to their full offsets, making 53 bytes.
        Answer('\0' + FixMessage(Current));
    } else if (id == 0x5B && sub == 0x91) {
        QByteArray status(17, '\0');
        status[1] = '\x5B';
        status[2] = '\x11';
        PutBig(status, 7, static_cast<std::uint32_t>(TotalSectors), 2);
        PutBig(status, 11, static_cast<std::uint32_t>(Log.size() - nextRecord_), 2);
        PutBig(status, 13, static_cast<std::uint32_t>(FirstRecord), 2);
        // Record numbers wrap round: five records from 998 on with 1000 sectors end before (998 +
        // 5) % 1000 = 3.
        PutBig(status, 15, static_cast<std::uint32_t>((FirstRecord + Log.size()) % TotalSectors), 2);
        Answer(status);
    } else if (id == 0x5B && sub == 0x93) {
        QByteArray record(63, '\0');
        record[1] = '\x5B';
        record[2] = '\x13';
        if (nextRecord_ >= Log.size()) {
            record[4] = '\x20';
        } else {
            const TFix& fix = Log[nextRecord_];
            record[4] = MarksLastRecord && nextRecord_ + 1 == Log.size() ? '\x40' : '\0';
            PutBig(record, 5, static_cast<std::uint32_t>((FirstRecord + nextRecord_) % TotalSectors), 2);
            PutBig(record, 7, fix.Seconds, 4);
            // The 52 bytes of the fix fill the record from offset 11 to its end at 63.
            record.replace(11, 52, FixMessage(fix));
            // Only a new request gets here, so a repeated one does not skip a record.
            ++nextRecord_;
        }
        Answer(record.left(RecordLength));
    } else {
        // Any other request gets a bare acknowledgement.
        Send(Framed({}, 0, sequence));
    }
}

TSimulatedModemUnit::TSimulatedModemUnit() {
    // The base constructor has already set its frame handler; it is kept here and called while a
    // call is connected.
    unit_ = OnReceived;
    OnReceived = [this] {
        if (!connected_) return HearCommands(TakeReceived());
        // The bytes are only looked at here, so that the unit's handler can still take them. The
        // escape counts only when it is all that is waiting.
        if (Received() == "+++") {
            TakeReceived();
            connected_ = false;
            Send("\r\nOK\r\n");
            return;
        }
        unit_();
    };
}

void TSimulatedModemUnit::HearCommands(const QByteArray& bytes) {
    for (const char byte : bytes) {
        if (byte != '\r') {
            line_ += byte;
            continue;
        }
        // Empties line_ for the next command; a command without its CR yet stays there between
        // calls.
        const QString command = QString::fromLatin1(std::exchange(line_, {})).trimmed();
        if (command.isEmpty()) continue;
        Commands << command;
        if (Silent) continue;
        // Its echo is on, as after a reset.
        Send(command.toLatin1() + "\r");
        if (!command.startsWith("ATD", Qt::CaseInsensitive)) {
            Send("\r\nOK\r\n");
            continue;
        }
        Send("\r\n" + DialAnswer + "\r\n");
        if (DialAnswer.startsWith("CONNECT")) {
            connected_ = true;
            Announce();
        }
    }
}

void TSimulatedModemUnit::HangUpFarEnd() {
    connected_ = false;
    Send("\r\nNO CARRIER\r\n");
}

void ChooseModemCall(QDialog& dialog, TDialogScript& user, const TSimulatedModemUnit& unit, const QString& phone) {
    Child<QGroupBox>(dialog, "ModemGroupBox").setChecked(true);
    Child<QLineEdit>(dialog, "PhoneEdit").setText(phone);
    // The script for the selection dialog is set before the press that brings that dialog up.
    user.Accept("ModemSelectDlg", [&unit](QDialog& select) {
        Child<QComboBox>(select, "ModemComboBox").setCurrentText(unit.PortName());
    });
    Press(dialog, "ChangeModemButton");
}
