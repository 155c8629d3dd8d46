#pragma once

#include <QStringList>

#include <vector>

/// Splits at the commas outside quotes and unquotes each field. An empty line has no fields.
QStringList SplitCsvLine(QStringView line);
/// Drops each quote but keeps the character after it, so that a doubled quote gives one.
QString UnquoteCsvField(QStringView field);
QString TrimTrailingCommas(QStringView line);
/// Whether the record goes on in the next line: this one ends inside a quoted field, or in an odd number of
/// backslashes. A quote opens a field only at its start; a doubled quote inside it does not close it.
bool CsvLineIsOpen(QStringView line);

/// The records of a file's text (see `DecodeTextFile`), all padded to the same number of fields. A record goes on in
/// the next line while its line ends inside a quoted field or in an odd number of backslashes; such lines are joined
/// with CR LF. Empty lines at the end are dropped.
std::vector<QStringList> LoadCsvLines(QStringView text);
