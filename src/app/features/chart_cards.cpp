// All that the program knows of chart-card charts beyond their map kind: the card scan and the offer to index a new
// card, the records of the library, the panoramic photos and the ports and services.

#include <QDir>

#include <map>
#include <set>

#include "app/app_context.h"
#include "app/main_window.h"
#include "charts/cards/chart_card_library.h"
#include "charts/cards/chart_card_reader.h"
#include "charts/cards/chart_card_scan.h"
#include "charts/cards/shown_chart.h"
#include "charts/cards/ui/new_card_dialog.h"
#include "charts/cards/ui/panorama_dialog.h"
#include "charts/cards/ui/ports_window.h"
#include "core/profile/app_profile.h"
#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "maplibrary/map_library.h"
#include "maprecord/record_loaders.h"
#include "mapview/cards/chart_card_folders.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "platform/settings.h"

namespace {

/// Set once the user was told that the component is missing, so that scans at start-up and on device changes stay
/// silent until it is installed.
const TSetting<bool> MissingLibraryTold{"Selvarin", "Missing Library Told", false};

QString MissingLibraryText() {
    return Translate("ChartCard.MissingLibrary",
                     "Selvarin\u00ae chart cards need the chart-card component \"%1\", which is not installed. The "
                     "charts of the card cannot be shown; everything else works as before.")
        .arg(ChartCardComponent);
}

/// Whether the component is there. Without it the user hears of it when he asked, and otherwise only the first time.
bool ChartLibraryAvailable(bool askedByUser) {
    if (TComponentLibrary::IsAvailable(ChartCardComponent)) {
        if (MissingLibraryTold.Get()) MissingLibraryTold.Set(false);
        return true;
    }
    if (askedByUser || !MissingLibraryTold.Get()) {
        MissingLibraryTold.Set(true);
        ShowWarningBox(MissingLibraryText());
    }
    return false;
}

std::optional<TCvnMapInfo> LoadChartCardRecord(const QString& path) {
    TCvnSelvarinMap reader;
    if (!reader.OpenChart(path) || reader.ChartName().isEmpty()) return std::nullopt;
    TSv2ExtentBox box;
    reader.GetChartExtents(box);
    TCvnMapInfo record;
    record.Name = reader.ChartName();
    record.ChartNumber = reader.ChartCode();
    record.InfoText = reader.ChartDescription();
    record.IsVectorMap = true;
    record.Bounds = TMapBounds{box.North, box.West, box.South, box.East};
    return record;
}

/// The library has one chart open at a time: a record read from another chart takes it from the view.
void ReopenShownChart(TCvnMap& view) {
    TCvnSelvarinMap* shown = ShownChartCardReader();
    if (!shown || shown->ChartPath().isEmpty()) return;
    ReportErrors([&] { shown->OpenChart(shown->ChartPath()); });
    view.Invalidate();
}

bool CopyCard(const QString& cardRoot, const QString& cacheFolder) {
    const THourglass hourglass;
    return ReportErrors([&] { CopyFolderTree(cardRoot, cacheFolder, ExistingFiles::Keep); });
}

/// Offers each card whose charts the library lacks, once a run, and indexes those that the user accepts.
class TCardOffers {
public:
    TCardOffers(AppContext& app, TMapLibrary& library, TCvnMap& view) : app_(app), library_(library), view_(view) {}

    /// Gives the number of cards offered, or -1 when the chart library is missing.
    int OfferNewCards(const TSv2Files& files, bool askedByUser) {
        std::map<QString, QStringList> cards;
        std::vector<QString> order;
        for (const TSv2FileInfo& file : files.Files()) {
            if (IsKnown(file)) continue;
            if (!cards.contains(file.CardId)) order.push_back(file.CardId);
            cards[file.CardId] << file.FileName;
        }
        int offered = 0;
        for (const QString& card : order) {
            if (offered_.contains(card) && !askedByUser) continue;
            if (!ChartLibraryAvailable(askedByUser)) return -1;
            offered_.insert(card);
            ++offered;
            TIndexSelvarinDialog dialog(&app_.Window);
            dialog.ChartPath = cards[card].front();
            if (dialog.ShowSpaceNeeded()) Index(cards[card], card);
        }
        return offered;
    }

private:
    bool IsKnown(const TSv2FileInfo& file) const {
        if (library_.FindMapByFilePath(file.FileName)) return true;
        const QString cached = ChartCardPathToCachePath(file.FileName, file.CardId);
        return !cached.isEmpty() && library_.FindMapByFilePath(cached);
    }

