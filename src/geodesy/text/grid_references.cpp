/*
 * Converts between WGS84 locations and lettered references, MGRS and UK Ordnance Survey, in both
 * directions. Writing projects the location to metres, splits these into a 100 km square and a
 * remainder, and turns the square into letters and the remainder into digits. Reading first strips
 * and uppercases the text, checks its length, and then reverses those steps. MGRS goes through a
 * projection pair cached per thread, and has separate letter schemes for the UTM zones and for the
 * poles. The letter tables serve both directions, so a change to one alters reading and writing
 * together.
 */
#include "geodesy/text/grid_references.h"

#include <QRegularExpression>

#include "geodesy/projections/shared_grids.h"
#include "geodesy/text/display_grid.h"
#include "geodesy/text/utm_text.h"
#include "geodesy/text/wrap_location.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

/// Metres.
constexpr int SquareSize = 100000;
constexpr int DigitsToTheMetre = 5;
// After Normalised. It also guards the indexing of the leading characters, so it must be checked
// before any of them is read.
constexpr int ShortestReference = 6;

QString Normalised(const QString& text) {
    // Static, so that the pattern is compiled once.
    static const QRegularExpression others("[^0-9A-Za-z]");
    return QString(text).remove(others).toUpper();
}

/// Reads an easting and a northing of equally many digits as metres within their square. `cellPart` 0 gives the
/// corner of the cell that they name, 0.5 its middle.
std::optional<TDoublePoint> ReadDigits(QStringView digits, double cellPart) {
    // Normalised lets letters through, so a text such as 1E5 has to be refused here before it is
    // parsed as a number.
    if (!std::ranges::all_of(digits, [](QChar character) { return character.isDigit(); })) return std::nullopt;
    const qsizetype count = digits.size() / 2;
    const auto easting = ParseDouble(digits.first(count));
    const auto northing = ParseDouble(digits.sliced(count));
    if (!easting || !northing) return std::nullopt;
    // Fewer digits name a larger cell: "4811" has two digits each, so the cell is 1000 m and
    // easting 48 becomes 48000, or 48500 with `cellPart` 0.5. More than five digits each give
    // cells below a metre.
    const double cellSize = std::pow(10.0, static_cast<double>(DigitsToTheMetre - count));
    return TDoublePoint{(*easting + cellPart) * cellSize, (*northing + cellPart) * cellSize};
}

// MGRS

constexpr QLatin1String Letters("ABCDEFGHJKLMNPQRSTUVWXYZ");
// Twenty rows of 100 km make up RowCycle, after which the letters repeat.
constexpr QLatin1String UtmRows("ABCDEFGHJKLMNPQRSTUV");
// Three zones of eight columns use up the 24 entries of Letters, so zones 1, 4, 7 and so on share
// column letters.
constexpr int ColumnsPerZone = 8;
constexpr int ZonesPerAlphabet = 3;
constexpr int EvenZoneRowShift = 5;
constexpr int RowCycle = 2000000;
constexpr int ZoneCount = 60;
/// The row of squares in which each band begins.
constexpr std::array FirstSquareOfBand{11, 20, 28, 37, 46, 55, 64, 73, 82, 91, 0, 8, 17, 26, 35, 44, 53, 62, 70, 79};
/// The easting and the northing of a pole, in squares.
constexpr int PoleSquare = 20;

/// The letters of the squares east and west of a pole.
constexpr QLatin1String SouthColumns("ABCFGHJKLPQRSTUXYZ");
// Starts at FirstNorthSquare, so entry 7, the letter A, is the first column east of the pole.
constexpr QLatin1String NorthColumns("RSTUXYZABCFGHJ");
constexpr QLatin1String NorthRows("ABCDEFGHJKLMNPQ");
constexpr int FirstSouthSquare = 8;
constexpr int FirstNorthSquare = 13;

constexpr TText InvalidColumn = TText{"G02490", "Military Grid - Invalid MGRS Column"};
constexpr TText InvalidRow = TText{"G02500", "Military Grid - Invalid MGRS Row"};

/// Cyclic, so that no point can lead outside the letters.
QChar LetterAt(QLatin1String letters, int index) {
    // The remainder of a negative index is negative in C++, hence the second addition: index -1
    // gives the last letter.
    return letters[(index % letters.size() + letters.size()) % letters.size()];
}

