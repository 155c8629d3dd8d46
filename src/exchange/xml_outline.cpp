/*
 * Finds where elements lie in a document's text and cuts or replaces pieces there, so that all
 * other characters stay as they came. `OutlineXml` walks the markup once and records offsets as a
 * tree of spans; `WithChildText` and `IndentOf` work from such offsets. Offsets count UTF-16
 * characters of the decoded text, not bytes of the file, so a caller decodes with `DocumentText`,
 * edits the text, and encodes with `DocumentBytes`. Both of these ask `EncodingOf` about the
 * original bytes, which therefore have to be kept until the text is written back.
 */
#include "exchange/xml_outline.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The cut is at the first colon: `g:name` gives `name`. The result views the argument's characters
// and must not outlive them.
QStringView LocalName(QStringView qualified) {
    const qsizetype colon = qualified.indexOf(u':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

/// Behind the ">" of the tag that starts at `at`, quoted values passed over; the text's end when it has none.
qsizetype TagEnd(QStringView text, qsizetype at) {
    // A null quote means that the loop is outside a value. In `<a b=">">` the ">" at 6 lies
    // between the quotes at 5 and 7; the one at 8 ends the tag, which gives 9.
    QChar quote;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return text.size();
}

// A missing marker gives the text's end instead of -1, and that ends the loop in `OutlineXml`.
qsizetype After(QStringView text, qsizetype from, QStringView marker) {
    const qsizetype found = text.indexOf(marker, from);
    return found < 0 ? text.size() : found + marker.size();
}

/// Behind a declaration of the document type, with its internal subset.
qsizetype DoctypeEnd(QStringView text, qsizetype at) {
    const qsizetype tag = TagEnd(text, at);
    const qsizetype subset = text.indexOf(u'[', at);
    // With an internal subset, the first unquoted ">" may belong to a declaration inside it. A "["
    // in front of that ">" therefore moves the search on to the "]" and the ">" behind it; a "["
    // later in the document does not count.
    return subset >= 0 && subset < tag ? After(text, After(text, subset, u"]"), u">") : tag;
}

/// The name of the tag that starts at `at`, as written.
QStringView QualifiedName(QStringView text, qsizetype at) {
    qsizetype end = at + 1;
    while (end < text.size() && !text[end].isSpace() && text[end] != u'/' && text[end] != u'>') ++end;
    return text.sliced(at + 1, end - at - 1);
}

}  // namespace

TXmlSpan OutlineXml(QStringView text, const std::function<bool(QStringView name, int depth)>& descend) {
    TXmlSpan root;
    struct TOpen {
        TXmlSpan* Span;
        bool Descends;
    };
    // A span pointer leads to the root or into the `Children` of the entry below. Adding a child
    // may move its earlier siblings, but those are closed and popped by then, so no pointer on the
    // stack is left dangling.
    std::vector<TOpen> open;
    bool rootSeen = false;
    for (qsizetype at = text.indexOf(u'<'); at >= 0 && at < text.size(); at = text.indexOf(u'<', at)) {
        const QStringView rest = text.sliced(at);
        // Comments and CDATA sections also begin with "<!", so they are tested before it. They are
        // passed over whole, as a "<" inside them starts no tag.
        if (rest.startsWith(u"<!--")) {
            at = After(text, at + 4, u"-->");
        } else if (rest.startsWith(u"<![CDATA[")) {
            at = After(text, at + 9, u"]]>");
        } else if (rest.startsWith(u"<?")) {
            at = After(text, at + 2, u"?>");
        } else if (rest.startsWith(u"<!")) {
            at = DoctypeEnd(text, at);
        } else if (rest.startsWith(u"</")) {
            const qsizetype end = TagEnd(text, at);
            if (!open.empty()) {
                if (TXmlSpan* span = open.back().Span) {
                    span->ContentEnd = at;
                    span->End = end;
                }
                open.pop_back();
            }
            at = end;
            if (open.empty() && rootSeen) break;
        } else {
            const qsizetype end = TagEnd(text, at);
            // For `<a/>` the end is 4 and the character at 2 is the slash.
            const bool empty = end >= 2 && text[end - 2] == u'/';
            const QStringView name = LocalName(QualifiedName(text, at));
            TXmlSpan* span = nullptr;
            if (!rootSeen) {
                span = &root;
                rootSeen = true;
            } else if (!open.empty() && open.back().Span && open.back().Descends) {
                span = &open.back().Span->Children.emplace_back();
            }
            if (span) {
                span->Name = name.toString();
                span->Start = at;
                // This is final for an empty element. For any other, the end tag later moves
                // `ContentEnd` and `End`.
                span->ContentStart = end;
                span->ContentEnd = end;
                span->End = end;
            }
            if (!empty) {
                // Asked before the push, so that the stack's size is the depth: 0 for the root, 1
                // for its children. Elements without a span are pushed too, or the end tags would
                // pop the wrong entries.
                open.push_back({span, span && descend(name, static_cast<int>(open.size()))});
            } else if (open.empty()) {
                // An empty root has no end tag that could stop the loop.
                break;
            }
            at = end;
        }
    }
    return root;
}

QString WithChildText(QStringView element, const QString& child, const QString& text) {
    // Only the root is descended into, so an element of the same name deeper down is never taken
    // for the child.
    const TXmlSpan outline = OutlineXml(element, [](QStringView, int depth) { return depth == 0; });
    const QString escaped = text.toHtmlEscaped();
    for (const TXmlSpan& each : outline.Children) {
        if (each.Name != child) continue;
        // True for `<g:n/>`, which has no content to replace and is written anew as a pair with
        // its prefix kept: `<g:n>5</g:n>`. `<n></n>` has 3 and 7 here and goes the other way.
        if (each.ContentStart == each.End) {
            const QString name = QualifiedName(element, each.Start).toString();
            return element.first(each.Start).toString() + '<' + name + '>' + escaped + "</" + name + '>' +
                   element.sliced(each.End).toString();
        }
        return element.first(each.ContentStart).toString() + escaped + element.sliced(each.ContentEnd).toString();
    }
    if (outline.ContentStart == outline.End) return element.toString();
    return element.first(outline.ContentStart).toString() + '<' + child + '>' + escaped + "</" + child + '>' +
           element.sliced(outline.ContentStart).toString();
}

namespace {

/// The encoding of a document as the reader finds it: by its byte order mark or first bytes, else by its
/// declaration; UTF-8 when it names none. `Marked` tells whether it starts with a byte order mark.
struct TDocumentEncoding {
    QByteArray Name = "UTF-8";
    bool Marked = false;
};

TDocumentEncoding EncodingOf(const QByteArray& bytes) {
    const auto starts = [&bytes](const char* what, qsizetype size) {
        return bytes.startsWith(QByteArrayView(what, size));
    };
    if (starts("\xEF\xBB\xBF", 3)) return {"UTF-8", true};
    // The four-byte marks are tested before the two-byte ones, since FF FE 00 00 also begins with
    // FF FE.
    if (starts("\xFF\xFE\0\0", 4)) return {"UTF-32LE", true};
    if (starts("<\0\0\0", 4)) return {"UTF-32LE", false};
    if (starts("\0\0\xFE\xFF", 4)) return {"UTF-32BE", true};
    if (starts("\0\0\0<", 4)) return {"UTF-32BE", false};
    if (starts("\xFF\xFE", 2)) return {"UTF-16LE", true};
    if (starts("<\0?\0", 4)) return {"UTF-16LE", false};
    if (starts("\xFE\xFF", 2)) return {"UTF-16BE", true};
    if (starts("\0<\0?", 4)) return {"UTF-16BE", false};
    static const QRegularExpression declared(R"(^<\?xml\s[^>]*?\bencoding\s*=\s*["']([^"']+)["'])");
    // Latin-1 turns any byte into one character, so this cannot fail on bytes that are not yet
    // understood.
    const auto match = declared.match(QString::fromLatin1(bytes.left(200)));
    if (!match.hasMatch()) return {};
    const QByteArray name = match.captured(1).toLatin1();
    // Other spellings of UTF-8 end up as the default name, so that callers need to compare with
    // one spelling only.
    if (QStringDecoder::encodingForName(name.constData()) == QStringDecoder::Utf8) return {};
    return {name, false};
}

}  // namespace

