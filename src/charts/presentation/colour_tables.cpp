/*
 * Holds the chart's palette, one row per colour and one value per colour table, and serves it in
 * two ways. Code that paints asks for a QColor by enumerator, while SVG symbols carry the row's
 * "$" name as a placeholder that is replaced in their text. Both read the same rows, so a changed
 * value reaches drawn shapes and symbols alike.
 */
#include "charts/presentation/colour_tables.h"

namespace {

struct TColourRow {
    /// What symbols call it; no name begins with another.
    const char* Name;
    /// In the order of `EncColourTable`.
    QRgb Values[5];
};

/// In the order of `EncColour`.
constexpr TColourRow Colours[] = {
    {"$shoal", {0x81C3E2, 0x71A8C2, 0x537A8B, 0x243337, 0x03091B}},
    {"$mediumshallow", {0xA2D2E5, 0x8DB5C5, 0x4D6168, 0x222A2A, 0x03091B}},
    {"$mediumdeep", {0xD6E1C0, 0xA6C2B8, 0x343B36, 0x181B15, 0x070707}},
    {"$deep", {0xD8F4E1, 0xBBD2C1, 0x070707, 0x070707, 0x070707}},
    {"$contour", {0x88988B, 0x768378, 0x88988B, 0x383D37, 0x2D312B}},
    {"$safety", {0x5F6A60, 0x535C54, 0xABC0B1, 0x444B44, 0x333832}},
    {"$drying", {0x9CC596, 0x86AA82, 0x3F6B48, 0x1F3320, 0x0A170C}},
    {"$nodata", {0xB9C2C4, 0x9FA7A9, 0x4A5052, 0x2A2D2E, 0x141616}},
    {"$ground", {0xEFE2B0, 0xCEC398, 0x6B6238, 0x3A3824, 0x181507}},
    {"$town", {0xE3D098, 0xC3B383, 0x796C3E, 0x443F28, 0x1F1A0A}},
    {"$building", {0xC4AB78, 0xA99367, 0x93804C, 0x554A2E, 0x2C2410}},
    {"$structure", {0xB4AE9C, 0x9B9686, 0x868272, 0x4A4840, 0x26251F}},
    {"$brown", {0x96783F, 0x7D6334, 0xBCA265, 0x76653A, 0x443818}},
    {"$coast", {0x464C48, 0x3A403C, 0xC4CCC4, 0x7A8078, 0x4C524C}},
    {"$ink", {0x181C20, 0x101214, 0xF2F4F2, 0xA4AAA4, 0x7C827A}},
    {"$faint", {0x52626A, 0x46545A, 0xB0BAB6, 0x727A74, 0x50564F}},
    {"$halo", {0xF6F8F0, 0xD2D8CE, 0x070707, 0x070707, 0x030303}},
    {"$placename", {0x54421E, 0x463618, 0xEBDCA8, 0x998E64, 0x6C6038}},
    {"$watername", {0x1B5682, 0x16466C, 0xA8D4EE, 0x64889E, 0x3E5C74}},
    {"$magenta", {0xBA2CA8, 0xA02590, 0xE670D8, 0x9A4C92, 0x6C3066}},
    {"$pink", {0xCC78C4, 0xB067A8, 0xB070AA, 0x683E64, 0x422440}},
    {"$white", {0xFFFFFF, 0xDEE2DE, 0xF2F4F2, 0xA4AAA4, 0x70746E}},
    {"$black", {0x181C20, 0x101214, 0x070707, 0x070707, 0x030303}},
    {"$red", {0xE5303A, 0xC62932, 0xF0505A, 0xA83038, 0x801E22}},
    {"$green", {0x1FAE4E, 0x1A9643, 0x3CD06C, 0x26844A, 0x165E2E}},
    {"$yellow", {0xFAD620, 0xD8B91C, 0xF4DA48, 0xA89630, 0x72641A}},
    {"$orange", {0xF28A22, 0xD1771D, 0xF09A42, 0xA4682C, 0x724416}},
    {"$blue", {0x2B6CDE, 0x255DC0, 0x5C94F4, 0x3C5E9E, 0x243E70}},
};
// Checks the number of rows but not their order, and counts on Blue being the last enumerator. Two
// swapped rows would still compile and exchange their colours.
static_assert(std::size(Colours) == static_cast<std::size_t>(EncColour::Blue) + 1);

}  // namespace

// The values carry no alpha, and QColor takes a QRgb as opaque. Neither index is checked, so both
// arguments must be real enumerators.
QColor EncColourOf(EncColour colour, EncColourTable table) {
    return QColor(Colours[static_cast<int>(colour)].Values[static_cast<int>(table)]);
}

// Plain text replacement, row by row: with the first table "$deep" becomes "#d8f4e1". If "$red"
// and a longer "$redbrown" were both names, the first would turn the second into "#e5303abrown". A
// "$" name that no row has stays in the text.
QString ResolveEncColours(QString svg, EncColourTable table) {
    for (const TColourRow& row : Colours) {
        const QLatin1String name(row.Name);
        if (svg.contains(name)) svg.replace(name, QColor(row.Values[static_cast<int>(table)]).name());
    }
    return svg;
}

// The pointer is to a string literal, so it stays valid and must not be freed. The name includes
// the "$" that ResolveEncColours looks for.
const char* EncColourName(EncColour colour) {
    return Colours[static_cast<int>(colour)].Name;
}
