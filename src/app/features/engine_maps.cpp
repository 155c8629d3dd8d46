// The maps that outside engines draw: charts of the chart library, raster images of the vector-map engine, Pendrel maps
// of the Krenlow engine, the Swiss map product and the Swedish national map sets. All that the program knows of them is
// said here.

#include <QApplication>
#include <QTimer>

#include "app/features/features.h"
#include "app/features/raster_formats.h"
#include "app/maps/map_imports.h"
#include "app/ui/remembered_folder.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/message_box.h"
#include "core/ui/splash_screen.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "maplibrary/ui/selvarin_list.h"
#include "maprecord/record_loaders.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "raster/engine/map_tech_map.h"
#include "raster/krenlow/krenlow_maps.h"
#include "raster/krenlow/ui/krenlow_dialogs.h"
#include "raster/raster_readers.h"
#include "raster/swedish/swede_map.h"
#include "raster/swiss/swiss_bindings.h"
#include "raster/swiss/swiss_map.h"
#include "vector/vmi/vmi_raster_images.h"

namespace {

const TSetting<QString> EngineMapFolder{"Map", "Engine Map Folder", ""};

const QStringList EngineCharts{".cap", ".aer", ".rml", ".sph", ".hdr"};
/// ".GVG" images, and the products that an index file "IK3D.INI" or "NORM.INI" names; other ".ini" files are refused.
const QStringList RasterImages{".gvg", ".ini"};
const QStringList RasterImageMasks{"*.gvg", "IK3D.INI", "NORM.INI"};
const QStringList SwedishSets{".rik"};
const QStringList SwissDatabases{".vdb"};
constexpr char SwissFolder[] = "Swiss Map";
constexpr int LibraryRefreshInterval = 30000;

template <class Reader>
std::unique_ptr<TCvnBaseMap> MakeReader() {
    return std::make_unique<Reader>();
}

/// The record that a reader makes of its file.
template <class Reader>
std::optional<TCvnMapInfo> LoadReaderRecord(const QString& path) {
    Reader reader;
    reader.Open(path);
    if (!reader.MapInfo()) return {};
    return *reader.MapInfo();
}

std::unique_ptr<TCvnBaseMap> OpenSwissServerRecord(const TCvnMapInfo& record) {
    if (!record.SourceData.left(9).toUpper().startsWith(SwissMapPrefix)) return nullptr;
    auto reader = std::make_unique<TCvnSwissMap>();
    reader->Open(QString::fromUtf8(record.SourceData));
    return reader;
}

QString PendrelFolderName() {
    return Translate("F0306920", "Pendrel® Maps");
}

/// What the engines last said they have, so that a change of the library needs no engine to set the entries again.
struct TInstalledMaps {
    QStringList Pendrel;
    std::vector<TCvnMapInfo> Swiss;
};

/// One record a Pendrel map, in a top-level folder that is there while it holds any of them, or any map or folder
/// that the user put in it.
void RefreshPendrelFolder(TMapLibrary& library, const QStringList& maps) {
    TFolder* folder = library.FindFolder(PendrelFolderName());
    if (!folder && maps.isEmpty()) return;
    const TTreeUpdate update(library);
    if (!folder) folder = &library.FolderOfPath(PendrelFolderName());
    for (TCvnMapInfo* map : TMapLibrary::ItemsOf(*folder)) {
        if (map->IsKrenlowMap && !maps.contains(map->Name, Qt::CaseInsensitive)) library.RemoveItem(map);
    }
    for (const QString& name : maps) {
        const auto items = TMapLibrary::ItemsOf(*folder);
        if (std::ranges::any_of(items, [&](const TCvnMapInfo* map) {
                return map->IsKrenlowMap && map->Name.compare(name, Qt::CaseInsensitive) == 0;
            })) {
            continue;
        }
        auto record = std::make_shared<TCvnMapInfo>();
        record->SetKrenlowMap(true);
        record->SetName(name);
        library.Add(*folder, std::move(record));
    }
    if (folder->ItemIds().empty() && folder->Children().empty()) library.RemoveFolder(*folder);
}

/// The records of the maps of the Swiss map server.
std::vector<TCvnMapInfo> ListSwissServerMaps() {
    if (!GetAppProfile().ShowSwissMaps) return {};
    ShowSplashStatus(Translate("F0606030", "Loading Swiss Map support"));
    TSwissMap* server = TSwissMap::Instance();
    // A server that lists no maps is started again: the product's disc may have come since it started.
    if (server && server->GetMapCount() == 0) {
        const THourglass busy;
        server = TSwissMap::Restart();
    }
    if (!server) return {};
    const QString notice = Translate("Swiss02200", "Swiss map data © Federal Office of Topography (swisstopo)");
    std::vector<TCvnMapInfo> records;
    for (int i = 0; i < server->GetMapCount(); ++i) {
        const TSwissMapInfo info = server->GetMapInfo(i);
        TCvnMapInfo& record = records.emplace_back();
        record.IsVectorMap = true;
        record.Name = info.Name;
        record.SourceData = (SwissMapPrefix + info.Name).toUtf8();
        record.FileName = server->GetRequiredCdFile(i);
        record.Scale = info.Scale;
        record.InfoText = QString(SwissFolder) + "\r\n" + info.Name + "\r\n" + notice;
        record.RightsNotice = notice;
    }
    return records;
}

bool IsSwissServerRecord(const TCvnMapInfo& map) {
    return map.SourceData.left(9).toUpper().startsWith(SwissMapPrefix);
}

/// One record a map of the Swiss map server, in the folder "Swiss Map".
void RefreshSwissMaps(TMapLibrary& library, const std::vector<TCvnMapInfo>& maps) {
    TFolder* folder = library.FindFolder(SwissFolder);
    if (!folder && maps.empty()) return;
    QStringList present;
    if (folder) {
        for (const TCvnMapInfo* map : TMapLibrary::ItemsOf(*folder)) {
            if (IsSwissServerRecord(*map)) present << map->Name;
        }
    }
    QStringList wanted;
    for (const TCvnMapInfo& map : maps) wanted << map.Name;
    if (folder && present == wanted) return;
    const TTreeUpdate update(library);
    if (!folder) folder = &library.FolderOfPath(SwissFolder);
    for (TCvnMapInfo* map : TMapLibrary::ItemsOf(*folder)) {
        if (IsSwissServerRecord(*map)) library.RemoveItem(map);
    }
    for (const TCvnMapInfo& map : maps) library.Add(*folder, std::make_shared<TCvnMapInfo>(map));
}

/// The maps of the engine's folders as they are now: without a stored list those are the discs' roots, and a disc may
/// have come or gone since the engine was last told.
QStringList ListPendrelMapsNow() {
    FindPendrelFolders();
    return ListKrenlowMaps();
}

/// The products that are asked again for their maps before the generated entries are rebuilt.
enum class Rescan { None, Pendrel, All };

/// Rebuilds the generated entries from what the products said last, asking those of `rescan` again first. A failure of
/// one product leaves the others to be made.
void RefreshGeneratedEntries(TMapLibrary& library, TInstalledMaps& installed, Rescan rescan) {
    static bool refreshing = false;
    if (std::exchange(refreshing, true)) return;
    const auto done = qScopeGuard([] { refreshing = false; });
    const auto attempt = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const ECorvane&) {
            // The entries of that product wait for its next refresh.
        }
    };
    if (rescan != Rescan::None) attempt([&] { installed.Pendrel = ListPendrelMapsNow(); });
    if (rescan == Rescan::All) attempt([&] { installed.Swiss = ListSwissServerMaps(); });
    attempt([&] { RefreshPendrelFolder(library, installed.Pendrel); });
    attempt([&] { RefreshSwissMaps(library, installed.Swiss); });
}

