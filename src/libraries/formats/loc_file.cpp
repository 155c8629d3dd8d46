/*
 * Reads geocache downloads, which are XML, into waypoint records. ReadLoc picks the target folder
 * and the way name clashes are handled, then walks the children of the root and has ReadCache
 * consume each waypoint element to its end.
 */
#include "libraries/formats/loc_file.h"

#include <QXmlStreamReader>

#include "core/text/xml_stream.h"
#include "core/translate.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace {

// Exclusive, and for longitude alone: 180.5 passes and can be folded later, 181 makes the whole
// position invalid.
constexpr double CoordinateLimit = 181;

TLatLong ReadCoordinates(const QXmlStreamAttributes& attributes) {
    const auto latitude = ParseDouble(attributes.value("lat"));
    const auto longitude = ParseDouble(attributes.value("lon"));
    return latitude && longitude && std::abs(*longitude) < CoordinateLimit ? TLatLong{*latitude, *longitude}
                                                                           : InvalidLatLong;
}

TCvnExchangeWaypoint ReadCache(QXmlStreamReader& xml) {
    TCvnExchangeWaypoint cache{.Location = InvalidLatLong, .Time = NowUtc()};
    while (xml.readNextStartElement()) {
        if (xml.name() == u"name") cache.Name = xml.attributes().value("id").toString();
        if (xml.name() == u"coord") cache.Location = ReadCoordinates(xml.attributes());
        const bool isLink = xml.name() == u"link";
        // Reading the text moves the reader to the end tag, so the name and attributes must be
        // looked at before it.
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        if (isLink && !text.isEmpty()) cache.ExtraLines << text;
    }
    return cache;
}

TExchangeData ReadLoc(const TReadRequest& request) {
    // The leading backslash makes this a path from the root; an empty one means the current
    // folder.
    const QString folder = GeocachesToCurrentFolder.Get() ? QString() : R"(\Waypoints\)" + GeocacheFolder.Get();
    TExchangeData data{.OnClash = folder.isEmpty() ? NameClash::Number : NameClash::MoveExisting};
    const QByteArray document = ReadWholeFile(request.Path);
    CheckAttributeCounts(document);
    QXmlStreamReader xml(document);
    ReadRootElement(xml);
    while (xml.readNextStartElement()) {
        if (xml.name() == u"waypoint") {
            data.Waypoints.emplace_back(ReadCache(xml)).Folder = folder;
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loop also ends on malformed XML, and the throw then discards the caches already read.
    if (xml.hasError()) throw EBadData(xml.errorString());
    return data;
}

}  // namespace

TDataFormat LocFormat() {
    return {Translate("Formats.Loc", "Geocaching Files"), {".LOC"}, DataKind::Waypoints, ReadLoc};
}
