/*
 * Reads a manifest from a plain XML file or from the top of a ZIP archive, and writes one back as
 * XML. LoadFromFile finds the bytes and LoadFromBytes parses them, with ReadItem taking one ITEM
 * at a time; SaveToFile writes what ToBytes builds. Loading replaces the earlier content, and a
 * bad item is dropped while a malformed document is refused whole. Escape and JoinLines on the way
 * out match the parser and SplitLines on the way in.
 */
#include "maplibrary/install/data_pack_manifest.h"

#include <QFile>
#include <QXmlStreamReader>

#include "core/text/xml_stream.h"
#include "core/translate.h"
#include "platform/archive.h"
#include "platform/files.h"

namespace {

// The position of a word is the value of its enumerator, in both directions. The lists must keep
// the order of TManifestItem::Kind and TManifestItem::Copying.
const QStringList KindTexts{"Unknown", "Elevation", "Places", "Streets", "Maps"};
const QStringList CopyingTexts{"Always", "Ask", "Never"};
const QString LineMarker = "<BR>";
/// A manifest is a few kilobytes; this keeps a hostile entry from filling memory.
constexpr qint64 ManifestLimit = 16 << 20;

/// A code of the manifest is its index in a list of words; `unknown` is the message for a code outside the list.
QString CodeText(const QStringList& texts, int code, const TText& unknown) {
    if (code < 0 || code >= texts.size()) throw ECvnManifest(Translate(unknown));
    return texts[code];
}

/// The words match whatever their case.
int CodeOfText(const QStringList& texts, const QString& text, const TText& unknown) {
    for (int i = 0; i < texts.size(); ++i) {
        if (texts[i].compare(text, Qt::CaseInsensitive) == 0) return i;
    }
    throw ECvnManifest(Translate(unknown));
}

[[noreturn]] void ParseError() {
    throw ECvnManifest(Translate("Manifest.Parse", "Error parsing manifest"));
}

bool IsZip(const QString& path) {
    QFile file(path);
    // These four bytes open a ZIP archive that has at least one member. A file that cannot be
    // opened gives false, so that LoadFromFile goes on to its own open and reports the failure
    // there.
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

std::optional<TZipEntry> RootManifest(const TZipReader& archive) {
    for (const TZipEntry& entry : archive.Entries()) {
        // The whole member name is compared, so a Manifest.CDM in a subfolder of the archive does
        // not count.
        if (entry.Name.compare("Manifest.CDM", Qt::CaseInsensitive) == 0) return entry;
    }
    return std::nullopt;
}

/// Characters that ISO-8859-1 cannot hold become references, so that no name is lost.
QByteArray Escape(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Line breaks are written as references because an XML parser turns a raw one in an
            // attribute into a space, and a raw "\r\n" in text into "\n".
            case '\r': out += "&#13;"; break;
            case '\n': out += "&#10;"; break;
            default:
                // XML 1.0 does not allow the other control characters, so they are dropped; a tab
                // passes.
                if (c.unicode() < 0x20 && c != '\t') break;
                // Below 0x100 the code is the ISO-8859-1 byte itself, which must agree with the
                // encoding that ToBytes declares. U+00FC is written as one byte, U+0141 as
                // "&#321;".
                if (c.unicode() < 0x100) {
                    out += char(c.unicode());
                } else {
                    out += "&#" + QByteArray::number(c.unicode()) + ';';
                }
        }
    }
    return out;
}

QString JoinLines(const QString& text) {
    QStringList lines = QString(text).replace("\r\n", "\n").split('\n');
    // One closing line break is dropped, so "A\r\nB\r\n" becomes "A<BR>B" and is read back without
    // its last break. Escape runs after this, so the marker stands in the file as text and not as
    // an element.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines.join(LineMarker);
}

QString SplitLines(QString text) {
    return text.replace(LineMarker, "\r\n");
}

