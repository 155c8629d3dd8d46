/*
 * Reads XML as a stream of tokens, with the caller descending through the elements, and writes it
 * through Qt's stream writer. The reader always stands inside an element, at first the root.
 * Whoever enters a child must use it up to its end tag, with `Skip`, a text method or a loop over
 * its children, before the parent goes on. `ReadXmlFile` and `ReadXmlBytes` set up a source and
 * lend the reader to a callback.
 */
#include "exchange/xml.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

#include "core/translate.h"
#include "exchange/xml_scanner.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

// XML 1.0 has no way to write these characters, not even escaped. Surrogates lie below U+FFFD, so
// characters outside the basic plane survive.
QString WithoutForbiddenCharacters(QString text) {
    return text.removeIf([](QChar c) { return (c < u' ' && c != u'\t' && c != u'\n' && c != u'\r') || c > u'\uFFFD'; });
}

}  // namespace

// Moves past the prolog to the root's start tag. Only that tag or an exception from the scanner
// ends the loop.
TXmlReader::TXmlReader(QIODevice& source) : scanner_(std::make_unique<TXmlScanner>(source)) {
    while (scanner_->Next() != TXmlToken::StartElement) {
    }
}

// Defined here because `unique_ptr` needs the complete `TXmlScanner` to delete it.
TXmlReader::~TXmlReader() = default;

bool TXmlReader::Is(QStringView name) const {
    return scanner_->IsNamed(name);
}

QXmlStreamAttributes TXmlReader::Attributes() const {
    QXmlStreamAttributes attributes;
    for (const TXmlScanner::TAttribute& attribute : scanner_->Attributes()) {
        attributes.append(QString::fromUtf8(attribute.Name), QString::fromUtf8(scanner_->Value(attribute)));
    }
    return attributes;
}

QString TXmlReader::Attribute(QStringView qualifiedName) const {
    for (const TXmlScanner::TAttribute& attribute : scanner_->Attributes()) {
        if (TXmlScanner::IsAttributeNamed(attribute, qualifiedName))
            return QString::fromUtf8(scanner_->Value(attribute));
    }
    return {};
}

std::optional<double> TXmlReader::NumberAttribute(QStringView qualifiedName) const {
    for (const TXmlScanner::TAttribute& attribute : scanner_->Attributes()) {
        if (!TXmlScanner::IsAttributeNamed(attribute, qualifiedName)) continue;
        // Named so that it outlives the view taken of it below. A plain value is read from its raw
        // bytes without a copy.
        const QByteArray value = attribute.Plain ? QByteArray() : scanner_->Value(attribute);
        const QByteArrayView text = attribute.Plain ? attribute.Raw : QByteArrayView(value);
        return ParseDouble(std::string_view(text.data(), text.size()));
    }
    return std::nullopt;
}

// Text between children is passed over. An end tag is taken for the parent's, so a child left half
// read would end the parent's loop early.
bool TXmlReader::NextChild() {
    for (;;) {
        const auto token = scanner_->Next();
        if (token == TXmlToken::StartElement) return true;
        if (token == TXmlToken::EndElement) return false;
    }
}

void TXmlReader::Skip() {
    // Depth counts the open elements, starting with the current one: inside `<a><b/></a>` it goes
    // 1, 2, 1, 0. Counting instead of recursing keeps deep nesting off the stack.
    for (qint64 depth = 1; depth > 0;) depth += NextChild() ? 1 : -1;
}

// `read` must consume its element to the end tag.
void TXmlReader::ForEach(QStringView name, const std::function<void()>& read) {
    while (NextChild()) Is(name) ? read() : Skip();
}

void TXmlReader::ForFirst(QStringView name, const std::function<void()>& read) {
    bool found = false;
    // `exchange` returns the old value, so the first match is read and later ones are skipped.
    ForEach(name, [&] { std::exchange(found, true) ? Skip() : read(); });
}

QString TXmlReader::Text() {
    return TextFrom(scanner_->Next());
}

// The view shows `textView_`, which the next call overwrites.
QStringView TXmlReader::TextView() {
    const auto token = scanner_->Next();
    if (const auto bytes = WholeAsciiText(token)) {
        // The end tag may read on, which moves the buffer that the bytes are in: they are copied first.
        const QByteArrayView trimmed = bytes->trimmed();
        textView_.resize(trimmed.size());
        std::ranges::transform(trimmed, textView_.data(), [](char c) { return QChar(static_cast<uchar>(c)); });
        textWasCData_ = false;
        // Consumes the end tag, as `TextFrom` does on the other path.
        scanner_->Next();
        return textView_;
    }
    textView_ = TextFrom(token);
    return textView_;
}

std::optional<double> TXmlReader::NumberText() {
    const auto token = scanner_->Next();
    // Its bytes, less the blanks at its ends that the number reading skips as well.
    if (const auto bytes = WholeAsciiText(token)) {
        // Parsed before the scanner moves on, since the bytes lie in its buffer.
        const auto number = ParseDouble(std::string_view(bytes->data(), bytes->size()));
        textWasCData_ = false;
        scanner_->Next();
        return number;
    }
    return ParseDouble(TextFrom(token));
}

// Consumes nothing, so on failure the caller can pass the same token to `TextFrom`.
std::optional<QByteArrayView> TXmlReader::WholeAsciiText(TXmlToken token) const {
    // Nearly always the one plain text of its element.
    if (token != TXmlToken::Text || !scanner_->TextEndsElement()) return std::nullopt;
    return scanner_->PlainAsciiText();
}

QString TXmlReader::TextFrom(TXmlToken token) {
    QString text;
    textWasCData_ = false;
    // `token` has been read already, so the loop advances only after handling it. Text of nested
    // elements is included: `<a>x<b>y</b></a>` gives "xy".
    for (qint64 depth = 1;; token = scanner_->Next()) {
        if (token == TXmlToken::StartElement) ++depth;
        if (token == TXmlToken::EndElement && --depth == 0) break;
        const bool isCData = token == TXmlToken::CData;
        // Leading blank pieces are dropped, so a line break before a CDATA section does not decide
        // `textWasCData_`.
        if ((token != TXmlToken::Text && !isCData) || (text.isEmpty() && scanner_->TextIsSpace())) continue;
        if (text.isEmpty()) textWasCData_ = isCData;
        text += scanner_->Text();
    }
    return std::move(text).trimmed();
}

TXmlWriter::TXmlWriter(QIODevice& target, bool document) : xml_(&target) {
    xml_.setAutoFormatting(true);
    xml_.setAutoFormattingIndent(2);
    // Without `document` the output has no XML declaration.
    if (document) xml_.writeStartDocument();
}

void TXmlWriter::Element(const QString& name, const QString& text) {
    xml_.writeTextElement(name, WithoutForbiddenCharacters(text));
}

void TXmlWriter::ElementUnlessEmpty(const QString& name, const QString& text) {
    if (!text.isEmpty()) Element(name, text);
}

void TXmlWriter::CDataElement(const QString& name, const QString& text) {
    Open(name);
    xml_.writeCDATA(WithoutForbiddenCharacters(text));
    Close();
}

void ReadXmlFile(const QString& path, const std::function<void(TXmlReader&)>& read) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw EFileError(path + ": " + file.errorString());
    TXmlReader xml(file);
    read(xml);
}

void ReadXmlBytes(QByteArray document, const std::function<void(TXmlReader&)>& read) {
    // The buffer works on the by-value parameter, which lives until `read` has returned.
    QBuffer buffer(&document);
    buffer.open(QIODevice::ReadOnly);
    TXmlReader xml(buffer);
    read(xml);
}
