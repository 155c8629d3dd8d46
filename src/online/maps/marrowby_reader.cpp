/*
 * Turns a centre position into a drawn picture. CenterAndLoad lays out the geometry and passes its
 * cells to requests_, which reports each answered cell by index, and DrawTile paints that cell
 * into picture_. The index is good only for the current cells, so a new view cancels the old one
 * first. Changing the product or the view size loads nothing here; a call of CenterAndLoad has to
 * follow.
 */
#include "online/maps/marrowby_reader.h"

#include <QDir>
#include <QPainter>

#include "platform/user_folders.h"

QString MarrowbyCacheFolder() {
    return QDir(GetMyDocumentsFolder()).filePath("Corvane/Maps/Marrowby");
}

TMarrowbyReader::TMarrowbyReader(int width, int height, const QString& cacheFolder, const TCacheProgress& progress)
    : settings_(LoadMarrowbySettings()),
      requests_([](int product, int zoom) { return QString(ZoomLevel(product, zoom).ScaleCode); }) {
    geometry_.SetZoom(InitialZoom);
    SetViewSize(width, height);
    if (!SharedTileCache()) {
        try {
            cache_ = AcquireTileCache(settings_.CacheSize, cacheFolder.isEmpty() ? MarrowbyCacheFolder() : cacheFolder,
                                      progress);
            cacheNotice_ = CacheOpeningText(cache_->LastOpening(), cache_->Count());
        } catch (const ECorvane& error) {
            // Without a cache the map still shows what it downloads.
            cacheNotice_ = error.Message();
        }
    } else {
        // Held open while this reader lives, unless somebody else put it there.
        cache_ = HeldTileCache();
        SharedTileCache()->SetSizeLimit(settings_.CacheSize);
    }
    requests_.SetOffline(settings_.Offline);
    connect(&requests_, &TReqTileArray::TileReady, this, &TMarrowbyReader::DrawTile);
    connect(&requests_, &TReqTileArray::ViewComplete, this, [this] {
        // Cleared before the signal goes on, so that a slot sees the reader idle and may start the
        // next view.
        loading_ = false;
        emit ViewComplete();
    });
    connect(&requests_, &TReqTileArray::ConnectionLost, this, &TMarrowbyReader::ConnectionLost);
}

TMarrowbyReader::~TMarrowbyReader() {
    // Disconnected before the cancel, so that no signal of the requests reaches a reader that is
    // being destroyed.
    requests_.disconnect(this);
    requests_.CancelView();
    // An exception that left a destructor would end the program.
    try {
        SaveMarrowbySettings(settings_);
    } catch (const ECorvane&) {
        // Settings are flushed later; nothing is lost by a failure here.
    }
    cache_.reset();
}

void TMarrowbyReader::SetProduct(int product) {
    product = std::clamp(product, 1, 4);
    if (product == geometry_.Product) return;
    geometry_.Product = product;
    // Levels belong to a product, so the zoom is set again once Product has changed.
    geometry_.SetZoom(geometry_.Zoom);
    emit ProductChanged(product);
}

bool TMarrowbyReader::CanZoomBy(int levels) const {
    const TProductDescriptor& descriptor = ProductDescriptor(Product());
    const int zoom = Zoom() + levels;
    // Zoom numbers grow towards coarser levels, so the finest zoom is the lower bound. It depends
    // on the layer, which is clamped to the three entries of the table.
    return zoom >= descriptor.FinestZoom[std::clamp(geometry_.Layer, 0, 2)] && zoom <= descriptor.CoarsestZoom;
}

bool TMarrowbyReader::ZoomBy(int levels) {
    if (!CanZoomBy(levels)) return false;
    SetZoomAndReload(Zoom() + levels);
    return true;
}

void TMarrowbyReader::SetZoomAndReload(int zoom) {
    geometry_.SetZoom(zoom);
    CenterAndLoad(geometry_.Centre);
}

void TMarrowbyReader::SetScale(double scale) {
    SetZoomAndReload(NearestZoom(Product(), geometry_.Layer, scale));
}

void TMarrowbyReader::SetViewSize(int width, int height) {
    geometry_.SetViewSize(width, height);
    // At least one pixel each way, since a painter cannot work on an empty image. The old picture
    // stays at the top left: going from 800 to 1000 pixels wide adds 200 white columns on the
    // right.
    if (picture_.size() != QSize(std::max(width, 1), std::max(height, 1))) {
        QImage resized(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
        resized.fill(Qt::white);
        if (!picture_.isNull()) QPainter(&resized).drawImage(0, 0, picture_);
        picture_ = std::move(resized);
    }
}

void TMarrowbyReader::CancelLoading() {
    requests_.CancelView();
    loading_ = false;
}

bool TMarrowbyReader::CenterAndLoad(const TLatLong& position) {
    // Comes before the position is checked, so a refused position still ends the load that was
    // running.
    CancelLoading();
    geometry_.RubberSheet = settings_.RubberSheet;
    if (!geometry_.SetCenter(position)) return false;
    geometry_.LayOut();
    // A fixed copy for this view; holders of the previous one keep it unchanged.
    shared_ = std::make_shared<const TMarrowbyGeometry>(geometry_);
    requests_.Requests = geometry_.Cells;
    if (requests_.Requests.empty()) {
        emit ViewComplete();
        return false;
    }
    // Set before LoadView, which may finish a fully cached view before it returns and clear the
    // flag again.
    loading_ = true;
    // Cached tiles are drawn inside LoadView, so whoever counts them must hear of the view first.
    emit ViewStarted(int(requests_.Requests.size()));
    requests_.LoadView();
    return true;
}

void TMarrowbyReader::SetOffline(bool offline) {
    settings_.Offline = offline;
    requests_.SetOffline(offline);
}

void TMarrowbyReader::SetCacheSize(qint64 size) {
    settings_.CacheSize = size;
    if (TMarrowbyCache* cache = SharedTileCache()) cache->SetSizeLimit(size);
}

void TMarrowbyReader::DrawTile(int index) {
    TTileReq& cell = requests_.Requests[index];
    if (!cell.Tile) return;
    if (cell.Blank && geometry_.RubberSheet && geometry_.HasZones()) return;
    const QImage tile = QImage::fromData(*cell.Tile);
    // The encoded bytes are not needed once decoded, so their memory is released.
    cell.Tile = QByteArray();
    const QTransform placement = geometry_.TileTransform(cell);
    QPainter painter(&picture_);
    // Smoothing is kept for sheared tiles, those with a non-zero m21; upright ones stay sharp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, placement.isAffine() && placement.m21() != 0);
    const bool clipped = geometry_.RubberSheet && (geometry_.EastEdge || geometry_.WestEdge);
    // Set before the transform, because the clip is in view pixels and the painter would otherwise
    // map it as tile coordinates.
    if (clipped) painter.setClipPath(geometry_.TileClip(cell));
    painter.setTransform(placement);
    const QRect area(0, 0, 200, 200);
    // Data that does not decode is painted white, so nothing of an earlier view shows through.
    if (tile.isNull()) {
        painter.fillRect(area, Qt::white);
    } else {
        painter.drawImage(area, tile);
    }
    // For a sheared tile this is its bounding rectangle, cut to the picture.
    emit AreaDrawn(placement.mapRect(area).intersected(picture_.rect()));
}
