#pragma once

#include <QImage>
#include <QObject>

#include <memory>

#include "online/maps/map_grid.h"
#include "online/maps/marrowby_settings.h"
#include "online/maps/tile_requests.h"

/// Turns a view of an online product into tile requests and draws each tile into the view's picture as it arrives.
/// The first reader of a run opens the tile cache in the cache folder; it is closed and trimmed with that reader.
class TMarrowbyReader : public QObject {
    Q_OBJECT
public:
    static constexpr int InitialZoom = 13;

    /// `cacheFolder` empty: documents/Corvane/Maps/Marrowby.
    /// `progress` follows a compaction of the cache file.
    TMarrowbyReader(int width, int height, const QString& cacheFolder = {}, const TCacheProgress& progress = {});
    ~TMarrowbyReader() override;

    /// The picture of the view, in the geometry's pixels.
    QImage& Picture() { return picture_; }
    const TMarrowbyGeometry& Geometry() const { return geometry_; }
    std::shared_ptr<const TMarrowbyGeometry> SharedGeometry() const { return shared_; }
    TMarrowbySettings& Settings() { return settings_; }
    TReqTileArray& Requests() { return requests_; }
    /// What the user should hear of the opening of the cache; empty when all was well.
    QString CacheNotice() const { return cacheNotice_; }

    int Product() const { return geometry_.Product; }
    void SetProduct(int product);
    int Zoom() const { return geometry_.Zoom; }
    bool CanZoomBy(int levels) const;
    /// Zoom in is -1. Gives false, and changes nothing, when the step is not possible.
    bool ZoomBy(int levels);
    bool SetZoom(int zoom) { return geometry_.SetZoom(zoom); }
    /// Reloads the view even when the zoom stays, since the caller has blanked the picture or moved the centre.
    void SetZoomAndReload(int zoom);
    void SetScale(double scale);
    double Scale() const { return ZoomLevel(Product(), Zoom()).Scale; }
    double MetresPerPixel() const { return geometry_.MetresPerPixel; }

    void SetViewSize(int width, int height);
    bool CenterAndLoad(const TLatLong& position);
    TLatLong Center() const { return geometry_.Centre; }
    bool IsLoading() const { return loading_; }
    void CancelLoading();

    bool IsOffline() const { return requests_.IsOffline(); }
    void SetOffline(bool offline);
    void SetRubberSheet(bool on) { settings_.RubberSheet = on; }
    /// Bytes. The open tile cache takes it at once.
    void SetCacheSize(qint64 size);

signals:
    /// A view of `cells` cells starts loading; it comes before the first of its tiles, cached ones included.
    void ViewStarted(int cells);
    void ViewComplete();
    void AreaDrawn(const QRect& area);
    void ProductChanged(int product);
    /// The service could not be reached: the map works from the cache.
    void ConnectionLost(TConnectionFault fault);

private:
    void DrawTile(int index);

    TMarrowbySettings settings_;
    TMarrowbyGeometry geometry_;
    std::shared_ptr<const TMarrowbyGeometry> shared_;
    TReqTileArray requests_;
    std::shared_ptr<TMarrowbyCache> cache_;
    QImage picture_;
    bool loading_ = false;
    QString cacheNotice_;
};

/// documents/Corvane/Maps/Marrowby.
QString MarrowbyCacheFolder();
