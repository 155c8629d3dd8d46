#pragma once

#include <QTimer>

#include <memory>

#include "maprecord/map_info.h"
#include "mapview/vector/vector_map.h"
#include "online/maps/marrowby_reader.h"

/// The online topographic map of one product ("MARROWBY:US" and its siblings), assembled from downloaded tiles.
/// Panning moves the picture at once; the view is laid out anew round the new centre as soon as the user lets go.
class TMarrowbyMap : public TCvnVectorMap {
    Q_OBJECT
public:
    explicit TMarrowbyMap(QWidget* parent = nullptr);
    ~TMarrowbyMap() override;

    /// The product of the path; throws ECvnVectorMap for another path.
    void Open(const TMapSource& source) override;

    TMapProjection Projection() const override;
    void PaintMap(QPainter& painter, const TMapProjection& projection) override;
    bool IsOnMap(const TLatLong& position) const override;
    TLatLongBox GetMapBounds() const override;
    void PanBy(const QPointF& pixels) override;
    /// Lays the view out anew round the position: the tiles of a far position lie on another grid, often in another
    /// zone, which no pan of the present one reaches.
    void CenterOn(const TLatLong& position) override;
    /// Brings the position back to the middle once it leaves the zone about it: the online map does not look ahead.
    void KeepPositionInView(const TLatLong& position, std::optional<double> heading) override;
    void ZoomIn() override;
    bool CanScaleUp() const override;
    void ZoomOut() override;
    void ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) override;
    void ShowWholeMap() override;
    double GetScale() const override;
    void SetScale(double denominator) override;
    double GetMetresPerPixel() const override;
    const TDatum& GetDatum() const override;
    QString GetMapInfoText() const override;
    /// The record of the view as it is now, calibrated on its pixels, so that code made for scanned maps can convert
    /// between them and positions.
    const TCvnMapInfo* GetMapRecord() const override;
    /// Tie points on a grid of 15 by 15, or a third as many as there are pixels along a side under 45, over the whole
    /// view; Mercator on WGS 84, or SWEREF 99 TM for the Swedish maps. Throws when the view is too small to calibrate.
    TCvnMapInfo CreateViewMapInfo() const;
    void ShowMapSettings() override;
    void Redraw() override;

    TMarrowbyReader& Reader() { return *reader_; }
    int Product() const { return reader_->Product(); }
    bool IsLoading() const { return reader_->IsLoading(); }
    /// "Warning: Map crosses UTM zone..." while the rubber sheet joins UTM zones, else empty.
    QString GetZoneWarning() const;
    QString GetPrintWarning() const override { return GetZoneWarning(); }
    /// Its view is one picture of tiles, which gives no more detail on paper than on the screen.
    bool PrintsAsImage() const override { return true; }
    bool ExportsInTrueColour() const override { return true; }
    THandheldPicture HandheldPicture() const override { return THandheldPicture::Area; }
    /// The product's name, whichever of its maps is open.
    QString GetPrintJobName() const override { return "Corvane Quen-Link Maps"; }
    /// Whichever product is open.
    QString GetPrintFileName() const override { return "MARROWBY:"; }
    void SetOffline(bool offline);
    bool IsOffline() const { return reader_->IsOffline(); }
    /// Re-reads the rubber sheet and the offline mode, and reloads the view when asked.
    void ApplySettings(bool recentre);

signals:
    void OnLoadStart(int cells);
    void OnLoadProgress(int cells);
    void OnLoadDone();
    void OnZoomInAllowed(bool allowed);
    void OnLoadReset();
    void OnShowWorldMap(const TLatLong& centre);
    /// The user turned the offline mode off: the product's links may now be wanted from the user's account.
    void OnWentOnline();
    /// The user turned the offline setting off in the map's settings: a request for the product's links, which the
    /// services dialog asks of the account whatever its automatic showing would say.
    void OnOnlineChosen();

protected:
    /// The picture lies on the window's button colour.
    bool FillsViewport() const override { return true; }
    void resizeEvent(QResizeEvent* event) override;
    void HoldProportions(bool hold) override;
    void PaintAfterMap(QPainter& painter, const TMapProjection& projection) override;

private:
    void Load(const TLatLong& centre);
    void SettlePan();
    /// Moves the picture by `shift`, pixels of the view to its new centre, so that it shows what lies there while the
    /// next view loads.
    void KeepPicture(const QPointF& shift);
    void ConnectionLost(TConnectionFault fault);
    void ProductChanged(int product);

    std::unique_ptr<TMarrowbyReader> reader_;
    /// Made from the reader's geometry when it is first asked for.
    mutable std::shared_ptr<const TMapPlane> plane_;
    mutable const TMarrowbyGeometry* planeGeometry_ = nullptr;
    /// Of the view it was made for.
    mutable std::shared_ptr<TCvnMapInfo> viewRecord_;
    mutable std::shared_ptr<const TMapPlane> viewRecordPlane_;
    mutable QTransform viewRecordTransform_;
    mutable QSize viewRecordSize_;
    /// Window pixels that the view has moved since it was laid out.
    QPointF pan_;
    bool dragging_ = false;
    QTimer settle_;
};

/// The product's description for the map information: name, link, copyright, projection, datum, scale, resolution.
QString MarrowbyDescription(int product, double scale, double metresPerPixel);