/// Half a minute after the library window opens, in an edition whose library refreshes itself, the products are asked
/// again for their maps: once a showing, and not once the user has chosen another folder, unless that is the
/// chart-card folder.
void AddLibraryRefreshTimer(AppContext& app, TMapLibrary& library, TInstalledMaps& installed) {
    auto& window = app.Get<TCvnLibForm>();
    auto* timer = new QTimer(&window);
    timer->setObjectName("RefreshTimer");
    timer->setInterval(LibraryRefreshInterval);
    timer->setSingleShot(true);
    const auto startWhenAutomatic = [timer] {
        if (GetAppProfile().LibraryAutoRefresh) timer->start();
    };
    QObject::connect(&window, &TToolWindow::VisibilityChanged, timer, [timer, startWhenAutomatic](bool visible) {
        timer->stop();
        if (visible) startWhenAutomatic();
    });
    QObject::connect(&library, &TFolderTree::CurrentFolderChanged, timer,
                     [&window, &library, timer, startWhenAutomatic] {
                         timer->stop();
                         const TFolder* folder = library.CurrentFolder();
                         if (window.isVisible() && folder && IsSelvarinFolder(*folder)) startWhenAutomatic();
                     });
    timer->callOnTimeout(&window, [&library, &installed] { RefreshGeneratedEntries(library, installed, Rescan::All); });
}

