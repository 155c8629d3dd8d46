#pragma once

#include <QByteArray>
#include <QString>

/// Makes a file name of any name: control characters and "%*/:<>?\| become %XX, as do the dots of "." and "..".
QString UrlEncode(QStringView name);
/// A '%' without two hex digits after it stays.
QString UrlDecode(QStringView text);
/// A value of an HTML form: in Windows-1252 where that can hold it, else in UTF-8.
QString FormUrlEncode(QStringView text);
/// What follows the last '/' or '\'.
QString ExtractUrlFileName(const QString& address);

/// Throws EBadData for a character outside the alphabet.
QByteArray Base64DecodeText(QStringView text);

/// Reads what `DoubleToHex` wrote. Throws ECorvane for anything but sixteen hex digits.
double HexToDouble(QStringView text);
/// Sixteen bytes a line, as hex and as characters, behind the prefix and the offset; CR LF between the lines.
QString HexDump(const QString& prefix, QByteArrayView data, qint64 startOffset = 0);

/// Each line break, CR LF included, becomes one blank.
QString FlattenLineBreaks(QString text);
