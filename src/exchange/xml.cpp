#include "exchange/xml.h"

#include <QFile>

#include "core/translate.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace {

QString WithoutForbiddenCharacters(QString text) {
    return text.removeIf([](QChar c) { return (c < u' ' && c != u'\t' && c != u'\n' && c != u'\r') || c > u'\uFFFD'; });
}

}  // namespace

TXmlReader::TXmlReader(QIODevice& source) : xml_(&source) {
    xml_.setNamespaceProcessing(false);
    while (Next() != QXmlStreamReader::StartElement) {
        if (xml_.isDTD() && !xml_.entityDeclarations().isEmpty()) {
            throw EBadData(Translate("Xml.Entities", "XML files that declare entities are not read."));
        }
    }
}

QXmlStreamReader::TokenType TXmlReader::Next() {
    const auto token = xml_.readNext();
    if (token != QXmlStreamReader::Invalid) return token;
    throw EBadData(
        Format(Translate("Xml.Malformed", "Invalid XML in line %d: %s"), xml_.lineNumber(), xml_.errorString()));
}

bool TXmlReader::NextChild() {
    for (;;) {
        const auto token = Next();
        if (token == QXmlStreamReader::StartElement) return true;
        if (token == QXmlStreamReader::EndElement) return false;
    }
}

void TXmlReader::Skip() {
    for (qint64 depth = 1; depth > 0;) depth += NextChild() ? 1 : -1;
}

void TXmlReader::ForEach(QStringView name, const std::function<void()>& read) {
    while (NextChild()) Is(name) ? read() : Skip();
}

void TXmlReader::ForFirst(QStringView name, const std::function<void()>& read) {
    bool found = false;
    ForEach(name, [&] { std::exchange(found, true) ? Skip() : read(); });
}

QString TXmlReader::Text() {
    QString text;
    textWasCData_ = false;
    for (qint64 depth = 1; depth > 0;) {
        const auto token = Next();
        if (token == QXmlStreamReader::StartElement) ++depth;
        if (token == QXmlStreamReader::EndElement) --depth;
        if (token != QXmlStreamReader::Characters || (text.isEmpty() && xml_.text().trimmed().isEmpty())) continue;
        if (text.isEmpty()) textWasCData_ = xml_.isCDATA();
        text += xml_.text();
    }
    return std::move(text).trimmed();
}

TXmlWriter::TXmlWriter(QIODevice& target) : xml_(&target) {
    xml_.setAutoFormatting(true);
    xml_.setAutoFormattingIndent(2);
    xml_.writeStartDocument();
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
