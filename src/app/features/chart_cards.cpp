// All that the program knows of chart-card charts beyond their map kind: the card scan and the offer to index a new
// card, the records of the library, the panoramic photos and the ports and services.

#include "app/features/chart_cards.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <map>
#include <set>

#include "app/app_context.h"
#include "app/main_window.h"
#include "charts/cards/chart_card_library.h"
#include "charts/cards/chart_card_reader.h"
#include "charts/cards/chart_card_scan.h"
#include "charts/cards/shown_chart.h"
#include "charts/cards/ui/card_copy.h"
#include "charts/cards/ui/new_card_dialog.h"
#include "charts/cards/ui/panorama_dialog.h"
#include "charts/cards/ui/ports_window.h"
#include "core/crypto/md5.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "core/ui/splash_screen.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "maplibrary/ui/library_window.h"
#include "maplibrary/ui/selvarin_list.h"
#include "maprecord/record_loaders.h"
#include "mapview/cards/chart_card_folders.h"
#include "mapview/map_view.h"
#include "online/service/products/chart_products.h"
#include "online/service/products/product_info.h"
#include "platform/component_library.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

/// Of the list of charts that could not be imported.
constexpr int NotImportedHelp = 3310;

/// Set once the user was told that the component is missing, so that scans at start-up and on device changes stay
/// silent until it is installed.
const TSetting<bool> MissingLibraryTold{"Selvarin", "Missing Library Told", false};

QString MissingLibraryText() {
    return Translate("ChartCard.MissingLibrary",
                     "Selvarin\u00ae chart cards need the chart-card component \"%1\", which is not installed. The "
                     "charts of the card cannot be shown; everything else works as before.")
        .arg(ChartCardComponent);
}

/// For a component whose file is there but does not load, what the loader said, so that the user does not reinstall it
/// in vain. The loader's reason names the file.
QString LibraryNotLoadedText(const EComponentNotLoaded& refused) {
    return Translate("ChartCard.LibraryNotLoaded",
                     "Selvarin\u00ae chart cards need the chart-card component \"%1\", which is installed but could "
                     "not be loaded:\n%2\nThe charts of the card cannot be shown; everything else works as before.")
        .arg(ChartCardComponent, refused.Reason);
}

/// Why the component cannot be used, or nothing when it loads.
std::optional<QString> ChartLibraryFault() {
    try {
        TComponentLibrary library(ChartCardComponent);
        return std::nullopt;
    } catch (const EComponentNotLoaded& refused) {
        return LibraryNotLoadedText(refused);
    } catch (const EMissingComponent&) {
        return MissingLibraryText();
    }
}

void RequireChartLibrary() {
    if (const auto fault = ChartLibraryFault()) throw ECvnSV2(*fault);
}

/// Whether the component is there and loads. Without it the user hears of it when he asked, and otherwise only the
/// first time.
bool ChartLibraryAvailable(bool askedByUser) {
    const auto fault = ChartLibraryFault();
    if (!fault) {
        if (MissingLibraryTold.Get()) MissingLibraryTold.Set(false);
        return true;
    }
    if (askedByUser || !MissingLibraryTold.Get()) {
        MissingLibraryTold.Set(true);
        ShowWarningBox(*fault);
    }
    return false;
}

/// Where an installation names the folders of its charts, one value each, under the edition's key.
constexpr const char* RegisteredFoldersSection = R"(Selvarin\Folders)";

/// How often the removable volumes are looked at for a card put in or taken out, in milliseconds.
constexpr int DriveCheckInterval = 3000;

bool IsValidChartExtent(const TSv2ExtentBox& box) {
    return box.North > box.South && box.East > box.West && box.North <= 90 && box.South >= -90;
}

