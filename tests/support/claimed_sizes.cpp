/*
 * Lays out a ZIP archive by hand, growing the local entries and the central directory side by side
 * in one pass, then joining them with the end record.
 */
#include "support/claimed_sizes.h"

namespace {

// Writes the low bytes, least significant first, as ZIP wants: 20 in two bytes becomes 14 00.
void Append(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

}  // namespace

QByteArray ArchiveClaiming(const std::vector<std::pair<QString, quint32>>& members) {
    const QByteArray stream("\x03\x00", 2);
    QByteArray local, central;
    for (const auto& [name, size] : members) {
        const QByteArray utf8 = name.toUtf8();
        // Version, flags, method (deflate), time, date, CRC, packed and unpacked size, name length, extra length.
        QByteArray fields;
        Append(fields, 20, 2);
        Append(fields, 0, 2);
        Append(fields, 8, 2);
        Append(fields, 0, 4);
        Append(fields, 0, 4);
        Append(fields, stream.size(), 4);
        Append(fields, size, 4);
        Append(fields, utf8.size(), 2);
        Append(fields, 0, 2);
        // Taken before this entry is appended, so it marks the entry's first byte; local entries
        // open the archive, so it is also the offset in the file.
        const quint32 offset = local.size();
        local += QByteArray("PK\3\4") + fields + utf8 + stream;
        central += QByteArray("PK\1\2");
        Append(central, 20, 2);
        // Both headers share this run of fields in the same order.
        central += fields;
        // Comment length, disk, internal and external attributes, offset of the local header.
        Append(central, 0, 2);
        Append(central, 0, 2);
        Append(central, 0, 2);
        Append(central, 0, 4);
        Append(central, offset, 4);
        central += utf8;
    }
    QByteArray end("PK\5\6");
    Append(end, 0, 4);
    Append(end, members.size(), 2);
    Append(end, members.size(), 2);
    Append(end, central.size(), 4);
    Append(end, local.size(), 4);
    Append(end, 0, 2);
    return local + central + end;
}
