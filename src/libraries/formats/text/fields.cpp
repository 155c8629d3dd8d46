/*
 * Builds the lists of fields that a text file of waypoints, routes or tracks can be made of. Each
 * kind has three lists, and each list is written down as short entries that ListOf completes from
 * one table of standard titles and descriptions. An entry for grids expands into one field for
 * every known grid. FieldCatalogueOf picks the builder for a kind and adjusts the order of two
 * grids for waypoints. Nothing is kept between calls, so the texts are translated afresh each
 * time.
 */
#include "libraries/formats/text/fields.h"

#include "core/translate.h"

namespace {

// The table that ListOf looks fields up in by id, so its own order has no effect on the lists. A
// new field needs an entry here unless every list that uses it gives its own title.
TFieldList StandardFields() {
    // Each entry is an id, a title and, for some, a description. The description has one line
    // starting with "#" for each value the field stands for: Location has two, for latitude and
    // longitude, and Utm three, for eastings, northings and zone. The separate coordinate fields
    // further down have a title only.
    return {
        {Field::Skip, Translate("G02770", "[ignore]")},
        {Field::Icon, Translate("G00892", "Icon"), Translate("G02292", "#    Icon File")},
        {Field::Name, Translate("G00880", "Name"), Translate("G02280", "#    Waypoint Name")},
        {Field::Comment, Translate("G00890", "Comment"), Translate("G02290", "#    Waypoint Comment")},
        {Field::Description, Translate("G00891", "Description"), Translate("G02291", "#    Waypoint Description")},
        {Field::LinkedWaypoint, Translate("G04700", "Waypoint"), Translate("G04620", "#    Waypoint Name")},
        {Field::Location, Translate("G00900", "Latitude / Longitude"),
         Translate("G02300",
                   "#    Latitude in decimal degrees (negative is south)\n#    Longitude in decimal degrees (negative "
                   "is west)")},
        {Field::Utm, Translate("G00925", "UTM"),
         Translate("G02325", "#    UTM Eastings\n#    UTM Northings\n#    UTM Zone")},
        {Field::Altitude, Translate("G00940", "Altitude"), Translate("G02330", "#    Altitude in meters")},
        {Field::LocalDate, Translate("G00950", "Date"), Translate("G02340", "#    Local Date (yyyymmdd)")},
        {Field::LocalTime, Translate("G00960", "Time"), Translate("G02350", "#    Local Time (hhmmss)")},
        {Field::UtcDate, Translate("G00970", "Date (UTC)"), Translate("G02360", "#    UTC Date (yyyymmdd)")},
        {Field::UtcTime, Translate("G00980", "Time (UTC)"), Translate("G02370", "#    UTC Time (hhmmss)")},
        {Field::Speed, Translate("G02730", "Speed"), Translate("G02660", "#    Speed (km/h)")},
        {Field::PlannedSpeed, Translate("G02730", "Speed"), Translate("G02660", "#    Speed (km/h)")},
        {Field::Heading, Translate("G02740", "Heading"),
         Translate("G02670", "#    Leg bearing to point in decimal degrees\n#    True/Magnetic indicator")},
        {Field::Bearing, Translate("G04650", "Bearing"),
         Translate("G02670", "#    Leg bearing to point in decimal degrees\n#    True/Magnetic indicator")},
        {Field::LegDistance, Translate("G02750", "Distance"), Translate("G02680", "#    Distance in metres")},
        {Field::TotalDistance, Translate("G02760", "Total Distance"),
         Translate("G02690", "#    Total Distance to Point in metres")},
        {Field::DistanceToGo, Translate("G04670", "Distance To Go"),
         Translate("G04590", "#    Distance To Go in metres")},
        {Field::LegTime, Translate("G04680", "Leg Time"), Translate("G04600", "#    Leg Time in seconds")},
        {Field::Number, Translate("G02765", "Sequence Number"), Translate("G02695", "#    Sequence Number")},
        {Field::Latitude, Translate("G00990", "Latitude")},
        {Field::Longitude, Translate("G01000", "Longitude")},
        {Field::UtmEasting, Translate("G01027", "UTM Eastings")},
        {Field::UtmNorthing, Translate("G01028", "UTM Northings")},
        {Field::UtmZone, Translate("G01045", "UTM Zone")},
    };
}

// All these fields share the id Field::Grid and are told apart by their Grid member alone, so a
// search for one must compare both. Their order here is the order in which a list shows them.
TFieldList GridFields() {
    // Grids with zones have three lines, for eastings, northings and zone; most others have two,
    // and MGRS and the U.K. grid one. The text of the user grid still contains its %s places when
    // it leaves this function.
    const std::pair<DisplayGrid, QString> descriptions[] = {
        {DisplayGrid::Australian,
         Translate("G02301",
                   "#    Australian Grid Eastings\n#    Australian Grid Northings\n#    Australian Grid Zone")},
        {DisplayGrid::Austrian,
         Translate("G02302", "#    Austrian Grid Eastings\n#    Austrian Grid Northings\n#    Austrian Grid Zone")},
        {DisplayGrid::Belgian, Translate("G02303", "#    Belgian Grid Eastings\n#    Belgian Grid Northings")},
        {DisplayGrid::Canadian,
         Translate("G02304",
                   "#    Canadian 3 Degree Eastings\n#    Canada 3 Degree Northings\n#    Canada 3 Degree Zone")},
        {DisplayGrid::Dutch, Translate("G02305", "#    Dutch RD Grid Eastings\n#    Dutch RD Grid Northings")},
        {DisplayGrid::FinnishKkj,
         Translate("G02306",
                   "#    Finland KKJ Grid Eastings\n#    Finland KKJ Grid Northings\n#    Finland KKJ Grid Zone")},
        {DisplayGrid::FinnishYkj,
         Translate("G02307", "#    Finland YKJ Grid Eastings\n#    Finland YKJ Grid Northings")},
        {DisplayGrid::French,
         Translate("G02308",
                   "#    French Grid (NTF) Eastings\n#    French Grid (NTF) Northings\n#    French Grid (NTF) Zone")},
        {DisplayGrid::GaussKruger,
         Translate("G02309", "#    Gauss Kruger Eastings\n#    Gauss Kruger Northings\n#    Gauss Kruger Zone")},
        {DisplayGrid::Hungarian, Translate("G02323", "#    Hungary EOV Eastings\n#    Hungary EOV Northings")},
        {DisplayGrid::Iceland,
         Translate("G02311", "#    Iceland Grid (ISN93) Eastings\n#    Iceland Grid (ISN93) Northings")},
        {DisplayGrid::Irish,
         Translate("G02312", "#    Irish Transverse Mercator Eastings\n#    Irish Transverse Mercator Northings")},
        {DisplayGrid::Israeli, Translate("G02313", "#    Israeli Grid Eastings\n#    Israeli Grid Northings")},
        {DisplayGrid::IsraeliItm,
         Translate("G02322", "#    Israeli Grid ITM Eastings\n#    Israeli Grid ITM Northings")},
        {DisplayGrid::Krovak, Translate("G02314", "#    Krovak Grid Eastings\n#    Krovak Grid Northings")},
        {DisplayGrid::Mgrs, Translate("G02315", "#    Military Grid Reference System (MGRS)")},
        {DisplayGrid::NewZealand,
         Translate("G02316", "#    New Zealand Grid Eastings\n#    New Zealand Grid Northings")},
        {DisplayGrid::Swedish, Translate("G02317", "#    Swedish Grid Eastings\n#    Swedish Grid Northings")},
        {DisplayGrid::Sweref99,
         Translate("G02324", "#    Sweden SWEREF 99 TM Eastings\n#    Sweden SWEREF 99 TM Northings")},
        {DisplayGrid::Swiss, Translate("G02318", "#    Swiss Grid Eastings\n#    Swiss Grid Northings")},
        {DisplayGrid::Uk, Translate("G02319", "#    U.K. Ordnance Survey")},
        {DisplayGrid::User, Translate("G02321", "#    User Grid (%s) Eastings\n#    User Grid (%s) Grid Northings")},
    };
    TFieldList fields;
    for (const auto& [grid, description] : descriptions) {
        // The result is used without a test, so every grid in the table above must also have an
        // entry in DisplayGridNames().
        const auto named = std::ranges::find(DisplayGridNames(), grid, &TDisplayGridName::Grid);
        fields.push_back({Field::Grid, Translate(named->Name), description, grid});
    }
    return fields;
}

/// A field of a catalogue, under its standard title unless another is given. `Field::Grid` stands for all grids.
struct TEntry {
    // Not explicit, so that a bare Field in a braced list turns into an entry with standard texts.
    TEntry(Field id, QString title = {}, QString description = {})
        : Id(id), Title(std::move(title)), Description(std::move(description)) {}
    Field Id;
    QString Title;
    QString Description;
};

// Keeps the order of the entries, which is thus the order of the finished list.
TFieldList ListOf(std::initializer_list<TEntry> entries) {
    // Fetched once for the whole list, because building the table translates all of its texts.
    const TFieldList standard = StandardFields();
    TFieldList fields;
    for (const TEntry& entry : entries) {
        // Expands in place, so the position of Grid among the entries decides where the grids go.
        // A title or description given with it is not used.
        if (entry.Id == Field::Grid) {
            std::ranges::move(GridFields(), std::back_inserter(fields));
            continue;
        }
        const auto found = std::ranges::find(standard, entry.Id, &TField::Id);
        // A field without a standard entry, such as AltitudeInFeet, starts with its id alone and
        // takes its title from the entry.
        fields.push_back(found == standard.end() ? TField{entry.Id} : *found);
        // Empty means "keep the standard text", so an entry can replace a text but not blank it.
        // Title and description are replaced independently of each other.
        if (!entry.Title.isEmpty()) fields.back().Title = entry.Title;
        if (!entry.Description.isEmpty()) fields.back().Description = entry.Description;
    }
    return fields;
}

// Changes the title alone; the standard description with its lines for latitude and longitude
// stays.
TEntry PrintedLocation() {
    return {Field::Location, Translate("G00910", "Location")};
}

// The same field as in the export lists, under a title that tells which layouts of the date are
// meant.
TEntry ImportedDate() {
    return {Field::UtcDate, Translate("G01050", "Date (yyyymmdd/yymmdd)")};
}

// Pairs with ImportedDate: both keep the UTC ids, so imported stamps are told apart from the local
// date and time fields by id.
TEntry ImportedTime() {
    return {Field::UtcTime, Translate("G01060", "Time (hhmmss)")};
}

}  // namespace

