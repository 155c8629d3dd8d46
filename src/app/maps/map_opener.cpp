#include "app/maps/map_opener.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cmath>

#include "charts/cards/chart_card_reader.h"
#include "charts/engine/enc_record.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/message_box.h"
#include "editions/ui/chart_notice.h"
#include "maplibrary/library_file.h"
#include "maplibrary/ui/library_panel.h"
#include "maplibrary/ui/map_choice.h"
#include "mapview/display_settings.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "raster/swiss/swiss_map.h"

namespace {

/// The guide's topic of chart cards.
constexpr int ChartCardHelp = 3310;

/// The scale denominator under which a remembered view of a chart-card chart is not restored.
constexpr int LeastRestoredChartScale = 15000;

/// The edition mark of the fishing charts, and the zoom at which they open.
const QString FishingChartSku = "TD-FENWOLD-";
constexpr double FishingChartZoom = 2.0;

/// Resolutions that differ by less, in metres per pixel, count as the same scale.
constexpr double SameScale = 0.01;
/// The scale denominator from which on the world map gives way to the library's maps.
constexpr double DetailedWorldScale = 20'000'000;
/// The world map shows a chosen position at this scale denominator, or closer: its country and its coast.
constexpr int PlaceOnWorldMapScale = 5'000'000;

/// The pseudo path by which a library entry of the Swiss map server opens, or nothing for any other entry.
std::optional<QString> SwissServerPath(const TCvnMapInfo& map) {
    if (!map.IsVectorMap || !map.SourceData.left(9).toUpper().startsWith(SwissMapPrefix)) return std::nullopt;
    return QString::fromUtf8(map.SourceData);
}

/// Pairs of a text and its masks, all joined by "|", as the dialog's filters. "*.*" stands for every file.
QStringList DialogFilters(const QString& pairs) {
    const QStringList parts = pairs.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString masks = parts[i + 1] == "*.*" ? "*" : QString(parts[i + 1]).replace(';', ' ');
        // A text that names its masks already is not given them twice.
        const QString named = " (" + masks + ')';
        filters << (parts[i].endsWith(named) ? parts[i] : parts[i] + named);
    }
    return filters;
}

}  // namespace

void RememberViewInLibrary(TMapLibrary& library, const TCvnMap& view) {
    if (view.GetVectorScale() <= 0) return;
    TCvnMapInfo* record = library.FindMapByFilePath(view.GetMapFileName());
    if (!record) return;
    const TSavedView saved{.Centre = view.GetCenter(), .Scale = view.GetVectorScale()};
    if (record->SavedView == saved) return;
    record->SavedView = saved;
    library.NotifyItemChanged(record);
}

TCvnMapInfo* FindLibraryMapShownAs(const TMapLibrary& library, const QString& shown) {
    // A collection bears the file name of its first chart, whose file alone shows that chart and no other.
    const auto own = library.ListMaps(
        [&](const TCvnMapInfo& map) { return map.FileName == shown && !IsEncCollectionOfSeveral(map); });
    if (!own.empty()) return own.front();
    const auto served = library.ListMaps([&](const TCvnMapInfo& map) { return SwissServerPath(map) == shown; });
    return served.empty() ? nullptr : served.front();
}

TMapOpener::TMapOpener(TMapLibrary& library, TMapSearch& search, TCvnMap& view)
    : library_(library), search_(search), view_(view) {}