std::optional<QString> DocumentText(const QByteArray& bytes) {
    const TDocumentEncoding encoding = EncodingOf(bytes);
    if (encoding.Name == "UTF-8") return QString::fromUtf8(bytes);
    QStringDecoder decoder(encoding.Name.constData());
    if (!decoder.isValid()) return std::nullopt;
    return QString(decoder(bytes));
}

QByteArray DocumentBytes(const QString& text, const QByteArray& original) {
    const TDocumentEncoding encoding = EncodingOf(original);
    if (encoding.Name == "UTF-8") return text.toUtf8();
    QStringEncoder encoder(encoding.Name.constData(),
                           encoding.Marked ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    if (encoder.isValid()) {
        // The encoder runs in this conversion to `QByteArray`; `hasError` has an answer only after
        // it.
        QByteArray bytes = encoder(text);
        if (!encoder.hasError()) return bytes;
    }
    // What the file's own encoding cannot carry goes back in UTF-8, which the declaration then names.
    static const QRegularExpression declared(R"(^\s*<\?xml\s[^>]*?\bencoding\s*=\s*["']([^"']+)["'])");
    QString changed = text;
    if (const auto match = declared.match(text); match.hasMatch()) {
        changed.replace(match.capturedStart(1), match.capturedLength(1), QStringLiteral("UTF-8"));
    }
    return changed.toUtf8();
}

QString IndentOf(QStringView text, const TXmlSpan& parent, const QString& otherwise) {
    if (parent.Children.empty()) return otherwise;
    // In `<a>`, a line break, two spaces and `<b/>`, the child starts at 6 and the walk goes back
    // to 3, the parent's `ContentStart`. That gives the line break and both spaces.
    qsizetype from = parent.Children.front().Start;
    while (from > parent.ContentStart && text[from - 1].isSpace()) --from;
    const QStringView space = text.sliced(from, parent.Children.front().Start - from);
    return space.isEmpty() ? otherwise : space.toString();
}