// Leaves the Hungarian grid behind Gauss Kruger, as GridFields has it. FieldCatalogueOf moves it,
// so the final order is to be had only there.
TFieldCatalogue BuildWaypointFieldCatalogue() {
    using enum Field;
    // The last list, for import, offers latitude, longitude and the UTM values as separate
    // columns, where the first two lists have the combined Location and Utm. It also starts with a
    // field for skipping a column, here under a title of its own. The middle list has no grids.
    return {ListOf({Name, Comment, Description, Icon, Location, Utm, Altitude, LocalDate, LocalTime, UtcDate, UtcTime,
                    Grid}),
            ListOf({Name, Comment, PrintedLocation(), Utm, Altitude, LocalDate, LocalTime, UtcDate, UtcTime}),
            ListOf({{Skip, Translate("G00879", "[Skip Field]")},
                    Name,
                    Comment,
                    Description,
                    Icon,
                    Latitude,
                    Longitude,
                    UtmEasting,
                    UtmNorthing,
                    UtmZone,
                    Altitude,
                    ImportedDate(),
                    ImportedTime(),
                    Grid})};
}

TFieldCatalogue BuildRouteFieldCatalogue() {
    using enum Field;
    // Shared by the first two lists, so that both show the same texts. This one replaces only the
    // title and keeps the standard description.
    const TEntry leg{LegDistance, Translate("G04660", "Leg Distance")};
    // Replaces both texts, since the number counts the points of a route here.
    const TEntry number{Number, Translate("G04690", "Number"), Translate("G04610", "#    Point Number")};
    // The import list holds nothing but skipping and positions, so a name, time or altitude column
    // can only be skipped.
    return {ListOf({Location, Utm, PlannedSpeed, Bearing, leg, TotalDistance, DistanceToGo, LegTime, number,
                    LinkedWaypoint, Grid}),
            ListOf({PrintedLocation(), Utm, PlannedSpeed, Bearing, leg, TotalDistance, DistanceToGo, LegTime, number,
                    LinkedWaypoint}),
            ListOf({Skip, Latitude, Longitude, UtmEasting, UtmNorthing, UtmZone, Grid})};
}

