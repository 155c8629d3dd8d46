/*
 * Turns a map's calibration into the bytes of a JPR file, mostly key=value lines, and picks the
 * name for that file. The projection is translated first, since a map without projection lines
 * gets no file at all. The datum is settled next, because the name written and the coordinates of
 * the reference points must agree. Nothing is saved here.
 */
#include "maplibrary/jpr_writer.h"

#include <QDate>
#include <QLocale>

#include "maprecord/calibration_file.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

/// Empty for a projection that has no name in such a file.
QStringList ProjectionLines(const TProjection& projection) {
    const TProjectionParams& params = projection.Params();
    const auto line = [](const char* key, double value) { return FormatInvariant("%s=%.5f", key, value); };
    const QString meridian = line("pp", params.CentralMeridian), origin = line("p1", params.LatitudeOfOrigin);
    switch (projection.GetTypeCode()) {
        case ProjectionType::UTM: {
            // A letter in Row wins over South, so 'U' stays 'U' either way. Without a letter only
            // the hemisphere is left: 'j' for south, 't' for north.
            const bool lettered = (params.Row >= 'A' && params.Row <= 'Z') || (params.Row >= 'a' && params.Row <= 'z');
            const char band = lettered ? params.Row : params.South ? 'j' : 't';
            return {"pr=UTM", FormatInvariant("zn=%d%s", params.Zone, band)};
        }
        case ProjectionType::Mercator: return {"pr=Mercator"};
        case ProjectionType::EquidistantCylindrical: return {"pr=Equirectangular"};
        case ProjectionType::Lambert:
            return {"pr=Lambert Conformal Conic", line("p5", params.FirstParallel), line("p6", params.SecondParallel)};
        case ProjectionType::Polyconic: return {"pr=Polyconic", meridian, origin};
        case ProjectionType::TM:
            return {"pr=Transverse Mercator",
                    meridian,
                    origin,
                    line("p2", params.ScaleFactor),
                    line("p3", params.FalseNorthing),
                    line("p4", params.FalseEasting)};
        case ProjectionType::Cassini: return {"pr=Cassini", meridian, origin};
        default: return {};
    }
}

}  // namespace

std::optional<QByteArray> EncodeJprFile(const TCvnMapInfo& map) {
    const QStringList projection = map.Projection() ? ProjectionLines(*map.Projection()) : QStringList();
    // A missing projection and an unsupported one both end here.
    if (projection.isEmpty()) return std::nullopt;
    // The reader shifts the points from the datum that it takes the name for.
    const TDatum* named = TTiffTFW::DatumOfName(map.Datum.GetName());
    // An unknown datum name falls back here and in the dm line together; both must mean the same
    // datum, or the points would be read back shifted.
    const TDatum& datum = named ? *named : DefaultDatum();

    // simplified() turns line breaks in the name into spaces, so the text cannot spill into a line
    // of its own.
    QStringList lines{"// Corvane calibration file",
                      "// Created: " + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat), "vr=1.12",
                      "nm=" + map.Name.simplified()};
    if (!map.RightsNotice.isEmpty()) lines << "cr=" + map.RightsNotice.simplified();
    lines << "dm=" + (named ? map.Datum.GetName() : "WGS84");
    if (map.Scale > 0) lines << FormatInvariant("sc=%d", map.Scale);
    lines << projection;
    // Numbering starts at 1, and latitude comes before longitude.
    for (int number = 1; const TRefPt& point : map.RefPoints) {
        const TLatLong at = datum.FromWGS84(point.Location());
        lines << FormatInvariant("rp%d=%.5f,%.5f,%d,%d", number++, at.Latitude, at.Longitude, point.X, point.Y);
    }
    for (int index = 0; index < map.GetPolyPointCount(); ++index) {
        const TPolyPt point = *map.GetPolyPoint(index);
        lines << FormatInvariant("vp%d=%d,%d", index + 1, point.X, point.Y);
    }
    // join() puts breaks only between lines, so the last one needs its own.
    return ToAnsi(QString(lines.join("\r\n") + "\r\n"));
}

QString JprFileName(const QString& mapFileName) {
    return FindCompanion(mapFileName, ".JPR").value_or(ChangeExtension(mapFileName, ".JPR"));
}
