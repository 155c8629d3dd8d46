/*
 * Turns feature attributes and depths or heights in metres into the short strings written on a
 * chart. Lists of attribute codes become text through Abbreviate and one of three tables, while
 * numbers pass through the unit functions, each with its own rounding. LightCharacteristic joins
 * both kinds into one line, and MarkDesignation works on what FeatureName returns. Nothing is kept
 * between calls but the constant tables and a compiled pattern.
 */
#include "charts/presentation/chart_texts.h"

#include <QRegularExpression>

#include <map>

#include "core/units/units.h"
#include "platform/numbers.h"

using enum S57Attr;

namespace {

using TAbbreviations = std::map<int, const char*>;

// Codes with no entry, such as 21 to 24, are dropped by Abbreviate. A "+" in a text matters:
// RhythmText puts the group before it.
const TAbbreviations Rhythms{{1, "F"},      {2, "Fl"},      {3, "LFl"},     {4, "Q"},       {5, "VQ"},
                             {6, "UQ"},     {7, "Iso"},     {8, "Oc"},      {9, "IQ"},      {10, "IVQ"},
                             {11, "IUQ"},   {12, "Mo"},     {13, "FFl"},    {14, "Fl+LFl"}, {15, "OcFl"},
                             {16, "FLFl"},  {17, "Al.Oc"},  {18, "Al.LFl"}, {19, "Al.Fl"},  {20, "Al"},
                             {25, "Q+LFl"}, {26, "VQ+LFl"}, {27, "UQ+LFl"}, {28, "Al"},     {29, "Al.FFl"}};
const TAbbreviations LightColours{{1, "W"}, {3, "R"}, {4, "G"}, {5, "Bu"}, {6, "Y"}, {9, "Am"}, {10, "Vi"}, {11, "Or"}};
const TAbbreviations Surfaces{{1, "M"},  {2, "Cy"}, {3, "Si"},  {4, "S"},   {5, "St"},  {6, "G"},  {7, "P"},
                              {8, "Cb"}, {9, "R"},  {11, "Lv"}, {14, "Co"}, {17, "Sh"}, {18, "Bo"}};

/// Deeper soundings are shown in whole metres.
constexpr double DecimetresUpTo = 31;
/// Feet are rounded down unless they are this close to the next: soundings converted from feet were cut to decimetres.
constexpr double FeetAllowance = 0.25;

// Keeps the order of the values and any repeats; a value that the table lacks adds nothing, so the
// result may be empty.
QStringList Abbreviate(const std::vector<int>& values, const TAbbreviations& table) {
    QStringList texts;
    for (const int value : values) {
        if (const auto found = table.find(value); found != table.end()) texts += found->second;
    }
    return texts;
}

// The default number format drops a trailing zero: 6.04 gives "6" and 9.13 gives "9.1".
QString OneDecimal(double value) {
    return QString::number(Round(value * 10) / 10.0);
}

// A group of one flash is not written, so "(6)(1)" becomes "(6)", and "()(1)" becomes nothing.
// With rhythm 25 the former gives "Q(6)+LFl"; with rhythm 2, "(2)" goes to the end as "Fl(2)".
QString RhythmText(const TS57Feature& light) {
    QString rhythm = Abbreviate(light.List(LITCHR), Rhythms).join("");
    const QString group = light.Text(SIGGRP).remove("(1)").remove("()");
    // The group belongs to the first part of a rhythm such as "Q(6)+LFl".
    return rhythm.insert(rhythm.contains('+') ? rhythm.indexOf('+') : rhythm.size(), group);
}

}  // namespace

QString SoundingText(double metres, TDepthUnits units) {
    // 30 feet cut to 9.1 m is 29.86 feet, which the allowance lifts to 30.1 and so back to 30.
    if (units == TDepthUnits::Feet) return QString::number(Floor(metres / MetresPerFoot + FeetAllowance));
    if (metres >= DecimetresUpTo) return QString::number(Floor(metres));
    // The small addition keeps a value just under a tenth from losing a whole decimetre:
    // 4.2999999999 gives 4.3, not 4.2.
    return OneDecimal(Floor(metres * 10 + 1e-6) / 10.0);
}

// Rounds feet to the nearest, unlike SoundingText: 2 m is 6.56 feet, so the contour reads 7 where
// a sounding reads 6.
QString ContourText(double metres, TDepthUnits units) {
    return units == TDepthUnits::Feet ? QString::number(Round(metres / MetresPerFoot)) : OneDecimal(metres);
}

QString VerticalText(double metres, TDepthUnits units) {
    return units == TDepthUnits::Feet ? SoundingText(metres, units) + "ft" : OneDecimal(metres) + "m";
}

// Only metres need rounding here, 11.4 giving "11m", since SoundingText already yields whole feet.
QString HeightText(double metres, TDepthUnits units) {
    return VerticalText(units == TDepthUnits::Feet ? metres : std::round(metres), units);
}

QString LightCharacteristic(const TS57Feature& light, TDepthUnits units) {
    constexpr int Directional = 1;
    constexpr int Aeronautical = 5;
    QStringList parts;
    if (light.HasAny(CATLIT, {Directional})) parts += "Dir";
    if (light.HasAny(CATLIT, {Aeronautical})) parts += "Aero";
    parts += RhythmText(light);
    // White alone is left out, but stays among several colours, as in "WR".
    if (const QString colours = Abbreviate(light.List(COLOUR), LightColours).join(""); colours != "W") parts += colours;
    if (const auto period = light.Number(SIGPER)) parts += OneDecimal(*period) + "s";
    if (const auto height = light.Number(HEIGHT)) parts += HeightText(*height, units);
    if (const auto range = light.Number(VALNMR)) parts += OneDecimal(*range) + "M";
    // A missing rhythm or colour was added as an empty part, and simplified() removes the double
    // or leading space that it leaves.
    return parts.join(' ').simplified();
}

QString MarkDesignation(const TS57Feature& mark) {
    // Takes a last word of one to four digits or capitals: "Buoy 12A" gives 12A, while "North" and
    // "12345" give nothing.
    static const QRegularExpression lastWord("(?:^|\\s)([0-9A-Z]{1,4})$");
    const QRegularExpressionMatch match = lastWord.match(FeatureName(mark));
    return match.hasMatch() ? '"' + match.captured(1) + '"' : QString();
}

QString SeabedText(const TS57Feature& seabed) {
    return Abbreviate(seabed.List(NATSUR), Surfaces).join('.');
}

QString ClearanceText(const TS57Feature& feature, TDepthUnits units) {
    // The order is the priority, as the first clearance present is the only one shown: a bridge
    // with both a closed and an open value gets "clr closed".
    constexpr std::pair<S57Attr, const char*> Kinds[] = {
        {VERCSA, "safe clr "}, {VERCLR, "clr "}, {VERCCL, "clr closed "}, {VERCOP, "clr open "}};
    for (const auto& [code, prefix] : Kinds) {
        if (const auto height = feature.Number(code)) return prefix + VerticalText(*height, units);
    }
    return {};
}

QString FeatureName(const TS57Feature& feature) {
    const QString name = feature.Text(OBJNAM);
    return name.isEmpty() ? feature.Text(NOBJNM) : name;
}