/// "Code:" and "Manufacturer:" lines of a chart's description; the manufacturer's further lines are indented.
QString ChartInfoText(const TCvnSelvarinMap& reader) {
    const QStringList maker = reader.ChartManufacturer().split('\n');
    QString text = Translate("SEL03030", "Code:") + ' ' + reader.ChartCode() + "\r\n" +
                   Translate("SEL03040", "Manufacturer:") + ' ' + maker.value(0);
    for (qsizetype line = 1; line < maker.size(); ++line) text += "\r\n" + QString(14, ' ') + maker[line];
    return text;
}

/// A record for an opened chart, with everything but its name.
TCvnMapInfo ChartRecord(TCvnSelvarinMap& reader, const QString& path) {
    TSv2ExtentBox box;
    reader.GetChartExtents(box);
    TCvnMapInfo record;
    record.FileName = path;
    record.ChartNumber = reader.ChartCode();
    record.InfoText = ChartInfoText(reader);
    record.IsVectorMap = true;
    if (IsValidChartExtent(box)) record.Bounds = TMapBounds{box.North, box.West, box.South, box.East};
    return record;
}

/// The chart-card record of a chart file; none when it does not open or has no name.
std::optional<TCvnMapInfo> LoadChartCardRecord(const QString& path) {
    TCvnSelvarinMap reader;
    if (!reader.OpenChart(path) || reader.ChartName().isEmpty()) return std::nullopt;
    TCvnMapInfo record = ChartRecord(reader, path);
    record.Name = reader.ChartName() + " - " + reader.ChartDescription() + "  (" + FileNameOf(path) + ')';
    return record;
}

/// The record of a chart that came in a downloaded product, named after its file and the product's panel.
std::optional<TCvnMapInfo> LoadDownloadedChartRecord(const QString& path, const TMarrowbyKappInfoX& info) {
    TCvnSelvarinMap reader;
    if (!reader.OpenChart(path) || reader.ChartName().isEmpty()) return std::nullopt;
    TCvnMapInfo record = ChartRecord(reader, path);
    record.Name = BaseNameOf(path) + " - " + info.PanelDescription;
    record.Sku = info.ProductSku;
    return record;
}

/// The top-level folder of the card charts, made checked when it is missing.
TFolder& ChartCardFolder(TMapLibrary& library) {
    for (const auto& folder : library.TopFolders()) {
        if (IsSelvarinFolder(*folder)) return *folder;
    }
    TFolder& folder = library.FolderOfPath('\\' + SelvarinFolderName());
    library.SetChecked(folder, true);
    return folder;
}

/// The library has one chart open at a time: a record read from another chart takes it from the view.
void ReopenShownChart(TCvnMap& view) {
    TCvnSelvarinMap* shown = ShownChartCardReader();
    if (!shown || shown->ChartPath().isEmpty()) return;
    ReportErrors([&] { shown->OpenChart(shown->ChartPath()); });
    view.Invalidate();
}

/// The user kept the shown chart open, which ends the pass of the scan without a word.
struct EIndexingDeclined {};

