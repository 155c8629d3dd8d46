/*
 * Converts between Unicode text and the bytes of stored files, and splits decoded text into lines
 * and INI values. `AnsiByte` decides for one character whether Windows-1252 has it; `ToAnsi` and
 * `FitsAnsi` both rest on it, so they agree on what fits. `EncodeStoredText` uses a leading UTF-8
 * mark as the sign by which `DecodeStoredText` tells the two encodings apart.
 */
#include "platform/stored_text.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

/// Windows-1252 differs from Latin-1 only in these bytes, 0x80 to 0x9F. The five unassigned ones keep their number.
constexpr std::u16string_view AnsiExtras = u"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
constexpr std::uint8_t FirstExtra = 0x80;
constexpr std::uint8_t LastExtra = 0x9F;
static_assert(AnsiExtras.size() == LastExtra - FirstExtra + 1);

constexpr QByteArrayView ByteOrderMark = "\xEF\xBB\xBF";

std::optional<char> AnsiByte(QChar c) {
    const char16_t code = c.unicode();
    if (code < FirstExtra || (code > LastExtra && code <= 0xFF)) return static_cast<char>(code);
    // The place in the table gives the byte: '€' is at 0 and becomes 0x80. Control characters such
    // as U+0080 are not in the table and do not fit.
    const auto index = AnsiExtras.find(code);
    if (index == AnsiExtras.npos) return std::nullopt;
    return static_cast<char>(FirstExtra + index);
}

bool IsUtf8Continuation(char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

QString FromAnsi(QByteArrayView bytes) {
    QString text = QString::fromLatin1(bytes);
    for (QChar& c : text) {
        if (c.unicode() >= FirstExtra && c.unicode() <= LastExtra) c = AnsiExtras[c.unicode() - FirstExtra];
    }
    return text;
}

QByteArray ToAnsi(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    // Works on UTF-16 units, so a character outside the basic plane becomes two question marks.
    std::transform(text.begin(), text.end(), bytes.begin(), [](QChar c) { return AnsiByte(c).value_or('?'); });
    return bytes;
}

bool FitsAnsi(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return AnsiByte(c).has_value(); });
}

QByteArray EncodeStoredText(QStringView text) {
    if (FitsAnsi(text)) {
        // A text that begins with `ï»¿` would give the very bytes of the mark and be decoded as
        // UTF-8, so it is stored as UTF-8 too.
        if (QByteArray bytes = ToAnsi(text); !bytes.startsWith(ByteOrderMark)) return bytes;
    }
    return text.toUtf8().prepend(ByteOrderMark);
}

QByteArray EncodeStoredText(QStringView text, qsizetype maxBytes) {
    const QByteArray bytes = EncodeStoredText(text);
    if (bytes.size() <= maxBytes) return bytes;
    // `bytes[maxBytes]` is the first byte to be dropped; if it continues a character, the cut
    // moves back. The mark with one two-byte character has 5 bytes: a limit of 4 gives 3, the mark
    // alone, and a limit of 2 gives 0.
    if (bytes.startsWith(ByteOrderMark)) {
        while (maxBytes > 0 && IsUtf8Continuation(bytes[maxBytes])) --maxBytes;
    }
    return bytes.first(maxBytes);
}

QString DecodeStoredText(QByteArrayView bytes) {
    return bytes.startsWith(ByteOrderMark) ? QString::fromUtf8(bytes.sliced(ByteOrderMark.size())) : FromAnsi(bytes);
}

QString DecodeTextFile(QByteArrayView bytes) {
    if (const auto marked = QStringConverter::encodingForData(bytes)) return QStringDecoder(*marked)(bytes);
    return bytes.isValidUtf8() ? QString::fromUtf8(bytes) : FromAnsi(bytes);
}

QStringList SplitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines << text.sliced(start, i - start).toString();
        // Steps over the LF of a pair, which would otherwise add an empty line: `a\r\n\nb` gives
        // `a`, an empty line and `b`.
        if (text.sliced(i).startsWith(u"\r\n")) ++i;
        start = i + 1;
    }
    if (start < text.size()) lines << text.sliced(start).toString();
    return lines;
}

std::optional<QString> IniValue(QStringView text, QStringView section, QStringView key) {
    bool inSection = false;
    for (const QString& raw : SplitLines(text)) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) {
            // The length is compared first, so the slice cannot run past the line.
            inSection = line.size() == section.size() + 2 && line.endsWith(']') &&
                        QStringView(line).sliced(1, section.size()).compare(section, Qt::CaseInsensitive) == 0;
        } else if (inSection && line.section('=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            // Later '=' signs stay in the value: `a=b=c` gives `b=c`.
            return line.section('=', 1).trimmed();
        }
    }
    return std::nullopt;
}
