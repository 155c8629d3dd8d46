#pragma once

#include <QString>

class TDatum;

/// Height and distance units of the elevation data: 0 not given, 1 feet, 2 metres, 3 kilometres, 4 statute miles,
/// 5 nautical miles. Only the low seven bits of a code count.
enum class ElevationUnit : int {
    Unknown = 0,
    Feet = 1,
    Metres = 2,
    Kilometres = 3,
    StatuteMiles = 4,
    NauticalMiles = 5
};

QString UnitName(int unitCode);
/// The words of the outside readers' own codes: 1 feet, 2 metres.
QString ReaderUnitName(int readerUnitCode);
double MetresPerUnit(int unitCode);
/// Multiplies a value in `fromCode` to give it in `toCode`.
double UnitConversionFactor(int fromCode, int toCode);

/// The program's datum of a USGS horizontal datum code; WGS84 for 0, 3 and any unknown code.
const TDatum& DatumOfUsgsCode(int code);
QString VerticalDatumName(int code);
