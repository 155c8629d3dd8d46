/*
 * Adapts the base profile for Brontal Plotwise: the constructor overwrites inherited settings, and
 * the getters supply the help file and the service key.
 */
#include "editions/plotwise_profile.h"

#include "editions/edition_help.h"

TAppProfileBrontalPlotwise::TAppProfileBrontalPlotwise() {
    StartInTidelaneMode = true;
    ShowImportOldLibraries = false;
    SplashTextColour = Qt::white;
    // Clears this one bit only; the other features stay as the base class set them.
    featureBits_ &= ~static_cast<std::uint16_t>(Feature::KrenlowMaps);
    serviceAppId_ = 5200;
    RegistryRoot = R"(Software\Brontal\Plotwise)";
    MapIndexFileName = "BRONTAL-PL-Index.Cvn";
    TranslationResource = "PLOTWISETRANSLATE";
}

QString TAppProfileBrontalPlotwise::GetHelpFileName() const {
    return EditionHelpFile("Plotwise-");
}

QString TAppProfileBrontalPlotwise::GetServiceKey() const {
    // An installation replaces it with the key that its exchange service knows.
    return ServiceKeySetting("ServiceKey", "d655068dbdf4aaf28937fa1b8a78e48aa819e652");
}