void TMapOpener::OpenLibraryMap(const TCvnMapInfo& map, const TLatLong& position, double displayScale) {
    // Two collections may begin with the same cell.
    const TCvnMapInfo* open = view_.GetMapRecord();
    const bool otherCharts = map.IsEncCellMap() && (!open || open->GetGuid() != map.GetGuid());
    // A picture opened before it was calibrated is opened again with the library's calibration.
    const bool uncalibrated = !view_.TellsPositions() && map.Calibration.IsValid();
    const std::optional<QString> swissPath = SwissServerPath(map);
    if (swissPath.value_or(map.FileName) == view_.GetMapFileName() && !otherCharts && !uncalibrated) {
        if (IsValidLatLong(position)) view_.KeepPositionInView(position);
        return;
    }
    TCvnMapInfo copy = map;
    // Held while a lost file is sought: the entry may leave the library while the user is asked, and the Garmin maps
    // beside it are listed afterwards.
    const std::shared_ptr<const TCvnMapInfo> held = library_.Share(&map);
    // A map of the Swiss server is read by the server, from the disc that its file name stands for. The entry only
    // names the map: it opens by its pseudo path, with the record that the server's frame places.
    if (swissPath) {
        if (!QFileInfo(copy.FileName).isFile()) {
            throw ECorvane(copy.FileName + Translate("MapOpen.NotAvailable", ": Map not available."));
        }
        view_.OpenMap({.Path = *swissPath,
                       .Position = IsValidLatLong(position) ? std::optional(position) : std::nullopt,
                       .TargetScale = std::max(displayScale, 0.0)});
        return view_.SetMapName(copy.Name);
    }
    // The world map and the online maps have names that are no files.
    if (copy.FileName != WorldMapPath && !IsMarrowbyMapId(copy.FileName) && !QFile::exists(copy.FileName))
        copy.FileName = FindLostFile(copy.FileName);
    if (!copy.IsVectorMap || HasExtension(copy.FileName, ".000")) {
        view_.OpenMapRecordAt(copy, position, displayScale);
        // Fishing charts are scanned at half their printed scale.
        const TCvnMapInfo* shown = view_.GetMapRecord();
        if (!copy.IsVectorMap && displayScale <= 0 && shown && shown->Sku.startsWith(FishingChartSku)) {
            view_.SetZoom(FishingChartZoom);
        }
        return;
    }
    TMapSource source{.Path = copy.FileName,
                      .Position = IsValidLatLong(position) ? std::optional(position) : std::nullopt,
                      .TargetScale = std::max(displayScale, 0.0)};
    if (HasExtension(copy.FileName, ".img")) source.Cells = ImgMapsBeside(map, copy.FileName);
    const bool chartCard = IsSelvarinChartFile(ExtensionOf(copy.FileName));
    if (!chartCard && !IsMarrowbyMapId(copy.FileName)) {
        view_.OpenMap(source);
        return NameOpenedMap(copy);
    }
    // A copy of a card's chart is used only while its card is in.
    if (chartCard && !IsMapAvailable(copy)) {
        throw ECorvane(copy.FileName + Translate("MapOpen.NotAvailable", ": Map not available."));
    }
    // A chart card's chart is for navigation only once the user has read its notice.
    if (chartCard && !ConfirmSelvarinWarning()) return;
    // A chart card's chart or an online map opens where the user left it, a chart though at no closer scale than the
    // least that it keeps.
    TMapSource kept = source;
    if (!kept.Position && copy.SavedView && copy.SavedView->Scale > 0) {
        kept.Position = copy.SavedView->Centre;
        kept.TargetScale = chartCard ? std::max(copy.SavedView->Scale, LeastRestoredChartScale) : copy.SavedView->Scale;
    }
    if (chartCard) {
        OpenChartCardChart(kept);
    } else {
        OpenOnlineMap(kept);
    }
    NameOpenedMap(copy);
}

void TMapOpener::OpenChartCardChart(const TMapSource& source) {
    try {
        view_.OpenMap(source);
    } catch (const ECvnSelvarin& refused) {
        // Says why in the kind's own words, with the guide's topic of chart cards at hand, whoever asked for the
        // chart. The caller learns that it did not open, and has nothing more to tell.
        ShowMessageBox(refused.Message(), MessageKind::Error, QMessageBox::Ok, ChartCardHelp);
        throw ECancelled();
    }
}

void TMapOpener::OpenOnlineMap(const TMapSource& source) {
    const auto shown = [this] {
        return view_.MapKind() == TMapKind::Vector &&
               view_.GetMapFileName().startsWith("Marrowby:", Qt::CaseInsensitive);
    };
    // An online map that cannot be shown gives way to the library's world map, where it has one; the user still
    // hears why.
    const auto fallBack = [this, &shown] {
        if (shown()) return;
        const TCvnMapInfo* world = library_.FindMapByPath(QString(TMapLibrary::RootFolder) + "\\World Map");
        if (world) OpenLibraryMap(*world);
    };
    try {
        view_.OpenMap(source);
    } catch (...) {
        fallBack();
        throw;
    }
    fallBack();
}

/// The caption names the library's entry, which the user may have renamed, and not the file's own title; a GMF chart
/// is named by its kind.
void TMapOpener::NameOpenedMap(const TCvnMapInfo& map) {
    if (!view_.HasMap() || view_.GetMapFileName() != map.FileName) return;
    if (HasExtension(map.FileName, ".gmf")) return view_.SetMapName(Translate("MapOpen.GmfMap", "GMF Map"));
    if (!map.Name.isEmpty() && !IsMarrowbyMapId(map.FileName)) view_.SetMapName(map.Name);
}

