#include "core/crypto/crc.h"

#include <zlib.h>

void TCRC::Update(QByteArrayView bytes) {
    if (!bytes.isEmpty()) value_ = crc32_z(value_, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
}

std::uint32_t Crc32(QByteArrayView bytes) {
    TCRC crc;
    crc.Update(bytes);
    return crc.GetCRC();
}
