#pragma once

#include <QStringList>

#include <optional>

/// Windows-1252, for other programs' files and for protocols. A character that it lacks becomes '?'.
QString FromAnsi(QByteArrayView bytes);
QByteArray ToAnsi(QStringView text);
bool FitsAnsi(QStringView text);

/// A text in the program's own files: Windows-1252 where that can hold it, else UTF-8 behind a byte-order mark.
QByteArray EncodeStoredText(QStringView text);
/// The same in at most `maxBytes`, cut at a whole character.
QByteArray EncodeStoredText(QStringView text, qsizetype maxBytes);
QString DecodeStoredText(QByteArrayView bytes);

/// A text file of unknown origin: by its byte-order mark, else UTF-8 when it is valid as such, else Windows-1252.
QString DecodeTextFile(QByteArrayView bytes);
/// Lines end at CR LF, LF or CR. Empty lines are kept; a final line ending starts no further line.
QStringList SplitLines(QStringView text);
/// The value of the first `key=value` line in a `[section]` of an INI text, trimmed; section and key are matched
/// without regard to case.
std::optional<QString> IniValue(QStringView text, QStringView section, QStringView key);
