/*
 * Turns names, form values and bytes into plain text forms and reads some of them back. No
 * function keeps state between calls. UrlDecode can undo UrlEncode because '%' is itself escaped.
 * The Base64 and hex double readers throw on bad input, whereas UrlDecode copies what it cannot
 * decode.
 */
#include "core/text/encodings.h"

#include "core/translate.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

bool IsHexDigit(QChar character) {
    return QStringView(u"0123456789abcdefABCDEF").contains(character);
}

QString HexDumpLine(QByteArrayView bytes, qsizetype width) {
    QByteArray characters = bytes.toByteArray();
    // Taken before the unprintable bytes become dots, or the dump would show 2E for them.
    const QByteArray hex = characters.toHex(' ').toUpper();
    std::ranges::replace_if(
        characters, [](unsigned char byte) { return byte < ' ' || byte > '~'; }, '.');
    // A byte takes three columns, so a short last line is padded and its characters still line up
    // with those above.
    return QString::fromLatin1(hex.leftJustified(3 * width) + ':' + characters.leftJustified(width));
}

}  // namespace

QString UrlEncode(QStringView name) {
    // Dots are escaped only in these two names, which mean folders: ".." becomes "%2E%2E", but
    // "a.b" stays.
    const bool namesFolder = name == u"." || name == u"..";
    QString encoded;
    for (const QChar character : name) {
        if (namesFolder || character < u' ' || QStringView(u"\"%*/:<>?\\|").contains(character)) {
            encoded += FormatInvariant("%%%2.2X", static_cast<int>(character.unicode()));
        } else {
            encoded += character;
        }
    }
    return encoded;
}

QString UrlDecode(QStringView text) {
    QString decoded;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index] == u'%' && index + 2 < text.size() && IsHexDigit(text[index + 1]) &&
            IsHexDigit(text[index + 2])) {
            decoded += FromAnsi(QByteArray::fromHex(text.sliced(index + 1, 2).toLatin1()));
            // Steps over both digits, so the result is not decoded again: "%2541" gives "%41", not
            // "A".
            index += 2;
        } else {
            decoded += text[index];
        }
    }
    return decoded;
}

QString FormUrlEncode(QStringView text) {
    constexpr std::string_view Unchanged = "!$'()*,-._";
    QByteArray encoded;
    // One character outside the ANSI set switches the whole value to UTF-8, so "é" can come out as
    // %e9 or as %c3%a9.
    for (const char byte : FitsAnsi(text) ? ToAnsi(text) : text.toUtf8()) {
        const bool isAlphanumeric = byte > 0 && QChar::fromLatin1(byte).isLetterOrNumber();
        if (isAlphanumeric || Unchanged.find(byte) != Unchanged.npos) {
            encoded += byte;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%' + QByteArray(1, byte).toHex();
        }
    }
    return QString::fromLatin1(encoded);
}

QString ExtractUrlFileName(const QString& address) {
    return FileNameOf(address);
}

QByteArray Base64DecodeText(QStringView text) {
    QByteArray bytes = text.toLatin1();
    // Line breaks and indents are how a text lays the code out, not part of it.
    bytes.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    // By default Qt skips characters outside the alphabet, and damaged text would pass as shorter
    // data.
    const auto result = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) throw EBadData("Invalid Base64 Character");
    return *result;
}

double HexToDouble(QStringView text) {
    if (const auto value = ParseHexDouble(text)) return *value;
    throw ECorvane(Translate("G00690", "Invalid encoded double"));
}

QString HexDump(const QString& prefix, QByteArrayView data, qint64 startOffset) {
    constexpr qsizetype BytesPerLine = 16;
    QStringList lines;
    for (qsizetype start = 0; start < data.size(); start += BytesPerLine) {
        const QByteArrayView bytes = data.sliced(start, std::min(BytesPerLine, data.size() - start));
        // With 20 bytes from offset 0, the lines start at 0000 and 0010.
        lines << prefix + FormatInvariant("%4.4X ", startOffset + start) + HexDumpLine(bytes, BytesPerLine);
    }
    return lines.join("\r\n");
}

QString FlattenLineBreaks(QString text) {
    // The pair goes first, or CR LF would leave two blanks.
    return text.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ');
}
