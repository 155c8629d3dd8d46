#pragma once

#include <QByteArray>

enum class DeflateWrap { Zlib, Raw, Gzip };

QByteArray Deflate(QByteArrayView bytes, int level = 6, DeflateWrap wrap = DeflateWrap::Zlib);
QByteArray Bzip2Pack(QByteArrayView bytes, int level = 9);

// These throw EBadData when the stream is damaged or cut, or would give more than `limit` bytes. Bytes after the end
// of the stream are ignored.

QByteArray Inflate(QByteArrayView packed, qsizetype limit, DeflateWrap wrap = DeflateWrap::Zlib);
/// A zlib stream of unknown length; `used`, when given, receives that length.
QByteArray InflatePrefix(QByteArrayView packed, qsizetype limit, qsizetype* used);
QByteArray Bzip2Unpack(QByteArrayView packed, qsizetype limit);
