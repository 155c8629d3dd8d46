#pragma once

#include "mapview/host/map_host.h"
#include "mapview/raster/raster_geometry.h"
#include "mapview/raster/scroll_buffer.h"
#include "raster/base_map.h"

class QScrollBar;
class TRasterPlane;

/// Bytes of the image cache of a raster map: the megabytes the user chose, or else a quarter of the machine's memory
/// but no less than 8 MiB, which also stands where that memory could not be read (0 or less).
qint64 RasterCacheBytes(int chosenMegabytes, qint64 physicalMemory);

/// The window of a raster map, which opens whatever the registry of raster readers knows. Apart from the setters that
/// the view calls first, everything here needs `Open` to have succeeded.
class TMapScrollBox : public TMapHost {
    Q_OBJECT
public:
    explicit TMapScrollBox(QWidget* parent = nullptr);

    void Open(const TMapSource& source) override;

    TCvnBaseMap& Reader() const { return *reader_; }
    /// As of now.
    TRasterGeometry Geometry() const;
    bool IsTrueColour() const { return reader_->IsTrueColour(); }
    /// Does nothing for a map without a record.
    void ExportMapCopy(const QString& target) const;

    TMapProjection Projection() const override;
    TMapProjection NativeProjection() const override;
    void PaintMap(QPainter& painter, const TMapProjection& projection) override;
    void Redraw() override;
    bool IsRaster() const override { return true; }
    std::optional<TLatLong> GetPointBeyondMap(TPanDirection side) const override;

    void PanBy(const QPointF& pixels) override;
    void CenterOnImagePoint(const QPointF& point);
    void ScrollToTurnedPoint(const QPointF& topLeft);

    void ZoomIn() override { SetZoom(NextZoomIn(GetZoom())); }
    void ZoomOut() override;
    void ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) override;
    void ShowWholeMap() override;
    double GetZoom() const override { return geometry_.Zoom(); }
    void SetZoom(double factor) override;
    void SetUpDirection(std::optional<double> bearing) override;

    QString GetMapFileName() const override { return reader_->FileName(); }
    /// A map of the outside engine is "Krenlow Map", whichever of its maps is shown.
    QString GetMapName() const override;
    QString GetMapInfoText() const override;
    QString GetCreditText() const override;
    QImage GetMapLogo() const override { return reader_->GetAuxBitmap1(); }
    /// Never turned: it converts to and from image pixels.
    const TCvnMapInfo* GetMapRecord() const override { return record_ ? &*record_ : nullptr; }
    const TDatum& GetDatum() const override { return record_ ? record_->Datum : DefaultDatum(); }
    int GetCurrentFrame() const override;
    void ShowFrame(int index) override;

    std::vector<QMenu*> GetMapMenus() override { return menus_; }

signals:
    /// The reader has another picture for the overview.
    void OnOverviewChange();

protected:
    bool HasOwnNightColors() const override { return true; }
    bool KeepsOwnPicture() const override { return true; }
    void resizeEvent(QResizeEvent* event) override;

private:
    void Adopt(std::shared_ptr<TCvnBaseMap> reader);
    void ShowFirstView(const std::optional<TLatLong>& wanted);
    void PaintImage(QPainter& painter, const TMapProjection& projection);
    void FillBesideMap(QPainter& painter, const QRectF& part) const;
    double RotationForUpDirection() const;
    /// Below the user's lowest zoom only as far as `lowestZoom`, when given.
    void ZoomToTurnedRect(const QRectF& rect, std::optional<double> lowestZoom = std::nullopt);
    /// The one way in which the view changes.
    void Change(const std::function<void(TRasterGeometry&)>& change);
    QScrollBar* MakeScrollBar(const QString& objectName, Qt::Orientation orientation, int step);
    void UpdateScrollBars();
    QMenu* MakeZoomMenu();
    QMenu* MakeOptionsMenu();

    std::shared_ptr<TCvnBaseMap> reader_;
    std::shared_ptr<const TRasterPlane> plane_;
    std::optional<TCvnMapInfo> record_;
    bool openedByPath_ = false;
    /// Its window size is not kept up, since a hidden widget learns of a new size late.
    TRasterGeometry geometry_;
    std::optional<double> upDirection_;
    /// The bare map, without the layers.
    TScrollBuffer buffer_;
    QScrollBar* horizontalBar_;
    QScrollBar* verticalBar_;
    std::vector<QMenu*> menus_;
};
