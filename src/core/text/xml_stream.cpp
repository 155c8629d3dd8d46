/*
 * Turns away XML that would cost Qt's reader too much memory or time. One check steps through the
 * reader's tokens as far as the root element; the other scans the raw bytes and needs no reader,
 * so it can run before parsing begins.
 */
#include "core/text/xml_stream.h"

#include <QXmlStreamReader>

#include "core/translate.h"
#include "platform/errors.h"

bool ReadRootElement(QXmlStreamReader& xml) {
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) return true;
        // `entityDeclarations` lists only unparsed external entities, so the DTD's text is
        // searched for the rest.
        if (token == QXmlStreamReader::DTD &&
            (!xml.entityDeclarations().isEmpty() || xml.text().contains(u"<!ENTITY"))) {
            throw EBadData(Translate("Xml.Entities", "XML files that declare entities are not read."));
        }
    }
    return false;
}

void CheckAttributeCounts(QByteArrayView document) {
    // Counts the '=' outside quotes from each '<' to its '>'; markup of any other kind holds few of them.
    constexpr int MaxAttributes = 1000;
    int equals = 0;
    bool inTag = false;
    char quote = 0;
    for (const char c : document) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (!inTag) {
            inTag = c == '<';
            // Starts each tag at zero; the 1001st '=' throws.
            equals = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            inTag = false;
        } else if (c == '=' && ++equals > MaxAttributes) {
            throw EBadData(Translate("Xml.ManyAttributes", "An element has more than a thousand attributes."));
        }
    }
}
