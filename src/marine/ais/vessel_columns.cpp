/*
 * Turns one column of a vessel table into a caption, a display text and a sort order. Columns
 * split into texts and numbers by `IsNumberColumn`, and both `GetColumnText` and `CompareColumn`
 * branch on it before they fetch anything, so a cell and its place in the order come from the same
 * source, `TextOf` or `NumberOf`. A missing value travels as an empty string or an empty optional;
 * it is shown as `NoValueText` and sorted last. Nothing is cached: the display reads the clock on
 * each call for a number, while the comparison takes its moment from the caller.
 */
#include "marine/ais/vessel_columns.h"

#include "core/translate.h"
#include "core/units/measurement_text.h"
#include "geodesy/text/bearing_text.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

using enum VesselColumn;

// `GetColumnCaption` indexes this by the enumerator's value, so the entries must keep the order of
// `VesselColumn`. Two swapped entries would still compile and put wrong captions over both
// columns.
constexpr std::array<TText, VesselColumnCount> Captions{TText{"Ais00150", "Vessel Name"},
                                                        TText{"Ais00230", "Class"},
                                                        TText{"Ais00160", "MMSI"},
                                                        TText{"Ais00240", "Vessel Type"},
                                                        TText{"Ais00176", "CPA"},
                                                        TText{"Ais00173", "TCPA"},
                                                        TText{"Ais00190", "Range to Vessel"},
                                                        TText{"Ais00250", "Bearing to Vessel"},
                                                        TText{"Ais00200", "Speed of Vessel"},
                                                        TText{"Ais00210", "Heading of Vessel"},
                                                        TText{"Ais00260", "COG of Vessel"},
                                                        TText{"Ais00270", "ROT of Vessel"},
                                                        TText{"Ais00280", "Call Sign"},
                                                        TText{"Ais00290", "Length (m)"},
                                                        TText{"Ais00295", "Beam (m)"},
                                                        TText{"Ais00300", "Draught (m)"},
                                                        TText{"Ais00180", "Destination"},
                                                        TText{"Ais00310", "IMON"},
                                                        TText{"Ais00315", "ETA"},
                                                        TText{"Ais00320", "Last Msg Age"},
                                                        TText{"Ais00325", "Nav Status"}};

// The tens digit picks the kind and the units digit the detail. Codes whose tens have no case,
// negative ones and those from 100 up among them, give an empty text. That also keeps the lookups
// in range: once a case matches, the code is positive and `digit` lies in 0 to 9, one entry each.
QString ShipTypeText(int code) {
    static constexpr std::array Thirties{"Fishing Vessel",
                                         "Towing Vessel",
                                         "Towing Long Vessel",
                                         "Vessel for UW operarations",
                                         "Vessel for Diving",
                                         "Military Vessel",
                                         "Vessel for Sailing",
                                         "Vessel for Pleasure",
                                         "Vessel",
                                         "Vessel"};
    static constexpr std::array Fifties{"Pilot Vessel",         "Rescue Vessel", "Tug",    "Port Tender",
                                        "Environmental Vessel", "Police Vessel", "Vessel", "Vessel",
                                        "Medical Vessel",       "Ship (Mob 83)"};
    const int digit = code % 10;
    // Units 1 to 4 become the letters A to D: 72 gives "Cargo Ship carrying HS of type B", while
    // 70 and 75 to 79 give plain "Cargo Ship".
    const auto withCargo = [digit](const QString& kind) {
        return digit >= 1 && digit <= 4 ? kind + " carrying HS of type " + QChar('A' + digit - 1) : kind;
    };
    switch (code / 10) {
        case 2: return withCargo("WIG");
        case 3: return Thirties[digit];
        case 4: return withCargo("HSC");
        case 5: return Fifties[digit];
        case 6: return withCargo("Passenger Ship");
        case 7: return withCargo("Cargo Ship");
        case 8: return withCargo("Tanker");
        default: return {};
    }
}

QString StatusText(std::size_t status) {
    static constexpr std::array Texts{
        "under way using engine", "at anchor", "not under command", "restricted manoeuvrability",
        "constrained by draught", "moored",    "aground",           "engaged in fishing",
        "under way sailing"};
    // Texts exist for 0 to 8. The parameter is unsigned, so a negative status would arrive as a
    // huge number and fail this same test.
    return status < Texts.size() ? Texts[status] : "";
}

/// Empty when there is none.
QString TextOf(const TNmeaVdmVessel& vessel, VesselColumn column) {
    switch (column) {
        case Name: return vessel.Name;
        case Class: return vessel.ClassB ? "B" : "A";
        case ShipType: return ShipTypeText(vessel.Particulars.ShipType);
        case CallSign: return vessel.Particulars.CallSign;
        case Destination: return vessel.Voyage.Destination;
        // Only `Status` should get here. A number column passed by mistake would yield the status
        // text, so callers ask `IsNumberColumn` first.
        default: return StatusText(vessel.GetLastNavPoint().Status);
    }
}

// For fields where zero means not given, so that they show as missing and sort last instead of as
// the smallest.
std::optional<double> IfPositive(double value) {
    return value > 0 ? std::optional(value) : std::nullopt;
}

