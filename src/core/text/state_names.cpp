/*
 * Turns a postal code into the name of its state or province by walking a constant table until one
 * row matches. No code stands in two rows, so the order of the rows does not change the result and
 * a new one can go anywhere. Text that matches no code passes through, so a name already written
 * out survives.
 */
#include "core/text/state_names.h"

namespace {

struct TStateAbbreviation {
    const char* Code;
    // Held as UTF-8, since QUÉBEC has a letter outside ASCII.
    const char* Name;
};

/// No name is longer than twenty characters.
constexpr TStateAbbreviation States[] = {
    {"AK", "Alaska"},
    {"MN", "Minnesota"},
    {"WA", "Washington"},
    {"MT", "Montana"},
    {"ID", "Idaho"},
    {"ND", "North Dakota"},
    {"MI", "Michigan"},
    {"ME", "Maine"},
    {"WI", "Wisconsin"},
    {"OR", "Oregon"},
    {"SD", "South Dakota"},
    {"NH", "New Hampshire"},
    {"VT", "Vermont"},
    {"WY", "Wyoming"},
    {"IA", "Iowa"},
    {"NE", "Nebraska"},
    {"MA", "Massachusetts"},
    {"PA", "Pennsylvania"},
    {"IL", "Illinois"},
    {"OH", "Ohio"},
    {"CT", "Connecticut"},
    {"RI", "Rhode Island"},
    {"NV", "Nevada"},
    {"UT", "Utah"},
    {"IN", "Indiana"},
    {"NJ", "New Jersey"},
    {"CO", "Colorado"},
    {"NY", "New York"},
    {"WV", "West Virginia"},
    {"MO", "Missouri"},
    {"KS", "Kansas"},
    {"DE", "Delaware"},
    {"MD", "Maryland"},
    {"VA", "Virginia"},
    {"DC", "Washington DC"},
    {"AZ", "Arizona"},
    {"OK", "Oklahoma"},
    {"NM", "New Mexico"},
    {"TN", "Tennessee"},
    {"NC", "North Carolina"},
    {"KY", "Kentucky"},
    {"TX", "Texas"},
    {"AR", "Arkansas"},
    {"SC", "South Carolina"},
    {"AL", "Alabama"},
    {"GA", "Georgia"},
    {"MS", "Mississippi"},
    {"CA", "California"},
    {"LA", "Louisiana"},
    {"FL", "Florida"},
    {"HI", "Hawaii"},
    {"PR", "Puerto Rico"},
    {"YT", "YUKON TERRITORY"},
    {"NT", "NORTHWEST TERRITORIE"},
    {"SK", "SASKATCHEWAN"},
    {"MB", "MANITOBA"},
    {"AB", "ALBERTA"},
    {"NU", "NUNAVUT TERRITORY"},
    {"BC", "BRITISH COLUMBIA"},
    {"NF", "NEWFOUNDLAND"},
    {"PE", "PRINCE EDWARD ISLAND"},
    {"QC", "QUÉBEC"},
    {"NB", "NEW BRUNSWICK"},
    {"NS", "NOVA SCOTIA"},
    {"ON", "ONTARIO"},
};

}  // namespace

QString ExpandStateAbbreviation(const QString& text) {
    const QString trimmed = text.trimmed();
    for (const TStateAbbreviation& state : States) {
        // The whole trimmed text must equal the code, so " oh " gives "Ohio" while "Ohio" matches
        // nothing. Returning the pointer builds the QString from UTF-8.
        if (trimmed.compare(QLatin1String(state.Code), Qt::CaseInsensitive) == 0) return state.Name;
    }
    return trimmed;
}
