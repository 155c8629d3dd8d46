#include "support/blowfish_decrypt.h"

#include <gtest/gtest.h>

// The direct routines work where OpenSSL's legacy provider is not installed, and take keys of any length.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <algorithm>
#include <array>

QByteArray BlowfishDecrypt(QByteArrayView data, QByteArrayView key) {
    constexpr qsizetype MaxKeySize = 72;
    EXPECT_EQ(data.size() % 8, 0) << "not whole Blowfish blocks";
    BF_KEY schedule;
    BF_set_key(&schedule, std::min(key.size(), MaxKeySize), reinterpret_cast<const unsigned char*>(key.data()));
    QByteArray blocks = data.toByteArray();
    std::array<unsigned char, 8> chain{};
    auto* bytes = reinterpret_cast<unsigned char*>(blocks.data());
    BF_cbc_encrypt(bytes, bytes, blocks.size() - blocks.size() % 8, &schedule, chain.data(), BF_DECRYPT);
    return blocks;
}
