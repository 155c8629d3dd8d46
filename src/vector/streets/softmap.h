#pragma once

#include "mapview/host/map_host.h"
#include "vector/streets/softmap_engine.h"

/// The street map that the SoftMap engine draws. The engine keeps the view; this shows its picture and converts
/// through it. Positions that pass through it are WGS84.
class TSoftMap : public TMapHost {
    Q_OBJECT
public:
    /// What a library record of it names.
    static constexpr const char* PseudoPath = "SOFTMAP:";

    explicit TSoftMap(QWidget* parent = nullptr);
    ~TSoftMap() override;

    /// Throws EMissingComponent without the engine, and ESoftMap "Softmap map not found" without its data.
    void Open(const TMapSource& source) override;

    TMapProjection Projection() const override;
    void PaintMap(QPainter& painter, const TMapProjection& projection) override;
    bool IsOnMap(const TLatLong& position) const override;
    void PanBy(const QPointF& pixels) override;
    void CenterOn(const TLatLong& position) override;
    /// Only tells; the view does not move.
    void KeepPositionInView(const TLatLong&, std::optional<double>) override {}
    void ZoomIn() override { ZoomBy(2.0); }
    void ZoomOut() override { ZoomBy(0.5); }
    /// To the next scale that the engine offers.
    void ScaleUp() override { ZoomLevel(true); }
    void ScaleDown() override { ZoomLevel(false); }
    void ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) override;
    void ShowWholeMap() override;
    double GetScale() const override { return Projection().Scale(); }
    QString GetMapFileName() const override { return PseudoPath; }
    QString GetMapName() const override { return QStringLiteral("SoftMap"); }
    THandheldPicture HandheldPicture() const override { return THandheldPicture::Area; }

    /// The area between two corners, rendered by the engine at the scale of the view or, with a size, zoomed to fill
    /// about that many pixels. The view is left as it was, also on failure.
    QImage RenderSoftMapArea(const TLatLong& corner1, const TLatLong& corner2, QSize size = {});
    const std::shared_ptr<TSoftMapEngine>& Engine() const { return engine_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    /// A drag slides the last picture and has the engine draw once, where it ends.
    void HoldProportions(bool hold) override;

private:
    /// Renders the engine's view anew and takes its geometry.
    void Refresh();
    void ZoomBy(double factor);
    void ZoomLevel(bool in);
    TLatLong ViewCentre();

    std::shared_ptr<TSoftMapEngine> engine_;
    std::shared_ptr<const TMapPlane> plane_;
    QImage picture_;
    /// During a drag, how far the view has moved right and down since the engine last drew.
    std::optional<QPointF> dragged_;
};