int IndexOfLetter(QLatin1String letters, QChar letter, const TText& error) {
    const qsizetype index = letters.indexOf(letter);
    if (index < 0) throw MGRSError(Translate(error));
    return static_cast<int>(index);
}

// Even zones start their row letters at F instead of A. UtmLetters adds this shift and
// ReadUtmReference takes it off again.
int RowShiftOf(int zone) {
    return zone % 2 == 0 ? EvenZoneRowShift : 0;
}

/// The zone and the square.
QStringList PolarLetters(bool south, int column, int row) {
    const bool west = column < PoleSquare;
    if (south) {
        // Columns count from the pole: 20 gives A, and 19 gives index -1, which LetterAt wraps to
        // Z. The west half depends on that wrapping.
        return {west ? "A" : "B",
                QString(LetterAt(SouthColumns, column - PoleSquare)) + LetterAt(Letters, row - FirstSouthSquare)};
    }
    return {west ? "Y" : "Z",
            QString(LetterAt(NorthColumns, column - FirstNorthSquare)) + LetterAt(NorthRows, row - FirstNorthSquare)};
}

QStringList UtmLetters(const TUtmPoint& point, int column, int row) {
    // Columns count from 1, hence the -1 below. Zone 31, column 4, row 54 gives firstColumn 0, so
    // letter D, and row index 54 % 20 = 14, so Q: "31U", "DQ" in band U.
    const int firstColumn = (point.Zone - 1) % ZonesPerAlphabet * ColumnsPerZone;
    return {QString::number(point.Zone) + QLatin1Char(point.Row),
            QString(LetterAt(Letters, firstColumn + column - 1)) + LetterAt(UtmRows, row + RowShiftOf(point.Zone))};
}

/// `text` is the band or polar zone, the square's letters, and the digits.
TDoublePoint MgrsCoordinates(const QString& text, int column, int row, double cellPart) {
    const QString digits = text.mid(3);
    // An even count is what lets ReadDigits split the digits into equal halves.
    if (digits.size() % 2 != 0) throw MGRSError(Translate("G02510", "Military Grid - Odd number of digits"));
    const auto offset = ReadDigits(digits, cellPart);
    if (!offset) throw MGRSError(Format(Translate("Mgrs.InvalidDigits", "'%s' is not a valid integer value"), digits));
    return {column * SquareSize + offset->X, row * SquareSize + offset->Y};
}

TUtmPoint ReadPolarReference(const QString& text) {
    const char zone = text[0].toLatin1();
    const bool south = zone < 'C';
    // The same letters serve both halves, ending at the pole in zone A and starting from it in
    // zone B. J, index 6, is thus column 20 - 18 + 6 = 8 in A, while A in zone B is column 20.
    const int firstSouthColumn = zone == 'A' ? PoleSquare - static_cast<int>(SouthColumns.size()) : PoleSquare;
    const int column = (south ? firstSouthColumn : FirstNorthSquare) +
                       IndexOfLetter(south ? SouthColumns : NorthColumns, text[1], InvalidColumn);
    const int row =
        (south ? FirstSouthSquare : FirstNorthSquare) + IndexOfLetter(south ? Letters : NorthRows, text[2], InvalidRow);
    // Takes the cell's corner, because FormatMgrs rounds polar metres to the nearest. Zone number
    // 0 goes with a polar letter.
    return {MgrsCoordinates(text, column, row, 0), 0, zone, south};
}

TUtmPoint ReadUtmReference(const QString& reference) {
    // A zone below 10 may be written with one digit. If the text starts with a letter, toInt gives
    // 0 and the zone is refused.
    const int zoneLength = reference[1].isDigit() ? 2 : 1;
    const int zone = reference.left(zoneLength).toInt();
    if (zone < 1 || zone > ZoneCount) throw MGRSError(Translate("G02520", "Military Grid - Invalid UTM Zone"));

    const QString text = reference.mid(zoneLength);
    // The position in UtmBands is also the index into FirstSquareOfBand, so the two must keep the
    // same order.
    const int band = IndexOfLetter(UtmBands, text[0], TText{"G02530", "Military Grid - Invalid UTM Row"});
    const int column = IndexOfLetter(Letters, text[1], InvalidColumn) % ColumnsPerZone + 1;
    // Can be negative in an even zone, for letters A to E; the loop below lifts it.
    const int row = IndexOfLetter(UtmRows, text[2], InvalidRow) - RowShiftOf(zone);
    // The row letter gives the northing only within 2000 km, and the band settles which cycle is
    // meant. For 31U DQ 48251 11932, row 14 gives about 1411932; band U begins at square 53, so
    // two cycles are added to reach 5411932.
    TDoublePoint point = MgrsCoordinates(text, column, row, 0.5);
    while (point.Y < FirstSquareOfBand[band] * SquareSize) point.Y += RowCycle;
    return {point, zone, text[0].toLatin1(), text[0] < 'N'};
}

