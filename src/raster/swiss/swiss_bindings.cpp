/*
 * Loads a map server and a tile database at run time and wraps their C entry points, with a lock
 * of its own around the calls into each. StartServer fills one process-wide table of server
 * functions, and the instance that filled it clears it again when destroyed. The server has one
 * map open at a time: OpenMap keeps that map's data and numbers the opening, and drawing and
 * conversion work on it. The database side is counted: LoadChv3 has to succeed before files can be
 * opened, Chv3Open gives indices into a shared table of open files, and the last UnloadChv3 clears
 * it.
 */
#include "raster/swiss/swiss_bindings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <filesystem>
#include <mutex>

#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/shared_grids.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "raster/swiss/swiss_api.h"

namespace {

constexpr int NameSize = 256;
constexpr int CdFileSize = 1024;
constexpr int Quality = 100;
constexpr double MetresPerInch = 0.0254;
/// Tiles grow as large as the database makes them, up to this.
constexpr int LargestTile = 64 << 20;
const QString ServerName = "mpPixSrv";
/// Where the product says it is installed, machine-wide.
constexpr char ProductKey[] = R"(Software\AXS Technologies\Swiss Map)";
/// The program brings a newer server for the product than some of its discs install, in this folder of its own.
constexpr char ServerCopyFolder[] = "Swissmap/";

// The entry points of the bound server. The header's declarations serve only as types here, so the
// pointers follow its signatures without linking to the library. A null GetMapCount means that no
// server is bound.
struct TServer {
    decltype(&::GetMapCount) GetMapCount = nullptr;
    decltype(&::GetMapInfo) GetMapInfo = nullptr;
    decltype(&::IsMapOnCD) IsMapOnCd = nullptr;
    decltype(&::GetMapCDFileToRequire) GetCdFile = nullptr;
    decltype(&::OpenMap) OpenMap = nullptr;
    decltype(&::GetData) GetData = nullptr;
    decltype(&::CloseMap) CloseMap = nullptr;
    decltype(&::KillServer) KillServer = nullptr;
    decltype(&::GetMPLastError) LastError = nullptr;
};

// Read when the server is looked for and when an instance is made, so setting it does not stop an
// instance that exists already.
bool Disabled = false;

TServer& Server() {
    static TServer server;
    return server;
}

// Recursive, because OpenMap holds it while calling CloseMap and GetMapInfo, which take it again.
std::recursive_mutex& ServerLock() {
    static std::recursive_mutex lock;
    return lock;
}

// One slot in the table of open databases. A UseCount of 0 marks it free for a later Chv3Open; the
// slot itself stays, so that the indices held for other files do not move.
struct TOpenFile {
    QString FileName;
    int UseCount = 0;
    std::int32_t Handle = 0;
};

// LoadCount becomes 1 only after every entry point is bound, so a positive count means that all
// the pointers are set.
struct TChv3 {
    int LoadCount = 0;
    decltype(&::Init) Init = nullptr;
    decltype(&::ShutDown) ShutDown = nullptr;
    decltype(&::Open) Open = nullptr;
    decltype(&::Close) Close = nullptr;
    decltype(&::GetProfile) GetProfile = nullptr;
    decltype(&::GetTile) GetTile = nullptr;
    std::vector<TOpenFile> Files;
};

std::recursive_mutex& Chv3Lock() {
    static std::recursive_mutex lock;
    return lock;
}

TChv3& Chv3() {
    static TChv3 library;
    return library;
}

// The caller holds Chv3Lock for as long as it uses the reference, since UnloadChv3 clears this
// same object.
TChv3& RequireChv3() {
    if (Chv3().LoadCount <= 0) throw ECHV3("The library has not been loaded.");
    return Chv3();
}

// Null for an index outside the table, including the -1 of a failed Chv3Open. A slot that is found
// may still be free, so callers check its UseCount as well.
TOpenFile* FileAt(int index) {
    TChv3& library = RequireChv3();
    return index >= 0 && index < static_cast<int>(library.Files.size()) ? &library.Files[index] : nullptr;
}

/// The product's folder, with a trailing slash; empty when it names none.
QString ProductFolder() {
    const QString folder = Settings(ProductKey, SettingsScope::Machine).ReadString("apppath");
    return folder.isEmpty() ? folder : WithTrailingSlash(folder);
}

/// Moves the program's copy of the server into the product's folder, over the one there.
void UpdateServer(const QString& productFolder) {
    if (productFolder.isEmpty() || !QFileInfo(productFolder).isDir()) return;
    // One call handles only the first name whose copy is found. A copy that was moved is gone from
    // the program's folder, so later calls do not move it again.
    for (const QString& file : {"lib" + ServerName + ".so", ServerName + ".so"}) {
        const auto copy = FindPath(GetLibFolder() + ServerCopyFolder + file);
        if (!copy) continue;
        const QString target = productFolder + file;
        // With an error code, rename reports a failure instead of throwing. QFile::copy does not
        // write over an existing file, so the old target has to go before the second attempt.
        std::error_code failed;
        std::filesystem::rename(QFile::encodeName(*copy).toStdString(), QFile::encodeName(target).toStdString(),
                                failed);
        // Across volumes the copy is written anew, and only then given up.
        if (failed && (!QFile::exists(target) || QFile::remove(target)) && QFile::copy(*copy, target)) {
            QFile::remove(*copy);
        }
        return;
    }
}

}  // namespace

