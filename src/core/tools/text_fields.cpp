#include "core/tools/text_fields.h"

QString ReadCommaField(const QString& text, qsizetype& position) {
    const qsizetype comma = text.indexOf(',', position);
    const qsizetype start = std::exchange(position, comma < 0 ? text.size() : comma + 1);
    return text.mid(start, comma < 0 ? -1 : comma - start);
}

QString TruncateAtLineBreak(const QString& text) {
    const auto end = std::ranges::find_if(text, [](QChar c) { return c.isNull() || c == '\n' || c == '\r'; });
    return text.left(end - text.begin());
}

QString JoinWithSeparator(const QString& head, QStringView tail, QChar separator) {
    while (tail.startsWith(separator)) tail = tail.mid(1);
    return (head.endsWith(separator) ? head : head + separator) + tail.toString();
}

QString StripAmpersands(QString caption) {
    return caption.remove('&');
}
