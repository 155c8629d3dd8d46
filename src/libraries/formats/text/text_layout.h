#pragma once

#include "geodesy/datums/datum.h"
#include "geodesy/projections/user_grid.h"
#include "libraries/formats/text/fields.h"

/// What the user chose in a field dialog.
struct TTextLayout {
    TFieldList Fields;
    /// Of latitudes, longitudes and UTM; each grid has its own.
    TDatum Datum;
    std::optional<TUserGrid> UserGrid;
    /// For writing: comment lines that describe the fields come first.
    bool IncludeDescriptions = true;

    // For reading.
    QChar Separator = ',';
    /// For lines without a UTM zone; 0 for none.
    int DefaultZone = 0;
    bool DefaultSouth = false;

    bool Has(Field id) const { return std::ranges::find(Fields, id, &TField::Id) != Fields.end(); }
    TProjection Utm() const { return TProjUTM({}, &Datum); }
    TProjection Ups() const { return TProjUPS({}, &Datum); }
};