/// The library has one chart open at a time: the shown chart-card chart closes before others are read, with the
/// user's leave. Throws EIndexingDeclined when he keeps it.
void CloseShownChartForIndexing(TCvnMap& view) {
    if (!ShownChartCardReader()) return;
    const bool agreed =
        ShowMessageBox(Translate("SEL05110",
                                 "The currently open Selvarin chart needs\nto close in order to "
                                 "import new charts.\n\nOk to close current chart?"),
                       MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    if (!agreed) throw EIndexingDeclined{};
    view.CloseMap();
}

/// A card copied to the disk before is copied afresh when the user wants; otherwise the files there are kept.
void OfferToReplaceCardCopy(const QString& cardId) {
    if (!ReadUseHardDiskCache()) return;
    const QString folder = GetChartCardCacheFolder(cardId);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    if (ShowMessageBox(
            Translate("SEL05070", "A cache entry for this memory card already exists.\n\nReplace the current cache?"),
            MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    if (!QDir(folder).removeRecursively()) {
        ShowErrorBox(Translate("ChartCard.CopyNotRemoved",
                               "The copy of the card in %1 could not be removed in full; its charts are read "
                               "from what is left of it.")
                         .arg(QDir::toNativeSeparators(folder)));
    }
}

/// Offers each card whose charts the library lacks, once a run, and indexes those that the user accepts.
class TCardOffers {
public:
    TCardOffers(AppContext& app, TMapLibrary& library, TCvnMap& view) : app_(app), library_(library), view_(view) {}

    /// Gives the number of cards offered, or -1 when the chart library is missing.
    int OfferNewCards(const TSv2Files& files, bool askedByUser) {
        std::map<QString, QStringList> cards;
        std::vector<QString> order;
        const bool newerOnly = GetAppProfile().ChartCardLibraryOnly;
        for (const TSv2FileInfo& file : files.Files()) {
            if (IsKnown(file) || (newerOnly && !IsNewerThanLibraryCopies(library_, file.FileName))) continue;
            if (!cards.contains(file.CardId)) order.push_back(file.CardId);
            cards[file.CardId] << file.FileName;
        }
        int offered = 0;
        for (const QString& card : order) {
            // A card is offered once a run, unless the user asks, or the library has lost charts taken from it, as
            // a reindex has it.
            const bool lost =
                std::ranges::any_of(cards[card], [this](const QString& chart) { return taken_.contains(chart); });
            if (offered_.contains(card) && !askedByUser && !lost) continue;
            if (!ChartLibraryAvailable(askedByUser)) return -1;
            offered_.insert(card);
            ++offered;
            TIndexSelvarinDialog dialog(&app_.Window);
            dialog.ChartPath = cards[card].front();
            if (!dialog.ShowSpaceNeeded()) {
                // Declined: not offered again until the program ends, whatever the library lost of it before.
                for (const QString& chart : cards[card]) taken_.erase(chart);
                continue;
            }
            try {
                Index(cards[card], card);
            } catch (const EIndexingDeclined&) {
                // The user kept the shown chart open: the card is put off, not declined, and the next pass asks again.
                offered_.erase(card);
                throw;
            }
        }
        return offered;
    }

    enum class Offer { None, Indexed, Declined };

    /// Indexes the charts of the folders that an installation registered, which the library lacks, once the user
    /// agrees; charts that the user declined are not offered again until the program ends.
    Offer IndexRegisteredFolders(bool askedByUser) {
        if (!GetAppProfile().ScanRegisteredChartFolders) return Offer::None;
        const QStringList charts = NewChartsOfRegisteredFolders();
        if (charts.isEmpty() || !ChartLibraryAvailable(askedByUser)) return Offer::None;
        const bool agreed =
            GetAppProfile().PresetChartCardScan() ||
            ShowMessageBox(Translate("SEL03060",
                                     "New Selvarin\u00ae charts have been detected.\n\nDo you want to index the charts "
                                     "now?\n\nThis may take a while."),
                           MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        if (!agreed) {
            // Not offered again until the program ends.
            for (const QString& chart : charts) skipped_.insert(chart);
            return Offer::Declined;
        }
        Index(charts, {});
        return Offer::Indexed;
    }

    /// The cards and charts declined or passed over in this run are offered again.
    void ForgetDeclined() {
        offered_.clear();
        skipped_.clear();
    }

    /// The charts of the pass that did not open, in one report at its end.
    void ReportNotImported() {
        const QStringList failed = std::exchange(failed_, {});
        if (failed.isEmpty() || !GetAppProfile().ReportChartsNotImported()) return;
        ShowMessageBox(
            Translate("SEL03054", "The following charts were not imported:") + "\n    " + failed.join("\n    "),
            MessageKind::Error, QMessageBox::Ok, NotImportedHelp);
    }

private:
    /// "*.SV2" and then "*.SV3" of each folder named in "Selvarin\Folders" of the user's and then the machine's
    /// settings, without those that the library has or that were declined or did not open.
    QStringList NewChartsOfRegisteredFolders() const {
        const QString key = AppSettings(RegisteredFoldersSection).Key();
        const bool newerOnly = GetAppProfile().ChartCardLibraryOnly;
        QStringList charts;
        for (const SettingsScope scope : {SettingsScope::User, SettingsScope::Machine}) {
            const Settings folders(key, scope);
            for (const QString& name : folders.ValueNames()) {
                const QString folder = folders.ReadString(name);
                if (folder.isEmpty() || !QDir(folder).exists()) continue;
                for (const char* mask : {"*.SV2", "*.SV3"}) {
                    for (const QString& chart : FindFiles(folder, mask)) {
                        if (skipped_.contains(chart) || charts.contains(chart, Qt::CaseInsensitive) ||
                            library_.FindMapByFilePath(chart) ||
                            (newerOnly && !IsNewerThanLibraryCopies(library_, chart)))
                            continue;
                        charts << chart;
                    }
                }
            }
        }
        return charts;
    }

    bool IsKnown(const TSv2FileInfo& file) const {
        if (library_.FindMapByFilePath(file.FileName)) return true;
        const QString cached = ChartCardPathToCachePath(file.FileName, file.CardId);
        return !cached.isEmpty() && library_.FindMapByFilePath(cached);
    }

    /// Adds the charts that open to the chart-card folder. One that does not is skipped until the program ends and
    /// reported once. Throws EIndexingDeclined when the user keeps the shown chart open.
    void Index(const QStringList& charts, const QString& cardId) {
        CloseShownChartForIndexing(view_);
        if (!cardId.isEmpty()) OfferToReplaceCardCopy(cardId);
        const THourglass hourglass;
        TProgressForm progress(&app_.Window);
        progress.setObjectName("CvnLibProgressForm");
        progress.SetMax(int(charts.size()));
        progress.show();
        TFolder& folder = ChartCardFolder(library_);
        const int before = int(TMapTree::ItemsOf(folder).size());
        {
            const TTreeUpdate update(library_);
            for (const QString& chart : charts) {
                // A chart of a folder on the disk is read where it lies.
                const QString path =
                    cardId.isEmpty()
                        ? chart
                        : ResolveChartCardPath(chart, cardId, [this](const QString& root, const QString& to) {
                              return CopyChartCard(&app_.Window, root, to);
                          });
                const QString indexing =
                    Translate("SEL03020", "Indexing Selvarin\u00ae Chart:") + ' ' + FileNameOf(path);
                progress.SetMessage(indexing);
                // At start-up the splash stays on top of the progress window, and tells the same.
                ShowSplashStatus(indexing);
                if (AddSelvarinChart(folder, path)) {
                    taken_.insert(chart);
                } else if (!reported_.contains(path)) {
                    reported_.insert(path);
                    failed_ << path;
                }
                progress.StepIt();
            }
        }
        progress.hide();
        if (int(TMapTree::ItemsOf(folder).size()) != before) library_.SetCurrentFolder(folder);
        ReopenShownChart(view_);
    }

    /// The record of the chart in the folder, added when it is new; null when the chart does not open.
    TCvnMapInfo* AddSelvarinChart(TFolder& folder, const QString& path) {
        for (TCvnMapInfo* map : TMapTree::ItemsOf(folder)) {
            if (map->FileName == path) return map;
        }
        const std::optional<TCvnMapInfo> record = skipped_.contains(path) ? std::nullopt : LoadChartCardRecord(path);
        if (!record) {
            skipped_.insert(path);
            return nullptr;
        }
        return library_.AddMapToFolder(folder.Path(), *record);
    }

    AppContext& app_;
    TMapLibrary& library_;
    TCvnMap& view_;
    std::set<QString> offered_;
    /// The charts of cards that the library took in, as they lie on their cards.
    std::set<QString> taken_;
    /// Charts that did not open, not tried again until the program ends, and those the user has heard of.
    std::set<QString> skipped_;
    std::set<QString> reported_;
    /// Of the pass under way.
    QStringList failed_;
};

}  // namespace

TChartCardPasses::TChartCardPasses() : wait_([this](const QWidget& window) { return IsWatchedBy(window); }) {}

void TChartCardPasses::Run(std::function<void()> pass) {
    wait_.Run([this, given = ++latest_, pass = std::move(pass)] {
        if (given != latest_) return;
        pass();
        emit Done();
    });
}

QMetaObject::Connection TChartCardPasses::Watch(QObject& context, std::function<void()> handler) {
    std::erase_if(watchers_, [](const TWatcher& watcher) { return !watcher.Context || !watcher.Connection; });
    const QMetaObject::Connection connection = connect(this, &TChartCardPasses::Done, &context, std::move(handler));
    watchers_.push_back({&context, connection});
    return connection;
}

bool TChartCardPasses::IsWatchedBy(const QWidget& window) const {
    return std::ranges::any_of(watchers_, [&window](const TWatcher& watcher) {
        const auto* widget = qobject_cast<const QWidget*>(watcher.Context.data());
        return widget && watcher.Connection && widget->window() == &window;
    });
}

namespace {

void AddCardScan(AppContext& app, TCvnMap& view) {
    auto& files = app.Own<TSv2Files>();
    auto& offers = app.Own<TCardOffers>(app, app.Get<TMapLibrary>(), view);
    // Whether the user asked for the running scan, which then reports what it found.
    auto asked = std::make_shared<bool>(false);
    // Of the passes that waited only the last runs, so a chart that the user kept open is not asked about twice.
    auto& passes = app.Own<TChartCardPasses>();
    const auto whenFree = [&passes](std::function<void()> pass) { passes.Run(std::move(pass)); };
    QObject::connect(&files, &TSv2Files::ScanFinished, &app, [&files, &offers, asked, whenFree] {
        whenFree([&files, &offers, asked] {
            const bool askedByUser = std::exchange(*asked, false);
            ReportErrors([&] {
                try {
                    const TCardOffers::Offer registered = offers.IndexRegisteredFolders(askedByUser);
                    // A user who said no to the charts found wants no cards offered in the same pass either.
                    if (registered == TCardOffers::Offer::Declined) return;
                    if (offers.OfferNewCards(files, askedByUser) == 0 && askedByUser &&
                        registered == TCardOffers::Offer::None) {
                        ShowInformationBox(
                            Translate("ChartCard.NoNewCards", "No new Selvarin\u00ae chart cards were found."));
                    }
                } catch (const EIndexingDeclined&) {
                    // Nothing counts as declined, so the charts are offered again.
                }
            });
            offers.ReportNotImported();
        });
    });
    // An edition without a card scan of its own indexes the charts of the registered folders, without a question.
    const auto indexRegistered = [&offers, whenFree] {
        whenFree([&offers] {
            ReportErrors([&] {
                try {
                    offers.IndexRegisteredFolders(false);
                } catch (const EIndexingDeclined&) {
                }
            });
            offers.ReportNotImported();
        });
    };
    if (GetAppProfile().LoadChartCardsWithLibrary() && !GetAppProfile().ChartCardIndexing) {
        // Each time the library is read.
        QObject::connect(&app.Get<TMapLibrary>(), &TMapLibrary::Loaded, &app, indexRegistered);
    }
    if (GetAppProfile().ChartCardIndexing) app.On(&AppContext::Started, [&files] { files.StartScan(); });
    // Each showing of the library in its window or in the Open Map dialog brings the chart-card charts up to date in
    // every edition that has them.
    const auto refresh = [&app, &files, indexRegistered] {
        if (GetAppProfile().ChartCardIndexing) return files.StartScan();
        indexRegistered();
        app.Get<TCvnLibForm>().Panel().Browser().List().RefreshTexts();
    };
    // A volume that comes or goes does so too, and starts the library window's refresh, only in an edition whose chart
    // cards refresh by themselves; the others keep quiet until the user looks for the cards.
    app.On(&AppContext::VolumesChanged, [&app, refresh] {
        if (!GetAppProfile().AutoRefreshChartCards) return;
        refresh();
        if (auto* timer = app.Get<TCvnLibForm>().findChild<QTimer*>("RefreshTimer")) timer->start();
    });
    QObject::connect(&app.Get<TCvnLibForm>(), &TToolWindow::VisibilityChanged, &files, [refresh](bool visible) {
        if (visible) refresh();
    });
    QObject::connect(&app, &AppContext::MapLibraryPanelMade, &files, refresh);
    // An edition without a card scan looks in the registered folders only.
    QObject::connect(&app.Get<TCvnLibForm>().Panel(), &TMapLibraryPanel::SpacerDoubleClicked, &files,
                     [&files, &offers, refresh] {
                         offers.ForgetDeclined();
                         if (!GetAppProfile().ChartCardIndexing) return refresh();
                         if (!files.IsScanning()) files.StartScan();
                     });
    app.Commands
        .Add(Menu::Maps, "ScanChartCards", Translate("ChartCard.LookForCards", "Look for &Chart Cards"),
             [&files, asked, refresh] {
                 if (!GetAppProfile().ChartCardIndexing) return refresh();
                 *asked = true;
                 files.StartScan();
             })
        .EnabledWhen([&files] { return !files.IsScanning(); });
}

/// The card's chart that a copy was made from, while the last scan found its card.
std::optional<QString> ChartOnCard(const TSv2Files& files, const QString& cardKey, const QString& pathOnCard) {
    for (const TSv2FileInfo& file : files.Files()) {
        if (file.CardId.isEmpty() || Md5HexOfString(file.CardId).compare(cardKey, Qt::CaseInsensitive) != 0) continue;
        if (QDir::cleanPath(file.FileName).endsWith('/' + pathOnCard, Qt::CaseInsensitive)) return file.FileName;
    }
    return std::nullopt;
}

/// A copied chart is not available while its card is out, and the list follows each scan. Before the first scan has
/// ended, nobody knows which cards are in, and every chart counts as available.
void AddAvailability(AppContext& app, TSv2Files& files) {
    auto& window = app.Get<TCvnLibForm>();
    SetMapAvailability([&files](const TCvnMapInfo& map) {
        return !(HasExtension(map.FileName, ".SV2") || HasExtension(map.FileName, ".SV3")) || !files.HasScanned() ||
               IsSelvarinChartAvailable(map.FileName, std::bind_front(ChartOnCard, std::cref(files)));
    });
    QObject::connect(&files, &TSv2Files::ScanFinished, &window,
                     [&window] { window.Panel().Browser().List().RefreshTexts(); });
}

/// While the library window or the Open Map dialog is shown, a card put in or taken out starts a scan within the
/// check's interval, in an edition whose library refreshes itself; the dialog checks the drives as it opens, too.
/// Editions that index no cards by themselves do without it, as they do without the scans at start-up.
void AddDriveCheck(AppContext& app, TSv2Files& files) {
    auto& window = app.Get<TCvnLibForm>();
    auto& drives = app.Own<TChartCardDrives>();
    const auto check = [&drives, &files] {
        if (!files.IsScanning() && drives.CheckChartCardDrives()) files.StartScan();
    };
    auto dialogPanel = std::make_shared<QPointer<TMapLibraryPanel>>();
    QObject::connect(&app, &AppContext::MapLibraryPanelMade, &window, [dialogPanel, check](TMapLibraryPanel& panel) {
        *dialogPanel = &panel;
        check();
    });
    QObject::connect(&files, &TSv2Files::ScanFinished, &window, [dialogPanel] {
        if (*dialogPanel) (*dialogPanel)->Browser().List().RefreshTexts();
    });
    auto* timer = new QTimer(&window);
    timer->setObjectName("RefreshSelvarinTimer");
    timer->setInterval(DriveCheckInterval);
    timer->callOnTimeout(&window, [&window, dialogPanel, check] {
        if (window.isVisible() || (*dialogPanel && (*dialogPanel)->isVisible())) check();
    });
    // An edition whose library does not refresh itself watches the drives from its own chooser instead.
    if (GetAppProfile().LibraryAutoRefresh) timer->start();
}

/// Where the user last pressed on the map, or the view's centre.
TLatLong CurrentMapPosition(const TCvnMap& view, const TLatLong& pressed) {
    return IsValidLatLong(pressed) && view.IsPositionOnMap(pressed) ? pressed : view.GetCenter();
}

void AddPhotosAndPorts(AppContext& app, TCvnMap& view) {
    auto pressed = std::make_shared<TLatLong>(InvalidLatLong);
    QObject::connect(&view, &TCvnMap::OnMouseDown, &app,
                     [pressed](const TMapMouseEvent& event) { *pressed = event.Position; });
    QObject::connect(&view, &TCvnMap::OnMapChange, &app, [pressed] { *pressed = InvalidLatLong; });
    app.Commands
        .Add(Menu::Places, "DisplayPanoramicPhoto", Translate("ChartCard.DisplayPhoto", "&Display Panoramic Photo"),
             [&app, &view, pressed] {
                 TCvnSelvarinMap* reader = ShownChartCardReader();
                 if (!reader) return;
                 TSelvarinPanoDialog dialog(&app.Window, *reader, CurrentMapPosition(view, *pressed));
                 if (dialog.FindPhoto().isEmpty()) {
                     ShowInformationBox(
                         Translate("ChartCard.NoPhotoHere", "There is no panoramic photo at this position."));
                     return;
                 }
                 dialog.Execute();
             })
        .WithIcon(ToolIcon("image"))
        .EnabledWhen([] { return ShownChartCardReader() != nullptr; });

    auto& ports = app.Own<TPortsAndServicesForm>(&app.Window, ShownChartCardReader);
    QObject::connect(&ports, &TPortsAndServicesForm::GoToPort, &view,
                     [&view](const TLatLong& position) { view.CenterOn(position); });
    // The rows always belong to the chart shown now; a hidden window is filled again when it opens.
    QObject::connect(&view, &TCvnMap::OnMapChange, &ports, [&ports, &view] {
        if (ports.isVisible()) {
            ports.ShowPorts(view.GetCenter());
        } else {
            ports.Clear();
        }
    });
    app.Commands
        .Add(Menu::Places, "PortsAndServices", Translate("ChartCard.FindPorts", "Find P&orts and Services..."),
             [&ports, &view] {
                 TCvnSelvarinMap* reader = ShownChartCardReader();
                 if (!reader) return;
                 if (!reader->HasHarbourGuides()) {
                     ShowInformationBox(Translate("ChartCard.NoPorts", "This chart card holds no ports or services."));
                     return;
                 }
                 ports.ShowPorts(view.GetCenter());
                 ports.Present();
             })
        .WithIcon(ToolIcon("anchor"))
        .EnabledWhen([] { return ShownChartCardReader() != nullptr; });
}

}  // namespace

void AddChartCards(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    RecordLoaders().Files.Add({".SV2", ".SV3"}, [&view](const QString& path) -> std::optional<TCvnMapInfo> {
        RequireChartLibrary();
        auto record = LoadChartCardRecord(path);
        ReopenShownChart(view);
        return record;
    });
    SetChartCardOpener([&view](const QString& path, const TMarrowbyKappInfoX& info) {
        RequireChartLibrary();
        auto record = LoadDownloadedChartRecord(path, info);
        ReopenShownChart(view);
        return record;
    });
    AddPhotosAndPorts(app, view);
    // An edition without the marine feature opens a chart file, but looks for no card and offers none.
    if (!MarineChartsEnabled()) return;
    AddCardScan(app, view);
    AddAvailability(app, app.Get<TSv2Files>());
    if (GetAppProfile().ChartCardIndexing) AddDriveCheck(app, app.Get<TSv2Files>());
}
