/*
 * Parses the header and column descriptors once, in the constructor, and keeps the raw bytes;
 * values are then cut out on demand from the lengths and offsets worked out there.
 */
#include "support/libraries/dbf_read_back.h"

#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/stored_text.h"

namespace {

constexpr int BlockSize = 32;
constexpr int NameSize = 11;
constexpr char EndOfHeader = 0x0D;

}  // namespace

TDbfReadBack::TDbfReadBack(const QString& path) : bytes_(ReadWholeFile(path)) {
    ByteReader in(bytes_);
    count_ = static_cast<int>(in.Skip(4).U32());
    headerLength_ = in.U16();
    recordLength_ = in.U16();
    // Byte 0 of a record is its mark, so the first column starts at 1; widths 32 and 10 give
    // offsets 1 and 33.
    int offset = 1;
    // Descriptors follow the 32-byte file header, and the list ends at the 0x0D byte or where no
    // whole block fits in the header.
    for (int at = BlockSize; at + BlockSize <= headerLength_ && bytes_[at] != EndOfHeader; at += BlockSize) {
        ByteReader descriptor(bytes_.mid(at, BlockSize));
        TColumn column;
        // Names are padded with zeros, so the text stops at the first one.
        column.Name = QString::fromLatin1(descriptor.Bytes(NameSize).split('\0').front()).trimmed();
        column.Type = static_cast<char>(descriptor.U8());
        column.Width = descriptor.Skip(4).U8();
        column.Decimals = descriptor.U8();
        column.Offset = offset;
        offset += column.Width;
        columns_.push_back(column);
    }
}

std::vector<QString> TDbfReadBack::Columns() const {
    std::vector<QString> columns;
    for (const TColumn& c : columns_) {
        columns.push_back(QString("%1 %2 %3.%4").arg(c.Name).arg(c.Type).arg(c.Width).arg(c.Decimals));
    }
    return columns;
}

QString TDbfReadBack::Value(int record, const QString& column) const {
    const auto found = std::ranges::find_if(
        columns_, [&](const TColumn& c) { return c.Name.compare(column, Qt::CaseInsensitive) == 0; });
    if (found == columns_.end() || record < 0 || record >= count_) return {};
    // With a header of 97 bytes and records of 43, offset 33 in record 1 is at 97 + 43 + 33 = 173.
    const qsizetype at = headerLength_ + static_cast<qsizetype>(record) * recordLength_ + found->Offset;
    return FromAnsi(bytes_.mid(at, found->Width)).trimmed();
}

char TDbfReadBack::Mark(int record) const {
    return bytes_.at(headerLength_ + static_cast<qsizetype>(record) * recordLength_);
}
