#pragma once

#include <QByteArray>
#include <QString>

/// The sixteen bytes of the digest of a text in its stored form (see stored_text.h).
QByteArray Md5OfString(const QString& text);
/// Thirty-two upper-case hex digits.
QString Md5HexOfString(const QString& text);
