#include "core/crypto/blowfish.h"

// The direct routines work where OpenSSL's legacy provider is not installed, and take keys of any length.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

namespace {

QByteArray RunCipher(QByteArray blocks, QByteArrayView key, TBlowfishVector& chain, int direction) {
    constexpr qsizetype MaxKeySize = 72;
    if (key.isEmpty()) throw EBlowfish("The cipher key is empty");
    BF_KEY schedule;
    BF_set_key(&schedule, std::min(key.size(), MaxKeySize), reinterpret_cast<const unsigned char*>(key.data()));
    auto* bytes = reinterpret_cast<unsigned char*>(blocks.data());
    BF_cbc_encrypt(bytes, bytes, blocks.size(), &schedule, chain.data(), direction);
    return blocks;
}

}  // namespace

QByteArray BlowfishEncrypt(QByteArrayView data, QByteArrayView key, bool pad, TBlowfishVector& chain) {
    QByteArray blocks = data.toByteArray();
    const int missing = BlowfishBlockSize - data.size() % BlowfishBlockSize;
    if (pad) {
        blocks.append(missing, static_cast<char>(missing));
    } else {
        blocks.append(missing % BlowfishBlockSize, '\0');
    }
    return RunCipher(std::move(blocks), key, chain, BF_ENCRYPT);
}

QByteArray BlowfishDecryptTextKey(QByteArrayView data, QByteArrayView key) {
    if (data.size() % BlowfishBlockSize != 0) throw EBlowfish("Invalid encrypted File");
    TBlowfishVector chain{};
    return RunCipher(data.toByteArray(), key, chain, BF_DECRYPT);
}
