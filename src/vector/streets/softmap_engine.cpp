/*
 * Keeps one outside street-map engine for the process, handed out by Acquire and dropped with its
 * last holder. Calls go through entry points bound in the constructor, and Check turns a nonzero
 * status into ESoftMap. Changing the size or the view also moves a serial, which shows that
 * earlier conversions are stale. The view is read from the settings at the start and written back
 * on destruction, while pictures arrive through a BMP file in the private folder.
 */
#include "vector/streets/softmap_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "platform/settings.h"
#include "platform/user_folders.h"

namespace {

const TSetting<QString> StoredView{"SoftMap", "Init", {}};
/// A folder under which the engine's private folder is made.
const TSetting<QString> TempSetting{"Softmap", "Temp", {}};
constexpr int MostViewBytes = 64 * 1024;

// Weak, so that this entry does not keep the engine alive: after the last holder lets go, the next
// Acquire starts a new one.
std::weak_ptr<TSoftMapEngine>& LivingEngine() {
    static std::weak_ptr<TSoftMapEngine> engine;
    return engine;
}

/// A folder that only this engine uses, inside the one that the settings name when it is there.
QString MakePrivateFolder() {
    const QString base = TempSetting.Get();
    return CreateTempFolder(!base.isEmpty() && QFileInfo(base).isDir() ? base : GetTempFolder());
}

}  // namespace

std::shared_ptr<TSoftMapEngine> TSoftMapEngine::Acquire() {
    if (auto living = LivingEngine().lock()) return living;
    std::shared_ptr<TSoftMapEngine> engine(new TSoftMapEngine);
    engine->RestoreView(StoredView.Get());
    // Entered after the view is restored: if that throws, the next caller finds no engine here and
    // starts afresh.
    LivingEngine() = engine;
    return engine;
}

TSoftMapEngine::TSoftMapEngine() {
    TComponentLibrary library("SMMapMaker4");
    library.Bind(calls_.Create, "SoftMapCreate");
    library.Bind(calls_.Release, "SoftMapRelease");
    library.Bind(calls_.HasMap, "SoftMapHasMap");
    library.Bind(calls_.GetCode, "SoftMapGetCode");
    library.Bind(calls_.SetCode, "SoftMapSetCode");
    library.Bind(calls_.LatLonToPixel, "SoftMapLatLonToPixel");
    library.Bind(calls_.PixelToLatLon, "SoftMapPixelToLatLon");
    library.Bind(calls_.RenderToFile, "SoftMapRenderToFile");
    library.Bind(calls_.SetSize, "SoftMapSetSize");
    library.Bind(calls_.GetScale, "SoftMapGetScale");
    library.Bind(calls_.GetScaleCount, "SoftMapGetScaleCount");
    library.Bind(calls_.GetScaleItem, "SoftMapGetScaleItem");
    library.Bind(calls_.SetView, "SoftMapSetView");
    library.Bind(calls_.Zoom, "SoftMapZoom");
    library.Bind(calls_.SaveView, "SoftMapSaveView");
    library.Bind(calls_.RestoreView, "SoftMapRestoreView");
    // From here on a throw in this constructor still releases the engine, because members are
    // destroyed even though the destructor does not run.
    engine_ = {calls_.Create(), calls_.Release};
    if (!engine_) throw ESoftMap("The component \"SMMapMaker4\" could not be started.");
    std::int32_t has = 0;
    Check(calls_.HasMap(engine_.get(), &has), "HasMap");
    if (!has) throw ESoftMap("Softmap map not found");
    // Made after the last check, because the destructor, which removes the folder, does not run
    // when the constructor throws.
    folder_ = MakePrivateFolder();
    imageFile_ = QDir(folder_).filePath("cartoimg.bmp");
}

