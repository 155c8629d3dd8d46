#include "mapview/raster/raster_texts.h"

#include "core/translate.h"
#include "core/units/measurement_text.h"
#include "geodesy/projections/projection.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "raster/base_map.h"

namespace {

QString RecordText(const TCvnMapInfo& record, const QString& fileLabel, const QString& fileName) {
    // The order here is the order of the lines shown. A file name that is passed in takes
    // precedence over the record's.
    const std::pair<QString, QString> rows[] = {
        {Translate("G06530", "Name:"), record.Name},
        {fileLabel, fileName.isEmpty() ? record.FileName : fileName},
        {Translate("G06540", "Copyright:"), record.RightsNotice},
        {Translate("G06550", "Scale:"), FormatScale(record.Scale)},
        {Translate("G06560", "Pixel Res:"), Format("%.2f m/pixel", record.MetresPerPixel)},
        {Translate("G06570", "Projection:"), GetProjectionDisplayName(GetProjectionType(record.Projection()))},
        {Translate("G06580", "Datum:"), record.Datum.GetName()},
        {Translate("G06590", "Sounding Units:"), record.SoundingsUnits},
        {Translate("G06600", "Key Words:"), record.ChartNumber},
        {Translate("G06610", "Notes:"), record.InfoText},
    };
    // Measured after translation, since the longest label depends on the language. With the labels
    // as written here, "Sounding Units:" sets 15, so "Name:" gets ten spaces of padding and then
    // the one before the value.
    qsizetype width = 0;
    for (const auto& [label, value] : rows) width = std::max(width, label.size());
    QStringList lines;
    for (const auto& [label, value] : rows) lines << label.leftJustified(width) + ' ' + value;
    return lines.join('\n');
}

QString RightsOf(const TCvnBaseMap& reader) {
    return reader.MapInfo() ? reader.MapInfo()->RightsNotice : QString();
}

}  // namespace

QString RasterInfoText(const TCvnBaseMap& reader) {
    const TRasterMapType type = reader.GetMapType();
    // A chart opened by its path has a record made from its header, which says more than the reader itself.
    if (type == TRasterMapType::Engine) return reader.GetInfoText();
    if (type == TRasterMapType::Krenlow) return reader.GetInfoText() + '\n' + RightsOf(reader);
    if (type == TRasterMapType::Swiss) {
        const QString text = reader.GetInfoText();
        // The blank line separates two texts, so it is left out when the reader has none.
        return text.isEmpty() ? RightsOf(reader) : text + "\n\n" + RightsOf(reader);
    }
    const QString fileLabel = Translate("G06520", "File Name:");
    // Without a record, the file name is all there is to show.
    return reader.MapInfo() ? RecordText(*reader.MapInfo(), fileLabel, reader.FileName())
                            : fileLabel + ' ' + reader.FileName();
}

QString RasterCopyright(const TCvnBaseMap& reader) {
    // Here the notice is the reader's own text, whereas the information text above takes the one
    // in the record.
    if (reader.GetMapType() == TRasterMapType::Krenlow) return reader.ReaderText();
    if (reader.GetMapType() != TRasterMapType::Swiss) return RightsOf(reader);
    return HasExtension(reader.FileName(), ".vdb")
               ? "Swiss map data © 2005 Federal Office of Topography (www.swisstopo.ch), provided for Corvane45"
               : "© Swiss Federal Office of Topography";
}