/// Each showing of the library, in its window or in the Open Map dialog, lists the Pendrel maps installed meanwhile.
/// The Swiss server is left to the timer.
void RefreshAsTheLibraryShows(AppContext& app, TMapLibrary& library, TInstalledMaps& installed) {
    const auto refresh = [&library, &installed] { RefreshGeneratedEntries(library, installed, Rescan::Pendrel); };
    QObject::connect(&app.Get<TCvnLibForm>(), &TToolWindow::VisibilityChanged, &library, [refresh](bool visible) {
        if (visible) refresh();
    });
    QObject::connect(&app, &AppContext::MapLibraryPanelMade, &library, refresh);
}

QString MissingKrenlowText() {
    return Format(Translate("Krenlow.Missing", "The map engine %s is not installed."), QString("Dagpsmpl"));
}

void OpenKrenlowMap(AppContext& app, TCvnMap& view) {
    if (!KrenlowLibraryLoaded()) return ShowErrorBox(MissingKrenlowText());
    const QStringList maps = ListPendrelMapsNow();
    if (maps.isEmpty()) return ShowErrorBox(Translate("Krenlow.NoneFound", "No Krenlow Maps Found"));
    TSelectKrenlowDlg dialog(&app.Window, maps);
    if (!dialog.Execute()) return;
    TCvnMapInfo record;
    record.SetKrenlowMap(true);
    record.SetName(dialog.GetSelectedName());
    view.OpenMapRecord(record);
}

struct TEngineKind {
    /// The ids of its commands, as the menus name them.
    const char* OpenId;
    const char* ImportId;
    TText OpenCaption;
    TText ImportCaption;
    TText Filter;
    QStringList Extensions;
    /// Where the kind is known by whole file names too.
    QStringList Masks = {};
};

QString FilterOf(const TEngineKind& kind) {
    QStringList masks = kind.Masks;
    if (masks.isEmpty()) {
        for (const QString& extension : kind.Extensions) masks << '*' + extension;
    }
    return Translate(kind.Filter) + " (" + masks.join(' ') + ')';
}

void AddOpenAndImport(AppContext& app, TCvnMap& view, TMapLibrary& library, const TEngineKind& kind) {
    app.Commands.Add(Menu::Maps, kind.OpenId, Translate(kind.OpenCaption), [&app, &view, kind] {
        const auto file = ChooseFileToOpenFrom(
            EngineMapFolder, &app.Window, {Translate(kind.OpenCaption).remove('&').remove("..."), {FilterOf(kind)}});
        if (!file) return;
        view.OpenFile(file->Path);
    });
    app.Commands.Add(Menu::ImportMaps, kind.ImportId, Translate(kind.ImportCaption), [&app, &library, kind] {
        const QStringList files = ChooseFilesToOpenFrom(
            EngineMapFolder, &app.Window, {Translate(kind.ImportCaption).remove('&').remove("..."), {FilterOf(kind)}});
        if (files.isEmpty()) return;
        const QStringList failures =
            ImportEachFile(files, [&library](const QString& file) { library.ImportMapFile(file); });
        if (!failures.isEmpty()) ShowErrorBox(failures.join('\n'));
    });
}

}  // namespace

std::optional<TCvnMapInfo> LoadRasterImageRecord(const QString& path) {
    if (!IsRasterImageFile(path)) return {};
    return LoadEngineRecord(path);
}

