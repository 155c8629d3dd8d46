/*
 * Gives the chart firm's editions their common options, commands, web menu and installation hook.
 * The menu item and the tool button both lead through OpenAtViewCentre to the edition's own
 * OpenEditionMapAt. Activating the application refreshes `installedLakes_`, which
 * FindNearestChartFile then searches. Derived classes supply the captions, web items and lake list
 * through virtual methods. The free functions find menu items by caption and dashboard parts by
 * object name.
 */
#include "editions/chart_firm_profile.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>

#include "core/tools/text_fields.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "editions/edition_services.h"
#include "editions/ui/chart_notice.h"
#include "maplibrary/map_library.h"
#include "platform/format.h"
#include "platform/launch.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

/// A map id pair that the vector engine's style files name with another number.
constexpr std::uint32_t ChartFirmMapIdA = 2, ChartFirmMapIdB = 3, ChartFirmFileIdB = 10003;

// True until RunInstallationHook has taken in an entry of the edition's own settings.
const TSetting<bool> InstallPending{"Installation", "Install", true};

// Makes "Place &Names..." equal to "place names". The closing dots may be single characters or one
// ellipsis character, and spaces before them are dropped as well.
bool SameCaption(QString a, QString b) {
    const auto plain = [](QString caption) {
        caption = StripAmpersands(caption).trimmed();
        while (caption.endsWith('.') || caption.endsWith(QChar(0x2026))) caption.chop(1);
        return caption.trimmed();
    };
    return plain(a).compare(plain(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Searches the top menus from the last to the first and uses the first match only. If the menu or
// the item `subCaption` is not there, nothing is inserted, so the menus must be built before this
// is called.
void InsertMenuItemBefore(QMenuBar& bar, const QString& topCaption, QAction* item, const QString& subCaption) {
    const QList<QAction*> tops = bar.actions();
    for (auto top = tops.rbegin(); top != tops.rend(); ++top) {
        QMenu* menu = (*top)->menu();
        if (!menu || !SameCaption((*top)->text(), topCaption)) continue;
        const QList<QAction*> items = menu->actions();
        if (subCaption.isEmpty()) {
            // An empty menu yields a null action here, and insertAction then appends.
            menu->insertAction(items.value(0), item);
            return;
        }
        for (QAction* sub : items) {
            if (SameCaption(sub->text(), subCaption)) {
                menu->insertAction(sub, item);
                return;
            }
        }
        // The matching menu has no such item; other menus of the same caption are not tried.
        return;
    }
}

QAction* FindSubMenuItem(QMenuBar& bar, const QString& topCaption, const QString& subCaption) {
    QAction* found = nullptr;
    for (QAction* top : bar.actions()) {
        if (!top->menu() || !SameCaption(top->text(), topCaption)) continue;
        const QList<QAction*> items = top->menu()->actions();
        // Going backwards finds the last matching item of a menu. The break leaves only this loop,
        // so a match in a later top menu replaces an earlier one.
        for (auto sub = items.rbegin(); sub != items.rend(); ++sub) {
            if (SameCaption((*sub)->text(), subCaption)) {
                found = *sub;
                break;
            }
        }
    }
    return found;
}

void HideDashboardParts(QWidget& dashboard, std::initializer_list<const char*> objectNames) {
    for (const char* name : objectNames) {
        for (QWidget* part : dashboard.findChildren<QWidget*>(name)) {
            part->setEnabled(false);
            // Qt keeps tab pages in a stacked widget inside the tab widget, so a page's tab widget
            // is its grandparent.
            QTabWidget* tabs =
                part->parentWidget() ? qobject_cast<QTabWidget*>(part->parentWidget()->parentWidget()) : nullptr;
            if (tabs && tabs->indexOf(part) >= 0) {
                // Hiding only the page would leave its tab in the bar.
                tabs->setTabVisible(tabs->indexOf(part), false);
            } else {
                part->hide();
            }
        }
    }
}

// Runs before the constructor of the edition itself, which can therefore override any of these
// values.
TChartFirmProfile::TChartFirmProfile() {
    LibraryAutoRefresh = false;
    StartInTidelaneMode = true;
    ShowPathAway = ShowMapImport = ShowExperimental = false;
    ShowGoogleEarth = true;
    ShowGoogleImport = false;
    ShowInstallMaps = ShowImportOldLibraries = ShowDownloadInternetMaps = ShowNewMap = ShowMapExport = false;
    ShowElevationData = ShowEncSupport = ShowPoiCombo = false;
    ShowPlacesOnMap = true;
    ShowExportSelection = ShowSaveSelection = AllowModifyMap = false;
    GpsEnabled = HandheldEnabled = AnchorWatchEnabled = AisEnabled = ShowMapTools = false;
    ShowCenterTrack = ShowCenterRoute = ShowBonusDiskInstall = false;
    ReplaceMapsSilently = SimpleAdvancedPrefs = ThreeDAtMapCentre = true;
    HideOverview = HideAdjacentButton = HideScaleButtons = true;
    HideClose = HideMapOutlines = HideMapMenu = HideSelectAll = true;
    ChartCardViewMode = 1;
    AutoRefreshChartCards = false;
    ShowChartDashboard = false;
    // Assigned, not combined, so every other feature bit is cleared.
    featureBits_ = static_cast<std::uint16_t>(Feature::Enc);
    RunInstallHook = OverlaysOffAtStart = true;
    ShowElevationLibrary = ShowStreetLookup = UserPlaceFiles = false;
    SplashTextColour = Qt::white;
    // Read as TDepthUnits, where 1 is Feet. The 2 below is read as TUnitSystem and means Statute.
    DefaultDepthUnits = 1;
    DefaultUnits = 2;
    ChartTextureScale = 12000;
    ShowSouthAfricaStreets = ShowSoftMap = ShowLibraries = false;
    ChartList.clear();
    CameraBitmapResource = "CVN_BMP_3D_CAMERA_LOC_BMAP";
    PlotIconFile = "PlotLarge.BMP";
}

bool TChartFirmProfile::ConfirmStart() {
    return ConfirmSelvarinWarning();
}

QString TChartFirmProfile::GetAboutText() const {
    return "Selvarin\u00ae, Brindmap\u00ae, Orvel and Pelworth are trademarks of their owners and are used with their "
           "permission.\r\n\r\nThe charts remain the property of their publisher, whose terms of use apply.";
}

bool TChartFirmProfile::SameId(std::uint32_t mapIdA, std::uint32_t mapIdB, std::uint32_t fileIdA,
                               std::uint32_t fileIdB) const {
    // Besides the usual match, map (2, 3) is taken to be the same as file (2, 10003). The
    // exception works in this direction only, so the order of the arguments matters.
    return TAppProfile::SameId(mapIdA, mapIdB, fileIdA, fileIdB) ||
           (mapIdA == fileIdA && mapIdA == ChartFirmMapIdA && mapIdB == ChartFirmMapIdB && fileIdB == ChartFirmFileIdB);
}

QString TChartFirmProfile::FindNearestChartFile(const TLatLong& position) {
    // Uses the lakes found at the last activation; until the first one the list is empty.
    return NearestLakeChart(installedLakes_, position);
}

void TChartFirmProfile::OnApplicationActivate() {
    // An activation that arrives while the lakes are still being looked up returns at once. The
    // guard below resets the flag on every way out, exceptions included.
    if (std::exchange(activating_, true)) return;
    const auto done = qScopeGuard([this] { activating_ = false; });
    // Without a library the previous list stays as it is.
    if (EditionServices().Library) installedLakes_ = FindInstalledLakes();
}

void TChartFirmProfile::OpenAtViewCentre() {
    // With no handler set, the edition's chooser receives InvalidLatLong and has to cope with it.
    const TLatLong centre = GetViewCentreHandler ? GetViewCentreHandler() : InvalidLatLong;
    OpenEditionMapAt(centre, 0);
}

void TChartFirmProfile::AddOpenMenuItem(QMenuBar& bar, const char* objectName) {
    auto* open = new QAction(TranslateKey(OpenCommandText()), &bar);
    open->setObjectName(objectName);
    // The lambda holds `this`, so the profile must outlive the menu item.
    QObject::connect(open, &QAction::triggered, open, [this] { ReportErrors([this] { OpenAtViewCentre(); }); });
    // The captions as the menus show them, in the user's language.
    InsertMenuItemBefore(bar, TranslateKey(TText{"F0090300", "Places"}), open,
                         Translate("PlaceNames.Command", "Place &Names..."));
}

void TChartFirmProfile::AddToolbarButtons(QToolBar& bar) {
    QAction* open = bar.addAction(ToolIcon("search"), TranslateKey(OpenCommandText()),
                                  [this] { ReportErrors([this] { OpenAtViewCentre(); }); });
    open->setObjectName("EditionOpenToolButton");
    // The caption's "&" marks a shortcut letter and would show up as a plain character in a hint.
    open->setToolTip(StripAmpersands(open->text()));
}

QMenu* TChartFirmProfile::GetEditionMenuItem(QWidget& parent) {
    // `doMore_` is a QPointer and turns null when the parent window deletes the menu, after which
    // the next call builds a new one. While the menu lives, it is returned whatever `parent` is
    // given.
    if (doMore_) return doMore_;
    doMore_ = new QMenu(TranslateKey(DoMoreCaption()), &parent);
    doMore_->setObjectName("DoMoreMenu");
    for (const TWebItem& item : DoMoreItems()) {
        // The translated address is only the default; a value stored under the item's object name
        // wins. It is read while the menu is built, so a later change shows only in a new menu.
        const QUrl address =
            WebPageAddress(TSetting<QString>{"Addresses", item.ObjectName, TranslateKey(item.Address)}.Get());
        const QString name = item.ObjectName;
        // Address and name are captured by value because `item` belongs to a temporary list that
        // is gone after the loop.
        QAction* action = doMore_->addAction(TranslateKey(item.Caption), [address, name] {
            // The maker's pages are not all known here: an installation writes them, and without one nothing is sent.
            if (address.isEmpty()) {
                ShowInformationBox(
                    Format(Translate("Edition.NoAddress",
                                     "No address is set for this page. It is the setting %s of section Addresses."),
                           name));
            } else if (!OpenAddress(address)) {
                ShowErrorBox(Translate("Edition.NoBrowser", "No web browser could be started."));
            }
        });
        action->setObjectName(item.ObjectName);
        if (item.OnlyWithoutEarthLink) {
            // Asked each time the menu opens, as the link may become available later. The item
            // shows when no check is set or the check says no.
            QObject::connect(doMore_, &QMenu::aboutToShow, action, [action] {
                const auto& linked = EditionServices().GoogleEarthAvailable;
                action->setVisible(!linked || !linked());
            });
        }
    }
    return doMore_;
}

QStringList TChartFirmProfile::MachineInstallationKeys() const {
    return {RegistryRoot};
}

// Takes in the files named by the edition's own settings, then those of the machine-wide keys. The
// value names are arbitrary; only their contents, the paths, count.
void TChartFirmProfile::RunInstallationHook() {
    if (!InstallPending.Get()) return;
    const Settings own = AppSettings("Installation");
    for (const QString& name : own.ValueNames()) {
        InstallFromPath(own.ReadString(name));
        // Cleared only here, so with no entries of its own the edition passes through the hook
        // again next time, machine-wide entries included.
        InstallPending.Set(false);
    }
    for (const QString& key : MachineInstallationKeys()) {
        const Settings machine = Settings(key, SettingsScope::Machine).Sub("Installation");
        for (const QString& name : machine.ValueNames()) InstallFromPath(machine.ReadString(name));
    }
}

// Accepts a file or a folder; a folder is worked through by calling itself for what FindFiles
// returns. Empty or non-existent paths are skipped silently.
void TChartFirmProfile::InstallFromPath(const QString& path) const {
    if (path.isEmpty()) return;
    const TEditionServices& services = EditionServices();
    if (QFileInfo(path).isDir()) {
        for (const QString& file : FindFiles(path, "*.*")) InstallFromPath(file);
        return;
    }
    if (!QFileInfo(path).isFile()) return;
    const auto run = [&](const std::function<void(const QString&)>& action) {
        // A service that has not been set is passed over.
        if (action) ReportErrors([&] { action(path); });
    };
    // The extension selects the service; files with any other extension are ignored.
    if (HasExtension(path, ".GMF")) run(services.ImportGmfFile);
    if (HasExtension(path, ".CPI")) run(services.OpenPlaceFile);
    if (HasExtension(path, ".CEL")) run(services.AddElevationFile);
}
