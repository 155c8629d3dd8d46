/*
 * Turns the empty result of WrapLocation into an exception with a message for the user.
 */
#include "geodesy/text/wrap_location.h"

#include "core/translate.h"

TLatLong RequireLocation(const TLatLong& location) {
    const auto wrapped = WrapLocation(location);
    if (!wrapped) throw ECorvaneConvert(Translate("G00750", "Location not covered by grid"));
    return *wrapped;
}
