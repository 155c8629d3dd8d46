#include "core/crypto/crc.h"

#include <zlib.h>

#include <QIODevice>

#include "platform/errors.h"

void TCRC::Update(QByteArrayView bytes) {
    if (!bytes.isEmpty()) value_ = crc32_z(value_, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
}

void TCRC::CalcStream(QIODevice& stream) {
    Reset();
    std::array<char, 16384> chunk;
    while (const qint64 count = stream.read(chunk.data(), chunk.size())) {
        if (count < 0) throw EFileError(stream.errorString());
        Update({chunk.data(), count});
    }
}

std::uint32_t Crc32(QByteArrayView bytes) {
    TCRC crc;
    crc.Update(bytes);
    return crc.GetCRC();
}
