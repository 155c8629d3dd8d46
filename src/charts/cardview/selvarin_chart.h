#pragma once

#include <QPointer>

#include <memory>

#include "charts/cards/chart_card_reader.h"
#include "core/graphics/display_mode.h"
#include "mapview/vector/vector_map.h"
#include "platform/clock.h"

class TSelvarinDashFrame;
class TSelvarinViewKeeper;

/// Text longer than 80 characters broken into lines at the last blank, tab or line end at or before the 80th,
/// else at the 80th.
QString WrapAt80Columns(QString text);

/// What decides where the chart library puts a position: the view's size, rotation, zoom step and centre.
struct TSelvarinView {
    QSize Size;
    double Rotation = 0;
    /// Steps in from where the chart opened; negative ones are out.
    int ZoomStep = 0;
    TLatLong Centre{0, 0};

    bool operator==(const TSelvarinView&) const = default;
};

/// The map kind of chart-card charts. The chart library draws and converts, for one view at a time; the kind decides
/// what that view shows, and composes the picture: the chart inside its extents, the next smaller scale shaded around
/// it, warnings where data is reduced, the palettes of the display modes and the query marker. Printing, export and
/// the 3D texture borrow the library's view for their area and give it back.
class TCvnSelvarinChart : public TCvnVectorMap {
    Q_OBJECT
public:
    explicit TCvnSelvarinChart(QWidget* parent = nullptr);
    ~TCvnSelvarinChart() override;

    /// Throws when the chart library is missing, or the chart cannot be opened or converted.
    void Open(const TMapSource& source) override;

    TMapProjection Projection() const override;
    void PaintMap(QPainter& painter, const TMapProjection& projection) override;
    TLatLongBox GetMapBounds() const override;
    bool IsOnMap(const TLatLong& position) const override;
    bool ShowsObjectAt(const TLatLong& position) const override;
    bool PrintsOnPage() const override { return true; }
    bool ExportsInTrueColour() const override { return true; }
    bool IsChartCardChart() const override { return true; }
    THandheldPicture HandheldPicture() const override { return THandheldPicture::Area; }
    /// A chart of a card is printed only as the chart itself.
    bool PrintsDrafts() const override { return false; }

    void PanBy(const QPointF& pixels) override;
    /// Steps end centred as `CenterOn` centres; pages are two of the library's pan steps, half pages one.
    void Pan(TPanDirection direction, TPanStep step) override;
    void EndDragPan() override;
    void CenterOn(const TLatLong& position) override;
    /// Centres a position that leaves the keep-in box; a chart card keeps no look-ahead.
    void KeepPositionInView(const TLatLong& position, std::optional<double> heading) override;
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) override;
    /// One step in first; from there as `ZoomToArea`, but never back out of that step.
    void ZoomToBox(const TLatLong& corner1, const TLatLong& corner2) override;
    /// Steps out while a step still changes the range by a tenth, then fits the chart's extents.
    void ShowWholeMap() override;
    /// Measured across the view at the screen's pixels per inch.
    double GetScale() const override;
    /// Steps towards the denominator while a step brings it nearer by 5 % or more.
    void SetScale(double denominator) override;
    /// Over ten pixels across the middle of the view.
    double GetMetresPerPixel() const override;
    /// The edition's: the library's charts are drawn for the ground at one scale, whatever the window shows.
    std::optional<double> TextureScale() const override;
    void SetUpDirection(std::optional<double> bearing) override;
    double GetCompassRotation() const override;

    QString GetMapInfoText() const override;
    TDashboardFrame* GetDashboardFrame() override;
    void QueryFeaturesAt(const TLatLong& position) override;
    void ShowMapSettings() override;

    /// Null when the chart library could not be loaded.
    TCvnSelvarinMap* Reader() const { return reader_.get(); }
    TSelvarinDashFrame* Dashboard() const;
    /// Set for a chart that an edition opened as its base chart: no infill, and no reduced-data shading or warning
    /// unless the edition always marks them.
    void SetInfillSuppressed(bool suppressed);

    struct TRenderedArea {
        QImage Image;
        /// The positions of the picture's corners.
        TLatLong NorthWest, NorthEast, SouthWest, SouthEast;
    };
    /// A picture of the area between two corners, north up, as it is exported: the next smaller scale is drawn around
    /// the chart wherever the library has one, whatever the dashboard's infill switch and the edition's suppression
    /// say. It is as large as the area is at the current zoom, or about `pixels`. Maps drawn on a picture for a file
    /// or another device come this way.
    TRenderedArea RenderArea(const TLatLong& corner1, const TLatLong& corner2, std::optional<QSize> pixels = {});

    bool IsLoaded() const { return loaded_; }