void RegisterEngineFormats() {
    SetRasterImageLibrary(TRasterImageEngine::Current, VmiRasterImages);
    SetRasterImageLibrary(TRasterImageEngine::Older, Vmi2710RasterImages);
    auto& readers = RasterReaders().Files;
    readers.Add(EngineCharts, MakeReader<TMapTechMap>, Translate("Format.EngineCharts", "Chart library charts"));
    readers.Add(RasterImages, MakeReader<TMapTechMap>);
    readers.Add(SwedishSets, MakeReader<TCvnSwedeMap>, Translate("Format.Swedish", "Swedish map sets"));
    readers.Add(SwissDatabases, MakeReader<TCvnSwissMap>, Translate("Format.Swiss", "Swiss maps"));
    readers.Add({SwissMapPrefix}, MakeReader<TCvnSwissMap>);
    RasterReaders().Records.push_back(OpenEngineRecord);
    RasterReaders().Records.push_back(OpenKrenlowRecord);
    RasterReaders().Records.push_back(OpenSwissServerRecord);

    auto& loaders = RecordLoaders().Files;
    loaders.Add(EngineCharts, LoadEngineRecord);
    RecordLoaders().EngineChart = LoadEngineRecord;
    // ECW images are read by their own reader, but enter the library through the engine.
    loaders.Add({".ecw"}, LoadEngineRecord);
    loaders.Add(RasterImages, LoadRasterImageRecord);
    loaders.Add(SwedishSets, LoadReaderRecord<TCvnSwedeMap>);
    loaders.Add(SwissDatabases, LoadReaderRecord<TCvnSwissMap>);
    RecordLoaders().RestoreEngine = RestoreEngineRecord;
    RecordLoaders().LoadKrenlowMap = LoadKrenlowRecord;
}

void AddEngineMaps(AppContext& app) {
    TSwissMap::SetDisabled(QApplication::arguments().mid(1).contains("/NoSwiss", Qt::CaseInsensitive));
    RegisterEngineFormats();
    auto& view = app.Get<TCvnMap>();
    auto& library = app.Get<TMapLibrary>();
    auto& installed = app.Own<TInstalledMaps>();

    const TEngineKind kinds[] = {
        {"OpenEngineCharts", "ImportEngineCharts", TText{"Engine.Open", "Open C&hart Library Chart..."},
         TText{"Engine.Import", "Import Chart L&ibrary Charts..."},
         TText{"Format.EngineCharts", "Chart library charts"}, EngineCharts},
        {"OpenRasterImages", "ImportRasterImages", TText{"Engine.OpenRaster", "Open &Raster Map Image..."},
         TText{"Engine.ImportRaster", "Import &Raster Map Images..."},
         TText{"Format.RasterImages", "Raster map images"}, RasterImages, RasterImageMasks},
        {"OpenSwedishMaps", "ImportSwedishMaps", TText{"Swede.Open", "Open Swe&dish Map Set..."},
         TText{"Swede.Import", "Import S&wedish Map Sets..."}, TText{"Format.Swedish", "Swedish map sets"},
         SwedishSets},
        {"OpenSwissMaps", "ImportSwissMaps", TText{"Swiss.Open", "Open Swiss &Map..."},
         TText{"Swiss.Import", "Import Swiss Ma&ps..."}, TText{"Format.Swiss", "Swiss maps"}, SwissDatabases},
    };
    for (const TEngineKind& kind : kinds) AddOpenAndImport(app, view, library, kind);

    app.Commands.Add(Menu::Maps, "OpenKrenlowMap", Translate("Krenlow.Open", "Open &Pendrel® Map..."),
                     [&app, &view] { OpenKrenlowMap(app, view); });
    app.Commands.Add(Menu::ImportMaps, "KrenlowFolders", Translate("F0306900", "Pendrel® Map Directories") + "...",
                     [&app, &library, &installed] {
                         if (!KrenlowLibraryLoaded()) return ShowErrorBox(MissingKrenlowText());
                         TKrenlowDirsDlg dialog(&app.Window);
                         if (dialog.Execute()) RefreshGeneratedEntries(library, installed, Rescan::All);
                     });

    // A load of the library file brings no generated entries back, since they are never stored.
    QObject::connect(&library, &TMapLibrary::OnLibraryChanged, &app.Window,
                     [&library, &installed] { RefreshGeneratedEntries(library, installed, Rescan::None); });
    app.On(&AppContext::Started, [&library, &installed] { RefreshGeneratedEntries(library, installed, Rescan::All); });
    app.On(&AppContext::VolumesChanged, [&library, &installed] {
        // Without a stored list the engine's folders are the discs' roots, which come and go with the discs. The Swiss
        // server is asked at the start and by the library window's own refresh, not here.
        RefreshGeneratedEntries(library, installed, Rescan::Pendrel);
    });
    AddLibraryRefreshTimer(app, library, installed);
    RefreshAsTheLibraryShows(app, library, installed);
}