// More than a query: it may move the program's copy and adds the product's folder to the search.
// StartServer therefore calls it before loading the library by name.
bool IsSwissServerInstalled() {
    if (Disabled) return false;
    const QString product = ProductFolder();
    UpdateServer(product);
    // The product's own folder is searched before the program's library folder and the system's.
    if (!product.isEmpty() && QFileInfo(product).isDir()) AddComponentFolder(product);
    return TComponentLibrary::IsAvailable(ServerName);
}

// Finds out by trying to load the library. A server that loads and one that is not there both give
// an empty text, so the text alone does not prove that the server can be used.
QString SwissServerLoadFailure() {
    try {
        TComponentLibrary server(ServerName);
    } catch (const EComponentNotLoaded& refused) {
        return FileNameOf(refused.Path) + ": " + refused.Reason;
    } catch (const EMissingComponent&) {
    }
    return {};
}

// When StartServer throws, no object comes to be. failedToStart_ thus stands for one case: the
// library was bound, but InitServer gave 0.
TSwissMap::TSwissMap() {
    if (Disabled) throw ECvnSwiss(SwitchedOffText());
    if (const QString report = StartServer(); !report.isEmpty()) {
        failedToStart_ = true;
        // Shown once the server is free, as the box lets the interface go on.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) ShowErrorBox(report);
    }
}

QString TSwissMap::StartServer() {
    const std::lock_guard lock(ServerLock());
    TServer& server = Server();
    // Another instance has bound the server. started_ stays false here, so this instance's
    // destructor leaves the server running.
    if (server.GetMapCount) return {};
    if (!IsSwissServerInstalled()) {
        if (const QString failure = SwissServerLoadFailure(); !failure.isEmpty()) throw ECvnSwiss(failure);
        throw EMissingComponent(
            Format(Translate("Swiss.ServerMissing", "The Swiss map server %s is not installed."), ServerName));
    }
    TComponentLibrary library(ServerName);
    decltype(&::InitServer) init = nullptr;
    // Filled apart from the shared table, so that a missing entry point, which makes Bind throw,
    // leaves the table as it was and the server still counted as unbound.
    TServer bound;
    library.Bind(init, "InitServer");
    library.Bind(bound.GetMapCount, "GetMapCount");
    library.Bind(bound.GetMapInfo, "GetMapInfo");
    library.BindOptional(bound.IsMapOnCd, "IsMapOnCD");
    library.Bind(bound.GetCdFile, "GetMapCDFileToRequire");
    library.Bind(bound.OpenMap, "OpenMap");
    library.Bind(bound.GetData, "GetData");
    library.Bind(bound.CloseMap, "CloseMap");
    library.Bind(bound.KillServer, "KillServer");
    library.Bind(bound.LastError, "GetMPLastError");
    server = bound;
    started_ = true;
    // A server that did not start is reported, and stays bound all the same: what it lists is what it can show.
    if (init(0, 0, 0)) return {};
    return "SwissMap_InitServer: " + QString::number(bound.LastError());
}

