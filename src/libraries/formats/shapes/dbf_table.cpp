#include "libraries/formats/shapes/dbf_table.h"

#include <QDate>

#include "core/translate.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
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

void WriteDescriptor(ByteWriter& out, const TCvnDBF::TColumn& column) {
    out.FixedText(column.Name, NameSize).U8(column.Type).Fill(4).U8(column.Width).U8(column.Decimals).Fill(14);
}

/// Descriptors follow the header until the terminator, within the header's length.
std::vector<TCvnDBF::TColumn> ReadDescriptors(ByteReader& in, std::size_t headerLength) {
    std::vector<TCvnDBF::TColumn> columns;
    while (in.Position() + BlockSize <= headerLength) {
        ByteReader descriptor = in.Slice(BlockSize);
        if (descriptor.View(1)[0] == EndOfHeader) break;
        descriptor.Seek(0);
        TCvnDBF::TColumn column;
        column.Name = QString::fromLatin1(descriptor.Bytes(NameSize).split('\0').front()).trimmed();
        column.Type = static_cast<char>(descriptor.U8());
        column.Width = descriptor.Skip(4).U8();
        column.Decimals = descriptor.U8();
        columns.push_back(column);
    }
    return columns;
}

}  // namespace

TCvnDBF::TCvnDBF(QStringList textColumns, int textWidth, QStringList numberColumns) {
    for (const QString& name : textColumns) columns_.push_back({name, 'C', textWidth, 0});
    for (const QString& name : numberColumns) columns_.push_back({name, 'N', NumberWidth, NumberDecimals});
    next_ = QByteArray(RecordLength(), ' ');
}

TCvnDBF TCvnDBF::Open(const QString& path) {
    const QByteArray bytes = ReadWholeFile(path);
    TCvnDBF table;
    try {
        ByteReader in(bytes);
        in.Skip(4);
        const std::uint32_t count = in.U32();
        const std::uint16_t headerLength = in.U16();
        const std::uint16_t recordLength = in.U16();
        in.Skip(20);
        table.columns_ = ReadDescriptors(in, headerLength);
        if (table.columns_.empty() || table.RecordLength() != recordLength || headerLength > bytes.size()) {
            throw EBadData("Bad header");
        }
        in.Seek(headerLength);
        // A count beyond the file is taken as far as the records go.
        const std::size_t whole = std::min<std::size_t>(count, in.Remaining() / recordLength);
        table.records_ = in.Bytes(whole * recordLength);
        table.count_ = static_cast<int>(whole);
    } catch (const EBadData&) {
        throw EBadData(Format(Translate("Formats.BadTable", "%s is not a dBASE table."), FileNameOf(path)));
    }
    if (const auto codePage = FindCompanion(path, ".cpg")) {
        table.utf8_ = ReadWholeFile(*codePage, 64).trimmed().toUpper().replace('-', "") == "UTF8";
    }
    table.next_ = QByteArray(table.RecordLength(), ' ');
    return table;
}

int TCvnDBF::ColumnIndex(const QString& name) const {
    for (int index = 0; index < static_cast<int>(columns_.size()); ++index) {
        if (columns_[index].Name.compare(name, Qt::CaseInsensitive) == 0) return index;
    }
    return -1;
}

int TCvnDBF::Offset(int column) const {
    int offset = 1;
    for (int index = 0; index < column; ++index) offset += columns_[index].Width;
    return offset;
}

int TCvnDBF::RecordLength() const {
    return Offset(static_cast<int>(columns_.size()));
}

QString TCvnDBF::FieldValue(int record, const QString& column) const {
    const int index = ColumnIndex(column);
    if (index < 0 || record < 0 || record >= count_) return {};
    const QByteArray value =
        records_.mid(static_cast<qsizetype>(record) * RecordLength() + Offset(index), columns_[index].Width);
    return (utf8_ ? QString::fromUtf8(value) : FromAnsi(value)).trimmed();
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
            value = FormatInvariant("%*.*g", kind.Width, digits, number).toLatin1();
        }
        value.truncate(kind.Width);
    } else {
        value = (utf8_ ? text.toUtf8() : ToAnsi(text)).leftJustified(kind.Width, ' ', true);
    }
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
    for (const double number : numbers) SetFieldValue(columns_.at(index++).Name, FormatInvariant("%.17g", number));
    AppendRecord();
}

QByteArray TCvnDBF::FileBytes() const {
    const QDate today = ToQDateTime(NowUtc()).date();
    ByteWriter out;
    out.U8(Version).U8(today.year() - 1900).U8(today.month()).U8(today.day()).U32(count_);
    out.U16(BlockSize * (1 + columns_.size()) + 1).U16(RecordLength());
    out.Fill(17).U8(AnsiLanguageDriver).Fill(2);
    for (const TColumn& column : columns_) WriteDescriptor(out, column);
    return out.U8(EndOfHeader).Bytes(records_).U8(EndOfFile).Data();
}
