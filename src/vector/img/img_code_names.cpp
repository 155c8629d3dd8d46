/*
 * Turns a point's numeric type and subtype into an English name. A lookup walks one constant table
 * row by row until the type matches, then uses the subtype as an index into that row's names. When
 * the subtype has no name of its own, the row's first name stands in, and a few types without a
 * row share one name given by range. An empty string tells the caller that there is no name.
 * Nothing is changed after the table is built, so calls share no mutable state and need no order.
 */
#include "vector/img/img_code_names.h"

#include <array>

namespace {

// The list does not own its strings' array; it is only a view. The arrays live as long as the
// constant table that the rows are written in, so a row built elsewhere must not outlive its own
// list.
struct TNamedGroup {
    int Type;
    /// By subtype from 0; empty where the subtype has no name of its own.
    std::initializer_list<const char*> Names;
};

// Holds a subtype's place in a row, so that the names after it keep their index: in row 0x16 it
// takes subtype 0 and "Beacon" stays at 1. A null pointer would not do here, because the lookup
// reads the first character.
constexpr const char* Unnamed = "";

// clang-format off
const TNamedGroup PointGroups[] = {
    {0x00, {"Large City"}}, {0x01, {"Large City"}}, {0x02, {"Large City"}}, {0x03, {"Large City"}},
    {0x04, {"Large City"}}, {0x05, {"Medium City"}}, {0x06, {"Medium City"}}, {0x07, {"Medium City"}},
    {0x08, {"Small City"}}, {0x09, {"Small City"}}, {0x0A, {"Town"}}, {0x0B, {"Town"}}, {0x0C, {"Village"}},
    {0x0D, {"Village"}}, {0x0E, {"Hamlet"}}, {0x0F, {"Hamlet"}}, {0x10, {"Settlement"}}, {0x11, {"Settlement"}},
    {0x14, {"Region"}}, {0x15, {"Region"}},
    {0x16, {Unnamed, "Beacon", "Light", "Light", "Light", "Light", "Light", "Light", "Light", "Light", "Light",
            "Light", "Light", "Light", "Light", "Light", "Light", "Light", "Light", "Light", "Light", "Light",
            "Light"}},
    {0x1C, {"Obstruction", "Wreck", "Wreck", "Wreck", "Wreck", "Obstruction", "Obstruction", "Obstruction",
            "Obstruction", "Rock", "Rock", "Sounding"}},
    {0x1D, {Unnamed, "Tide"}},
    {0x1E, {"Region"}},
    {0x20, {"Exit"}}, {0x21, {"Exit with Services"}}, {0x22, {"Exit with Restrooms"}}, {0x23, {"Exit with Food"}},
    {0x24, {"Exit with Fuel"}}, {0x25, {"Toll Booth"}}, {0x26, {"Exit with Lodging"}}, {0x28, {"Region Name"}},
    {0x2A, {"Restaurant", "American Restaurant", "Asian Restaurant", "Barbecue", "Chinese Restaurant", "Deli",
            "International Restaurant", "Fast Food", "Italian Restaurant", "Mexican Restaurant", "Pizza",
            "Seafood Restaurant", "Steak House", "Bagels", "Cafe", "French Restaurant", "German Restaurant",
            "British Pub"}},
    {0x2B, {"Lodging", "Hotel", "Bed and Breakfast", "Campground", "Resort"}},
    {0x2C, {"Attraction", "Amusement Park", "Museum", "Library", "Landmark", "School", "Park", "Zoo", "Stadium",
            "Hall", "Winery", "Place of Worship", "Hot Spring"}},
    {0x2D, {"Entertainment", "Theatre", "Bar", "Cinema", "Casino", "Golf Course", "Ski Centre", "Bowling",
            "Ice Skating", "Swimming Pool", "Fitness Centre", "Sports Field"}},
    {0x2E, {"Shop", "Department Store", "Grocery", "General Store", "Shopping Centre", "Pharmacy",
            "Convenience Store", "Clothing", "Home and Garden", "Furniture", "Specialty Shop", "Computers"}},
    {0x2F, {"Service", "Fuel", "Car Rental", "Car Repair", "Airport", "Post Office", "Bank", "Car Dealer",
            "Bus or Rail Station", "Marina", "Towing", "Parking", "Rest Area", "Automobile Club", "Car Wash",
            "Dealer", "Personal Service", "Business Service", "Communication", "Repair Service", "Social Service",
            "Utility", "Truck Stop", "Public Transport Stop"}},
    {0x30, {"Emergency", "Police", "Hospital", "Town Hall", "Court", "Community Centre", "Border Crossing"}},
    {0x40, {"Golf"}}, {0x41, {"Fishing"}}, {0x42, {"Wreck"}}, {0x43, {"Marina"}}, {0x44, {"Fuel"}},
    {0x45, {"Restaurant"}}, {0x46, {"Bar"}}, {0x47, {"Boat Ramp"}}, {0x48, {"Campground"}}, {0x49, {"Park"}},
    {0x4A, {"Picnic Area"}}, {0x4B, {"First Aid"}}, {0x4C, {"Information"}}, {0x4D, {"Parking"}},
    {0x4E, {"Toilets"}}, {0x4F, {"Showers"}}, {0x50, {"Drinking Water"}}, {0x51, {"Telephone"}},
    {0x52, {"Viewpoint"}}, {0x53, {"Skiing"}}, {0x54, {"Swimming"}}, {0x55, {"Dam"}}, {0x57, {"Danger"}},
    {0x58, {"Fuel"}}, {0x59, {"Airport", "Large Airport", "Medium Airport", "Small Airport", "Heliport",
                              "Airfield"}},
    {0x5D, {"Daymark"}}, {0x5E, {"Daymark"}}, {0x62, {"Depth"}}, {0x63, {"Height"}},
    {0x64, {"Man-made Feature", "Bridge", "Building", "Cemetery", "Church", "Civil Building", "Crossing", "Dam",
            "Hospital", "Levee", "Locality", "Military", "Mine", "Monument", "Park", "Post Office", "Reserve",
            "Tower", "Trail", "Tunnel", "Well", "Historic Town", "Subdivision"}},
    {0x65, {"Water Feature", "Wash", "Sand Bar", "Bay", "Bend", "Canal", "Channel", "Cove", "Waterfall", "Geyser",
            "Glacier", "Harbour", "Island", "Lake", "Rapids", "Reservoir", "Sea", "Spring", "Stream", "Swamp"}},
    {0x66, {"Land Feature", "Arch", "Area", "Basin", "Beach", "Bench", "Cape", "Cliff", "Crater", "Flat", "Forest",
            "Gap", "Gut", "Isthmus", "Lava", "Pillar", "Plain", "Range", "Reserve", "Ridge", "Rock", "Slope",
            "Summit", "Valley", "Woods"}},
};
// clang-format on

const char* GroupName(int type) {
    // Both ends are included. None of these types has a row in the table, and a row added for one
    // would win, since the table is searched first.
    if (type >= 0x17 && type <= 0x1B) return "Navigation Aid";
    return nullptr;
}

}  // namespace

// The subtype must be 0 or more, because only its upper limit is tested before it serves as an
// index.
QString ImgCodeName(int kind, int type, int subtype) {
    if (kind != 2) return {};
    for (const TNamedGroup& group : PointGroups) {
        if (group.Type != type) continue;
        const auto names = group.Names;
        // Type 0x2A with subtype 7 gives "Fast Food"; the cast keeps the comparison signed.
        if (subtype < int(names.size()) && *names.begin()[subtype]) return names.begin()[subtype];
        // Subtype 40 of type 0x2A is past the row's end and gives "Restaurant". Rows 0x16 and 0x1D
        // begin with a placeholder, so subtype 0 there gives "Navigation Aid". Each row needs at
        // least one entry, as the first is read without a check.
        return *names.begin()[0] ? names.begin()[0] : "Navigation Aid";
    }
    // Reached only by types without a row: 0x19 gets the shared name, while 0x12 falls through to
    // the empty string.
    if (const char* name = GroupName(type)) return name;
    return {};
}
