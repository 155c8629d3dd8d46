/*
 * Reads degrees, minutes and seconds with a hemisphere letter into signed degrees. ReadAngle does
 * the arithmetic and reports failure as an empty result, which its caller turns into an exception.
 * Positions pass from ParseLocationText, which evens out white space, to ParseLatLongPair, which
 * cuts after the latitude's letter, and on to ParseDmsPair, which sorts out the order.
 */
#include "core/units/angle_parser.h"

#include <QRegularExpression>

#include "platform/numbers.h"

namespace {

// The index is the unit, and the same index finds its divisor in PartsPerDegree.
constexpr std::array<QStringView, 3> Markers{u"Dd°", u"Mm'", u"Ss\""};
constexpr std::array<double, 3> PartsPerDegree{1, 60, 3600};
constexpr QStringView NorthSouth = u"NnSs";
constexpr QStringView EastWest = u"EeWw";
constexpr QStringView NegativeHemispheres = u"SsWw";

ECorvane AngleError(const QString& text) {
    return ECorvane("Error parsing DMS string: " + text);
}

ECorvane PairError(const QString& text1, const QString& text2) {
    return ECorvane("Error parsing DMS strings: '" + text1 + "' '" + text2 + "'");
}

std::optional<std::size_t> UnitMarkedBy(QChar character) {
    for (std::size_t unit = 0; unit < Markers.size(); ++unit) {
        if (Markers[unit].contains(character)) return unit;
    }
    return std::nullopt;
}

// For 12°30.5' the sum is 12 + 30.5 / 60, about 12.5083. In 12°30 the unmarked 30 is read as
// minutes, giving 12.5.
std::optional<double> ReadAngle(const QString& written) {
    const QString text = CommasToPoints(written).trimmed();
    const bool negative = text.startsWith('-');
    double degrees = 0;
    std::size_t nextUnit = 0;
    qsizetype start = negative ? 1 : 0;
    const auto addPart = [&](qsizetype end, std::size_t unit) {
        const auto number = ParseDouble(QStringView(text).sliced(start, end - start));
        // Units must get smaller from part to part, so a repeated or reversed marker fails. After
        // seconds nextUnit is 3, and the size check refuses any further text.
        if (!number || unit < nextUnit || unit >= PartsPerDegree.size()) return false;
        degrees += *number / PartsPerDegree[unit];
        nextUnit = unit + 1;
        start = end + 1;
        return true;
    };

    for (qsizetype at = start; at < text.size(); ++at) {
        const auto unit = UnitMarkedBy(text[at]);
        if (unit && !addPart(at, *unit)) return std::nullopt;
    }
    // A number without a single marker, such as 45.5, is refused.
    if (nextUnit == 0) return std::nullopt;
    if (start < text.size() && !addPart(text.size(), nextUnit)) return std::nullopt;
    // The parts are added up as sizes and the sign comes last, so -1°30' is -1.5 and not -0.5.
    return negative ? -degrees : degrees;
}

/// The length of the text up to and with the latitude's letter, or 0. An S directly before N or S marks seconds.
qsizetype LatitudeLength(const QString& text) {
    // In 10D20M30S N the optional group takes the S of the seconds along with the N; without it
    // the text would be cut at the S and read as south.
    static const QRegularExpression letter(R"((S\s*)?[NS])", QRegularExpression::CaseInsensitiveOption);
    // Without a match capturedEnd is -1, which becomes 0.
    return std::max<qsizetype>(letter.match(text).capturedEnd(), 0);
}

qsizetype CountOf(const QString& text, QStringView characters) {
    return std::ranges::count_if(text, [&](QChar character) { return characters.contains(character); });
}

}  // namespace

QString CommasToPoints(QString text) {
    return text.replace(',', '.');
}

THemisphereAngle ParseDmsWithHemisphere(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) throw AngleError(text);
    const QChar letter = trimmed.back();
    const bool isLatitude = NorthSouth.contains(letter);
    const auto degrees = ReadAngle(trimmed.chopped(1));
    if (!degrees || !(isLatitude || EastWest.contains(letter))) throw AngleError(trimmed);
    return {NegativeHemispheres.contains(letter) ? -*degrees : *degrees, isLatitude};
}

TLatLong ParseDmsPair(const QString& text1, const QString& text2) {
    const THemisphereAngle first = ParseDmsWithHemisphere(text1);
    const THemisphereAngle second = ParseDmsWithHemisphere(text2);
    if (first.IsLatitude == second.IsLatitude) throw PairError(text1, text2);
    return first.IsLatitude ? TLatLong{first.Degrees, second.Degrees} : TLatLong{second.Degrees, first.Degrees};
}

TLatLong ParseLatLongPair(const QString& text) {
    const qsizetype length = LatitudeLength(text);
    if (length == 0) throw PairError(text, {});
    return ParseDmsPair(text.left(length), text.mid(length));
}

TLatLong ParseLocationText(const QString& text) {
    const QString line = text.simplified();
    // A latitude's length above 0 also proves that the line is not empty, which back() requires,
    // so this test comes first.
    if (LatitudeLength(line) == 0 || !EastWest.contains(line.back())) throw ECorvane("Invalid location text");
    return ParseLatLongPair(line);
}

bool LooksLikeDmsText(const QString& text) {
    // Narrower than the parser: D, M and a minus sign are not in the set, and an S for seconds
    // would count as a second latitude letter.
    return CountOf(text, u"\t\n\r \"',.0123456789ENSWensw°") == text.size() && CountOf(text, NorthSouth) == 1 &&
           CountOf(text, EastWest) == 1 && CountOf(text, u"°") == 2 && text.count('\'') <= 2 && text.count('"') <= 2;
}
