#pragma once

#include <QString>

#include <vector>

#include "geodesy/text/display_grid.h"
#include "libraries/formats/data_formats.h"

/// What a column, or a few, of a text file or a printout holds.
enum class Field {
    Skip,
    Icon,
    Name,
    Comment,
    Description,
    LinkedWaypoint,
    Location,
    Utm,
    Grid,
    Altitude,
    LocalDate,
    LocalTime,
    UtcDate,
    UtcTime,
    Speed,
    Heading,
    PlannedSpeed,
    Bearing,
    LegDistance,
    TotalDistance,
    DistanceToGo,
    LegTime,
    Number,
    // Only in imports.
    Latitude,
    Longitude,
    UtmEasting,
    UtmNorthing,
    UtmZone,
    AltitudeInFeet,
};

struct TField {
    Field Id = Field::Skip;
    QString Title;
    /// The comment lines that describe it in the header of a file.
    QString Description;
    /// For `Field::Grid`.
    DisplayGrid Grid = DisplayGrid::LatLong;

    bool IsUserGrid() const { return Grid == DisplayGrid::User; }
};

using TFieldList = std::vector<TField>;

/// The fields that the user can choose from, in the order shown.
struct TFieldCatalogue {
    TFieldList Export;
    TFieldList Print;
    TFieldList Import;
};

TFieldCatalogue BuildWaypointFieldCatalogue();
TFieldCatalogue BuildRouteFieldCatalogue();
TFieldCatalogue BuildTrackFieldCatalogue();
TFieldCatalogue FieldCatalogueOf(DataKind kind);
