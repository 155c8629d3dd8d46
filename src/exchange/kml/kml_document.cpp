/*
 * Turns the KML that a TXmlReader delivers into a tree of TKmlFolder. ParseKmlDocument hands the
 * root element to a TKmlParser, whose ReadFolder calls itself for nested containers and
 * ReadPlacemark for the items in them. The parser carries the placemark count and the element name
 * set by a Schema from one element to the next, so the order of elements matters. Coordinate text
 * goes through CoordinateTuples, of which ParseCoordinates keeps the locations alone.
 */
#include "exchange/kml/kml_document.h"

#include <QRegularExpression>

#include "core/translate.h"
#include "exchange/xml.h"
#include "platform/numbers.h"

namespace {

// Bounds the recursion of ReadFolder, and so the stack that a file can use up. Documents and
// Schemas count as levels too.
constexpr int MaxFolderDepth = 100;

bool IsNumberCharacter(QChar c) {
    return c.isDigit() || QStringView(u".-+eE").contains(c);
}

}  // namespace

/// Tuples of "longitude,latitude[,altitude]". Some writers put blanks beside the commas, so a tuple ends only where no
/// comma follows, or with its third number. One that lacks a coordinate is left out.
std::vector<TCoordinateTuple> CoordinateTuples(QStringView text) {
    constexpr int TupleSize = 3;
    std::vector<TCoordinateTuple> tuples;
    qsizetype at = 0;
    const auto take = [&](auto belongs) {
        const qsizetype start = at;
        while (at < text.size() && belongs(text[at])) ++at;
        return text.sliced(start, at - start);
    };
    // Each round takes at least one character, as a number or as a separator, so stray text cannot
    // stall the loop. Leading blanks use up a round that yields no tuple.
    while (at < text.size()) {
        const qsizetype start = at;
        qsizetype end = at;
        std::array<std::optional<double>, TupleSize> numbers;
        for (auto& number : numbers) {
            number = ParseDouble(take(IsNumberCharacter));
            end = at;
            if (!take(std::not_fn(IsNumberCharacter)).contains(u',')) break;
        }
        if (numbers[0] && numbers[1]) {
            // The text has longitude first, the location latitude: "8.5,47.25,400" gives {47.25,
            // 8.5}, and the altitude stays only in the tuple's text.
            tuples.push_back({{*numbers[1], *numbers[0]}, text.sliced(start, end - start).trimmed()});
        }
    }
    return tuples;
}

TLatLongArray ParseCoordinates(QStringView text) {
    TLatLongArray points;
    for (const TCoordinateTuple& tuple : CoordinateTuples(text)) points.push_back(tuple.Location);
    return points;
}

namespace {

QString Unescaped(QString html) {
    // The ampersand must come last, or text would be unescaped twice: "&amp;lt;" has to end as
    // "&lt;", not as "<".
    static constexpr std::pair<const char*, const char*> Entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&amp;", "&"}};
    for (const auto& [entity, character] : Entities) html.replace(entity, character);
    return html;
}

/// Descriptions are seldom well-formed, so the tags are searched for, not parsed.
QStringList DescriptionImages(const QString& html) {
    // The (?| group gives all three ways of quoting the same capture number, so captured(1) holds
    // the address in each case.
    static const QRegularExpression image(R"re(<img\b[^<>]*?\ssrc\s*=\s*(?|"([^"<]*)"|'([^'<]*)'|([^\s<>]+)))re",
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList sources;
    for (const auto& match : image.globalMatch(html)) sources << Unescaped(match.captured(1));
    return sources;
}

class TKmlParser {
public:
    explicit TKmlParser(TXmlReader& xml) : xml_(xml) {}

    void ReadFolder(TKmlFolder& folder, int depth) {
        if (depth > MaxFolderDepth) throw EBadData(Translate("Kml.TooDeep", "The folders are nested too deeply."));
        while (xml_.NextChild()) {
            if (xml_.Is(u"Placemark") || xml_.Is(placemarkSchema_)) {
                folder.Placemarks.push_back(ReadPlacemark());
            } else if (xml_.Is(u"Document") && depth == 0) {
                // The outermost Document shares the root's folder, so its name and items become
                // the root's; a deeper one gets a folder of its own.
                ReadFolder(folder, depth + 1);
            } else if (xml_.Is(u"Folder") || xml_.Is(u"Document")) {
                // The reference stays valid during the call, which adds only to the new folder's
                // own list.
                ReadFolder(folder.Folders.emplace_back(), depth + 1);
            } else if (xml_.Is(u"Schema")) {
                NoteSchema();
                ReadFolder(folder, depth + 1);
            } else if (xml_.Is(u"name") && folder.Name.isEmpty()) {
                folder.Name = xml_.Text();
            } else {
                xml_.Skip();
            }
        }
    }

private:
    /// KML 2.0 lets a file give placemarks an element name of its own.
    void NoteSchema() {
        const QXmlStreamAttributes attributes = xml_.Attributes();
        if (attributes.value("parent") == u"Placemark") placemarkSchema_ = attributes.value("name").toString();
    }

    TKmlPlacemark ReadPlacemark() {
        TKmlPlacemark placemark;
        // Counts through all folders in reading order, placemarks without geometry included.
        placemark.Ordinal = placemarks_++;
        while (xml_.NextChild()) {
            if (xml_.Is(u"name")) {
                placemark.Name = xml_.Text();
            } else if (xml_.Is(u"description")) {
                ReadDescription(placemark);
            } else if (xml_.Is(u"Style")) {
                xml_.ForFirst(u"IconStyle", [&] { placemark.IconAddress = ReadIconAddress(); });
            } else if (xml_.Is(u"Point")) {
                placemark.Point = ReadCoordinates();
            } else if (xml_.Is(u"LineString") && placemark.Line.empty()) {
                // The first line that has points wins; later ones are skipped.
                placemark.Line = ReadCoordinates();
            } else if (xml_.Is(u"MultiGeometry") && placemark.Line.empty()) {
                xml_.ForFirst(u"LineString", [&] { placemark.Line = ReadCoordinates(); });
            } else {
                xml_.Skip();
            }
        }
        return placemark;
    }

    void ReadDescription(TKmlPlacemark& placemark) {
        placemark.Description = xml_.Text();
        if (!xml_.TextWasCData()) return;
        placemark.Images = DescriptionImages(placemark.Description);
        // Cut at the first tag before unescaping, so that an escaped "<" does not end the text: "a
        // &lt; b<br>more" gives "a < b". The images are collected earlier because this drops their
        // tags.
        placemark.Description = Unescaped(placemark.Description.section(u'<', 0, 0)).trimmed();
    }

    QString ReadIconAddress() {
        QString address;
        xml_.ForFirst(u"Icon", [&] { xml_.ForFirst(u"href", [&] { address = xml_.Text(); }); });
        return address;
    }

    TLatLongArray ReadCoordinates() {
        TLatLongArray points;
        xml_.ForFirst(u"coordinates", [&] { points = ParseCoordinates(xml_.Text()); });
        return points;
    }

    TXmlReader& xml_;
    QString placemarkSchema_;
    int placemarks_ = 0;
};

}  // namespace

TKmlFolder ParseKmlDocument(TXmlReader& xml) {
    TKmlFolder root;
    // Any other root element gives an empty folder, not an error.
    if (xml.Is(u"kml")) TKmlParser(xml).ReadFolder(root, 0);
    return root;
}
