/*
 * Answers what the running edition is called, which features it has and which pictures and texts
 * it shows. One profile object serves the whole process: callers reach it through `GetAppProfile`,
 * and `SetAppProfile` replaces it and then points settings, translation and folders at the new
 * one. The base identity is one of two records, chosen by `IsTidelane` at each call. Splash
 * pictures come from registered drawers first and from SVG resources second, and both are found
 * whatever the case of the name.
 */
#include "core/profile/app_profile.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QUrlQuery>

#include "core/profile/program_folders.h"
#include "core/profile/version.h"
#include "platform/component_library.h"
#include "platform/launch.h"

namespace {

const TSetting<bool> OfferDataPack{"Install", "DataPack", false};

constexpr TText AboutLines[] = {
    TText{"about00010", "Corvane shows your position on scanned maps, vector maps and nautical charts."},
    TText{"about00020", "It is an aid to navigation only. Always carry official charts and keep a good lookout."},
    TText{"about00030", "Maps and charts remain the property of their publishers, whose terms of use apply."},
    TText{"about00040", "Built with Qt, which is used under the GNU Lesser General Public License."},
    TText{"about00050", "Uses zlib, bzip2, libzip, libjpeg, libtiff, libexif, libusb, OpenSSL and GDAL."},
    TText{"about00060", "Icons are from the Lucide family, under the ISC licence."},
    TText{"about00070", "Product and company names are trademarks of their owners."},
    TText{"about00080", "For support, please contact the supplier of your copy."},
};

// Made at the first call, so a caller that runs before `SetAppProfile`, even the initialiser of a
// static elsewhere, finds a base profile and never a null pointer.
std::unique_ptr<TAppProfile>& RunningProfile() {
    static auto profile = std::make_unique<TAppProfile>();
    return profile;
}

struct TDrawnPicture {
    QSize Size;
    TSplashDrawer Draw;
};

std::map<QString, TDrawnPicture>& DrawnPictures() {
    static std::map<QString, TDrawnPicture> pictures;
    return pictures;
}

// Resource paths are case-sensitive, so the files must have lower-case names: `CVN_OB_SPLASH` is
// looked up as `:/splash/cvn_ob_splash.svg`.
QString SplashResource(const QString& name) {
    return ":/splash/" + name.toLower() + ".svg";
}

/// What the base profile is called and how it looks, as the marine program or the general one.
struct TBaseIdentity {
    const char* ProductId;
    const char* ProductName;
    QColor Theme;
    const char* SplashBaseName;
};

const TBaseIdentity TidelaneIdentity{"CVNMAR-4", "Corvane Tidelane Ver. 4.5", QColor(122, 164, 180), "CVN_ENC_SPLASH"};
const TBaseIdentity OrbiscaIdentity{"CORVANE-OB", "Corvane Orbisca 4.5", QColor(139, 178, 151), "CVN_OB_SPLASH"};

const TBaseIdentity& BaseIdentity(const TAppProfile& profile) {
    return profile.IsTidelane() ? TidelaneIdentity : OrbiscaIdentity;
}

}  // namespace

bool TAppProfile::IsTidelane() const {
    // The switch alone is not enough: an edition that sets it but lacks the `Enc` bit gets the
    // name, colour and splash picture of the general program.
    return StartInTidelaneMode && HasFeature(Feature::Enc);
}

QString TAppProfile::GetProductId() const {
    return BaseIdentity(*this).ProductId;
}

QString TAppProfile::GetProductName() const {
    return BaseIdentity(*this).ProductName;
}

QColor TAppProfile::ThemeColour() const {
    return BaseIdentity(*this).Theme;
}

QString TAppProfile::SplashBaseName() const {
    return BaseIdentity(*this).SplashBaseName;
}

QString TAppProfile::GetSplashResourceName() const {
    if (splashResourceName_.isEmpty()) {
        // With language code DE and the base name `CVN_OB_SPLASH`, `CVN_OB_SPLASH_DE` is tried
        // first. `SplashBaseName` is virtual, so an edition that overrides it gets the same search
        // for its own picture.
        const QString localised = SplashBaseName() + '_' + GetLanguageCode();
        splashResourceName_ = HasSplashPicture(localised) ? localised : SplashBaseName();
    }
    return splashResourceName_;
}

QString TAppProfile::GetHelpFileName() const {
    // `arg` fills both places of `%1`: code EN gives `EN/Corvane4-EN.CHM` below the help folder.
    return GetHelpFolder() + QString("%1/Corvane4-%1.CHM").arg(GetLanguageCode());
}

