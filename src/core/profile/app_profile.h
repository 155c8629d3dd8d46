#pragma once

#include <QColor>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/translate.h"
#include "core/types.h"
#include "platform/settings.h"

class QMenu;
class TCvnMapInfo;
class QPainter;
class QPixmap;
class QMenuBar;
class QToolBar;
class QWidget;

enum class Feature : std::uint16_t {
    BsbCharts = 0x0001,
    DrgCharts = 0x0002,
    /// Also the marine feature, of which the chart cards of the library are part.
    Enc = 0x0004,
    KrenlowMaps = 0x0020,
    LegacyLibrary = 0x0040,
    SwedishMaps = 0x0080,
    GarminMaps = 0x0100,
    EncMenu = 0x0200,
    Cx4Import = 0x0400,
    OnlineMaps = 0x0800,
};

/// What an edition offers. Only the profiles' constructors change these.
struct TProfileSwitches {
    bool StartInTidelaneMode = false;

    // Whole features.
    bool GpsEnabled = true;
    bool HandheldEnabled = true;
    bool GribEnabled = true;
    bool AnchorWatchEnabled = true;
    bool AisEnabled = true;
    bool ShowEncSupport = true;
    bool ShowPathAway = true;
    bool ShowQuenlink = true;
    bool ShowGoogleEarth = true;
    bool ShowGoogleImport = true;
    bool ShowIPhoneMenu = true;
    bool ShowExperimental = true;
    bool ShowLibraries = true;
    bool ShowElevationData = true;
    bool ShowElevationLibrary = true;
    bool SimpleAdvancedPrefs = false;

    // Getting, changing and exporting maps.
    bool ShowMapImport = true;
    bool ShowInstallMaps = true;
    bool ShowImportOldLibraries = true;
    bool ShowDownloadInternetMaps = true;
    bool ShowNewMap = true;
    bool ShowMapTools = true;
    bool AllowModifyMap = true;
    bool ShowMapExport = true;
    bool ShowExportSelection = true;
    bool ShowSaveSelection = true;
    bool ShowBonusDiskInstall = true;
    bool BonusDiskOption = false;
    bool RunInstallHook = false;

    // The map library.
    /// The map library window brings its generated entries up to date by itself while it is shown.
    bool LibraryAutoRefresh = true;
    bool ReplaceMapsSilently = false;
    bool ShowSwissMaps = true;
    bool SkipMissingRemovableMap = false;

    // The map view and its buttons.
    bool MouseWheelZoom = true;
    bool ShowSeamlessDisplay = false;
    bool SeamlessDefault = false;
    bool ShowCenterTrack = true;
    bool ShowCenterRoute = true;
    bool ThreeDAtMapCentre = false;
    bool OverlaysOffAtStart = false;
    bool HideOverview = false;
    bool HideAdjacentButton = false;
    bool HideScaleButtons = false;
    bool HideZoomAll = false;
    bool HideClose = false;
    bool HideMapOutlines = false;
    bool HideMapMenu = false;
    bool HideSelectAll = false;
    bool HideOverlays = false;
    /// Every GMF map of the library is shown as an overlay at the start, whatever the user switched off.
    bool ForceOverlaysOn = false;

    // Places and streets.
    bool ShowPoiCombo = true;
    bool ShowPlacesOnMap = true;
    bool UserPlaceFiles = true;
    bool ShowStreetLookup = true;
    bool ShowSouthAfricaStreets = true;
    bool ShowSoftMap = true;

    // Chart cards.
    bool ChartCardIndexing = true;
    /// The card scan takes a chart only where it is newer than the library's copies of that name.
    bool ChartCardLibraryOnly = false;
    /// The card scan also takes the charts of the folders that an installation registered.
    bool ScanRegisteredChartFolders = true;
    /// A volume that comes or goes, and the choice of the chart-card folder, start the library window's refresh by
    /// themselves; without it the user asks for the cards.
    bool AutoRefreshChartCards = true;
    bool ShowChartDashboard = true;
    bool ChartDashOpensPorts = true;
    bool HideSafetyDepth = false;
    /// 0 always marks areas of reduced data, 1 only while infill is on.
    int ChartCardViewMode = 0;
};

