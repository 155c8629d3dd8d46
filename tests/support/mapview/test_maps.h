#pragma once

#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "mapview/vector/new_vector_map.h"

/// A vector map of plain sea with one square island. A path that contains "broken" fails to open.
class TTestMap : public TNewVectorMap {
public:
    static constexpr const char* Path = "TESTMAP:";
    static constexpr TLatLong Island{47, 8};
    /// Degrees from the island's centre to its shores.
    static constexpr double IslandRadius = 0.01;
    static constexpr double FirstScale = 250'000;
    static constexpr QRgb SeaColor = qRgb(200, 225, 245);
    static constexpr QRgb LandColor = qRgb(235, 220, 160);

    void Open(const TMapSource& source) override;
    void PaintMap(QPainter& painter, const TMapProjection& projection) override;
    QString GetPrintWarning() const override { return PrintWarning; }
    QString GetCreditText() const override { return Credit; }
    QImage GetMapLogo() const override { return Logo; }
    bool PrintsAsImage() const override { return AsImage; }
    bool PrintsOnPage() const override { return OnPage; }
    bool ExportsInTrueColour() const override { return TrueColour; }
    bool IsChartCardChart() const override { return ChartCard; }
    THandheldPicture HandheldPicture() const override { return Handheld; }
    bool PrintsDrafts() const override { return Drafts; }
    QString GetPrintJobName() const override { return JobName; }

    int Renders = 0;
    QString PrintWarning;
    QString Credit;
    QImage Logo;
    bool AsImage = false;
    bool OnPage = true;
    bool TrueColour = false;
    bool ChartCard = false;
    THandheldPicture Handheld = THandheldPicture::View;
    bool Drafts = true;
    QString JobName;
    int Hovers = 0;
    int HoversEnded = 0;
    /// Called at each render, to let time pass or to throw.
    std::function<void()> OnRender;

protected:
    bool FillsViewport() const override { return true; }
    void HoverElapsed(const QPoint&) override { ++Hovers; }
    void HoverEnded() override { ++HoversEnded; }
};

/// A white sheet of 1000 by 1000 pixels, each 0.001 degrees, whose top-left corner is at 48 N 8 E. It behaves as a
/// scanned map does, and its border leaves out a collar of 10 pixels.
class TTestSheet : public TMapHost {
public:
    static constexpr const char* Path = "TESTSHEET:";

    static TLatLong PositionOf(const QPointF& pixel) { return {48 - pixel.y() / 1000, 8 + pixel.x() / 1000}; }

    TTestSheet();

    void Open(const TMapSource&) override {}
    TMapProjection Projection() const override;
    TMapProjection NativeProjection() const override;
    void PaintMap(QPainter& painter, const TMapProjection& projection) override;
    bool IsRaster() const override { return true; }
    void PanBy(const QPointF& pixels) override;
    void ZoomIn() override { SetZoom(zoom_ * 2); }
    void ZoomOut() override { SetZoom(zoom_ / 2); }
    void ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) override;
    void ShowWholeMap() override;
    double GetZoom() const override { return zoom_; }
    void SetZoom(double factor) override;
    QString GetMapFileName() const override { return Path; }

private:
    std::shared_ptr<const TMapPlane> plane_;
    QPointF centre_{500, 500};
    double zoom_ = 1;
};

/// Registers both under their pseudo paths, and the vector map under the extension ".tst" too.
void AddTestKinds(TMapKinds& kinds);

/// A square icon of one colour.
QImage SolidIcon(const QColor& color, int side = 12);
