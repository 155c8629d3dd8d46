/*
 * Builds an attribute table in memory and turns it into the bytes of a file on request. Values are
 * laid into one fixed-width record buffer, which is then appended to the finished records. The
 * constructor fixes the columns, and all offsets and lengths follow from their widths.
 */
#include "libraries/formats/shapes/dbf_table.h"

#include <QDate>

#include "core/translate.h"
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
constexpr char EndOfHeader = 0x0D;
constexpr char EndOfFile = 0x1A;
constexpr char LiveRecord = ' ';

// The sizes add up to 11 + 1 + 4 + 1 + 1 + 14 = 32 bytes, the BlockSize that the header length
// relies on.
void WriteDescriptor(ByteWriter& out, const TCvnDBF::TColumn& column) {
    out.FixedText(column.Name, NameSize).U8(column.Type).Fill(4).U8(column.Width).U8(column.Decimals).Fill(14);
}

}  // namespace

TCvnDBF::TCvnDBF(QStringList textColumns, int textWidth, QStringList numberColumns) {
    for (const QString& name : textColumns) columns_.push_back({name, 'C', textWidth, 0});
    for (const QString& name : numberColumns) columns_.push_back({name, 'N', NumberWidth, NumberDecimals});
    next_ = QByteArray(RecordLength(), ' ');
}

int TCvnDBF::ColumnIndex(const QString& name) const {
    for (int index = 0; index < static_cast<int>(columns_.size()); ++index) {
        if (columns_[index].Name.compare(name, Qt::CaseInsensitive) == 0) return index;
    }
    return -1;
}

int TCvnDBF::Offset(int column) const {
    // Skips the deletion byte: with text columns 32 wide, the first starts at 1 and the second at
    // 33.
    int offset = 1;
    for (int index = 0; index < column; ++index) offset += columns_[index].Width;
    return offset;
}

int TCvnDBF::RecordLength() const {
    return Offset(static_cast<int>(columns_.size()));
}

void TCvnDBF::SetFieldValue(const QString& column, const QString& text) {
    const int index = ColumnIndex(column);
    if (index < 0) return;
    const TColumn& kind = columns_[index];
    QByteArray value;
    if (kind.Type == 'N') {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (!ok) throw EBadData(Format(Translate("Formats.NotANumber", "%s is not a number."), text));
        value = FormatInvariant("%*.*f", kind.Width, kind.Decimals, number).toLatin1();
        // A number too large for its field goes in with an exponent rather than losing its leading digits.
        for (int digits = 15; value.size() > kind.Width && digits > 0; --digits) {
            // Each pass drops a significant digit until the text fits. 1e20 takes 26 characters
            // with four decimals, but fits here as "1e+20".
            value = FormatInvariant("%*.*g", kind.Width, digits, number).toLatin1();
        }
        value.truncate(kind.Width);
    } else {
        value = ToAnsi(text).leftJustified(kind.Width, ' ', true);
    }
    // The value has exactly the column's width by now, so the columns behind it do not shift.
    next_.replace(Offset(index), kind.Width, value);
}

void TCvnDBF::AppendRecord() {
    next_[0] = LiveRecord;
    records_ += next_;
    ++count_;
}

void TCvnDBF::AppendRecord(const QStringList& texts, const std::vector<double>& numbers) {
    int index = 0;
    for (const QString& text : texts) SetFieldValue(columns_.at(index++).Name, text);
    // Seventeen significant digits bring a double through text unchanged.
    for (const double number : numbers) SetFieldValue(columns_.at(index++).Name, FormatInvariant("%.17g", number));
    AppendRecord();
}

QByteArray TCvnDBF::FileBytes() const {
    const QDate today = ToQDateTime(NowUtc()).date();
    ByteWriter out;
    out.U8(Version).U8(today.year() - 1900).U8(today.month()).U8(today.day()).U32(count_);
    // The header is one block, one more for each column and the end byte: four columns give 32 * 5
    // + 1 = 161.
    out.U16(BlockSize * (1 + columns_.size()) + 1).U16(RecordLength());
    // Completes the first block: 12 + 17 + 1 + 2 = 32.
    out.Fill(17).U8(AnsiLanguageDriver).Fill(2);
    for (const TColumn& column : columns_) WriteDescriptor(out, column);
    return out.U8(EndOfHeader).Bytes(records_).U8(EndOfFile).Data();
}
