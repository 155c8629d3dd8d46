#pragma once

#include <QByteArray>
#include <QString>

// The keyless, reversible scrambling of stored bytes. It hides nothing from anyone who cares.

/// The numbers are those of the stored formats.
enum class ScrambleKind { None = 0, XorPrevious = 1, SwapBitPairs = 2, ReverseBits = 3, RunningXor = 4 };

/// Any kind but the first three is the running XOR, `None` included.
QByteArray ScrambleBytes(QByteArray bytes, ScrambleKind kind);
QByteArray UnscrambleBytes(QByteArray bytes, ScrambleKind kind);

/// Two upper-case hex digits for each byte, scrambled first unless the kind is `None`.
QString HexEncodeScrambled(const QByteArray& bytes, ScrambleKind kind);
/// Empty for an odd number of digits; a character that is no hex digit counts as 0.
QByteArray HexDecodeScrambled(QStringView hex, ScrambleKind kind);
