#pragma once

#include <QString>

/// The text before its first NUL, line feed or carriage return.
QString TruncateAtLineBreak(const QString& text);
/// Joins with exactly one separator: those that begin `tail` are dropped, and one that ends `head` is kept.
QString JoinWithSeparator(const QString& head, QStringView tail, QChar separator);
QString StripAmpersands(QString caption);
