#include "core/text/font_text.h"

#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/stored_color.h"

namespace {

enum StyleBit { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

constexpr double PointsPerPixel = 72.0 / 96;
/// A stored size beyond this would have the font engine draw glyphs of gigabytes.
constexpr int MaxPointSize = 1000;

}  // namespace

QString FontToString(const TCvnFont& font) {
    const QFont& face = font.Font;
    const int size = Round(face.pointSizeF() > 0 ? face.pointSizeF() : face.pixelSize() * PointsPerPixel);
    const int style =
        face.bold() * Bold | face.italic() * Italic | face.underline() * Underline | face.strikeOut() * StrikeOut;
    return FormatInvariant("%s,%d,%d,%d", face.family().remove(','), ColorToBgr(font.Color), size, style);
}

TCvnFont StringToFont(QStringView text, TCvnFont font) {
    const QList<QStringView> fields = text.split(u',');
    if (const QStringView name = fields.value(0); !name.isEmpty()) font.Font.setFamily(name.toString());

    const auto color = ParseInt(fields.value(1));
    if (!color) return font;
    // A negative number names a colour of another system's desktop, which for text is black as a rule.
    font.Color = *color < 0 ? QColor(Qt::black) : ColorFromBgr(*color);

    const auto size = ParseInt(fields.value(2));
    if (!size) return font;
    if (*size != 0) font.Font.setPointSize(std::abs(std::clamp(*size, -MaxPointSize, MaxPointSize)));

    const auto style = ParseInt(fields.value(3));
    if (!style) return font;
    font.Font.setBold(*style & Bold);
    font.Font.setItalic(*style & Italic);
    font.Font.setUnderline(*style & Underline);
    font.Font.setStrikeOut(*style & StrikeOut);
    return font;
}
