/*
 * Converts texts, dates and file names between the program's form and the handheld's. The widening
 * functions and NarrowText are counterparts around a closing zero unit, the two date functions
 * around fixed character positions. The rest serves file exchange: a folder for the run and names
 * reduced to one path component.
 */
#include "handheld/link/handheld_text.h"

#include <QDir>

#include <optional>

#include "platform/user_folders.h"

namespace {

constexpr int MaxNarrowLength = 255;

int TwoDigits(const QString& text, int from) {
    bool ok = false;
    const int value = text.mid(from, 2).toInt(&ok);
    // toInt alone would take a sign, as in "+5", so both characters must be digits; the size test
    // comes first because it guards the indexing.
    if (!ok || text.mid(from, 2).size() != 2 || !text[from].isDigit() || !text[from + 1].isDigit()) {
        throw EDeviceText(QString("\"%1\" is not a valid handheld date or time").arg(text));
    }
    return value;
}

}  // namespace

QByteArray WidenText(const QString& text) {
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    bytes.append(2, '\0');
    return bytes;
}

QByteArray WidenTextToField(const QString& text, int fieldBytes) {
    // A field of 100 bytes has 50 units, which leaves 49 for text; the bound of 0 covers fields
    // too small for even one.
    const int units = std::max(0, std::min<int>(text.size(), fieldBytes / 2 - 1));
    // A unit pair is never split: a lone high surrogate would not read back.
    const int whole = units > 0 && QChar(text[units - 1]).isHighSurrogate() ? units - 1 : units;
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), whole * 2);
    bytes.append(fieldBytes - bytes.size(), '\0');
    return bytes;
}

QString NarrowText(QByteArrayView field) {
    QString text;
    for (qsizetype at = 0; at + 1 < field.size() && text.size() < MaxNarrowLength; at += 2) {
        // The casts prevent sign extension: bytes E9 00 give 00E9, where a signed char would give
        // FFE9.
        const char16_t unit = static_cast<unsigned char>(field[at]) | static_cast<unsigned char>(field[at + 1]) << 8;
        if (unit == 0) break;
        text.append(QChar(unit));
    }
    return text;
}

TDateTime DeviceTextToDateTime(const QString& date, const QString& time) {
    const QDate day(2000 + TwoDigits(date, 6), TwoDigits(date, 3), TwoDigits(date, 0));
    const QTime clock(TwoDigits(time, 0), TwoDigits(time, 3), TwoDigits(time, 6));
    if (!day.isValid() || !clock.isValid()) {
        throw EDeviceText(QString("\"%1 %2\" is not a valid handheld date and time").arg(date, time));
    }
    return ToDateTime(day, clock);
}

TDeviceDateText DateTimeToDeviceText(TDateTime value) {
    const QDateTime moment = ToQDateTime(value);
    // Fixed separators: QDateTime's formats do not follow the locale.
    return {moment.toString("dd/MM/yy"), moment.toString("hh:mm:ss")};
}

QString PcExchangeFolder() {
    static const QString folder = CreateTempFolder();
    // The path is chosen once per run, but the folder is made again here if it was deleted
    // meanwhile.
    QDir().mkpath(folder);
    return folder;
}

std::optional<QString> PlainFileName(const QString& name) {
    if (name.isEmpty() || name == "." || name == "..") return std::nullopt;
    QString plain = name;
    for (QChar& c : plain) {
        // Replacing the separators defuses longer paths too: "../a" becomes ".._a".
        if (c == '/' || c == '\\' || c.unicode() < 32 || c.unicode() == 127) c = '_';
    }
    return plain;
}