// The map is closed first, while the bindings are still there. Clearing the table afterwards makes
// GetMapCount null again, which is what lets the next StartServer bind and start anew.
TSwissMap::~TSwissMap() {
    CloseMap();
    if (!started_) return;
    const std::lock_guard lock(ServerLock());
    if (Server().KillServer) Server().KillServer();
    Server() = {};
}

namespace {

std::unique_ptr<TSwissMap>& RunInstance() {
    // The bindings and their lock are made before the instance, so that they are destroyed after it at the end of the
    // process, when the instance still stops the server through them.
    Server();
    ServerLock();
    static std::unique_ptr<TSwissMap> instance;
    return instance;
}

}  // namespace

TSwissMap* TSwissMap::Instance() {
    std::unique_ptr<TSwissMap>& instance = RunInstance();
    // The failure last shown: the server is tried again at each change of the discs, but its box comes once.
    static QString reported;
    // A server that is there but does not load is named with the system's reason, once; one that is not there is
    // no error, as most users have none.
    if (!instance && (IsSwissServerInstalled() || !SwissServerLoadFailure().isEmpty())) {
        // A failed attempt leaves the instance null, so the next call tries again. Success clears
        // the remembered message, and the same failure would then be shown afresh after a later
        // restart.
        try {
            instance = std::make_unique<TSwissMap>();
            reported.clear();
        } catch (const ECorvane& error) {
            const bool onInterface = QThread::currentThread() == QCoreApplication::instance()->thread();
            // The exchange stores the new message and gives the old one, so a box comes only when
            // they differ. Off the interface thread it is not reached, and the message is left for
            // a later call there to report.
            if (onInterface && std::exchange(reported, error.Message()) != error.Message()) {
                ShowErrorBox(error.Message());
            }
        }
    }
    return instance.get();
}

TSwissMap* TSwissMap::Restart() {
    std::unique_ptr<TSwissMap>& instance = RunInstance();
    // A server that did not start was reported already, and is kept as it is.
    if (instance && (instance->active_ >= 0 || instance->failedToStart_)) return instance.get();
    // The old instance must be gone before Instance() is called, which makes a new one only when
    // there is none.
    instance.reset();
    return Instance();
}

void TSwissMap::SetDisabled(bool disabled) {
    Disabled = disabled;
}

bool TSwissMap::IsDisabled() {
    return Disabled;
}

QString TSwissMap::SwitchedOffText() {
    return "/NoSwiss command line option specified";
}

int TSwissMap::GetMapCount() const {
    const std::lock_guard lock(ServerLock());
    if (!Server().GetMapCount) throw ECvnSwiss("mpPixSrv.dll: GetMapCount function not found.");
    return Server().GetMapCount();
}

TSwissMapInfo TSwissMap::GetMapInfo(int index) const {
    const std::lock_guard lock(ServerLock());
    char name[NameSize] = {};
    TSwissMapInfo info;
    if (!Server().GetMapInfo(index, NameSize, name, &info.Width, &info.Height, &info.Scale, &info.Left, &info.Top,
                             &info.Dpi)) {
        throw ECvnSwiss("mpPixSrv.dll:GetMapInfo: " + QString::number(Server().LastError()));
    }
    // The length is bounded by the buffer, so a name that fills all 256 bytes without a closing
    // zero is still read within it.
    info.Name = QString::fromUtf8(name, static_cast<qsizetype>(strnlen(name, NameSize)));
    // The size of one dot on paper times the scale: 254 dpi at 1:25000 gives 0.0254 / 254 * 25000
    // = 2.5 metres. Without a positive resolution the result is 0 instead of a division by zero.
    info.MetresPerPixel = info.Dpi > 0 ? MetresPerInch / info.Dpi * info.Scale : 0;
    return info;
}

