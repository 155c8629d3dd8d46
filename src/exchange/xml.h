#pragma once

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>
#include <optional>

class TXmlScanner;
enum class TXmlToken;

/// Walks a document as a stream. Elements go by their local names, and a prefix need not be declared.
class TXmlReader {
public:
    /// Stands on the root element. Throws EBadData, here and later, for a document that is not well-formed or that
    /// declares entities.
    explicit TXmlReader(QIODevice& source);
    ~TXmlReader();

    /// Steps to the next child of the open element; false at its end. Read each child to its end, or `Skip` it.
    bool NextChild();
    void Skip();
    /// Calls `read` on each child of that name and skips the others.
    void ForEach(QStringView name, const std::function<void()>& read);
    /// The same for the first one only.
    void ForFirst(QStringView name, const std::function<void()>& read);

    bool Is(QStringView name) const;
    /// Of the element that the reader has just stepped onto; none once anything more of it was read.
    QXmlStreamAttributes Attributes() const;
    /// The value of an attribute of that element; empty when it has none of that name.
    QString Attribute(QStringView qualifiedName) const;
    /// The same as a number in the invariant format; none when it has no such attribute or another text.
    std::optional<double> NumberAttribute(QStringView qualifiedName) const;
    /// All the text up to the end of the open element, trimmed.
    QString Text();
    /// The same as a view, valid until the next call of `TextView`. The plain ASCII text of nearly every number, time
    /// or code is then read with no allocation.
    QStringView TextView();
    /// The same as a number in the invariant format; none for another text.
    std::optional<double> NumberText();
    /// Whether the last `Text` began with a CDATA section.
    bool TextWasCData() const { return textWasCData_; }

private:
    /// `Text`, from the token that the scanner stands on.
    QString TextFrom(TXmlToken token);
    /// The bytes of the token when they are the element's whole text, plain ASCII, as `Text` would give them.
    std::optional<QByteArrayView> WholeAsciiText(TXmlToken token) const;

    std::unique_ptr<TXmlScanner> scanner_;
    bool textWasCData_ = false;
    /// What `TextView` shows, kept so that its buffer is used again.
    QString textView_;
};

/// Writes an indented UTF-8 document, without the characters that XML cannot hold.
class TXmlWriter {
public:
    /// Without `document`, elements of another document are written, with no declaration before them.
    explicit TXmlWriter(QIODevice& target, bool document = true);

    void Open(const QString& name) { xml_.writeStartElement(name); }
    void Attribute(const QString& name, const QString& value) { xml_.writeAttribute(name, value); }
    void Close() { xml_.writeEndElement(); }
    void Element(const QString& name, const QString& text);
    void ElementUnlessEmpty(const QString& name, const QString& text);
    void CDataElement(const QString& name, const QString& text);
    /// Closes all that is open.
    void Finish() { xml_.writeEndDocument(); }

private:
    QXmlStreamWriter xml_;
};

/// Calls `read` on the file's root element. Throws EFileError when the file cannot be opened.
void ReadXmlFile(const QString& path, const std::function<void(TXmlReader&)>& read);
/// Calls `read` on the root element of a document held in memory.
void ReadXmlBytes(QByteArray document, const std::function<void(TXmlReader&)>& read);