TSoftMapEngine::~TSoftMapEngine() {
    if (engine_) {
        try {
            StoredView.Set(SaveView());
        } catch (const ECorvane&) {
            // The next run starts from the engine's own view.
        }
    }
    // QDir takes an empty path for the working directory, which would then be deleted.
    if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

void TSoftMapEngine::Check(std::int32_t status, const char* call) const {
    if (status != 0) throw ESoftMap(QString("The component \"SMMapMaker4\" failed in %1 (%2).").arg(call).arg(status));
}

int TSoftMapEngine::GetCode() const {
    std::int32_t code = 0;
    Check(calls_.GetCode(engine_.get(), &code), "GetCode");
    return code;
}

void TSoftMapEngine::SetCode(int code) {
    Check(calls_.SetCode(engine_.get(), code), "SetCode");
}

QPointF TSoftMapEngine::LatLonToPixel(const TLatLong& position) {
    QPointF pixel;
    WithGeographicCode([&](int) {
        double x = 0;
        double y = 0;
        std::int32_t status = 0;
        Check(calls_.LatLonToPixel(engine_.get(), position.Latitude, position.Longitude, &x, &y, &status),
              "LatLonToPixel");
        // The call can succeed while the conversion fails, hence the second status. The sum is not
        // finite if either number is not, so one test covers both.
        if (status != 0 || !std::isfinite(x + y)) throw ESoftMap("Error mapping Lat/Lon to pixel coordinates");
        pixel = {x, y};
    });
    return pixel;
}

TLatLong TSoftMapEngine::PixelToLatLon(const QPointF& pixel) {
    TLatLong position;
    WithGeographicCode([&](int) {
        std::int32_t status = 0;
        Check(
            calls_.PixelToLatLon(engine_.get(), pixel.x(), pixel.y(), &position.Latitude, &position.Longitude, &status),
            "PixelToLatLon");
        if (status != 0 || !IsValidLatLong(position)) throw ESoftMap("Error mapping Lat/Lon to pixel coordinates");
    });
    return position;
}

// An unchanged size returns before the serial moves, so earlier conversions stay valid. Each side
// is raised to at least 1: 0 x 300 becomes 1 x 300. The first call always reaches the engine,
// since size_ starts as Qt's invalid -1 x -1.
void TSoftMapEngine::SetSize(QSize size) {
    size = size.expandedTo({1, 1});
    if (size == size_) return;
    Check(calls_.SetSize(engine_.get(), size.width(), size.height()), "SetSize");
    size_ = size;
    ViewMoved();
}

int TSoftMapEngine::GetScale() const {
    std::int32_t scale = 0;
    Check(calls_.GetScale(engine_.get(), &scale), "GetScale");
    return scale;
}

std::vector<TSoftMapScale> TSoftMapEngine::GetScales(const TLatLong& centre, int code) {
    std::int32_t count = 0;
    Check(calls_.GetScaleCount(engine_.get(), centre.Latitude, centre.Longitude, code, &count), "GetScales");
    std::vector<TSoftMapScale> scales;
    // Items count from 1, so a count of 3 reads items 1, 2 and 3. A count of zero or less gives an
    // empty list, and 1000 bounds the loop.
    for (std::int32_t index = 1; index <= std::min<std::int32_t>(count, 1000); ++index) {
        TSoftMapScale scale;
        Check(calls_.GetScaleItem(engine_.get(), index, &scale.Value, &scale.Kind), "Item");
        scales.push_back(scale);
    }
    return scales;
}

void TSoftMapEngine::SetView(const TLatLong& centre, int code, bool redraw, int scale) {
    Check(calls_.SetView(engine_.get(), centre.Latitude, centre.Longitude, code, redraw ? -1 : 0, scale), "SetView");
    ViewMoved();
}

void TSoftMapEngine::Zoom(int mode, double factor, const TLatLong& centre, int code) {
    Check(calls_.Zoom(engine_.get(), mode, factor, centre.Latitude, centre.Longitude, code), "Zoom");
    ViewMoved();
}

QString TSoftMapEngine::SaveView() const {
    QByteArray text(256, '\0');
    std::int32_t length = 0;
    Check(calls_.SaveView(engine_.get(), text.data(), static_cast<std::int32_t>(text.size()), &length), "SaveView");
    // The text and its NUL must both fit: a length of 255 fits in 256 bytes, while 256 is asked
    // for again with 257.
    if (length >= text.size() && length < MostViewBytes) {
        text.resize(length + 1);
        Check(calls_.SaveView(engine_.get(), text.data(), static_cast<std::int32_t>(text.size()), &length), "SaveView");
    }
    return QString::fromUtf8(text.constData(), qstrnlen(text.constData(), text.size()));
}

void TSoftMapEngine::RestoreView(const QString& view) {
    Check(calls_.RestoreView(engine_.get(), view.toUtf8().constData()), "RestoreView");
    // This moves the serial even when an old view returns, so InView sets the earlier serial back
    // itself after restoring.
    ViewMoved();
}

QImage TSoftMapEngine::Render() {
    // Without this, a picture left from the last call could be read as the new one if the engine
    // writes late.
    QFile::remove(imageFile_);
    Check(calls_.RenderToFile(engine_.get(), imageFile_.toUtf8().constData()), "RenderToFile");
    QImage picture(imageFile_, "BMP");
    if (picture.isNull()) {
        // The engine may still be writing it.
        QThread::msleep(500);
        picture = QImage(imageFile_, "BMP");
    }
    if (picture.isNull()) throw ESoftMap("The street map's picture could not be read.");
    return picture.convertToFormat(QImage::Format_RGB32);
}