struct TOpenMapRequest {
    QString FileName;
    /// The edition's own record of the map, for a map that the library may not list; valid only during the call.
    const TCvnMapInfo* Record = nullptr;
    std::optional<TLatLong> Position;
    bool MarkPosition = false;
};

struct TEditionMapChoice {
    QString FileName;
    /// The edition has dealt with the request, and the caller does nothing more.
    bool Handled = false;
};

/// All that differs between editions. No window tests which edition runs: it asks the profile.
class TAppProfile : public TProfileSwitches {
public:
    virtual ~TAppProfile() = default;

    QString RegistryRoot = R"(Software\Corvane\Corvane45)";
    QString MapIndexFileName = "MapIndex.Cvn";
    /// The name of the edition's table of its own wording; empty for none.
    QString TranslationResource;
    QString DefaultLastMap;
    QString PlotIconFile = "Plot.BMP";
    /// The picture of the 3D view's camera marker; a name with no picture leaves the program's own marker.
    QString CameraBitmapResource = "CVN_BMP_3D_CAMERA_LOCATION";
    QColor SplashTextColour = Qt::black;
    /// Invalid for the palette's own.
    QColor CompassFrameColour;
    double ChartTextureScale = 24000;
    /// 0 metres, 1 feet.
    int DefaultDepthUnits = 0;
    /// 0 metric, 1 nautical, 2 statute.
    int DefaultUnits = 0;
    /// Product catalogues, between `ReloadChartList` and `ClearChartList`.
    QStringList ChartList;

    // What the main window lends to the edition; empty before it exists.
    std::function<void(const TOpenMapRequest&)> OpenMapHandler;
    std::function<QWidget*()> GetMapViewHandler;
    std::function<TLatLong()> GetViewCentreHandler;
    /// Shows the offer of the data pack and gives whether to install it from the disc.
    std::function<bool()> DataPackPrompt;

    // Identity.
    virtual QString GetProductId() const;
    virtual QString GetProductName() const;
    /// The title before the edition gives its own, and so the name of the program's shortcuts as installed.
    static constexpr const char* DefaultApplicationTitle = "Corvane";
    virtual QString GetApplicationTitle() const { return DefaultApplicationTitle; }
    virtual QColor ThemeColour() const;
    /// The name for `SplashPicturePath`, with the language's suffix when there is such a picture. Worked out at the
    /// first call and kept for the run: a later change of language does not change the picture.
    QString GetSplashResourceName() const;
    virtual QString GetHelpFileName() const;
    virtual QString GetAboutText() const;
    /// The edition's wording of a text.
    QString TranslateKey(const TText& text) const;
    /// Krenlow maps also need their component to be installed.
    bool HasFeature(Feature feature) const;
    /// The edition's own bits, whatever is installed.
    std::uint16_t GetFeatureBits() const { return featureBits_; }
    bool IsTidelane() const;

    // Online services. A key is 40 lower-case hex digits; never log or show it.
    virtual int GetServiceAppId() const { return serviceAppId_; }
    virtual QString GetServiceKey() const { return {}; }
    virtual int GetSecondServiceAppId() const { return 0; }
    virtual QString GetSecondServiceKey() const { return {}; }
    virtual bool HasOnlineMaps() const { return HasFeature(Feature::OnlineMaps); }
    /// Opens the update page. False when `UpdateCheckAddress` is not set or no browser starts.
    virtual bool CheckForUpdates() const;
    virtual void ReloadChartList() {}
    void ClearChartList() { ChartList.clear(); }

