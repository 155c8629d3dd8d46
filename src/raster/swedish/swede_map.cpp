#include "raster/swedish/swede_map.h"

#include <QFile>

#include <mutex>

#include "core/translate.h"
#include "geodesy/projections/shared_grids.h"
#include "platform/component_library.h"
#include "platform/paths.h"
#include "raster/swedish/rik_plugin.h"

namespace {

struct TRikPlugin {
    CvnRikOpenFunction Open = nullptr;
    CvnRikGetInfoFunction GetInfo = nullptr;
    CvnRikReadFunction Read = nullptr;
    CvnRikCloseFunction Close = nullptr;
};

std::recursive_mutex& PluginLock() {
    static std::recursive_mutex lock;
    return lock;
}

/// Bound on the first set, so that start-up never pays for GDAL.
const TRikPlugin& Plugin() {
    static std::optional<TRikPlugin> plugin;
    const std::lock_guard lock(PluginLock());
    if (!plugin) {
        TComponentLibrary library(CVN_RIK_PLUGIN);
        TRikPlugin bound;
        library.Bind(bound.Open, "CvnRikOpen");
        library.Bind(bound.GetInfo, "CvnRikGetInfo");
        library.Bind(bound.Read, "CvnRikRead");
        library.Bind(bound.Close, "CvnRikClose");
        plugin = bound;
    }
    return *plugin;
}

const TProjection& GridOf(const QString& name) {
    if (name.compare("SWEREF 99 TM", Qt::CaseInsensitive) == 0) return Sweref99GridProjection();
    if (name.compare("RT 90 2.5 GON V", Qt::CaseInsensitive) == 0) return SwedishGridProjection();
    throw ESwede("Unrecognized grid system: " + name);
}

}  // namespace

bool IsSwedeReaderInstalled() {
    return TComponentLibrary::IsAvailable(CVN_RIK_PLUGIN);
}

TCvnSwedeMap::~TCvnSwedeMap() {
    Close();
}

TRasterLayout TCvnSwedeMap::OpenFile(const QString& fileName) {
    const auto found = FindPath(fileName);
    if (!found || !QFile::exists(*found)) throw ESwede(fileName + Translate("G01710", ": File not found"));
    const QString path = *found;
    const std::lock_guard lock(PluginLock());
    const TRikPlugin& plugin = Plugin();
    handle_ = plugin.Open(QFile::encodeName(path).constData(), Format.toUtf8().constData());
    CvnRikInfo info{};
    if (handle_ <= 0 || !plugin.GetInfo(handle_, &info)) {
        throw ECvnMapError(path + Translate("G06840", ": Unrecognized image file"));
    }
    const QString grid = QString::fromUtf8(info.GridName, static_cast<qsizetype>(strnlen(info.GridName, 64)));
    projection_ = GridOf(grid);
    west_ = info.West;
    north_ = info.North;
    resolution_ = info.Resolution;

    TRasterLayout layout{.Size = {info.Width, info.Height}};
    for (int i = 0; i < std::clamp(info.ColourCount, 0, 256); ++i) layout.Palette << (info.Colours[i] | 0xFF000000u);

    TCvnMapInfo record;
    record.FileName = path;
    record.Name = FileNameOf(path).chopped(std::min<qsizetype>(4, FileNameOf(path).size()));
    record.SetProjection(*projection_);
    record.Datum = projection_->GetDatum();
    record.InfoText = grid;
    const QPoint corners[] = {{0, 0}, {info.Width, 0}, {info.Width, info.Height}, {0, info.Height}};
    for (const QPoint& corner : corners) {
        const TLatLong location = PixelToLatLon(PointToDoublePoint(corner));
        record.RefPoints.push_back({location.Latitude, location.Longitude, corner.x(), corner.y()});
        record.BorderPolygon.push_back({location.Latitude, location.Longitude, corner.x(), corner.y()});
    }
    try {
        record.CalibrateFromRefPoints();
        record.ComputeResolution();
        SetMapInfo(record);
    } catch (const ECorvane&) {
        // The set still shows, and converts through its grid.
    }
    return layout;
}

void TCvnSwedeMap::CloseFile() {
    const std::lock_guard lock(PluginLock());
    if (handle_ > 0) Plugin().Close(handle_);
    handle_ = 0;
    projection_.reset();
}

TDoublePoint TCvnSwedeMap::LatLonToPixel(const TLatLong& location) const {
    if (!projection_) return {};
    const TDoublePoint grid = projection_->Wgs84ToXY(location);
    return {(grid.X - west_) / resolution_, (north_ - grid.Y) / resolution_};
}

TLatLong TCvnSwedeMap::PixelToLatLon(const TDoublePoint& pixel) const {
    if (!projection_) return {};
    return projection_->XYToWgs84({west_ + pixel.X * resolution_, north_ - pixel.Y * resolution_});
}

void TCvnSwedeMap::Read(const QRect& area, QImage& target) const {
    const int bytes = target.depth() / 8;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(target.width()) * target.height() * bytes);
    {
        const std::lock_guard lock(PluginLock());
        if (!Plugin().Read(handle_, area.left(), area.top(), area.width(), area.height(), target.width(),
                           target.height(), pixels.data())) {
            throw ECvnMapError(FileName() + Translate("G06840", ": Unrecognized image file"));
        }
    }
    const qsizetype row = qsizetype{target.width()} * bytes;
    for (int y = 0; y < target.height(); ++y) std::memcpy(target.scanLine(y), pixels.data() + y * row, row);
    if (target.format() == QImage::Format_RGB32) {
        for (int y = 0; y < target.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
            for (int x = 0; x < target.width(); ++x) line[x] |= 0xFF000000u;
        }
    }
}

void TCvnSwedeMap::DecodeRect(const QRect& rect, QImage& target) {
    Read(rect, target);
}

QImage TCvnSwedeMap::DecodeReduced(int level, const QRect& rect) {
    const QRect area = QRect(rect.topLeft() * (1 << level), rect.size() * (1 << level)) & QRect({0, 0}, ImageSize());
    if (area.isEmpty()) return {};
    QImage image(rect.size(), Palette().isEmpty() ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (!Palette().isEmpty()) image.setColorTable(Palette());
    Read(area, image);
    return image;
}