/// The metres of a position within its square, as five digits of which the first `digits` are kept.
QString SquareDigits(int metres, int digits) {
    // The loop below would turn negative remainders into characters that are not digits.
    if (metres < 0) return Format("%5.5d", metres).left(digits);
    std::array<char, DigitsToTheMetre> text;
    // Fills from the last digit backwards, which keeps leading zeros: 932 becomes "00932".
    // Shortening drops digits without rounding, so the result names the cell that holds the
    // position.
    for (char& digit : std::views::reverse(text)) {
        digit = static_cast<char>('0' + metres % 10);
        metres /= 10;
    }
    // A count outside 0 to 4 gives all five digits.
    return QString::fromLatin1(text.data(), digits >= 0 && digits < DigitsToTheMetre ? digits : DigitsToTheMetre);
}

/// UTM and UPS on `datum`, kept for the next call on the same thread: nearly every call names the datum of the last.
const TUtmGrid& GridOn(const TDatum& datum) {
    struct TGrids {
        explicit TGrids(const TDatum& on) : Datum(on), Utm({}, &on), Ups({}, &on), Grid(Utm, Ups) {}

        TDatum Datum;
        TProjUTM Utm;
        TProjUPS Ups;
        // Must stay after Utm and Ups: members are initialised in the order of declaration, and
        // this one is built from both.
        TUtmGrid Grid;
    };
    thread_local std::unique_ptr<TGrids> grids;
    if (!grids || !(grids->Datum == datum)) grids = std::make_unique<TGrids>(datum);
    return grids->Grid;
}

// Ordnance Survey: a block of five by five letters, read row by row from the top, names both the 500 km squares and
// the 100 km squares within them.

constexpr QLatin1String UkLetters("ABCDEFGHJKLMNOPQRSTUVWXYZ");
// Pairs from south to north, west letter first: S and T, N and O, H and J.
constexpr QLatin1String UkLargeSquares("STNOHJ");
constexpr int UkBlockSize = 5;
constexpr int UkLargeSquaresAcross = 2;
constexpr int UkWidth = 700000;
constexpr int UkHeight = 1300000;

std::optional<QString> UkReference(const TLatLong& location, const QString& format) {
    const TDoublePoint point = UkGridProjection().Wgs84ToXY(location);
    const QString letters = UkGridSquareLetters(point);
    if (letters.isEmpty()) return std::nullopt;
    // Uses the same rounding as UkGridSquareLetters, so that letters and digits agree: easting
    // 599999.7 becomes column 6 with digits 00000, not column 5.
    return letters + Format(format, Round(point.X) % SquareSize, Round(point.Y) % SquareSize);
}

// Runs before any character is read. With two letters in front, an even length also means as many
// easting as northing digits.
void CheckUkLength(qsizetype length, UkReferenceSource source) {
    const bool typed = source == UkReferenceSource::Typed;
    if (length < ShortestReference) {
        throw UKError(typed ? Translate("G02430", "UK Ordnance Survey - Too Short")
                            : "UK Ordnance Survey: Short String");
    }
    if (length % 2 != 0) {
        throw UKError(typed ? Translate("G02440", "UK Ordnance Survey - Format Error")
                            : "UK Ordnance Survey: Format Error");
    }
}

}  // namespace

TMgrsStyle UserMgrsStyle() {
    // Any stored precision other than 4 counts as 5.
    return {MgrsSpacing.Get(), MgrsPrecision.Get() == 4 ? 4 : DigitsToTheMetre};
}

QString FormatMgrs(const TLatLong& location) {
    return FormatMgrs(location, ShownDatum());
}