std::optional<double> EncounterValue(const std::optional<TEncounter>& encounter, VesselColumn column, TDateTime now) {
    if (!encounter) return std::nullopt;
    if (column == Range) return encounter->Range;
    if (column == Bearing) return encounter->Bearing;
    // Range and bearing are answered above this line because they exist even when the two vessels
    // draw apart and there is no closest approach.
    if (!encounter->Cpa) return std::nullopt;
    if (column == Cpa) return encounter->Cpa->Distance;
    // Counted afresh from the stored moment, so the value runs down between updates. It is dropped
    // once the moment has passed or while it is a full day or more away: 0.5 shows as 12:00:00,
    // but 1.0 as no value.
    const double days = encounter->Cpa->Time - now;
    return days >= 0 && days < 1 ? std::optional(days) : std::nullopt;
}

/// Spans of time are in days.
std::optional<double> NumberOf(const TNmeaVdmVessel& vessel, VesselColumn column, TDateTime now) {
    const TAisNavPoint& last = vessel.GetLastNavPoint();
    const TEta& eta = vessel.Voyage.Eta;
    switch (column) {
        case Mmsi: return vessel.Mmsi;
        case Speed: return last.Speed;
        case Heading: return last.Heading;
        case Course: return last.Course;
        case RateOfTurn: return last.RateOfTurn;
        case Length: return IfPositive(vessel.GetLength());
        case Beam: return IfPositive(vessel.GetBeam());
        case Draught: return IfPositive(vessel.Voyage.Draught);
        case ImoNumber: return IfPositive(vessel.Voyage.ImoNumber);
        // A sort key in minutes that takes every month as 30 days; 5 March 14:30 gives ((90 + 5) *
        // 24 + 14) * 60 + 30 = 137670. It is never displayed, and with all four fields zero it
        // counts as no value.
        case Eta: return IfPositive(((eta.Month * 30 + eta.Day) * 24 + eta.Hour) * 60 + eta.Minute);
        case MessageAge: return vessel.History().empty() ? std::nullopt : std::optional(now - last.Time);
        default: return EncounterValue(vessel.Encounter, column, now);
    }
}

/// The whole seconds, as the labels on the map count them: rounded to the millisecond, then cut.
QString FormatSpan(double days) {
    // Rounding first keeps a product such as 59.9999999 seconds from being cut to 59. Negative
    // spans become 0, and hours don't wrap at a day: 1.5 days gives 36:00:00.
    const std::int64_t seconds = std::max<std::int64_t>(Round64(days * SecondsPerDay * 1000) / 1000, 0);
    return Format("%d:%.2d:%.2d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
}

}  // namespace

QString GetColumnCaption(VesselColumn column) {
    return Translate(Captions[static_cast<int>(column)]);
}

// The list must name exactly the columns that `TextOf` handles. A text column left out would fall
// through `NumberOf` into `EncounterValue` and be treated as a time to closest approach.
bool IsNumberColumn(VesselColumn column) {
    return std::ranges::count(std::array{Name, Class, ShipType, CallSign, Destination, Status}, column) == 0;
}

QString GetColumnText(const TNmeaVdmVessel& vessel, VesselColumn column) {
    if (!IsNumberColumn(column)) {
        // The table of types ends at 99; a code beyond it is shown as nothing at all, not as "-".
        const int type = vessel.Particulars.ShipType;
        // Type 120 leaves the cell blank, whereas 95, within the table but without a text, gets
        // "-". In sorting both are empty and tie.
        if (column == ShipType && (type < 0 || type > 99)) return {};
        const QString text = TextOf(vessel, column);
        return text.isEmpty() ? NoValueText : text;
    }
    const auto value = NumberOf(vessel, column, NowUtc());
    if (!value) return NoValueText;
    const TEta& eta = vessel.Voyage.Eta;
    switch (column) {
        case Cpa:
        case Range: return FormatDistanceFixed(*value);
        case Tcpa:
        case MessageAge: return FormatSpan(*value);
        case Bearing:
        case Heading:
        case Course: return FormatHeading(*value);
        case Speed: return FormatSpeed(*value);
        case RateOfTurn: return Format("%4.0f", *value);
        case Draught: return Format("%4.1f", *value);
        // Printed from the fields themselves, since the key in `value` can't be turned back into a
        // date; it only told that there is one.
        case Eta: return Format("%2.2d/%2.2d/%2.2d:%2.2d", eta.Month, eta.Day, eta.Hour, eta.Minute);
        // Identity numbers, length and beam, shown as whole numbers without a unit.
        default: return QString::number(Round(*value));
    }
}

int CompareColumn(const TNmeaVdmVessel& first, const TNmeaVdmVessel& second, VesselColumn column, TDateTime now) {
    if (IsNumberColumn(column)) {
        const auto a = NumberOf(first, column, now);
        const auto b = NumberOf(second, column, now);
        // With both present this is the sign of their difference. Otherwise a missing value counts
        // 1 and a present one 0, so a missing first gives 1 - 0 = 1 and goes after, and two
        // missing ones tie.
        return a && b ? (*a > *b) - (*a < *b) : !a - !b;
    }
    const QString a = TextOf(first, column);
    const QString b = TextOf(second, column);
    // The same rule for texts; only two non-empty ones are compared by the user's locale.
    return a.isEmpty() || b.isEmpty() ? a.isEmpty() - b.isEmpty() : a.localeAwareCompare(b);
}