TFieldCatalogue BuildTrackFieldCatalogue() {
    using enum Field;
    // Tracks have the measured Speed and Heading where routes have PlannedSpeed and Bearing. The
    // middle list uses a shorter title for the number. On import the altitude comes as two fields,
    // feet and metres, so that the chosen id carries the unit; feet has no standard entry and must
    // get its title here.
    return {ListOf({Location, Utm, Altitude, LocalDate, UtcDate, LocalTime, UtcTime, Speed, Heading, LegDistance,
                    TotalDistance, Number, Grid}),
            ListOf({PrintedLocation(),
                    Altitude,
                    Utm,
                    LocalDate,
                    UtcDate,
                    LocalTime,
                    UtcTime,
                    Speed,
                    Heading,
                    LegDistance,
                    TotalDistance,
                    {Number, Translate("G02766", "Seq. No.")}}),
            ListOf({Skip,
                    Latitude,
                    Longitude,
                    UtmEasting,
                    UtmNorthing,
                    UtmZone,
                    ImportedDate(),
                    ImportedTime(),
                    {AltitudeInFeet, "Altitude (feet)"},
                    {Altitude, "Altitude (metres)"},
                    Grid})};
}

/// The waypoints' lists name Hungary EOV before Gauss Kruger, those of routes and tracks after it.
void PutHungaryBeforeGaussKruger(TFieldList& fields) {
    // Compares the id as well as the grid, because the Grid member of other fields says nothing.
    // Returns the end of the list when the grid is not there.
    const auto grid = [&fields](DisplayGrid wanted) {
        return std::ranges::find_if(
            fields, [wanted](const TField& field) { return field.Id == Field::Grid && field.Grid == wanted; });
    };
    const auto gauss = grid(DisplayGrid::GaussKruger);
    const auto hungary = grid(DisplayGrid::Hungarian);
    // Moves Hungary to the place of Gauss Kruger and shifts what lay between back by one: French,
    // Gauss Kruger, Hungary, Iceland becomes French, Hungary, Gauss Kruger, Iceland. A missing
    // Gauss Kruger fails the first test and a missing Hungary the second, which also keeps next()
    // from going past the end. A list already in that order stays as it is, so a second call
    // changes nothing.
    if (gauss < hungary && hungary != fields.end()) std::rotate(gauss, hungary, std::next(hungary));
}

// Expects a single kind: whatever is neither Waypoints nor Routes gets the catalogue of tracks.
TFieldCatalogue FieldCatalogueOf(DataKind kind) {
    if (kind == DataKind::Waypoints) {
        TFieldCatalogue catalogue = BuildWaypointFieldCatalogue();
        // The middle list holds no grids and needs no change. The pointers let the loop alter the
        // catalogue's own lists instead of copies.
        for (TFieldList* fields : {&catalogue.Export, &catalogue.Import}) PutHungaryBeforeGaussKruger(*fields);
        return catalogue;
    }
    return kind == DataKind::Routes ? BuildRouteFieldCatalogue() : BuildTrackFieldCatalogue();
}
