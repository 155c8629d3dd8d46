/*
 * Unpacks the whole stream before cutting it into rows, so that a packet may run across the end of
 * a row.
 */
#include "raster/picture/pack_bits.h"

#include "platform/byte_stream.h"

QByteArray UnpackBitsRows(const QByteArray& packed, qsizetype rowBytes, qsizetype rowCount) {
    constexpr int NoOperation = -128;
    const qsizetype wanted = rowBytes * rowCount;
    QByteArray plain;
    for (ByteReader in(packed); !in.AtEnd() && plain.size() < wanted;) {
        const int header = in.I8();
        if (header >= 0) {
            plain += in.View(header + 1);
        } else if (header != NoOperation) {
            // A header of -3 repeats the next byte 1 + 3 = 4 times.
            plain.append(1 - header, in.I8());
        }
    }
    plain.truncate(wanted);

    QByteArray rows;
    for (qsizetype start = 0; start < plain.size(); start += rowBytes) {
        rows += plain.mid(start, rowBytes);
        // Rows of 5 bytes get -5 & 3 = 3 zeros; an incomplete last row gets none.
        if (start + rowBytes <= plain.size()) rows.append(-rowBytes & 3, '\0');
    }
    return rows;
}
