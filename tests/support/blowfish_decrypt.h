#pragma once

#include <QByteArray>

/// Blowfish CBC decryption from a zero vector, for reading back what the program encrypted. Any padding stays;
/// `data` must be whole 8-byte blocks.
QByteArray BlowfishDecrypt(QByteArrayView data, QByteArrayView key);
