/*
 * Compares the Blowfish output with that of the openssl tool, and the checksums, digests and
 * scrambled forms with fixed values. Long data goes through Blowfish in pieces, with the chain
 * vector carrying the state from one call to the next.
 */
#include "core/crypto/blowfish.h"
#include "core/crypto/crc.h"
#include "core/crypto/md5.h"
#include "core/crypto/scramble.h"
#include "support/test_support.h"

namespace {

const QByteArray Key = "sixteen byte key";

// Encrypts in a single call, starting from a chain of zeros.
QByteArray Encrypt(const QByteArray& data, const QByteArray& key, bool pad) {
    TBlowfishVector chain{};
    return BlowfishEncrypt(data, key, pad, chain);
}

TEST(Blowfish, PiecesEqualWhatOpensslMakesOfTheWhole) {
    constexpr int PieceSize = 8192;
    for (const int size : {0, 13, 16, 2 * PieceSize, 2 * PieceSize + 5}) {
        QByteArray data;
        for (int index = 0; index < size; ++index) data += static_cast<char>(index * 7 + index / 256);
        TBlowfishVector chain{};
        QByteArray cipher;
        // The <= matters for exact multiples of the piece size: 16384 bytes give pieces of 8192,
        // 8192 and 0, and only a piece shorter than 8192 is padded.
        for (int start = 0; start <= size; start += PieceSize) {
            const QByteArray piece = data.mid(start, PieceSize);
            cipher += BlowfishEncrypt(piece, Key, piece.size() < PieceSize, chain);
        }
        const QStringList options{"enc",     "-bf-cbc", "-provider", "legacy", "-provider",
                                  "default", "-K",      Key.toHex(), "-iv",    "0000000000000000"};
        EXPECT_EQ(cipher, RunTool("openssl", options, data)) << size;
        // Decrypting leaves the padding in place: 13 bytes are followed by three bytes of value 3,
        // and 16 bytes by eight of value 8.
        EXPECT_EQ(BlowfishDecryptTextKey(cipher, Key), data + QByteArray(8 - size % 8, 8 - size % 8));
    }
}

TEST(Blowfish, ZeroFillLongKeysAndRefusals) {
    EXPECT_EQ(BlowfishDecryptTextKey(Encrypt("thirteen byte", Key, false), Key), QByteArray("thirteen byte\0\0\0", 16));
    // Only the first 72 bytes of a key count, so the 80 byte key gives the same result.
    EXPECT_EQ(Encrypt("data", Key.repeated(5), true), Encrypt("data", Key.repeated(5).first(72), true));
    EXPECT_EQ(BlowfishDecryptTextKey({}, Key), QByteArray());
    EXPECT_THROW(BlowfishDecryptTextKey("seven b", Key), EBlowfish);
    EXPECT_THROW(Encrypt("data", {}, true), EBlowfish);
}

TEST(Digests, GiveThePublishedValues) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926);
    TCRC crc;
    for (const QByteArray& piece : {QByteArray("a"), QByteArray(), QByteArray("bc")}) crc.Update(piece);
    EXPECT_EQ(crc.GetCRC(), 0x352441C2u);

    EXPECT_EQ(Md5HexOfString("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Scramble, EachKindHasItsStoredForm) {
    const QByteArray plain = "\x01\x83\x47";
    // The position in this list is cast to the ScrambleKind, so the order must follow the
    // enumerators.
    const QStringList stored{"018347", "0182C4", "02438B", "80C1E2", "0182C5", "0182C5"};
    for (int number = 0; number < stored.size(); ++number) {
        const auto kind = static_cast<ScrambleKind>(number);
        EXPECT_EQ(HexEncodeScrambled(plain, kind), stored[number]);
        EXPECT_EQ(HexDecodeScrambled(stored[number].toLower(), kind), plain);
    }
    EXPECT_EQ(HexDecodeScrambled(u"414", ScrambleKind::None), QByteArray());
    // A character that is no hex digit counts as zero: 4z becomes 0x40, which is "@".
    EXPECT_EQ(HexDecodeScrambled(u"4z41", ScrambleKind::None), "@A");
}

}  // namespace
