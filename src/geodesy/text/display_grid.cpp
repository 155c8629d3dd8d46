/*
 * Holds the user's choice of coordinate system and display datum, and the names under which the
 * systems are offered. Each choice exists twice: a shared value in CommonSettings, and an
 * inherited setting under Preferences that is given a function reading the shared one. ShownDatum
 * combines the WGS84 choice with the display datum into the one datum that formatters and readers
 * use.
 */
#include "geodesy/text/display_grid.h"

#include "geodesy/datums/display_datums.h"

namespace {

const TSetting<DisplayGrid> SharedLocationGrid{"Display", "Coordinates", DisplayGrid::LatLong, CommonSettings};
const TSetting<bool> SharedWgs84Display{"Display", "WGS84", false, CommonSettings};

// In the order of the enum's numbers, but those numbers have gaps, so an index here is not a
// grid's number: Dutch is entry 20 and has number 21. Look a grid up by its Grid field.
constexpr TDisplayGridName Names[] = {
    {DisplayGrid::LatLong, TText{"G03040", "Lat/Long"}},
    {DisplayGrid::Mgrs, TText{"G03050", "MGRS"}},
    {DisplayGrid::UtmUser, TText{"G03085", "UTM (user)"}},
    {DisplayGrid::Swedish, TText{"G01300", "Swedish Grid"}},
    {DisplayGrid::UtmNad27, TText{"G03070", "UTM (NAD27)"}},
    {DisplayGrid::UtmWgs84, TText{"G03080", "UTM (WGS84)"}},
    {DisplayGrid::Uk, TText{"G01170", "UK Ordnance Survey"}},
    {DisplayGrid::FinnishKkj, TText{"G01280", "Finland KKJ"}},
    {DisplayGrid::FinnishYkj, TText{"G01290", "Finland YKJ"}},
    {DisplayGrid::Australian, TText{"G01330", "Australian Grid"}},
    {DisplayGrid::NewZealand, TText{"G03060", "New Zealand Grid"}},
    {DisplayGrid::Canadian, TText{"G01190", "Canada 3 degree Transverse Mercator"}},
    {DisplayGrid::Irish, TText{"G01180", "Irish Map Grid"}},
    {DisplayGrid::Swiss, TText{"G01250", "Swiss Grid"}},
    {DisplayGrid::GaussKruger, TText{"G01270", "Gauß Krüger"}},
    {DisplayGrid::Austrian, TText{"G01420", "Austrian Grid"}},
    {DisplayGrid::Israeli, TText{"G01380", "Israeli Grid (old)"}},
    {DisplayGrid::Belgian, TText{"G01430", "Belgian Grid"}},
    {DisplayGrid::Iceland, TText{"G01431", "Iceland Grid (ISN93)"}},
    {DisplayGrid::French, TText{"G01432", "French Grid (NTF)"}},
    {DisplayGrid::Dutch, TText{"G01195", "Dutch RD Grid"}},
    {DisplayGrid::Krovak, TText{"G01197", "Krovak Grid"}},
    {DisplayGrid::User, TText{"G03087", "User Grid"}},
    {DisplayGrid::IsraeliItm, TText{"G01381", "Israeli ITM Grid"}},
    {DisplayGrid::Hungarian, TText{"G01439", "Hungary EOV"}},
    {DisplayGrid::Argentine, TText{"G01421", "Argentine Grid"}},
    {DisplayGrid::IrishTm, TText{"G01181", "Irish Transverse Mercator WGS84"}},
    {DisplayGrid::Sweref99, TText{"G01301", "Sweden SWEREF 99 TM"}},
    {DisplayGrid::LambertNc, TText{"G01422", "Lambert NC"}},
};

}  // namespace

// The shared value is read inside the function, so a later change to it is seen at each call and
// not frozen at start-up.
const TInheritedSetting<DisplayGrid> LocationGrid{"Preferences", "LLDisplay", [] { return SharedLocationGrid.Get(); }};
const TInheritedSetting<bool> Wgs84Display{"Preferences", "WGS84 Display", [] { return SharedWgs84Display.Get(); }};

std::span<const TDisplayGridName> DisplayGridNames() {
    // The table has static storage, so the span stays valid for the life of the program.
    return Names;
}

TDatum ShownDatum() {
    const auto datum = DisplayDatum();
    // Without a display datum, or with Wgs84Display set, the default datum applies.
    return datum && !Wgs84Display.Get() ? *datum : DefaultDatum();
}
