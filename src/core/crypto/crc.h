#pragma once

#include <QByteArrayView>

#include <cstdint>

/// The CRC-32 of IEEE 802.3, zlib and PNG, fed piece by piece.
class TCRC {
public:
    void Reset() { value_ = 0; }
    void Update(QByteArrayView bytes);
    std::uint32_t GetCRC() const { return value_; }

private:
    std::uint32_t value_ = 0;
};

std::uint32_t Crc32(QByteArrayView bytes);