TManifestItem ReadItem(QXmlStreamReader& xml) {
    TManifestItem item;
    const QXmlStreamAttributes attributes = xml.attributes();
    item.Name = attributes.value("NAME").toString();
    // Only a missing ID falls back to the name; an ID that is present but empty stays empty.
    item.Id = attributes.hasAttribute("ID") ? attributes.value("ID").toString() : item.Name;
    if (attributes.hasAttribute("VERSION")) {
        bool ok = false;
        item.Version = attributes.value("VERSION").toInt(&ok);
        // A missing VERSION keeps the default, but one that is not a whole number rejects the
        // item.
        if (!ok) ParseError();
    }
    // A missing TYPE reads as empty text, which matches no word and so rejects the item. COPY
    // below behaves the same way.
    item.Type = KindFromText(attributes.value("TYPE").toString());
    item.Source = attributes.value("SOURCE").toString();
    item.LibFolder = attributes.value("LIBFOLDER").toString();
    item.Destination = attributes.value("DESTINATION").toString();
    item.CopyOption = CopyingFromText(attributes.value("COPY").toString());
    // Everything that can reject the item comes before this point, while the reader still stands
    // on the ITEM start tag. LoadFromBytes relies on that when it skips a rejected item; a
    // rejection thrown from inside the loop would leave the reader on a child element instead. Of
    // each of the three texts the first one counts, and repeats are skipped.
    bool haveDescription = false, haveCopyright = false, haveLicence = false;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == u"FILE") {
            item.Files << xml.attributes().value("PATH").toString();
            xml.skipCurrentElement();
        } else if (name == u"APPLICATION") {
            item.Application = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"DESCRIPTION" && !haveDescription) {
            item.Description = SplitLines(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            haveDescription = true;
        } else if (name == u"COPYRIGHT" && !haveCopyright) {
            item.Copyright = SplitLines(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            haveCopyright = true;
        } else if (name == u"LICENSE" && !haveLicence) {
            item.RightsNotice = SplitLines(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            haveLicence = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    return item;
}

}  // namespace

QString KindText(TManifestItem::Kind kind) {
    return CodeText(KindTexts, int(kind), TText{"Manifest.BadKindCode", "Unrecognized manifest file type"});
}

TManifestItem::Kind KindFromText(const QString& text) {
    return TManifestItem::Kind(
        CodeOfText(KindTexts, text, TText{"Manifest.BadKind", "Unrecognized file type in manifest"}));
}

QString CopyingText(TManifestItem::Copying copying) {
    return CodeText(CopyingTexts, int(copying), TText{"Manifest.BadCopy", "Unrecognized manifest copy option"});
}

TManifestItem::Copying CopyingFromText(const QString& text) {
    return TManifestItem::Copying(
        CodeOfText(CopyingTexts, text, TText{"Manifest.BadCopy", "Unrecognized manifest copy option"}));
}

void TCvnManifest::Clear() {
    Items.clear();
    Next.clear();
}

void TCvnManifest::LoadFromFile(const QString& path) try {
    Clear();
    if (IsZip(path)) {
        const TZipReader archive = TZipReader::Open(path);
        // An archive without a manifest at its top leaves the object empty and does not throw, so
        // a caller that needs one has to check for it.
        if (const auto entry = RootManifest(archive)) LoadFromBytes(archive.Read(*entry, ManifestLimit));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ECvnManifest(Translate("Manifest.Open", "Cannot open the manifest %1").arg(path));
    }
    // The size is tested before the file is read into memory, with the same limit as for an
    // archive member.
    if (file.size() > ManifestLimit) ParseError();
    LoadFromBytes(file.readAll());
} catch (const ECorvane& error) {
    // The path is put in front only when the message lacks it, so that it appears once.
    if (error.Message().contains(path)) throw;
    throw ECvnManifest(path + ": " + error.Message());
}

void TCvnManifest::LoadFromBytes(const QByteArray& document) {
    Clear();
    QXmlStreamReader xml(document);
    try {
        CheckAttributeCounts(document);
        if (!ReadRootElement(xml)) ParseError();
    } catch (const EBadData& error) {
        // Turned into the manifest's own exception, so that callers have one type to expect for a
        // bad document.
        throw ECvnManifest(error.Message());
    }
    if (xml.name() != u"CORVANEMANIFEST" && xml.name() != u"CORVANEDATAPACK") ParseError();
    Next = xml.attributes().value("NEXT").toString();
    while (xml.readNextStartElement()) {
        if (xml.name() != u"ITEM") {
            xml.skipCurrentElement();
            continue;
        }
        try {
            Items.push_back(ReadItem(xml));
        } catch (const ECvnManifest&) {
            // That item only is dropped.
            xml.skipCurrentElement();
        }
    }
    // The loop above also ends at malformed XML, so without this test a document cut short would
    // pass as a shorter list. Items read before the error remain in Items when this throws.
    if (xml.hasError()) ParseError();
}

QByteArray TCvnManifest::ToBytes() const {
    static const QStringList ownApplications{"CORVANE-ORBISCA", "CORVANE-TIDELANE", "RIRIDI"};
    // One item with an application outside the list changes the root element and the way every
    // item's application is written. A manifest without items counts as plain.
    const bool plain = std::ranges::all_of(Items, [](const TManifestItem& item) {
        return item.Application.isEmpty() || ownApplications.contains(item.Application);
    });
    const QByteArray root = plain ? "CORVANEMANIFEST" : "CORVANEDATAPACK";
    QByteArray out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<" + root;
    if (!Next.isEmpty()) out += " NEXT=\"" + Escape(Next) + '"';
    out += ">\n";
    for (const TManifestItem& item : Items) {
        out += "  <ITEM ID=\"" + Escape(item.Id) + "\" VERSION=\"" + QByteArray::number(item.Version) + "\" NAME=\"" +
               Escape(item.Name) + "\" TYPE=\"" + Escape(KindText(item.Type)) + "\" SOURCE=\"" + Escape(item.Source) +
               "\" LIBFOLDER=\"" + Escape(item.LibFolder) + "\" DESTINATION=\"" + Escape(item.Destination) +
               "\" COPY=\"" + Escape(CopyingText(item.CopyOption)) + "\">\n";
        for (const auto& [tag, text] :
             {std::pair{"DESCRIPTION", &item.Description}, std::pair{"COPYRIGHT", &item.Copyright},
              std::pair{"LICENSE", &item.RightsNotice}}) {
            if (!text->isEmpty())
                out += QByteArray("    <") + tag + '>' + Escape(JoinLines(*text)) + "</" + tag + ">\n";
        }
        QString application;
        // In a plain manifest the second and third of the program's own names are both written as
        // the third, and the first is left out like an empty one. Such names therefore do not all
        // come back as they were.
        if (plain && (item.Application == "CORVANE-TIDELANE" || item.Application == "RIRIDI")) application = "RIRIDI";
        if (!plain) application = item.Application;
        if (!application.isEmpty()) out += "    <APPLICATION>" + Escape(application) + "</APPLICATION>\n";
        for (const QString& file : item.Files) out += "    <FILE PATH=\"" + Escape(file) + "\"/>\n";
        out += "  </ITEM>\n";
    }
    out += "</" + root + ">\n";
    return out;
}

void TCvnManifest::SaveToFile(const QString& path) const {
    // The bytes are complete before the file is touched, so a kind or copy code that has no word
    // throws without harming the file on disk.
    SaveFile(path, ToBytes());
}

std::optional<int> TCvnManifest::HighestVersion(const QString& id) const {
    std::optional<int> highest;
    for (const TManifestItem& item : Items) {
        // The first match supplies its own version as the start, so a negative version is not
        // measured against 0. Versions 2, 5 and 3 under one id give 5, and an id that is not there
        // gives nothing.
        if (item.Id == id) highest = std::max(highest.value_or(item.Version), item.Version);
    }
    return highest;
}

bool ArchiveHasManifest(const QString& path) {
    try {
        // Only the presence of the member is tested; its content is not read. An archive that
        // cannot be opened answers false instead of throwing.
        return IsZip(path) && RootManifest(TZipReader::Open(path)).has_value();
    } catch (const ECorvane&) {
        return false;
    }
}
