#pragma once

#include <QByteArray>

#include <array>

#include "platform/errors.h"

// Blowfish in cipher-block-chaining mode. Only the first 72 bytes of a key count; an empty key throws EBlowfish.

struct EBlowfish : ECorvane {
    using ECorvane::ECorvane;
};

inline constexpr int BlowfishBlockSize = 8;
using TBlowfishVector = std::array<unsigned char, BlowfishBlockSize>;

/// With `pad`, 1 to 8 bytes that each hold their count are appended first; without, zeros fill the last block.
/// `chain` becomes the last cipher block, so that the next call carries on.
QByteArray BlowfishEncrypt(QByteArrayView data, QByteArrayView key, bool pad, TBlowfishVector& chain);

/// Starts from a zero vector and leaves any padding in place. Throws EBlowfish unless `data` is whole blocks.
QByteArray BlowfishDecryptTextKey(QByteArrayView data, QByteArrayView key);