protected:
    bool HasOwnNightColors() const override { return true; }
    bool KeepsOwnPicture() const override { return false; }
    void PaintAfterMap(QPainter& painter, const TMapProjection& projection) override;
    void resizeEvent(QResizeEvent* event) override;
    /// A drag pan slides the last picture and has the library draw once, where it ends.
    void HoldProportions(bool hold) override;
    /// Sees the button let go that ends a resize under way.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyDashboardOptions();
    void BuildPalettes();
    void ApplyDisplayPalette();
    void ReadColours();
    /// Whether the next smaller scale is drawn around the chart: steps out when it is.
    bool TryInfill(bool consultDashboard);
    /// Under this the reduced-data areas are shaded and marked.
    bool MarksReducedData() const;
    void ConnectDashboard();
    /// While the view is resized it shows its last picture where it lay, and draws again at its new size after.
    void FreezeView();
    void ThawView();
    /// The last picture of the window, moved by the drag under way, over the day's white or the night's black.
    void SlideLastPicture(QPainter& painter, const TMapProjection& projection) const;
    /// Composes a view into a picture of its size.
    QImage ComposeView(const TSelvarinView& view, bool consultDashboard);
    /// Renders the box north up at about that many pixels, and gives the screen view back. A picture for another
    /// device takes the infill wherever the library has a smaller scale, whatever the dashboard's switch.
    TRenderedArea RenderBox(const TLatLongBox& box, const QSize& pixels, bool consultDashboard = true);
    void DrawChart(QImage& image, bool clip);
    void DrawWatermark(QImage& image, const QString& text, const QColor& colour) const;
    void ShadeReducedData(QImage& image) const;
    /// Zooms so that both corners fit the view, as closely as the library's steps allow.
    void FitArea(TSelvarinView& view, const TLatLong& corner1, const TLatLong& corner2, bool zoomBox = false);
    void Changed(bool zoomed);
    void ReportZoom();
    /// The chart is drawn again while its card is out, which looks at the card again, and once more when it is back.
    void WatchCard();
    void DrawCardOutNotice(QPainter& painter, const QRectF& viewport) const;
    QPoint ToScreen(const TLatLong& position) const;
    TLatLong ToLatLon(const QPoint& pixel) const;

    std::unique_ptr<TCvnSelvarinMap> reader_;
    /// Why there is no reader.
    QString missing_;
    bool loaded_ = false;
    /// The only owner: the planes handed out hold it weakly, so that none converts through the reader once it is gone.
    std::shared_ptr<TSelvarinViewKeeper> keeper_;
    /// On loan to the view's dashboard panel while the chart is shown.
    QPointer<TSelvarinDashFrame> dashboard_;
    TSelvarinView view_;
    mutable std::shared_ptr<const TMapPlane> plane_;
    mutable TSelvarinView planeView_;
    /// Of `planeView_`, asked for every object in every frame.
    mutable std::optional<TLatLongBox> bounds_;
    CvnSv2Palette dayPalette_{};
    std::optional<DisplayMode> appliedMode_;
    bool infillSuppressed_ = false;
    double lastReportedRange_ = 0;
    std::optional<TLatLong> marker_;
    /// The centre when the drag pan under way began.
    std::optional<TLatLong> dragStart_;
    /// How far the view has moved right and down during the drag pan under way.
    std::optional<QPointF> dragged_;
    /// The view is being resized.
    bool frozen_ = false;
    /// The last picture of the window's own view, which a drag or a resize under way shows, and that view.
    QImage picture_;
    std::optional<TSelvarinView> pictureView_;
    QImage markerImage_;
    QColor dayShading_, nightShading_, reducedDataColour_, noDataColour_;
    /// Whether the card was in when the view was last drawn.
    bool cardInWhenDrawn_ = true;
    TClockTimer cardWatch_{[this] { WatchCard(); }};
};
