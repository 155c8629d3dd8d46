/*
 * Fits the view of a raster window into a page, then draws it there with a frame and captions. The
 * constructor works out the frame once from the shape of the window, and `Scale` and `Paint`
 * measure against it. Both ask the view for its projection anew at each call, so the frame suits
 * them only while the window keeps the shape it had at construction. An empty frame runs through
 * as "nothing to print": the scale is then 0 and nothing is painted.
 */
#include "mapview/print/screen_printout.h"

#include <QFileInfo>
#include <QPainter>

#include "core/geo/great_circle.h"
#include "mapview/map_view.h"
#include "mapview/paint/map_painting.h"
#include "mapview/print/page_captions.h"
#include "platform/errors.h"
#include "platform/numbers.h"

namespace {

/// The height of "Aq" in the caption font, in page units.
double CaptionLine(const TPrintPage& page) {
    QFont font = CaptionFont();
    // Font metrics made without a device count in screen pixels, so the point size is raised by
    // the ratio of the resolutions: at twice `DefaultDpi` the line comes out twice as high.
    font.setPointSizeF(font.pointSizeF() * page.Dpi / TMapProjection::DefaultDpi);
    return QFontMetricsF(font).boundingRect("Aq").height();
}

QRectF FrameOnPage(const QSizeF& window, const TPrintPage& page) {
    const double line = CaptionLine(page);
    const double room = page.Size.height() - 2 * line;
    if (window.isEmpty() || room <= 0) return {};
    // On a page of 800 by 1040 with lines of 20, the room is 1000 high. A window of 500 by 1000
    // takes that height and is 500 wide, from x = 150; one of 1000 by 500 takes the full width and
    // is 400 high, from y = 320.
    if (page.Size.width() / room >= window.width() / window.height()) {
        const double width = window.width() * room / window.height();
        return {(page.Size.width() - width) / 2, line, width, room};
    }
    const double height = window.height() * page.Size.width() / window.width();
    return {0, (page.Size.height() - height) / 2, page.Size.width(), height};
}

}  // namespace

TScreenPrintout::TScreenPrintout(TCvnMap& view, const TPrintPage& page)
    : view_(view), page_(page), frame_(FrameOnPage(view.Projection().Viewport().size(), page)) {}

qint64 TScreenPrintout::Scale() const {
    const TMapProjection window = view_.Projection();
    const QRectF& viewport = window.Viewport();
    const auto west = window.ToLatLon({viewport.left(), viewport.center().y()});
    const auto east = window.ToLatLon({viewport.right(), viewport.center().y()});
    // A frame of 800 units at 100 dpi is 8 inches or 0.2032 m of paper; 20320 m of ground across
    // it make 1:100000.
    const double paperMetres = frame_.width() / page_.Dpi * PaperMetresPerInch;
    if (!west || !east || paperMetres <= 0) return 0;
    try {
        return Round64(GreatCircleDistanceBearing(*west, *east).Distance / paperMetres);
    } catch (const ECorvane&) {
        // Edges opposite on the globe have no one distance: the page goes out without a scale.
        return 0;
    }
}

QString TScreenPrintout::JobTitle() const {
    return "Corvane - " + QFileInfo(view_.GetMapFileName()).fileName();
}

void TScreenPrintout::Paint(QPainter& painter) const {
    if (frame_.isEmpty()) return;
    const TPainterState state(painter);
    const TMapProjection window = view_.Projection();
    // Symbols grow with the map: a window 400 wide on a frame of 800 gets them at twice their
    // size.
    const double symbolScale = frame_.width() / window.Viewport().width();
    // The map in its screen colours is only a picture, and keeps the day's whatever the display mode.
    view_.Render(painter, window.Fitted(window.Viewport(), frame_).OnMedium(TMapMedium::Paper, symbolScale));

    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(frame_);
    painter.setFont(CaptionFont());
    DrawCaptions(painter, page_, frame_,
                 {.FileName = QFileInfo(view_.GetMapFileName()).fileName(),
                  .Title = view_.MapName(),
                  .Scale = Scale(),
                  .Credit = view_.Host().GetCreditText(),
                  .Logo = view_.Host().GetMapLogo(),
                  .CreditBesideLogo = true});
}
