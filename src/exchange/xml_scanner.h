#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/errors.h"

class QIODevice;

/// The document stops before its end, such as a file cut short: all that came before was well-formed.
struct EXmlCutShort : EBadData {
    using EBadData::EBadData;
};

/// What `TXmlScanner::Next` stands on.
enum class TXmlToken { StartElement, EndElement, Text, CData };

/// Splits a document into elements and character data, reading the source in pieces, so that a long track costs
/// neither the whole file in memory nor a character decoder. Works on UTF-8; a document in another encoding is
/// converted first. Throws EBadData, with the line, for a document that is not well-formed, that ends early or that
/// declares entities; one that ends early throws EXmlCutShort.
class TXmlScanner {
public:
    /// Views of the buffer, valid until the next step, which forgets them: copy what is to be kept.
    struct TAttribute {
        /// The qualified name.
        QByteArrayView Name;
        /// As written between the quotes.
        QByteArrayView Raw;
        /// Whether `Raw` has no reference and no white space to replace.
        bool Plain = true;
    };

    explicit TXmlScanner(QIODevice& source);

    /// Steps to the next token inside the document; an empty element gives its start and its end.
    TXmlToken Next();

    /// Whether the local name of the element that starts or ends is `name`; false on text.
    bool IsNamed(QStringView name) const;
    /// The attributes of the element that starts; none after another token.
    std::span<const TAttribute> Attributes() const { return {attributes_.data(), attributeCount_}; }
    static bool IsAttributeNamed(const TAttribute& attribute, QStringView name);
    /// An attribute's value in UTF-8, references replaced.
    QByteArray Value(const TAttribute& attribute) const;
    /// The characters of a text or CDATA token.
    QString Text() const;
    /// Whether that text is only white space.
    bool TextIsSpace() const;
    /// Whether an end tag follows that text straight away, as far as the buffer shows; false when it cannot tell.
    bool TextEndsElement() const;
    /// The bytes of that text when they are ASCII and need no replacing, as `Text` would give them.
    std::optional<QByteArrayView> PlainAsciiText() const;

private:
    enum class TContent { Text, Attribute, CData };

    /// Reads more of the source behind what is left; false at its end.
    bool More();
    /// Whether `count` bytes from the position are in the buffer, reading more as needed.
    bool Have(qsizetype count);
    /// The offset of `what` at or after offset `from`, reading more as needed; -1 when the document ends first.
    /// Offsets count from the position.
    qsizetype Find(QByteArrayView what, qsizetype from);
    bool StartsWith(QByteArrayView what);
    /// The byte at that offset from the position, which must be in the buffer.
    char At(qsizetype offset) const { return buffer_.constData()[position_ + offset]; }

    /// Offsets from the position: where the name of a start tag ends, and the tag; and whether it is an empty element.
    struct TTagShape {
        qsizetype NameEnd = 0;
        qsizetype End = 0;
        bool Empty = false;
    };

    void ScanProlog();
    std::optional<TXmlToken> ScanOtherMarkup();
    TXmlToken ScanStartTag();
    /// Both fill `spans_` with the attributes.
    std::optional<TTagShape> ScanTagInBuffer();
    TTagShape ScanTag();
    TXmlToken ScanEndTag();
    void ScanDoctype();
    qsizetype ScanName(qsizetype from);
    qsizetype SkipSpace(qsizetype from);
    qsizetype SkipWhile(qsizetype from, std::uint8_t byteClass);
    void SetText(QByteArrayView raw, TContent kind);
    /// Checks the characters; true when they need `Decode`.
    bool Check(QByteArrayView raw, TContent kind) const;
    QByteArray Decode(QByteArrayView raw, TContent kind) const;
    void SetLocalName(QByteArrayView qualified);

    [[noreturn]] void Fail(const QString& reason) const;
    /// The document ended before the markup did.
    [[noreturn]] void FailCutShort(const QString& reason) const;
    QString WithLine(const QString& reason) const;

    QIODevice& source_;
    /// The unread part of the source starts at `position_`.
    QByteArray buffer_;
    qsizetype position_ = 0;
    bool atEnd_ = false;
    /// Lines in the part of the source that has been dropped from the buffer.
    qint64 droppedLines_ = 0;
    bool hasDoctype_ = false;
    bool rootSeen_ = false;
    bool pendingEnd_ = false;
    /// The qualified names of the open elements, one after the other.
    std::string open_;
    std::vector<std::size_t> openStarts_;

    /// A view of the buffer, as the attributes are.
    QByteArrayView localName_;
    /// Kept between elements, so that their buffers are reused.
    std::vector<TAttribute> attributes_;
    std::size_t attributeCount_ = 0;
    std::vector<std::array<qsizetype, 4>> spans_;
    QByteArrayView text_;
    TContent textKind_ = TContent::Text;
    bool textIsPlain_ = true;
};