QString TSwissMap::GetRequiredCdFile(int index) const {
    const std::lock_guard lock(ServerLock());
    char file[CdFileSize] = {};
    if (!Server().GetCdFile(index, CdFileSize, file)) return {};
    return QString::fromUtf8(file, static_cast<qsizetype>(strnlen(file, CdFileSize)));
}

// The map open before is closed even if the new one then fails to open, so after a throw no map is
// active.
int TSwissMap::OpenMap(int index) {
    const std::lock_guard lock(ServerLock());
    CloseMap();
    if (index < 0) return 0;
    if (!Server().OpenMap(index)) {
        throw ECvnSwiss("mpPixSrv.dll:OpenMap: " + QString::number(Server().LastError()));
    }
    info_ = GetMapInfo(index);
    active_ = index;
    // Counting starts at 1, so the 0 given for a negative index never stands for an opening.
    return ++opening_;
}

void TSwissMap::CloseMapOpened(int opening) {
    const std::lock_guard lock(ServerLock());
    // If one reader's opening was 1 and another has since made opening 2, a call with 1 does
    // nothing and the second reader's map stays open.
    if (opening == opening_) CloseMap();
}

void TSwissMap::CloseMap() {
    const std::lock_guard lock(ServerLock());
    if (active_ < 0) return;
    Server().CloseMap(active_);
    active_ = -1;
    info_ = {};
}

// The reference is to the member that OpenMap and CloseMap overwrite. A caller that needs the
// values for longer takes a copy.
const TSwissMapInfo& TSwissMap::ActiveMap() const {
    if (active_ < 0) throw ECvnSwiss("No Active Map Selected.");
    return info_;
}

// The result has the size of the part inside the map, which may be smaller than `rect`. The lock
// is held until the pixels are copied, because the server's buffer lasts only until its next call.
QImage TSwissMap::Draw(const QRect& rect) const {
    const std::lock_guard lock(ServerLock());
    const TSwissMapInfo& map = ActiveMap();
    // The server is asked only for the part inside the map.
    const QRect inside = rect & QRect(0, 0, map.Width, map.Height);
    if (inside.isEmpty()) return {};
    const std::uint8_t* data = Server().GetData(inside.left(), inside.top(), inside.width(), inside.height(), Quality);
    if (!data) return {};
    QImage image(inside.size(), QImage::Format_RGB32);
    for (int y = 0; y < inside.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Rows follow each other without padding: at a width of 100, row 2 starts at byte 600. The
        // product is formed in qsizetype, so that it does not overflow an int in a large area.
        const std::uint8_t* from = data + qsizetype{y} * inside.width() * 3;
        for (int x = 0; x < inside.width(); ++x, from += 3) line[x] = qRgb(from[2], from[1], from[0]);
    }
    return image;
}

TDoublePoint TSwissMap::LatLonToPixel(const TLatLong& location) const {
    const TSwissMapInfo& map = ActiveMap();
    const TDoublePoint grid = SwissGridProjection().Wgs84ToXY(location);
    // Northings grow upwards and pixel rows downwards, hence the swapped difference. With the
    // corner at 600000, 200000 and 2.5 metres a pixel, the grid point 600250, 199500 falls on
    // pixel 100, 200.
    return {(grid.X - map.Left) / map.MetresPerPixel, (map.Top - grid.Y) / map.MetresPerPixel};
}

TLatLong TSwissMap::PixelToLatLon(const TDoublePoint& pixel) const {
    const TSwissMapInfo& map = ActiveMap();
    return SwissGridProjection().XYToWgs84(
        {pixel.X * map.MetresPerPixel + map.Left, map.Top - pixel.Y * map.MetresPerPixel});
}

bool LoadChv3(const QString& path) {
    const std::lock_guard lock(Chv3Lock());
    TChv3& library = Chv3();
    // Once the library is loaded, `path` is not looked at: the call only adds a user. Each
    // successful load needs its own UnloadChv3.
    if (library.LoadCount >= 1) {
        ++library.LoadCount;
        return true;
    }
    const QString name = path.isEmpty() ? QString("CHV3") : path;
    if (!TComponentLibrary::IsAvailable(name)) return false;
    TComponentLibrary bound(name);
    try {
        bound.Bind(library.Init, "Init");
        bound.Bind(library.ShutDown, "ShutDown");
        bound.Bind(library.Open, "Open");
        bound.Bind(library.Close, "Close");
        bound.Bind(library.GetProfile, "GetProfile");
        bound.Bind(library.GetTile, "GetTile");
    } catch (const EMissingComponent&) {
        // Drops the pointers bound before the missing one, so that nothing of a half-bound library
        // stays behind.
        library = {};
        throw ECHV3("Error loading library");
    }
    library.LoadCount = 1;
    return true;
}

