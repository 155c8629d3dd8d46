/*
 * Keeps the receiver's datum in the settings as a hex record, with empty text standing for WGS84.
 */
#include "gps/gps_settings.h"

namespace {

/// The datum's record as hex digits.
const TSetting<QString> StoredDatum{"GPS", "Datum", {}};

}  // namespace

TDatum GetGpsDatum() {
    TDatum datum;
    const QByteArray record = QByteArray::fromHex(StoredDatum.Get().toLatin1());
    try {
        if (!record.isEmpty()) datum.LoadFromString(record);
    } catch (const EBadData&) {
        // A record that can't be read gives the default datum, not an error.
        return DefaultDatum();
    }
    return datum;
}

void SetGpsDatum(const TDatum& datum) {
    StoredDatum.Set(datum.IsWGS84() ? QString() : QString::fromLatin1(datum.SaveToString().toHex().toUpper()));
}