    // Start-up and the main window.
    virtual bool ConfirmStart() { return true; }
    virtual bool UseSingleInstance() const { return true; }
    virtual bool UseSmallMainWindow() const { return false; }
    virtual void AddMainMenuItems(QMenuBar&) {}
    virtual void AddToolbarButtons(QToolBar&) {}
    /// A menu of the edition's own, owned by `parent`, to stand before Help.
    virtual QMenu* GetEditionMenuItem(QWidget& /*parent*/) { return nullptr; }
    virtual void RunInstallationHook() {}
    virtual void OnApplicationActivate() {}
    virtual bool AskDataPackSource();

    // Maps. Those that open one give whether they did.
    virtual bool HasWorldMap() const { return true; }
    virtual bool IsReadOnlyLibrary() const { return false; }
    virtual QString GetAutoImportFolder() const { return {}; }
    virtual bool OpenEditionMapAt(const TLatLong& /*position*/, int /*mode*/) { return false; }
    virtual bool OpenStartMap(const TLatLong& savedPosition) { return OpenEditionMapAt(savedPosition, 0); }
    virtual bool OpenFallbackMap() { return false; }
    virtual QString FindNearestChartFile(const TLatLong&) { return {}; }
    virtual TEditionMapChoice FindMapAt(const TLatLong&) { return {}; }
    /// Appends the edition's own sheets that continue a CX4 map in the seamless display.
    virtual void AddMapPatches(const QString& /*mapFile*/, QStringList& /*sheetFiles*/) const {}
    /// Whether a style file belongs to a vector map.
    virtual bool SameId(std::uint32_t mapIdA, std::uint32_t mapIdB, std::uint32_t fileIdA, std::uint32_t fileIdB) const;
    virtual void AddPlaceFiles(QStringList&) const {}

    // Chart cards.
    virtual bool LoadChartCardsWithLibrary() const { return false; }
    virtual bool PresetChartCardScan() const { return false; }
    /// Whether chart-card charts that would not open are listed to the user after indexing.
    virtual bool ReportChartsNotImported() const { return true; }
    virtual void RefreshChartIndex() {}
    virtual void AdjustChartDashboard(QWidget&) const {}
    virtual bool LayerInitiallyOn(int /*layer*/) const { return true; }

protected:
    virtual QString SplashBaseName() const;

    std::uint16_t featureBits_ = 0x0FFF;
    int serviceAppId_ = 5000;
    mutable QString splashResourceName_;
    std::map<QString, TText> keyOverrides_;
};

/// The compiled-in table of an edition's own wording, whose rows come before the program's; empty for none.
QString EditionTranslationTable(const QString& resource);
/// The running edition; the base profile until start-up has chosen one.
TAppProfile& GetAppProfile();
/// Also points the settings, the translation and the program folders at the edition. Null restores the base profile.
void SetAppProfile(std::unique_ptr<TAppProfile> profile);

/// Whether the program runs as the marine product. It does not change during a run.
bool TidelaneMode();
/// Whether the library keeps chart cards, from the edition's marine feature; without it no chart-card scan or offer
/// runs. It does not change during a run.
bool MarineChartsEnabled();
/// Whether the edition has ENC charts and `EncSupport` is on.
bool EncSupportEnabled();

bool HasSplashPicture(const QString& name);
/// Paints a splash picture into a pixmap of its own size; for the editions whose pictures are drawn in code. An
/// edition's other named pictures, such as `CameraBitmapResource`, are drawn in the same way.
using TSplashDrawer = std::function<void(QPainter& painter, const QSize& size)>;
void RegisterSplashPicture(const QString& name, const QSize& size, TSplashDrawer draw);
/// The picture at its own size times `pixelRatio`, drawn or from the resources; the small built-in one when there is
/// none of this name.
QPixmap SplashPixmap(const QString& name, qreal pixelRatio = 1);
/// The resource of a splash picture; that of the small built-in one when there is none of this name.
QString SplashPicturePath(const QString& name);

inline const TSetting<bool> EncSupport{"Preferences", "ENC Support", true};
inline const TSetting<QString> UpdateCheckAddress{"Online", "UpdateCheckAddress", {}};
