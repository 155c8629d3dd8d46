/*
 * Turns the unit and datum codes of elevation data into display names, metre factors and datum
 * objects. UnitName and MetresPerUnit share one table, indexed by the low seven bits of the code;
 * a code past its end counts as unknown, with factor 1.
 */
#include "elevation/data/elevation_units.h"

#include <array>

#include "core/translate.h"
#include "geodesy/datums/datum.h"
#include "geodesy/datums/datum_registry.h"

namespace {

struct TUnitRow {
    double MetresPerUnit;
    TText Name;
};

const TText Unknown{"G00790", "unknown"};

// The index is the unit code, so the rows must keep the order of ElevationUnit. Row 0 has factor
// 1, which makes a unit not given count as metres.
const std::array<TUnitRow, 6> Units{{
    {1, Unknown},
    {0.3048, {"G00375", "feet"}},
    {1, {"G00361", "metres"}},
    {1000, {"G00370", "km"}},
    {1609.344, {"G00390", "miles"}},
    {1852, {"G00400", "nm"}},
}};

// 129 & 0x7F is 1, so 129 finds feet. A negative code also lands in 0 to 127, so only the upper
// bound needs a test.
const TUnitRow* RowOf(int code) {
    const int low = code & 0x7F;
    return low < static_cast<int>(Units.size()) ? &Units[low] : nullptr;
}

}  // namespace

QString UnitName(int unitCode) {
    const TUnitRow* row = RowOf(unitCode);
    return Translate(row ? row->Name : Unknown);
}

QString ReaderUnitName(int readerUnitCode) {
    switch (readerUnitCode) {
        case 1: return Translate("G01650", "Feet");
        case 2: return Translate("G01680", "Meters");
        default: return Translate(Unknown);
    }
}

double MetresPerUnit(int unitCode) {
    const TUnitRow* row = RowOf(unitCode);
    return row ? row->MetresPerUnit : 1.0;
}

double UnitConversionFactor(int fromCode, int toCode) {
    // The second code is taken whole: a code with its top bit set names no unit there.
    const double to = toCode >= 0 && toCode < static_cast<int>(Units.size()) ? Units[toCode].MetresPerUnit : 1.0;
    // From 4 to 5 this is 1609.344 / 1852, about 0.869.
    return MetresPerUnit(fromCode) / to;
}

const TDatum& DatumOfUsgsCode(int code) {
    const char* name = nullptr;
    switch (code) {
        case 1: name = "North American 1927 (Mean Con US)"; break;
        case 2: name = "WGS72"; break;
        case 4: name = "North American 1983"; break;
        case 5: name = "Old Hawaiian (Mean)"; break;
        case 6: name = "Puerto Rico (P.R. and Virgin Islands)"; break;
        default: return DefaultDatum();
    }
    // A name that the registry does not hold ends at the default datum, just as an unknown code
    // does.
    const TDatum* datum = DatumRegistry().FindDatum(QString::fromLatin1(name));
    return datum ? *datum : DefaultDatum();
}

QString VerticalDatumName(int code) {
    switch (code) {
        case 1: return QStringLiteral("Local mean sea level");
        case 2: return QStringLiteral("National Geodetic Vertial Datum 1929");
        case 3: return QStringLiteral("North American Vertical Datum 1988");
        default: return QStringLiteral("Unknown");
    }
}
