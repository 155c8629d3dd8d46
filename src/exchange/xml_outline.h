#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

/// Where an element lies in the text of a document, so that a file written back can keep, as it came, what was not
/// changed. Offsets are into that text.
struct TXmlSpan {
    /// The local name.
    QString Name;
    /// At its "<".
    qsizetype Start = 0;
    /// Behind the ">" of its start tag, and at the "<" of its end tag; both are `End` for an empty element.
    qsizetype ContentStart = 0;
    qsizetype ContentEnd = 0;
    /// Behind its last ">".
    qsizetype End = 0;
    std::vector<TXmlSpan> Children;

    QStringView In(QStringView text) const { return text.sliced(Start, End - Start); }
};

/// The root element of a well-formed document, with the children of those elements that `descend` (local name,
/// depth from the root's 0) names.
TXmlSpan OutlineXml(QStringView text, const std::function<bool(QStringView name, int depth)>& descend);

/// The element with the text of its first child of that local name replaced, or with such a child put in front of the
/// others when it has none. `text` is written escaped.
QString WithChildText(QStringView element, const QString& child, const QString& text);

/// The text of a document in whichever encoding the reader takes, and its declaration; none for one in an encoding
/// that cannot be read.
std::optional<QString> DocumentText(const QByteArray& bytes);

/// The text of a document, as `DocumentText` gave it of `original`, back in the original's encoding, or in UTF-8 with
/// its declaration changed where that encoding cannot carry all of it.
QByteArray DocumentBytes(const QString& text, const QByteArray& original);

/// The white space before a span's first child, or else the given one.
QString IndentOf(QStringView text, const TXmlSpan& parent, const QString& otherwise);