void UnloadChv3() {
    const std::lock_guard lock(Chv3Lock());
    TChv3& library = Chv3();
    // The last user's unload also empties the table of files, after which indices given earlier
    // mean nothing. An unload without a load does not take the count below zero.
    if (library.LoadCount > 0 && --library.LoadCount == 0) library = {};
}

void Chv3Init(int value) {
    const std::lock_guard lock(Chv3Lock());
    RequireChv3().Init(0, value);
}

void Chv3ShutDown() {
    const std::lock_guard lock(Chv3Lock());
    TChv3& library = RequireChv3();
    if (std::ranges::any_of(library.Files, [](const TOpenFile& file) { return file.UseCount > 0; })) return;
    library.ShutDown();
}

// Paths are compared without regard to case, and a file in use only gains a user. A new file takes
// a free slot if there is one: after opening two files as 0 and 1 and closing 0, a third gets 0.
int Chv3Open(const QString& path) {
    const std::lock_guard lock(Chv3Lock());
    TChv3& library = RequireChv3();
    int free = -1;
    for (int i = 0; i < static_cast<int>(library.Files.size()); ++i) {
        TOpenFile& file = library.Files[i];
        if (file.UseCount > 0 && file.FileName.compare(path, Qt::CaseInsensitive) == 0) {
            ++file.UseCount;
            return i;
        }
        // Only noted, not taken at once, because a later slot may hold the same file.
        if (file.UseCount < 1) free = i;
    }
    const std::int32_t handle = library.Open(path.toUtf8().constData());
    if (!handle) return -1;
    if (free < 0) {
        library.Files.emplace_back();
        free = static_cast<int>(library.Files.size()) - 1;
    }
    library.Files[free] = {path, 1, handle};
    return free;
}

void Chv3Close(int index) {
    const std::lock_guard lock(Chv3Lock());
    TOpenFile* file = FileAt(index);
    if (!file || file->UseCount <= 0) return;
    // The database is closed with its last user, and its slot is blanked for reuse.
    if (--file->UseCount == 0) {
        Chv3().Close(file->Handle);
        *file = {};
    }
}

// For an index that is not in use the 16 bytes stay zero. OpenDatabase refuses such a profile by
// its tile size of 0.
QByteArray Chv3GetProfile(int index) {
    const std::lock_guard lock(Chv3Lock());
    const TOpenFile* file = FileAt(index);
    QByteArray profile(16, '\0');
    if (file && file->UseCount > 0) {
        Chv3().GetProfile(file->Handle, reinterpret_cast<std::uint8_t*>(profile.data()));
    }
    return profile;
}

QByteArray Chv3GetTile(int index, int tileNumber) {
    const std::lock_guard lock(Chv3Lock());
    if (!Chv3().GetTile) throw ECHV3("The library has not been loaded.");
    const TOpenFile* file = FileAt(index);
    if (!file || file->UseCount <= 0) return {};
    const QByteArray query = "SELECT * FROM Tiles WHERE m_id=" + QByteArray::number(tileNumber);
    QByteArray buffer(64 << 10, '\0');
    for (;;) {
        // A record larger than the buffer is not copied, but its size is given, so the buffer
        // grows to that size and the query runs again. A record of 100000 bytes does not fit the
        // first 65536 and arrives on the second call.
        const int size = Chv3().GetTile(file->Handle, query.constData(), reinterpret_cast<std::uint8_t*>(buffer.data()),
                                        static_cast<std::int32_t>(buffer.size()));
        if (size <= 0 || size > LargestTile) return {};
        if (size <= buffer.size()) return buffer.left(size);
        buffer.resize(size);
    }
}
