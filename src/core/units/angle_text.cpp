/*
 * Writes angles in the user's format and resolution. Split does the arithmetic on the angle's
 * size; AngleText joins the parts into one text, and FormatDmsParts hands them out singly. The
 * latitude and longitude functions turn the sign into a hemisphere letter, with zero counted as
 * north or east.
 */
#include "core/units/angle_text.h"

#include <QLocale>

#include "core/translate.h"
#include "core/units/display_settings.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

/// A double holds no more of an angle than this.
constexpr int GreatestResolution = 13;

/// An angle's size in the parts of the user's format, rounded and carried.
struct TSplitAngle {
    /// Degrees, minutes and seconds.
    std::array<qint64, 3> Parts{};
    /// The index of the part that has the fraction.
    int Last = 0;
    // Counted in steps of the last decimal, so 5 with three decimals means 0.005.
    qint64 Fraction = 0;
    int Decimals = 0;

    // The precision restores leading zeros: 5 with three decimals gives 005. With no decimals a
    // single 0 is written.
    QString FractionText() const { return QLocale().decimalPoint() + Format("%.*d", std::max(Decimals, 1), Fraction); }
};

int LastPartOf(TLatLongFormat format) {
    switch (format) {
        case TLatLongFormat::Degrees: return 0;
        case TLatLongFormat::DegreesMinutes: return 1;
        default: return 2;
    }
}

TSplitAngle Split(double angle, TLatLongFormat format = LatLongFormat.Get()) {
    TSplitAngle split;
    split.Last = LastPartOf(format);
    // Each smaller unit gives up two decimals, as a sixtieth is worth nearly two digits. A
    // resolution of 6 leaves 6 decimals for degrees, 4 for minutes and 2 for seconds.
    split.Decimals = std::max(std::clamp(LatLongResolution.Get(), 0, GreatestResolution) - 2 * split.Last, 0);

    const double units = std::abs(angle) * std::pow(60.0, split.Last);
    const qint64 multiplier = Round64(std::pow(10.0, split.Decimals));
    qint64 whole = Trunc(units);
    split.Fraction = Round64((units - static_cast<double>(whole)) * static_cast<double>(multiplier));
    // Rounding can fill the fraction up. With minutes and two decimals, 12.99999 degrees is
    // 779.9994 minutes; the fraction rounds to 100 of 100, so the whole becomes 780 and splits
    // into 13° 00' instead of 12° 59.100'.
    if (split.Fraction >= multiplier) {
        split.Fraction = 0;
        ++whole;
    }
    for (int part = split.Last; part > 0; --part, whole /= 60) split.Parts[part] = whole % 60;
    split.Parts[0] = whole;
    return split;
}

QString AngleText(double angle, bool shortForm, const QString& hemisphere, TLatLongFormat format) {
    static const std::array<QString, 3> marks{"° ", "' ", "\" "};
    const TSplitAngle split = Split(angle, format);
    // The short form drops a zero fraction and then zero parts from the end, so 12° 00' shrinks to
    // 12°. A zero between other parts stays.
    const bool withFraction = !shortForm || split.Fraction != 0;
    int last = split.Last;
    while (!withFraction && last > 0 && split.Parts[last] == 0) --last;

    QString text;
    for (int part = 0; part <= last; ++part) {
        text += Format(part == 0 ? "%d" : "%2.2d", split.Parts[part]);
        if (part == last && withFraction) text += split.FractionText();
        text += marks[part];
    }
    return text + hemisphere;
}

}  // namespace

QString FormatLatitude(double latitude, bool shortForm) {
    return FormatLatitude(latitude, LatLongFormat.Get(), shortForm);
}

QString FormatLongitude(double longitude, bool shortForm) {
    return FormatLongitude(longitude, LatLongFormat.Get(), shortForm);
}

QString FormatLatitude(double latitude, TLatLongFormat format, bool shortForm) {
    return AngleText(latitude, shortForm, latitude >= 0 ? Translate("G00050", "N") : Translate("G00060", "S"), format);
}

QString FormatLongitude(double longitude, TLatLongFormat format, bool shortForm) {
    return AngleText(longitude, shortForm, longitude >= 0 ? Translate("G00070", "E") : Translate("G00080", "W"),
                     format);
}

TDmsTexts FormatDmsParts(double angle) {
    const TSplitAngle split = Split(angle);
    const auto text = [&](int part) {
        // Parts below the last one are still 0 from the start, so with degrees only, 5.5 at one
        // decimal gives 05.5, 0 and 0.
        return part == split.Last ? Format("%2.2d%s", split.Parts[part], split.FractionText())
                                  : QString::number(split.Parts[part]);
    };
    return {text(0), text(1), text(2)};
}
