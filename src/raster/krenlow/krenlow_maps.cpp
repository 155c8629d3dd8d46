/*
 * Finds, describes and draws the Pendrel maps through the outside engine, which is bound on first
 * use and then shared by the whole process. `FindEngine` binds it and tells it the stored folders;
 * the folder functions keep that list and the engine in step. A record is filled by opening its
 * map for a moment, while `TKrenlowMap` holds a handle of its own from `OpenFile` to `CloseFile`.
 * The public functions that call the engine take `EngineLock` first, and the helpers in the
 * unnamed namespace rely on their caller holding it.
 */
#include "raster/krenlow/krenlow_maps.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

#include "core/translate.h"
#include "geodesy/projections/projection.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/stored_text.h"
#include "platform/volumes.h"
#include "raster/component_pixels.h"
#include "raster/krenlow/krenlow_api.h"

namespace {

constexpr int AllGroups = 0;
constexpr int ShowMode = 15;
constexpr int GeoDate = 2;
constexpr int EngineMode = 256;
// Reference points along each side of a map, so a record gets at most 10 x 10 = 100 of them.
constexpr int ReferenceGrid = 10;
/// The resolution comes in centimetres a map millimetre.
constexpr double ResolutionDivisor = 100000;
constexpr char ComponentName[] = "Dagpsmpl";

// The entry points that are needed after start-up, together with the folder list. `Folders` has to
// mirror what the engine has included, because `ApplyFolders`, `IncludeAll` and `ExcludeAll` work
// out their calls from it.
struct TKrenlowEngine {
    decltype(&MapMLIncludeVolume) IncludeVolume = nullptr;
    decltype(&MapMLExcludeVolume) ExcludeVolume = nullptr;
    decltype(&MapMLCheckDrives) CheckDrives = nullptr;
    decltype(&MapMLGetMapCount) GetMapCount = nullptr;
    decltype(&MapMLGrpAvail) GrpAvail = nullptr;
    decltype(&MapMLOpen) Open = nullptr;
    decltype(&MapGetError) GetError = nullptr;
    decltype(&MapClose) Close = nullptr;
    decltype(&MapSetGeoDate) SetGeoDate = nullptr;
    decltype(&MapGetMapInfo) GetMapInfo = nullptr;
    decltype(&MapShowInit) ShowInit = nullptr;
    decltype(&MapShow) Show = nullptr;
    decltype(&MapCoordDateTrans) CoordDateTrans = nullptr;
    decltype(&MapGetScale) GetScale = nullptr;
    decltype(&MapGetResolution) GetResolution = nullptr;
    /// The folders that the engine has been told of, as the user spelt them.
    QStringList Folders;
};

TKrenlowEngine BindEngine() {
    TComponentLibrary library(ComponentName);
    TKrenlowEngine engine;
    decltype(&MapInit) init = nullptr;
    decltype(&MapSetMode) setMode = nullptr;
    decltype(&MapAdmInit) admInit = nullptr;
    decltype(&MapAdmActualize) admActualize = nullptr;
    library.Bind(init, "MapInit");
    library.Bind(setMode, "MapSetMode");
    library.Bind(admInit, "MapAdmInit");
    library.Bind(admActualize, "MapAdmActualize");
    library.Bind(engine.IncludeVolume, "MapMLIncludeVolume");
    library.Bind(engine.ExcludeVolume, "MapMLExcludeVolume");
    library.Bind(engine.CheckDrives, "MapMLCheckDrives");
    library.Bind(engine.GetMapCount, "MapMLGetMapCount");
    library.Bind(engine.GrpAvail, "MapMLGrpAvail");
    library.Bind(engine.Open, "MapMLOpen");
    library.Bind(engine.GetError, "MapGetError");
    library.Bind(engine.Close, "MapClose");
    library.Bind(engine.SetGeoDate, "MapSetGeoDate");
    library.Bind(engine.GetMapInfo, "MapGetMapInfo");
    library.Bind(engine.ShowInit, "MapShowInit");
    library.Bind(engine.Show, "MapShow");
    library.Bind(engine.CoordDateTrans, "MapCoordDateTrans");
    library.Bind(engine.GetScale, "MapGetScale");
    library.Bind(engine.GetResolution, "MapGetResolution");
    // The set-up calls come after the last `Bind`, so an exception from a missing entry point
    // leaves the engine uninitialised. Their four pointers stay local because nothing calls them
    // again.
    init(0);
    setMode(AllGroups, EngineMode);
    admInit(0);
    admActualize(AllGroups);
    return engine;
}

// Declared ahead because `FindEngine` applies the stored folders as soon as it has bound the
// engine.
void ApplyFolders(TKrenlowEngine& engine, const QStringList& wanted);

TVolumeSource& PendrelVolumes() {
    static TVolumeSource volumes = MountedVolumes;
    return volumes;
}

// Guards the engine, its folder list and the volume source. It is recursive because
// `TKrenlowMap::OpenFile` calls `LoadKrenlowRecord`, which locks again on the same thread; a plain
// mutex would hang there.
std::recursive_mutex& EngineLock() {
    static std::recursive_mutex lock;
    return lock;
}

/// Null when the engine is not there; it is tried again until it is, since it may be installed while the program
/// runs.
TKrenlowEngine* FindEngine() {
    static std::optional<TKrenlowEngine> engine;
    if (!engine && TComponentLibrary::IsAvailable(ComponentName)) {
        try {
            engine.emplace(BindEngine());
            ApplyFolders(*engine, StoredPendrelFolders(PendrelVolumes()));
        } catch (const EMissingComponent&) {
            // Drops an engine that was bound before the exception came, so that the next call
            // starts afresh and does not find one without its folders.
            engine.reset();
        }
    }
    return engine ? &*engine : nullptr;
}

// For callers that cannot go on without the engine. Those that can answer "no maps" use
// `FindEngine` and test for null.
TKrenlowEngine& RequireEngine() {
    if (TKrenlowEngine* engine = FindEngine()) return *engine;
    throw EMissingComponent(
        Format(Translate("Krenlow.Missing", "The map engine %s is not installed."), QString(ComponentName)));
}

// The result is a temporary: its `constData()` holds until the end of the full expression, which
// is long enough for an engine call but not for a stored pointer.
QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

void IncludeAll(TKrenlowEngine& engine) {
    for (const QString& folder : engine.Folders) engine.IncludeVolume(AllGroups, Utf8(folder).constData());
}

void ExcludeAll(TKrenlowEngine& engine) {
    for (const QString& folder : engine.Folders) engine.ExcludeVolume(AllGroups, Utf8(folder).constData());
}

// The drives are checked first, so that the count follows the volumes included or excluded just
// before. It stays 0 if the engine writes nothing.
int CountMaps(TKrenlowEngine& engine) {
    std::int32_t count = 0;
    engine.CheckDrives(AllGroups);
    engine.GetMapCount(AllGroups, &count);
    return count;
}

// Sends the engine just the differences, comparing without regard to case. With A and B included
// and "b" and C wanted, A is excluded, C is included and B is left alone.
void ApplyFolders(TKrenlowEngine& engine, const QStringList& wanted) {
    for (const QString& folder : engine.Folders) {
        if (!wanted.contains(folder, Qt::CaseInsensitive)) engine.ExcludeVolume(AllGroups, Utf8(folder).constData());
    }
    for (const QString& folder : wanted) {
        if (!engine.Folders.contains(folder, Qt::CaseInsensitive)) {
            engine.IncludeVolume(AllGroups, Utf8(folder).constData());
        }
    }
    engine.Folders = wanted;
}

Settings FolderSettings() {
    return AppSettings("Pendrel").Sub("Directories");
}

/// "Print" of "[Copyright]" in the product's "CDInfo/produkt.ini", two folders above a file of the map.
QString ReadProductCopyright(const QString& mapFile) {
    const QString folder = FolderOf(mapFile);
    // The engine may name a map without its folder.
    if (folder.isEmpty()) return {};
    // `FolderOf` leaves a trailing separator, which must go before the next step up:
    // "D:/Maps/x.mpr" gives "D:/Maps/", then "D:/Maps", then "D:/", and the file looked for is
    // "D:/CDInfo/produkt.ini".
    const QString product = FolderOf(folder.chopped(1));
    const auto ini = FindPath(product + "CDInfo/produkt.ini");
    if (!ini) return {};
    return IniValue(DecodeTextFile(ReadWholeFile(*ini)), u"Copyright", u"Print").value_or(QString());
}

std::optional<KrMapInfo> MapInfoOf(TKrenlowEngine& engine, const QString& name) {
    KrMapInfo info{};
    if (!engine.GetMapInfo(AllGroups, Utf8(name).constData(), &info)) return {};
    return info;
}

// Reads a fixed-size field of `KrMapInfo`. The length is bounded by `size`, so a field filled to
// its last byte, with no closing zero, is not read past its end.
QString Text(const char* field, std::size_t size) {
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

// Converts one point on an open map; X is longitude or pixel x, Y is latitude or pixel y. Gives
// nothing when the engine reports failure, and `out` is then not used.
std::optional<TDoublePoint> Transform(TKrenlowEngine& engine, std::int32_t handle, int from, int to,
                                      const TDoublePoint& point) {
    const double in[2] = {point.X, point.Y};
    double out[2] = {};
    if (!engine.CoordDateTrans(handle, from, in, 0, to, out)) return {};
    return TDoublePoint{out[0], out[1]};
}

/// The file of the record: the one the engine names where it is, else beside one of its paths, else an ".MPR".
QString RecordFile(const KrMapInfo& info) {
    const QString name = Text(info.FileName, sizeof info.FileName);
    for (const QString& candidate : {name, FolderOf(Text(info.SecondPath, sizeof info.SecondPath)) + name,
                                     FolderOf(Text(info.FirstPath, sizeof info.FirstPath)) + name}) {
        // The bare name is tried as it stands first, so a relative one is looked for in the
        // working directory.
        if (!candidate.isEmpty() && QFile::exists(candidate)) return candidate;
    }
    return name + ".MPR";
}

}  // namespace

// Asking can itself bind the engine and apply the stored folders, as `FindEngine` does both on
// first success.
bool KrenlowLibraryLoaded() {
    const std::lock_guard lock(EngineLock());
    return FindEngine() != nullptr;
}

QStringList PendrelDiscRoots(const TVolumeSource& volumes) {
    return DiscRoots(volumes());
}

QStringList StoredPendrelFolders(const TVolumeSource& volumes) {
    const Settings settings = FolderSettings();
    const int count = settings.ReadInt("Count", -1);
    // No stored count means that the user has never chosen folders, so the disc roots serve. A
    // stored 0 is a choice too and gives an empty list.
    if (count < 0) return PendrelDiscRoots(volumes);
    QStringList folders;
    for (int i = 0; i < count; ++i) {
        const QString folder = settings.ReadString(QString::number(i));
        if (!folder.isEmpty()) folders << folder;
    }
    return folders;
}

void StorePendrelFolders(const QStringList& folders) {
    const Settings settings = FolderSettings();
    const int old = settings.ReadInt("Count", 0);
    // Removes the entries beyond the new end: going from five folders to three deletes "3" and
    // "4", and "0" to "2" are overwritten below.
    for (int i = folders.size(); i < old; ++i) settings.DeleteValue(QString::number(i));
    settings.WriteInt("Count", static_cast<int>(folders.size()));
    for (int i = 0; i < folders.size(); ++i) settings.WriteString(QString::number(i), folders[i]);
    FindPendrelFolders();
}

// Brings a bound engine into line with the stored folders. Without an engine nothing is lost,
// since binding it later reads the same settings.
void FindPendrelFolders() {
    const std::lock_guard lock(EngineLock());
    TKrenlowEngine* engine = FindEngine();
    if (!engine) return;
    ApplyFolders(*engine, StoredPendrelFolders(PendrelVolumes()));
}

// Does not touch the engine's folders by itself. A source set after the engine was bound takes
// effect at the next `FindPendrelFolders`, and then only while no folder list is stored.
void SetPendrelVolumeSource(TVolumeSource volumes) {
    const std::lock_guard lock(EngineLock());
    PendrelVolumes() = std::move(volumes);
}

QStringList ListKrenlowMaps() {
    const std::lock_guard lock(EngineLock());
    TKrenlowEngine* engine = FindEngine();
    if (!engine) return {};
    // Taking the folders out, checking the drives and putting the folders back makes the engine
    // look at them anew, so that the list reflects what is there now.
    ExcludeAll(*engine);
    engine->CheckDrives(AllGroups);
    IncludeAll(*engine);
    const int count = CountMaps(*engine);
    const char* names = engine->GrpAvail(AllGroups, "ALL", 0, 0, 0);
    QStringList maps;
    // The names lie end to end, each closed by a zero: for "A" and "BC" the pointer moves on by 2,
    // then by 3. They belong to the engine until its next call, so each is copied here and no
    // engine call may come inside the loop.
    for (int i = 0; names && i < count; ++i) {
        const QString name = QString::fromUtf8(names);
        names += std::strlen(names) + 1;
        if (!name.isEmpty()) maps << name;
    }
    return maps;
}

// Tests one folder by making it the engine's sole included volume for a moment and counting the
// maps. `engine->Folders` is not changed, which is what lets the guard put the usual folders back.
bool FolderHasPendrelMaps(const QString& folder) {
    if (folder.isEmpty()) return false;
    const std::lock_guard lock(EngineLock());
    TKrenlowEngine* engine = FindEngine();
    if (!engine) return false;
    ExcludeAll(*engine);
    engine->CheckDrives(AllGroups);
    const auto restore = qScopeGuard([&] {
        // The tested folder goes out before the usual ones come back in. If it is one of them,
        // `IncludeAll` includes it again; in the other order it would end up excluded.
        engine->ExcludeVolume(AllGroups, Utf8(folder).constData());
        IncludeAll(*engine);
        engine->CheckDrives(AllGroups);
    });
    engine->IncludeVolume(AllGroups, Utf8(folder).constData());
    return CountMaps(*engine) > 0;
}

// Fills the record from the engine by `record.Name`. It works on a copy that replaces the record
// at the end, so without an engine, a map or its information the record stays as it was.
// `OpenFile` tells success by the reference points.
void LoadKrenlowRecord(TCvnMapInfo& record) {
    const std::lock_guard lock(EngineLock());
    TKrenlowEngine* engine = FindEngine();
    if (!engine) return;
    const std::int32_t handle = engine->Open(AllGroups, Utf8(record.Name).constData(), 100, 100, 3, 0);
    if (!handle) return;
    const auto close = qScopeGuard([&] { engine->Close(handle); });
    engine->SetGeoDate(handle, GeoDate);
    const auto info = MapInfoOf(*engine, record.Name);
    if (!info) return;

    TCvnMapInfo loaded = record;
    loaded.RightsNotice = Translate("Krenlow.Notice", "Map drawn by the Krenlow map engine");
    loaded.FileName = RecordFile(*info);
    loaded.SetProjection(TProjection(ProjectionType::EquidistantCylindrical));
    loaded.Calibration = {};
    loaded.RefPoints.clear();
    const int width = info->Right - info->Left;
    const int height = info->Bottom - info->Top;
    for (int row = 0; row < ReferenceGrid; ++row) {
        for (int column = 0; column < ReferenceGrid; ++column) {
            // Spreads the points from the first pixel to the last: with a width of 1000, columns
            // 0, 1 and 9 give x = 0, 111 and 999. Multiplying before dividing keeps the integer
            // division from piling up error.
            const int x = column * (width - 1) / (ReferenceGrid - 1);
            const int y = row * (height - 1) / (ReferenceGrid - 1);
            const auto geo = Transform(*engine, handle, KrMapPixel, KrGeographic, {double(x), double(y)});
            // Points the engine cannot convert are left out. The order changes here: the engine
            // gives longitude as X, while a reference point takes latitude first.
            if (geo) loaded.RefPoints.push_back({geo->Y, geo->X, x, y});
        }
    }
    loaded.CalibrateFromRefPoints();
    loaded.BorderPolygon.clear();
    // The engine lists the south-west corner before the south-east. Taking 3 before 2 walks round
    // the map's edge; in the listed order the border would cross itself.
    for (const int corner : {0, 1, 3, 2}) {
        const TDoublePoint geo{info->Corners[corner][0], info->Corners[corner][1]};
        const auto pixel = Transform(*engine, handle, KrGeographic, KrMapPixel, geo);
        if (!pixel) continue;
        loaded.BorderPolygon.push_back(
            {geo.Y, geo.X, static_cast<int>(std::lround(pixel->X)), static_cast<int>(std::lround(pixel->Y))});
    }
    loaded.Scale = engine->GetScale(handle);
    double resolution = 0;
    if (engine->GetResolution(handle, 2, &resolution))
        loaded.MetresPerPixel = loaded.Scale * resolution / ResolutionDivisor;
    record = std::move(loaded);
}

TKrenlowMap::~TKrenlowMap() {
    // Closed here because, once this destructor has ended, a virtual call from the base class no
    // longer reaches this class's `CloseFile`, and the engine's handle would stay open.
    Close();
}

TRasterLayout TKrenlowMap::OpenFile(const QString& name) {
    const std::lock_guard lock(EngineLock());
    TKrenlowEngine& engine = RequireEngine();
    handle_ = engine.Open(AllGroups, Utf8(name).constData(), 100, 100, 3, 0);
    if (!handle_) throw EKrenlow("MapMLOpen: " + QString::number(engine.GetError()));
    engine.SetGeoDate(handle_, GeoDate);
    TRasterLayout layout;
    if (const auto info = MapInfoOf(engine, name)) {
        layout.Size = {info->Right - info->Left, info->Bottom - info->Top};
        referenced_ = true;
        const QString path = Text(info->Path, sizeof info->Path);
        copyright_ = ReadProductCopyright(path);
        // Kept for the check in `DecodeRect`. A relative path would be tested against the working
        // directory and could make a readable map look gone, so `file_` then stays empty and the
        // check is skipped.
        if (QDir::isAbsolutePath(path)) file_ = path;
    }
    TCvnMapInfo record;
    record.IsKrenlowMap = true;
    record.Name = name;
    // Opens the map a second time under a handle of its own and closes that one again; `handle_`
    // is not affected.
    LoadKrenlowRecord(record);
    if (!record.RefPoints.empty()) SetMapInfo(record);
    return layout;
}

void TKrenlowMap::CloseFile() {
    const std::lock_guard lock(EngineLock());
    // The handle is tested first, so closing a map that never opened does not ask for the engine
    // and cannot throw for its absence.
    if (handle_) RequireEngine().Close(handle_);
    handle_ = 0;
    referenced_ = false;
    copyright_.clear();
    file_.clear();
}

std::int32_t TKrenlowMap::RequireMap() const {
    if (!handle_) throw EKrenlow("No map loaded");
    return handle_;
}

// The lock is held until the drawing is complete, as `MapShow` may need several calls for one area
// and another thread's engine calls must not come between them.
void TKrenlowMap::DecodeRect(const QRect& rect, QImage& target) {
    const std::lock_guard lock(EngineLock());
    TKrenlowEngine& engine = RequireEngine();
    const std::int32_t handle = RequireMap();
    // The engine keeps a map open after its disc has gone and would draw from what it has left of it.
    if (!file_.isEmpty() && !QFileInfo::exists(file_)) {
        throw EKrenlow(Format(
            Translate("Krenlow.Gone", "The map %s can no longer be read: its disc or folder is gone."), FileName()));
    }
    engine.ShowInit(handle);
    // The engine writes `rect.width()` x `rect.height()` pixels without gaps, so `target` must
    // have the size of `rect` and 32-bit pixels.
    auto* pixels = reinterpret_cast<std::uint32_t*>(target.bits());
    while (engine.Show(handle, pixels, rect.width(), rect.height(), ShowMode, rect.left(), rect.top()) == KrShowAgain) {
    }
    // The engine leaves the top byte of each pixel 0, which would count as fully transparent in an
    // image with alpha.
    MakeOpaque(target);
}

TDoublePoint TKrenlowMap::LatLonToPixel(const TLatLong& location) const {
    const std::lock_guard lock(EngineLock());
    const auto pixel =
        Transform(RequireEngine(), RequireMap(), KrGeographic, KrMapPixel, {location.Longitude, location.Latitude});
    if (!pixel) throw EKrenlow("No map loaded");
    return *pixel;
}

TLatLong TKrenlowMap::PixelToLatLon(const TDoublePoint& pixel) const {
    const std::lock_guard lock(EngineLock());
    const auto geo = Transform(RequireEngine(), RequireMap(), KrMapPixel, KrGeographic, pixel);
    if (!geo) throw EKrenlow("No map loaded");
    return {geo->Y, geo->X};
}

std::unique_ptr<TCvnBaseMap> OpenKrenlowRecord(const TCvnMapInfo& record) {
    if (!record.IsKrenlowMap) return nullptr;
    auto reader = std::make_unique<TKrenlowMap>();
    // The engine knows its maps by name, so the record's name is passed here and not its file
    // name.
    reader->Open(record.Name);
    return reader;
}