QStringList TMapOpener::ImgMapsBeside(const TCvnMapInfo& map, const QString& file) const {
    const TFolder* folder = library_.FolderOf(&map);
    if (!folder) {
        const QString path = library_.GetLibraryPathOfMap(map);
        if (!path.isEmpty()) folder = library_.FindFolder(path.left(path.lastIndexOf('\\')));
    }
    QStringList files;
    if (folder) {
        for (const TCvnMapInfo* other : library_.ListImgMapsInFolder(folder->Path())) files << other->FileName;
    }
    if (!files.contains(file)) files.prepend(file);
    return files;
}

void TMapOpener::ReopenChangedMap(const TCvnMapInfo& map) {
    if (view_.MapKind() != TMapKind::Raster || map.FileName.isEmpty() || map.FileName != view_.GetMapFileName()) return;
    const TLatLong centre = view_.GetCenter();
    const double zoom = view_.GetZoom();
    view_.OpenMapRecord(map);
    view_.SetZoom(zoom);
    view_.CenterOn(centre);
}

QString TMapOpener::FindLostFile(const QString& lost) {
    if (HasExtension(lost, ".cap")) {
        throw EFileError(lost + "\n\n" +
                         Translate("G00315",
                                   "The map file was not found.\r\nBSB CAP files cannot be moved from one location "
                                   "to another."));
    }
    // The first filter shows exactly the missing name.
    const QString name = FileNameOf(lost).replace(' ', '?');
    const QStringList filters =
        DialogFilters(Translate("G00300", "Map File (%s)|%s|All Files|*.*").replace("%s", name));
    const auto found = ChooseFileToOpen(view_.window(), {Translate("G00310", "Find Map Image File"), filters, lost});
    if (!found) throw ECancelled();
    library_.RelocateMapFile(lost, found->Path, Confirm(Translate("G00320", "Update other lost maps?")));
    return found->Path;
}

void TMapOpener::ShowPosition(const TLatLong& position) {
    if (BeforeShowing) BeforeShowing();
    const QString named = GetAppProfile().FindNearestChartFile(position);
    const TCvnMapInfo* map = !named.isEmpty()                  ? library_.FindMapByFileName(named)
                             : view_.IsPositionOnMap(position) ? nullptr
                                                               : search_.FindBestMapForPoint(position);
    if (map) OpenLibraryMap(*map, position);
    view_.KeepPositionInView(position);
}

void TMapOpener::OpenMapToShow(const TLatLong& position) {
    if (!IsValidLatLong(position)) return;
    const bool autoScale = AutoScaleMaps.Get() && view_.MapKind() != TMapKind::Vector;
    const TCvnMapInfo* map =
        autoScale || !view_.IsPositionOnMap(position) ? search_.FindBestMapForPoint(position) : nullptr;
    if (map && map->FileName.compare(view_.GetMapFileName(), Qt::CaseInsensitive) != 0) OpenLibraryMap(*map, position);
}

bool TMapOpener::ChooseMapCoveringArea(const TLatLong& position) {
    const TEditionMapChoice choice = GetAppProfile().FindMapAt(position);
    if (choice.Handled) return true;
    if (const auto* named =
            choice.FileName.isEmpty() ? nullptr : library_.FindMapByFileName(FileNameOf(choice.FileName))) {
        OpenLibraryMap(*named, position);
        return true;
    }
    auto maps = search_.ListMapsCoveringPoint(position);
    // The world map has no border, and holds every position.
    if (TCvnMapInfo* world = library_.FindMapByFilePath(WorldMapPath); world && !std::ranges::count(maps, world))
        maps.push_back(world);
    if (maps.empty()) return false;
    // A collection is listed at the scale of its chart there, not of its most detailed one elsewhere.
    TMapSelectDlg dialog(view_.window(), library_, maps, [&](const TCvnMapInfo& map) {
        const int here = EncCollectionScaleAt(map, position);
        return here > 0 ? here : map.Scale;
    });
    if (!dialog.Execute()) return true;
    OpenLibraryMap(*dialog.ChosenMap(), position);
    // The world map opens whole; the position is what the user asked to see.
    if (view_.GetMapFileName() == WorldMapPath) {
        if (view_.GetVectorScale() > PlaceOnWorldMapScale) view_.SetVectorScale(PlaceOnWorldMapScale);
        view_.CenterOn(position);
    }
    return true;
}

