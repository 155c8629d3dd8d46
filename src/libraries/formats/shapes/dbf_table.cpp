#include "libraries/formats/shapes/dbf_table.h"

#include <QDate>

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/stored_text.h"

namespace {

constexpr int Version = 3;
constexpr int BlockSize = 32;
constexpr int NameSize = 11;
constexpr int NumberWidth = 20;
constexpr int NumberDecimals = 4;
constexpr int AnsiLanguageDriver = 0x57;
constexpr int EndOfHeader = 0x0D;
constexpr int EndOfFile = 0x1A;

void WriteDescriptor(ByteWriter& out, const QString& name, char type, int width, int decimals) {
    out.FixedText(name, NameSize).U8(type).Fill(4).U8(width).U8(decimals).Fill(14);
}

}  // namespace

TCvnDBF::TCvnDBF(QStringList textColumns, int textWidth, QStringList numberColumns)
    : textColumns_(std::move(textColumns)), textWidth_(textWidth), numberColumns_(std::move(numberColumns)) {}

void TCvnDBF::AppendRecord(const QStringList& texts, const std::vector<double>& numbers) {
    records_.U8(' ');
    for (const QString& text : texts) records_.Bytes(ToAnsi(text).leftJustified(textWidth_, ' ', true));
    for (const double number : numbers) {
        records_.Bytes(FormatInvariant("%*.*f", NumberWidth, NumberDecimals, number).toLatin1().left(NumberWidth));
    }
    ++count_;
}

QByteArray TCvnDBF::FileBytes() const {
    const QDate today = ToQDateTime(NowUtc()).date();
    ByteWriter out;
    out.U8(Version).U8(today.year() - 1900).U8(today.month()).U8(today.day()).U32(count_);
    out.U16(BlockSize * (1 + textColumns_.size() + numberColumns_.size()) + 1);
    out.U16(1 + textWidth_ * textColumns_.size() + NumberWidth * numberColumns_.size());
    out.Fill(17).U8(AnsiLanguageDriver).Fill(2);
    for (const QString& name : textColumns_) WriteDescriptor(out, name, 'C', textWidth_, 0);
    for (const QString& name : numberColumns_) WriteDescriptor(out, name, 'N', NumberWidth, NumberDecimals);
    return out.U8(EndOfHeader).Bytes(records_.Data()).U8(EndOfFile).Data();
}
