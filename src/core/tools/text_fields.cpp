/*
 * Small helpers that cut, join and strip single text fields.
 */
#include "core/tools/text_fields.h"

QString TruncateAtLineBreak(const QString& text) {
    const auto end = std::ranges::find_if(text, [](QChar c) { return c.isNull() || c == '\n' || c == '\r'; });
    return text.left(end - text.begin());
}

QString JoinWithSeparator(const QString& head, QStringView tail, QChar separator) {
    while (tail.startsWith(separator)) tail = tail.mid(1);
    // An empty head still gets the separator: "", "b" and '/' give "/b".
    return (head.endsWith(separator) ? head : head + separator) + tail.toString();
}

QString StripAmpersands(QString caption) {
    return caption.remove('&');
}
