#include "core/crypto/md5.h"

#include <QCryptographicHash>

#include "platform/stored_text.h"

QByteArray Md5OfString(const QString& text) {
    return QCryptographicHash::hash(EncodeStoredText(text), QCryptographicHash::Md5);
}

QString Md5HexOfString(const QString& text) {
    return QString::fromLatin1(Md5OfString(text).toHex().toUpper());
}
