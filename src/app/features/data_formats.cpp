/*
 * Builds the program's list of data formats from the ones that the libraries and the exchange code
 * supply. The list is made anew at each call and handed over by value, so a caller may change its
 * own.
 */
#include "app/features/data_formats.h"

#include "exchange/exchange_formats.h"
#include "exchange/plotter/plotter_files.h"
#include "exchange/usr/usr_file.h"
#include "gps/nmea/log_formats.h"
#include "libraries/formats/loc_file.h"
#include "libraries/formats/own_formats.h"
#include "libraries/formats/pcx5_file.h"
#include "libraries/formats/text/position_lines.h"
#include "libraries/formats/ui/asking_formats.h"

TDataFormats AllDataFormats() {
    TDataFormats formats;
    formats.Add(WaypointFileFormat());
    formats.Add(RouteFileFormat());
    formats.Add(TrackFileFormat());
    // Gets the list itself instead of giving back one format.
    AddExchangeFormats(formats);
    formats.Add(ShapefileFormat());
    formats.Add(LocFormat());
    formats.Add(Pcx5Format());
    TDataFormat usr = UsrFormat();
    // The user moves into each track's file what it is to hold.
    usr.ExchangesEachTrack = true;
    // The flag must be set before this move, after which `usr` is not to be read.
    formats.Add(std::move(usr));
    formats.Add(PlotterMarkersFormat());
    formats.Add(PlotterRouteFormat());
    formats.Add(PlotterTrackFormat());
    formats.Add(MagellanLogFormat());
    formats.Add(NmeaLogFormat());
    formats.Add(LatLonTextFormat());
    formats.Add(FieldTextFormat());
    formats.Add(LegacyRouteFileFormat());
    return formats;
}