QString TAppProfile::GetAboutText() const {
    QStringList lines;
    for (const TText& line : AboutLines) lines << Translate(line);
    return lines.join("\r\n\r\n");
}

// An override replaces the key and the default wording together. It is looked up once, so an
// override whose new key is itself overridden is not followed further.
QString TAppProfile::TranslateKey(const TText& text) const {
    const auto replacement = keyOverrides_.find(text.Key);
    return Translate(replacement == keyOverrides_.end() ? text : replacement->second);
}

bool TAppProfile::HasFeature(Feature feature) const {
    // The bit is tested first, so the component is looked for only when an edition that has
    // Krenlow maps is asked about them.
    if (!(featureBits_ & static_cast<std::uint16_t>(feature))) return false;
    return feature != Feature::KrenlowMaps || TComponentLibrary::IsAvailable("Dagpsmpl");
}

bool TAppProfile::CheckForUpdates() const {
    QUrl address(UpdateCheckAddress.Get());
    if (address.isEmpty()) return false;
    // Replaces any query that the configured address already carries.
    address.setQuery(QUrlQuery{{"APP", GetProductId()}, {"VER", GetProgramVersion()}});
    return OpenAddress(address);
}

bool TAppProfile::AskDataPackSource() {
    // The order matters: the prompt is empty until the main window lends it, and calling an empty
    // `std::function` throws.
    return OfferDataPack.Get() && DataPackPrompt && DataPackPrompt();
}

bool TAppProfile::SameId(std::uint32_t mapIdA, std::uint32_t mapIdB, std::uint32_t fileIdA,
                         std::uint32_t fileIdB) const {
    return mapIdA == fileIdA && mapIdB == fileIdB;
}

QString EditionTranslationTable(const QString& resource) {
    return resource.isEmpty() ? QString() : ":/edition_texts/" + resource + ".tsv";
}

TAppProfile& GetAppProfile() {
    return *RunningProfile();
}

void SetAppProfile(std::unique_ptr<TAppProfile> profile) {
    // Destroys the previous profile, so no reference from `GetAppProfile` may be kept across this
    // call. The lines below read the new profile and must follow.
    RunningProfile() = profile ? std::move(profile) : std::make_unique<TAppProfile>();
    SetAppSettingsRoot(GetAppProfile().RegistryRoot);
    SetEditionTranslationTable(EditionTranslationTable(GetAppProfile().TranslationResource));
    // Comes after the settings root is changed, because the folder overrides are read from the
    // settings: folders worked out earlier would still be those of the previous edition.
    ForgetProgramFolders();
}

bool TidelaneMode() {
    return GetAppProfile().IsTidelane();
}

bool MarineChartsEnabled() {
    return GetAppProfile().HasFeature(Feature::Enc);
}

bool EncSupportEnabled() {
    return GetAppProfile().HasFeature(Feature::Enc) && EncSupport.Get();
}

bool HasSplashPicture(const QString& name) {
    return DrawnPictures().contains(name.toUpper()) || QFile::exists(SplashResource(name));
}

void RegisterSplashPicture(const QString& name, const QSize& size, TSplashDrawer draw) {
    // A second registration under the same name replaces the first, and a drawn picture hides an
    // SVG of that name.
    DrawnPictures()[name.toUpper()] = {size, std::move(draw)};
}

QPixmap SplashPixmap(const QString& name, qreal pixelRatio) {
    if (const auto drawn = DrawnPictures().find(name.toUpper()); drawn != DrawnPictures().end()) {
        // The pixmap is sized in device pixels while the drawer works in logical ones: 400 x 300
        // at ratio 2 makes 800 x 600 pixels, and `Draw` still gets 400 x 300. The ratio must be
        // set before the painter is opened, which takes its scale from it.
        QPixmap picture(drawn->second.Size * pixelRatio);
        picture.setDevicePixelRatio(pixelRatio);
        // A new pixmap has undefined content, so it is cleared before anything is painted with
        // transparency.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        drawn->second.Draw(painter, drawn->second.Size);
        return picture;
    }
    QSvgRenderer drawing(SplashPicturePath(name));
    QPixmap picture(drawing.defaultSize() * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawing.render(&painter, QRectF(QPointF(), drawing.defaultSize()));
    return picture;
}

QString SplashPicturePath(const QString& name) {
    return SplashResource(HasSplashPicture(name) ? name : "CVN_IMG_SMALL");
}
