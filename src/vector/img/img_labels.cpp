/*
 * Decodes the labels of Garmin map objects and turns them into display text. GetLabel takes an
 * object's stored offset, scales it to a byte position and picks the six-bit or the byte decoder
 * by the coding number, so control characters are still in its result. The free functions then
 * work on that raw text: CleanImgLabel removes the control characters, and the three LabelText
 * functions add a feet to metres conversion for certain object codes. The table is not changed
 * after construction.
 */
#include "vector/img/img_labels.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "core/units/display_settings.h"
#include "platform/numbers.h"
#include "platform/stored_text.h"

namespace {

constexpr double MetresPerFoot = 0.3048;

// Text that is not a plain number comes back unchanged, so a name such as "Route 66" keeps its
// digits. "328" gives 99.97 and so "100", while "32.8" keeps one decimal and gives "10.0".
QString FeetToMetres(const QString& cleaned) {
    if (GetDepthUnits() != TDepthUnits::Metres) return cleaned;
    static const QRegularExpression number(R"(^-?\d+(\.\d+)?$)");
    if (!number.match(cleaned).hasMatch()) return cleaned;
    const auto feet = ParseDouble(cleaned);
    // The limit keeps the product well inside the range of an int for Round.
    if (!feet || std::abs(*feet) > 1e9) return cleaned;
    const double metres = *feet * MetresPerFoot;
    if (cleaned.contains('.')) return QString::number(metres, 'f', 1);
    return QString::number(Round(metres));
}

/// The character of a six-bit code after the symbol shift 0x1C, or 0 for a code that has none.
char SixBitSymbol(int code) {
    static constexpr char Symbols[] =
        "@!\"#$%&'()*+,-./"              // 0x00 to 0x0F
        "\0\0\0\0\0\0\0\0\0\0:;<=>?"     // 0x10 to 0x1F
        "\0\0\0\0\0\0\0\0\0\0\0[\\]^_";  // 0x20 to 0x2F
    return code >= 0 && code < 0x30 ? Symbols[code] : 0;
}

}  // namespace

TGarminLabelTable::TGarminLabelTable(QByteArray data, int coding, int codePage, int offsetShift)
    : data_(std::move(data)), coding_(coding), codePage_(codePage), offsetShift_(std::clamp(offsetShift, 0, 8)) {}

QString TGarminLabelTable::GetLabel(std::uint32_t offset) const {
    // Offset 0 is the empty label that every object without a name points to; the bytes there are filler.
    if (offset == 0) return {};
    // Widened before the shift, so that high bits of a 32-bit offset are not lost: offset 5 with a
    // shift of 1 is byte 10.
    const std::size_t start = std::size_t(offset) << offsetShift_;
    if (start >= std::size_t(data_.size())) return {};
    if (coding_ == 6) return SixBitLabel(start);
    if (coding_ == 9) return ByteLabel(start);
    return {};
}

QString TGarminLabelTable::SixBitLabel(std::size_t offset) const {
    enum class Shift { Normal, Symbols, Lower };
    QString text;
    Shift state = Shift::Normal;
    // Bytes past the end read as 0xFF, so the last code of a cut group is 0x3F and ends the label.
    const auto byte = [&](std::size_t at) { return at < std::size_t(data_.size()) ? std::uint8_t(data_[at]) : 0xFF; };
    for (std::size_t at = offset; at < std::size_t(data_.size()); at += 3) {
        const std::uint8_t b0 = byte(at), b1 = byte(at + 1), b2 = byte(at + 2);
        // Three bytes hold four codes: 0x04 0x20 0xC4 gives 1, 2, 3, 4, which is "ABCD".
        const int codes[] = {b0 >> 2, ((b0 << 4) & 0x3F) | b1 >> 4, ((b1 << 2) & 0x3F) | b2 >> 6, b2 & 0x3F};
        for (const int code : codes) {
            if (code > 0x2F) return text;
            // A shift holds for one code and is used up even when that code yields no character.
            const Shift current = std::exchange(state, Shift::Normal);
            if (current == Shift::Symbols) {
                if (const char symbol = SixBitSymbol(code)) text += QChar(symbol);
            } else if (current == Shift::Lower) {
                if (code <= 0x1A)
                    text += QChar(code + 96);
                else if (code >= 0x20 && code <= 0x29)
                    text += QChar(code + 16);
            } else if (code == 0x1B) {
                state = Shift::Lower;
            } else if (code == 0x1C) {
                state = Shift::Symbols;
            } else if (code == 0 || (code >= 0x1D && code <= 0x1F)) {
                text += ' ';
            } else if (code <= 0x1A) {
                text += QChar(code + 64);
            } else if (code >= 0x20 && code <= 0x29) {
                text += QChar(code + 16);
            } else {
                // 0x2A to 0x2F are the road shields 1 to 6, kept as the control characters 0x01 to 0x06 that
                // eight-bit maps store, so that both codings give one label; the drawing drops them.
                text += QChar(code - 0x29);
            }
        }
    }
    return text;
}

QString TGarminLabelTable::ByteLabel(std::size_t offset) const {
    // sliced needs an offset within the data, which GetLabel has checked.
    const QByteArrayView rest = QByteArrayView(data_).sliced(offset);
    const qsizetype end = rest.indexOf('\0');
    const QByteArrayView bytes = end < 0 ? rest : rest.first(end);
    if (codePage_ == 65001) return QString::fromUtf8(bytes);
    if (codePage_ == 1252 || codePage_ == 0) return FromAnsi(bytes);
    QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(codePage_)).constData());
    return decoder.isValid() ? decoder.decode(bytes) : FromAnsi(bytes);
}

QString CleanImgLabel(const QString& label) {
    // Leading 0x1D are removed first, or the loop below would stop at once and return an empty
    // label.
    QString text = label;
    while (text.startsWith(QChar(0x1D))) text.remove(0, 1);
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code == 0x1D) break;
        if (code == 0x1E || code == 0x1F)
            cleaned += ' ';
        else if (code >= 0x1D)
            cleaned += c;
    }
    return cleaned;
}

QString AreaLabelText(int code, const QString& label) {
    const QString cleaned = CleanImgLabel(label);
    // Subtype 0 alone qualifies: 0x2100 is converted, 0x2101 is not.
    return code >= 0x2000 && code <= 0x2500 && code % 256 == 0 ? FeetToMetres(cleaned) : cleaned;
}

QString LineLabelText(int code, const QString& label) {
    const QString cleaned = CleanImgLabel(label);
    return code >= 0x2000 && code <= 0x25FF ? FeetToMetres(cleaned) : cleaned;
}

QString PointLabelText(int code, const QString& label) {
    const QString cleaned = CleanImgLabel(label);
    return code == 0x1C0B || code == 0x6200 || code == 0x6300 ? FeetToMetres(cleaned) : cleaned;
}
