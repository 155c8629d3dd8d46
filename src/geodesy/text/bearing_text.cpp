/*
 * Writes true bearings as text, either unchanged or converted to magnetic by subtracting a
 * variation. FormatBearing and FormatHeading both follow the user's setting, but the first takes
 * the variation from VariationAt and the second always from UserVariation.
 */
#include "geodesy/text/bearing_text.h"

#include "core/translate.h"
#include "geodesy/almanac/magnetic_model.h"
#include "platform/format.h"

namespace {

QString MagneticText(double bearing, double variation) {
    const double magnetic = bearing - variation;
    // Brings the difference into one turn: bearing 5 with variation 10 gives -5, whose floor term
    // is -1, so 355 is shown.
    return Format("%.1f° %s", magnetic - 360 * std::floor(magnetic / 360), Translate("G00430", "M"));
}

}  // namespace

double VariationAt(const TLatLong& location, bool useModel) {
    const TVariationMode mode = VariationMode.Get();
    // In FromGps mode the model is used only on request; otherwise UserVariation applies.
    const bool fromModel = mode == TVariationMode::Automatic || (mode == TVariationMode::FromGps && useModel);
    return fromModel ? GetMagneticVariation(location) : UserVariation.Get();
}

QString FormatBearing(const TLatLong& location, double bearing, bool useModel) {
    return MagneticBearings.Get() ? FormatMagneticBearing(location, bearing, useModel) : FormatTrueBearing(bearing);
}

QString FormatMagneticBearing(const TLatLong& location, double bearing, bool useModel) {
    return MagneticText(bearing, VariationAt(location, useModel));
}

QString FormatTrueBearing(double bearing) {
    return Format("%.1f° %s", bearing, Translate("G00420", "T"));
}

QString FormatHeading(double bearing) {
    return MagneticBearings.Get() ? MagneticText(bearing, UserVariation.Get()) : FormatTrueBearing(bearing);
}
