/*
 * Builds two sample documents, a GPX text held as one literal and a KML text put together from two
 * literals and a generated middle, which is packed into a KMZ with two small images. Both texts
 * are the same on each call, so a test can cut a piece out of the source with PartOf or
 * ForeignGpxPart and look for that piece in what was saved. The cutters work on plain text and
 * know nothing of XML, so the markers must match the literals character for character.
 */
#include "support/exchange/foreign_files.h"

#include <QStringList>

#include "platform/archive.h"

QByteArray ForeignGpx() {
    // The XML declaration follows the opening parenthesis at once, because XML allows nothing
    // before it; a line break there would make the text ill-formed. The second track time has an
    // offset, so its 07:05 is 05:05 UTC.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="Other Maker" xmlns="http://www.topografix.com/GPX/1/1" xmlns:x="http://example.com/x/1">
 <metadata><name>Holiday</name><link href="http://example.com/"><text>Site</text></link></metadata>
 <wpt lat="45.1" lon="13.6"><ele>12.5</ele><time>yesterday at noon</time><name>Spring</name><sym>Drinking Water</sym><type>Water</type><extensions><x:depth>3</x:depth></extensions></wpt>
 <wpt lat="45.2" lon="13.7"><name>Camp</name><cmt>by the lake</cmt><sym>Campground</sym><link href="camp.jpg"/></wpt>
 <wpt lat="45.3" lon="13.8"><name>Rock</name><sym>Flag, Red</sym></wpt>
 <rte><name>Loop</name><rtept lat="45.1" lon="13.6"><name>Spring</name></rtept><rtept lat="45.4" lon="13.9"><name>Bay</name></rtept><extensions><x:color>red</x:color></extensions></rte>
 <trk><name>Morning</name><desc>Along the shore</desc><type>hike</type><trkseg><trkpt lat="45.1" lon="13.6"><ele>10</ele><time>2024-06-01T07:00:00Z</time><extensions><x:hr>120</x:hr></extensions></trkpt><trkpt lat="45.11" lon="13.61"><time>2024-06-01T07:05:00.000+02:00</time></trkpt></trkseg></trk>
 <extensions><x:note>kept</x:note></extensions>
</gpx>
)";
}

// The end is looked for from the start of `from`, and both markers are part of the result. In
// "a<b>c</b>d" with "<b>" and "</b>", the start is 1 and the end marker lies at 5, so 5 + 4 - 1 =
// 8 characters come back: "<b>c</b>". A missing `from` gives a text that names it, so a failed
// comparison shows which marker was absent.
QString PartOf(const QString& text, const QString& from, const QString& to) {
    const qsizetype start = text.indexOf(from);
    if (start < 0) return "(no " + from + ")";
    return text.mid(start, text.indexOf(to, start) + to.size() - start);
}

QString ForeignGpxPart(const QString& from, const QString& to) {
    return PartOf(QString::fromUtf8(ForeignGpx()), from, to);
}

// Puts the log folders together first, then sets them between the two halves of the document, in
// the order of ForeignKmzLogs.
QString WriteForeignKmz(const QString& path) {
    QString logs;
    double latitude = 45.10;
    for (const QString& name : ForeignKmzLogs) {
        QString line;
        // The first log's line runs 14.10,45.1,5 then 14.11,45.11,6 and so on for four points; the
        // blank after the last one is trimmed below.
        for (int i = 0; i < 4; ++i) line += QString("14.%1,%2,%3 ").arg(10 + i).arg(latitude + i / 100.0).arg(5 + i);
        logs +=
            "   <Folder><name>" + name +
            "</name>\n    <Folder><name>Points</name><Placemark><styleUrl>#log</styleUrl><Point><coordinates>14.1," +
            QString::number(latitude) + ",5</coordinates></Point></Placemark></Folder>\n" +
            "    <Placemark><name>Path</name><styleUrl>#log</styleUrl><LineString><tessellate>1</tessellate>"
            "<coordinates>" +
            line.trimmed() + "</coordinates></LineString></Placemark>\n   </Folder>\n";
        // Moves each log a tenth of a degree north, to 45.1, 45.2 and 45.3, so that no two logs
        // share their points.
        latitude += 0.1;
    }
    const QString document = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2">
<Document>
 <name>korita.kmz</name>
 <Style id="log"><LineStyle><color>ff00ffff</color><width>3</width></LineStyle></Style>
 <StyleMap id="pin"><Pair><key>normal</key><styleUrl>#log</styleUrl></Pair></StyleMap>
 <Folder><name>Photos</name>
  <Placemark><name>Harbour</name><description><![CDATA[The old harbour <img src="images/harbour.jpg" width="400"/> <b>at dawn</b>, from the pier.]]></description><Style><IconStyle><scale>1.2</scale><Icon><href>http://maps.google.com/mapfiles/kml/shapes/camera.png</href></Icon></IconStyle></Style><Point><altitudeMode>absolute</altitudeMode><coordinates>14.5,45.3,123</coordinates></Point></Placemark>
  <Placemark><name>Lookout</name><description><![CDATA[<img src="https://example.org/view.jpg"/> The view]]></description><Point><coordinates>14.6,45.4,80</coordinates></Point></Placemark>
  <Placemark><name>Bay</name><Polygon><outerBoundaryIs><LinearRing><coordinates>14,45,0 14.1,45,0 14.1,45.1,0 14,45,0</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>
  <GroundOverlay><name>Chart</name><Icon><href>images/chart.png</href></Icon><LatLonBox><north>45.5</north><south>45</south><east>14.5</east><west>14</west></LatLonBox></GroundOverlay>
 </Folder>
 <Folder><name>Tracks</name>
)" + logs + R"( </Folder>
</Document>
</kml>
)";
    TZipWriter archive;
    archive.Add("doc.kml", document.toUtf8());
    // The names in the archive must equal the relative paths in the document, "images/harbour.jpg"
    // and "images/chart.png", or its references lead nowhere. The contents are short markers to
    // compare, not pictures that can be decoded.
    archive.Add("images/harbour.jpg", QByteArray("\xFF\xD8\xFF\xE0 harbour photo"));
    archive.Add("images/chart.png", QByteArray("\x89PNG chart"));
    archive.Save(path);
    return document;
}