double TMapOpener::PreservedScale() const {
    return PreserveScale.Get() && view_.MapKind() == TMapKind::Raster ? ShownScale() : 0;
}

double TMapOpener::ShownScale() const {
    if (view_.MapKind() != TMapKind::Raster) return view_.GetVectorScale();
    const TCvnMapInfo* open = view_.GetMapRecord();
    return open && open->Scale > 0 && view_.GetZoom() > 0 ? std::round(open->Scale / view_.GetZoom()) : 0;
}

double TMapOpener::OpenResolution() const {
    const TCvnMapInfo* open = view_.MapKind() == TMapKind::Raster ? view_.GetMapRecord() : nullptr;
    return open ? open->MetresPerPixel : view_.GetMetresPerPixel();
}

bool TMapOpener::OpenOtherMap(const TResolutionWish& wish) {
    const TLatLong centre = view_.GetCenter();
    const TCvnMapInfo* map = search_.FindBestMapForPoints(
        {&centre, 1}, wish, [&](const TCvnMapInfo& other) { return other.FileName != view_.GetMapFileName(); });
    if (map) OpenLibraryMap(*map, centre);
    return map;
}

bool TMapOpener::OpenLargerScaleMap() {
    const double now = OpenResolution();
    return now > SameScale && OpenOtherMap({.Coarsest = now - SameScale, .Wanted = now / 2});
}

bool TMapOpener::OpenSmallerScaleMap() {
    const double now = OpenResolution();
    return OpenOtherMap({.Finest = now + SameScale, .Wanted = now * 2});
}

bool TMapOpener::OpenAdjacentMap() {
    return OpenOtherMap({.Wanted = OpenResolution()});
}

bool TMapOpener::OpenMapForWorldView() {
    const double scale = view_.GetVectorScale();
    if (view_.GetMapFileName() != WorldMapPath || scale <= 0 || scale > DetailedWorldScale) return false;
    // The map nearest to the scale shown, so that the view changes the least.
    const TLatLong centre = view_.GetCenter();
    const TCvnMapInfo* map =
        search_.FindBestMapForPoints({&centre, 1}, {.Wanted = view_.GetMetresPerPixel()},
                                     [](const TCvnMapInfo& other) { return other.FileName != WorldMapPath; });
    if (map) OpenLibraryMap(*map, centre);
    return map;
}

const TCvnMapInfo* TMapOpener::AutomaticChoice(const TLatLong& position, bool keepResolution) {
    // Without either switch the map on screen stays wherever the boat goes: the boat is drawn beside it, and the status
    // bar says that it is off the map.
    if (!AutoScaleMaps.Get() && !AutoloadMaps.Get()) return nullptr;
    // The world map is everywhere, and no better than none.
    const bool hasMap = view_.HasMap() && view_.GetMapFileName() != WorldMapPath;
    const TCvnMapInfo* map = nullptr;
    // The chart that the boat sailed off comes back when it sails onto it again, whether or not the library has it.
    if (left_ && !hasMap && !AutoScaleMaps.Get() && left_->Record.ContainsLatLon(position)) {
        map = &left_->Record;
    } else if (AutoScaleMaps.Get() && (!hasMap || view_.MapKind() == TMapKind::Raster)) {
        map = search_.FindBestMapForPoint(position);
    } else if (AutoloadMaps.Get() && !(hasMap && view_.IsPositionOnMap(position))) {
        map = search_.FindBestMapForPoint(position, {.Wanted = hasMap && keepResolution ? OpenResolution() : 0});
    }
    // The library's best map comes first with Auto Scale; the chart that was left, where there is none.
    if (!map && left_ && !hasMap && left_->Record.ContainsLatLon(position)) map = &left_->Record;
    // Where no chart holds the position, the world map does, so that the boat is not drawn off the map.
    if (!map && !view_.IsPositionOnMap(position)) map = library_.FindMapByFilePath(WorldMapPath);
    // The world map has no land and no depths at a harbour's scale: while the open chart still shows on the screen,
    // only another chart of the boat takes its place.
    if (map && map->FileName == WorldMapPath && OpenChartShows(position)) {
        map = search_.FindBestMapForPoints({&position, 1}, {.Wanted = keepResolution ? OpenResolution() : 0},
                                           [](const TCvnMapInfo& other) { return other.FileName != WorldMapPath; });
    }
    // A card or a share that is blind to case may name the map on screen otherwise.
    const bool shown = map && map->FileName.compare(view_.GetMapFileName(), Qt::CaseInsensitive) == 0;
    return map && !shown && !failed_.contains(map->FileName) ? map : nullptr;
}