QString FormatMgrs(const TLatLong& location, const TDatum& datum, const TMgrsStyle& style) {
    const TUtmPoint point = GridOn(datum).FromLatLong(location);
    // UTM metres are cut off and read back at the middle of the cell, polar metres are rounded and
    // read back at its corner. With five digits either pair returns to within about half a metre,
    // so change writing and reading together.
    const auto toMetres = point.IsPolar() ? Round : Trunc;
    const int easting = toMetres(point.Point.X);
    const int northing = toMetres(point.Point.Y);
    // Square and digits both come from the whole metres, so a polar value rounded up to a full 100
    // km moves on to the next square.
    QStringList parts = point.IsPolar() ? PolarLetters(point.South, easting / SquareSize, northing / SquareSize)
                                        : UtmLetters(point, easting / SquareSize, northing / SquareSize);
    for (const int metres : {easting, northing}) parts << SquareDigits(metres % SquareSize, style.Digits);
    QString text;
    text.reserve(24);
    for (const QString& part : parts) {
        if (style.Spaced && !text.isEmpty()) text += ' ';
        text += part;
    }
    return text;
}

TLatLong MgrsToLatLong(const QString& text) {
    return MgrsToLatLong(text, ShownDatum());
}

TLatLong MgrsToLatLong(const QString& text, const TDatum& datum) {
    const QString reference = Normalised(text);
    // Six characters leave at least four after a zone of two digits, so the three letters can be
    // indexed.
    if (reference.size() < ShortestReference) throw MGRSError(Translate("G02480", "Military Grid - Too Short"));
    const bool polar = QLatin1String("ABYZ").contains(reference[0]);
    const TUtmPoint point = polar ? ReadPolarReference(reference) : ReadUtmReference(reference);
    return GridOn(datum).ToLatLong(point);
}

QString FormatUkGrid(const TLatLong& location) {
    return UkReference(location, " %5.5d %5.5d").value_or("** ***** *****");
}

QString FormatUkGridCsv(const TLatLong& location) {
    return UkReference(location, "%5.5d%5.5d").value_or("n/a");
}

QString UkGridSquareLetters(const TDoublePoint& point) {
    // Values down to this still round to 0 and belong to the first square; lower ones are outside.
    constexpr double roundsToZero = -0.49;
    const bool inside =
        point.X >= roundsToZero && point.Y >= roundsToZero && Round(point.X) < UkWidth && Round(point.Y) < UkHeight;
    if (!inside) return {};
    const int column = Round(point.X) / SquareSize;
    const int row = Round(point.Y) / SquareSize;
    // The limits above keep column to 6 and row to 12, so the index stays within the six letters.
    // Easting 512000, northing 134000 gives column 5, row 1, index 1: T.
    const QChar large = UkLargeSquares[row / UkBlockSize * UkLargeSquaresAcross + column / UkBlockSize];
    // The block is read from the top while rows count from the south, hence the reversal. Row 1,
    // column 5 gives 3 * 5 + 0 = 15: Q, so the square is TQ.
    return QString(large) + UkLetters[(UkBlockSize - 1 - row % UkBlockSize) * UkBlockSize + column % UkBlockSize];
}

TLatLong UkGridRefToLatLong(const QString& text, UkReferenceSource source) {
    const QString reference = Normalised(text);
    CheckUkLength(reference.size(), source);
    const auto large = static_cast<int>(UkLargeSquares.indexOf(reference[0]));
    const auto small = static_cast<int>(UkLetters.indexOf(reference[1]));
    if (large < 0 || small < 0) throw UKError(Translate("G02450", "UK Ordnance Survey - Invalid Grid"));
    // `cellPart` 0 takes the south-west corner of the cell.
    const auto offset = ReadDigits(QStringView(reference).sliced(2), 0);
    if (!offset) throw UKError(Translate("G02460", "UK Ordnance Survey - Invalid coordinates"));

    // Reverses UkGridSquareLetters: for TQ, `large` is 1 and `small` 15, so column 5 + 0 = 5 and
    // row 0 + 4 - 3 = 1.
    const int column = large % UkLargeSquaresAcross * UkBlockSize + small % UkBlockSize;
    const int row = large / UkLargeSquaresAcross * UkBlockSize + UkBlockSize - 1 - small / UkBlockSize;
    return UkGridProjection().XYToWgs84({column * SquareSize + offset->X, row * SquareSize + offset->Y});
}
