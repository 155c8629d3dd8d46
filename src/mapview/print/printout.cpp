#include "mapview/print/printout.h"

#include <QFileInfo>

#include "mapview/map_view.h"
#include "mapview/paint/map_painting.h"
#include "mapview/print/page_captions.h"

namespace {

constexpr double FinestRasterDpi = 600;
constexpr double VectorDpi = 300;
/// A draft has twice the pixels of the window each way, unless the window has more than this many.
constexpr double MostDoubledPixels = 1'500'000;
constexpr int BandPixels = 1'000'000;
/// Metres of paper between a vector map and the line of its scale.
constexpr double ScaleBarRoom = 0.004;
constexpr double FrameWidth = 0.0002;

std::unique_ptr<TPrintGrid> MakeGrid(const TMapProjection& onPage, const std::optional<TPrintGridOptions>& options) {
    try {
        return options ? std::make_unique<TPrintGrid>(onPage, *options) : nullptr;
    } catch (const ECorvane&) {
        return nullptr;
    }
}

}  // namespace

TPrintout::TPrintout(TCvnMap& view, const TPrintArea& area, const TPrintPage& page, const TPrintOptions& options)
    : view_(view),
      page_(page),
      options_(options),
      metresPerUnit_(area.MetresPerUnit),
      magnification_(area.Magnification(page, Room(), options.Scale)),
      onPage_(LayOut(area)) {}

bool TPrintout::IsRaster() const {
    return view_.Host().IsRaster();
}

bool TPrintout::AsImage() const {
    return view_.Host().PrintsAsImage();
}

bool TPrintout::OnPageOfChartCard() const {
    return view_.Host().IsChartCardChart() && !AsImage() && !options_.Draft;
}

QRectF TPrintout::Room() const {
    double bottom = page_.Margin();
    if (options_.Grid) bottom += page_.Margin();
    if (!AsImage() && !options_.Draft) bottom += page_.Units(ScaleBarRoom);
    if (OnPageOfChartCard()) bottom *= 2;
    return page_.Rect().adjusted(0, page_.Margin(), 0, -bottom);
}

TMapProjection TPrintout::LayOut(const TPrintArea& area) const {
    const QRectF room = Room();
    const bool fillsPage = !AsImage() && !options_.Draft;
    QRectF target({}, area.Source.Viewport().size() * magnification_);
    target.moveCenter(fillsPage ? room.center() : page_.Rect().center());
    if (!fillsPage && target.bottom() > room.bottom()) target.moveCenter(room.center());
    return area.Source.Fitted(area.Source.Viewport(), target)
        .WithViewport(fillsPage ? room : target & room)
        .OnMedium(TMapMedium::Paper, page_.Dpi / area.Source.Dpi());
}

qint64 TPrintout::Scale() const {
    return std::llround(page_.Units(metresPerUnit_) / magnification_);
}

QString TPrintout::JobTitle() const {
    if (IsRaster()) return "Corvane - " + QFileInfo(view_.GetMapFileName()).fileName();
    if (const QString name = view_.Host().GetPrintJobName(); AsImage() && !name.isEmpty()) return "Corvane - " + name;
    // A vector map printed as a picture of the view is a quick print, whatever its kind.
    return AsImage() || options_.Draft ? "Corvane - Vector Chart" : "Corvane - vector map";
}

void TPrintout::Paint(QPainter& painter) const {
    const TPainterState state(painter);
    const std::unique_ptr<TPrintGrid> grid = MakeGrid(onPage_, options_.Grid);
    PaintMap(painter);
    PaintLayers(painter, grid.get());

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, page_.Units(FrameWidth)));
    painter.setFont(CaptionFont());
    painter.drawRect(onPage_.Viewport());
    if (grid && options_.Grid->Labels) grid->PrintGridLabels(painter, Room());
    PaintCaptions(painter, grid.get());
}

QSize TPrintout::PictureSize() const {
    const QSizeF frame = onPage_.Viewport().size();
    double density = VectorDpi / page_.Dpi;
    if (AsImage()) {
        density = std::min(1 / (magnification_ * options_.Reduction), FinestRasterDpi / page_.Dpi);
    } else if (options_.Draft) {
        const QSizeF window = view_.Projection().Viewport().size();
        const int zoom = window.width() * window.height() > MostDoubledPixels ? 1 : 2;
        density = std::min(density, zoom * window.width() / frame.width());
    }
    return (frame * density).toSize().expandedTo({1, 1});
}

/// A raster map goes in bands, so that none is held whole. A vector map is one picture: it places its texts by what
/// else is in view, and would cut them at the edge of a band.
void TPrintout::PaintMap(QPainter& painter) const {
    const QRectF& frame = onPage_.Viewport();
    const QSize size = PictureSize();
    const int bandRows = AsImage() ? std::max(BandPixels / size.width(), 1) : size.height();
    const double rowHeight = frame.height() / size.height();
    for (int top = 0; top < size.height(); top += bandRows) {
        // One row lies under the next band, or a viewer would show a hairline between them.
        QImage band(size.width(), std::min(bandRows + 1, size.height() - top), QImage::Format_RGB32);
        if (band.isNull()) throw std::bad_alloc();
        band.fill(Qt::white);
        const QRectF strip(frame.left(), frame.top() + top * rowHeight, frame.width(), band.height() * rowHeight);
        {
            QPainter onBand(&band);
            onBand.scale(size.width() / frame.width(), 1 / rowHeight);
            onBand.translate(-strip.topLeft());
            view_.Host().PaintMap(onBand, onPage_.WithViewport(strip));
        }
        painter.drawImage(strip, band);
    }
}

/// The icons lie on the map as in its picture; over them the track overlays, then the user's own drawn lines, then
/// the grid. What only helps on the screen stays off the paper.
void TPrintout::PaintLayers(QPainter& painter, TPrintGrid* grid) const {
    const TLayerStack& layers = view_.Layers();
    layers.Paint(painter, onPage_, TLayerOrder::Overlay, AsImage() ? TLayerOrder::Overlay : TLayerOrder::Grid);
    if (options_.WaypointScaling > 0) {
        layers.Paint(painter, onPage_.OnMedium(TMapMedium::Paper, onPage_.SymbolScale() * options_.WaypointScaling),
                     TLayerOrder::Objects, TLayerOrder::Objects);
    }
    layers.Paint(painter, onPage_, TLayerOrder::Tracks, TLayerOrder::Tracks);
    if (AsImage()) layers.Paint(painter, onPage_, TLayerOrder::Paths, TLayerOrder::Paths);
    if (grid) {
        // A stack clips it to the map's border.
        TLayerStack own;
        own.Add(*grid);
        own.Paint(painter, onPage_);
    }
}

void TPrintout::PaintCaptions(QPainter& painter, const TPrintGrid* grid) const {
    TPageCaptions captions;
    if (!options_.Draft) {
        captions = {.FileName = view_.Host().GetPrintFileName(),
                    .Title = IsRaster() ? view_.MapName() : view_.Host().GetMapName(),
                    .Credit = view_.Host().GetCreditText(),
                    .Logo = view_.Host().GetMapLogo(),
                    .WithScaleBar = !AsImage(),
                    .CreditRaise = OnPageOfChartCard() ? page_.Margin() + page_.Units(ScaleBarRoom) : 0};
    }
    captions.Warning = view_.Host().GetPrintWarning();
    captions.Scale = Scale();
    if (grid) captions.GridName = grid->Lines().System().GetGridName();
    DrawCaptions(painter, page_, onPage_.Viewport(), captions);
}