bool TMapOpener::OpenChartShows(const TLatLong& position) const {
    if (!view_.HasMap() || view_.GetMapFileName() == WorldMapPath) return false;
    // A scanned chart does not follow the boat off its border: once the boat leaves the screen, the chart goes.
    const QRectF shown = view_.Projection().Viewport();
    const auto boat = view_.LatLonToScreen(position);
    if (!boat || !shown.contains(*boat)) return false;
    // Points a sixteenth of the view apart, its edges included.
    constexpr int Steps = 16;
    for (int row = 0; row <= Steps; ++row) {
        for (int column = 0; column <= Steps; ++column) {
            const QPointF point(shown.left() + shown.width() * column / Steps,
                                shown.top() + shown.height() * row / Steps);
            const TLatLong at = view_.ScreenToLatLon(point);
            if (IsValidLatLong(at) && view_.IsPositionOnMap(at)) return true;
        }
    }
    return false;
}

void TMapOpener::LoadMapFor(const TLatLong& position, bool keepResolution) {
    const TCvnMapInfo* map = AutomaticChoice(position, keepResolution);
    if (!map) return;
    // Listed beforehand, since fixes keep coming while an error is shown.
    const QString file = map->FileName;
    failed_ << file;
    if (left_ && map == &left_->Record) {
        if (ReportErrors([&] { ReopenLeftChart(position); })) failed_.removeAll(file);
        return;
    }
    if (file == WorldMapPath) RememberLeftChart();
    // The world map, where no chart holds the boat, goes on at the scale on the screen of the chart that it left.
    const double across = file == WorldMapPath ? view_.GetScreenScale() : 0;
    const double scale = file == WorldMapPath ? across : PreservedScale();
    if (ReportErrors([&] {
            OpenLibraryMap(*map, position, scale);
            if (across > 0) MatchScaleAcross(across);
        })) {
        failed_.removeAll(file);
    }
}

void TMapOpener::MatchScaleAcross(double across) {
    if (view_.GetMapFileName() != WorldMapPath) return;
    // The world map's own scale holds along the meridian, and far north the scale across the screen parts from it. The
    // two go in step, so one step brings the figure across to the chart's, and a second takes up the rounding.
    for (int step = 0; step < 2; ++step) {
        const double shown = view_.GetScreenScale();
        if (shown <= 0) return;
        view_.SetVectorScale(view_.Host().GetScale() * across / shown);
    }
}

void TMapOpener::RememberLeftChart() {
    const TCvnMapInfo* open = view_.GetMapRecord();
    if (!open || open->FileName.isEmpty() || view_.GetMapFileName() == WorldMapPath) return;
    const bool raster = view_.MapKind() == TMapKind::Raster;
    left_ = TLeftChart{.Record = *open, .Zoom = raster ? view_.GetZoom() : view_.GetVectorScale()};
}

void TMapOpener::ReopenLeftChart(const TLatLong& position) {
    // Taken out first: the chart is left again, and remembered anew, only by the next world map.
    const TLeftChart chart = *std::exchange(left_, std::nullopt);
    if (chart.Record.IsVectorMap) {
        OpenLibraryMap(chart.Record, position, chart.Zoom);
        return;
    }
    OpenLibraryMap(chart.Record, position);
    view_.SetZoom(chart.Zoom);
    view_.CenterOn(position);
}

bool TMapOpener::LoadMapForFix(const TLatLong& position) {
    if (pendingAt_) {
        // The map goes to where the boat is when it opens.
        pendingAt_ = position;
        return true;
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Ticks());
    if (lastCheck_ && now - *lastCheck_ <= std::chrono::seconds(AutoloadFrequency.Get())) return false;
    lastCheck_ = now;
    if (!AutomaticChoice(position)) return false;
    pendingAt_ = position;
    QTimer::singleShot(0, this, &TMapOpener::RunPendingLoad);
    return true;
}

void TMapOpener::RunPendingLoad() {
    if (!pendingAt_ || modalWait_.IsWaiting()) return;
    modalWait_.Run([this] {
        if (pendingAt_) LoadMapFor(*std::exchange(pendingAt_, std::nullopt));
    });
}