    void Index(const QStringList& charts, const QString& cardId) {
        const THourglass hourglass;
        QStringList failed;
        for (const QString& chart : charts) {
            const QString path = ResolveChartCardPath(chart, cardId, CopyCard);
            try {
                library_.ImportMapFile(path);
            } catch (const ECorvane& error) {
                failed << error.Message();
            }
        }
        ReopenShownChart(view_);
        if (!failed.isEmpty()) ShowErrorBox(failed.join('\n'));
    }

    AppContext& app_;
    TMapLibrary& library_;
    TCvnMap& view_;
    std::set<QString> offered_;
};

void AddCardScan(AppContext& app, TCvnMap& view) {
    auto& files = app.Own<TSv2Files>();
    auto& offers = app.Own<TCardOffers>(app, app.Get<TMapLibrary>(), view);
    // Whether the user asked for the running scan, which then reports what it found.
    auto asked = std::make_shared<bool>(false);
    QObject::connect(&files, &TSv2Files::ScanFinished, &app, [&files, &offers, asked] {
        const bool askedByUser = std::exchange(*asked, false);
        ReportErrors([&] {
            if (offers.OfferNewCards(files, askedByUser) == 0 && askedByUser) {
                ShowInformationBox(Translate("ChartCard.NoNewCards", "No new Selvarin\u00ae chart cards were found."));
            }
        });
    });
    if (GetAppProfile().ChartCardIndexing) {
        app.On(&AppContext::Started, [&files] { files.StartScan(); });
        app.On(&AppContext::DevicesChanged, [&files] { files.StartScan(); });
    }
    app.Commands
        .Add(Menu::Maps, "ScanChartCards", Translate("ChartCard.LookForCards", "Look for &Chart Cards"),
             [&files, asked] {
                 *asked = true;
                 files.StartScan();
             })
        .EnabledWhen([&files] { return !files.IsScanning(); });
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
        .Add(Menu::Places, "DisplayPanoramicPhoto", Translate("ChartCard.DisplayPhoto", "Display &Panoramic Photo"),
             [&app, &view, pressed] {
                 TCvnSelvarinMap* reader = ShownChartCardReader();
                 if (!reader) return;
                 TSelvarinPanoDialog dialog(&app.Window, *reader, CurrentMapPosition(view, *pressed));
                 if (dialog.FindPhoto().isEmpty()) {
                     ShowInformationBox(Translate("ChartCard.NoPhotoHere", "There is no panoramic photo at this position."));
                     return;
                 }
                 dialog.Execute();
             })
        .WithIcon(ToolIcon("image"))
        .EnabledWhen([] { return ShownChartCardReader() != nullptr; });

    auto& ports = app.Own<TPortsAndServicesForm>(&app.Window);
    QObject::connect(&ports, &TPortsAndServicesForm::GoToPort, &view,
                     [&view](const TLatLong& position) { view.CenterOn(position); });
    QObject::connect(&view, &TCvnMap::OnMapChange, &ports, [&ports, &view] {
        if (ports.isVisible()) ports.ShowPorts(ShownChartCardReader(), view.GetCenter());
    });
    app.Commands
        .Add(Menu::Places, "PortsAndServices", Translate("ChartCard.FindPorts", "Find Ports and &Services..."),
             [&ports, &view] {
                 TCvnSelvarinMap* reader = ShownChartCardReader();
                 if (!reader) return;
                 if (!reader->HasHarbourGuides()) {
                     ShowInformationBox(Translate("ChartCard.NoPorts", "This chart card holds no ports or services."));
                     return;
                 }
                 ports.ShowPorts(reader, view.GetCenter());
                 ports.Present();
             })
        .WithIcon(ToolIcon("anchor"))
        .EnabledWhen([] { return ShownChartCardReader() != nullptr; });
}

}  // namespace

void AddChartCards(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    RecordLoaders().Files.Add({".SV2", ".SV3"}, [&view](const QString& path) -> std::optional<TCvnMapInfo> {
        if (!TComponentLibrary::IsAvailable(ChartCardComponent)) throw ECvnSV2(MissingLibraryText());
        auto record = LoadChartCardRecord(path);
        ReopenShownChart(view);
        return record;
    });
    AddCardScan(app, view);
    AddPhotosAndPorts(app, view);
}
