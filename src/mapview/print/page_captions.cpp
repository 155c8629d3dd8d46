/*
 * Draws the texts round a printed map: the heading along the top, the scale and its bar at the
 * bottom left with the grid's name a line above, and the credit or logo at the bottom right.
 * DrawCaptions calls the other drawing functions in turn, and uses the x at which DrawScale ends
 * to keep the credit clear of it. Text is measured with the painter's current font, so the caller
 * sets the font first. ChooseScaleBar works in metres of paper, which TPrintPage::Units turns into
 * page units.
 */
#include "mapview/print/page_captions.h"

#include "core/translate.h"
#include "core/units/display_settings.h"
#include "core/units/measurement_text.h"
#include "core/units/units.h"
#include "mapview/paint/map_painting.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

// Lengths of paper are in metres.
constexpr double Millimetre = 0.001;
constexpr double BarLength = 50 * Millimetre;
constexpr double BarHeight = 3 * Millimetre;
constexpr double BarIndent = 10 * Millimetre;
constexpr double BarPenWidth = 0.1 * Millimetre;
constexpr double Gap = 2 * Millimetre;
/// The bar and the credit may rise this far above the last line.
constexpr double Headroom = 4 * Millimetre;

constexpr int CaptionPoints = 8;
constexpr int MostSegments = 10;
// Denominators, so the largest scale is the smallest number; both limits still get a bar.
constexpr qint64 LargestBarScale = 100;
constexpr qint64 SmallestBarScale = 100'000'000;

struct TBarStep {
    qint64 ScaleBelow;
    int Step;
};

// `Step` counts small units. The entries rise by `ScaleBelow`, the last lying above
// SmallestBarScale so that the search finds one for any permitted scale. A step of `PerLargeUnit`
// or more must be a whole multiple of it, as the label divides in integers.
struct TBarUnits {
    double Metres;
    const char* Label;
    int PerLargeUnit;
    const char* LargeLabel;
    std::array<TBarStep, 12> Steps;
};

// clang-format off
constexpr TBarUnits MetricBar{1, "%d m", 1000, "%d km", {{
    {250, 1}, {1'000, 5}, {2'500, 10}, {10'000, 50}, {25'000, 100}, {100'000, 500}, {250'000, 1'000},
    {1'000'000, 5'000}, {2'500'000, 10'000}, {10'000'000, 50'000}, {25'000'000, 100'000},
    {SmallestBarScale + 1, 500'000}}}};
constexpr TBarUnits ImperialBar{MetresPerFoot, "%d feet", 5280, "%d miles", {{
    {500, 10}, {2'000, 50}, {5'000, 100}, {20'000, 500}, {50'000, 1'000}, {250'000, 5'280}, {1'000'000, 26'400},
    {2'500'000, 52'800}, {10'000'000, 264'000}, {25'000'000, 528'000}, {100'000'000, 2'640'000},
    {SmallestBarScale + 1, 5'280'000}}}};
// clang-format on

QFontMetricsF MetricsOf(const QPainter& painter) {
    // Without the device the widths would be measured for the screen's resolution, not the page's.
    return {painter.font(), painter.device()};
}

/// Gives where it ends, with its label.
double DrawScaleBar(QPainter& painter, const TPrintPage& page, const QPointF& corner, const TScaleBar& bar) {
    const TPainterState state(painter);
    const QSizeF segment(page.Units(bar.SegmentMetres), page.Units(BarHeight));
    painter.setPen(QPen(Qt::black, page.Units(BarPenWidth)));
    for (int i = 0; i < bar.Segments; ++i) {
        painter.setBrush(i % 2 == 1 ? Qt::black : Qt::white);
        painter.drawRect(QRectF(corner + QPointF(i * segment.width(), 0), segment));
    }
    const QFontMetricsF metrics = MetricsOf(painter);
    const double baseline = corner.y() + segment.height() + page.Units(Millimetre) + metrics.ascent();
    const double end = corner.x() + bar.Segments * segment.width();
    const double halfLabel = metrics.horizontalAdvance(bar.Label) / 2;
    painter.drawText(QPointF(corner.x() - metrics.horizontalAdvance('0') / 2, baseline), "0");
    painter.drawText(QPointF(end - halfLabel, baseline), bar.Label);
    return end + halfLabel;
}

/// Nothing where not even a letter of it would fit.
QString Elided(const QFontMetricsF& metrics, const QString& text, Qt::TextElideMode mode, double width) {
    const QString elided = metrics.elidedText(text, mode, width);
    return elided == QString(QChar(0x2026)) ? QString() : elided;
}

/// A warning keeps all of its words; the file name and the title share what it leaves of the line.
void DrawHeading(QPainter& painter, const TPrintPage& page, const TPageCaptions& captions) {
    const QFontMetricsF metrics = MetricsOf(painter);
    const double width = page.Size.width();
    // Without a warning the title takes at most two thirds of the line, and the file name gets the
    // rest less a gap.
    QString title = Elided(metrics, captions.Title, Qt::ElideRight, width * 2 / 3);
    double room = width - metrics.horizontalAdvance(title) - page.Units(Gap);
    if (!captions.Warning.isEmpty()) {
        const TPainterState state(painter);
        QFont bold = painter.font();
        bold.setBold(true);
        painter.setFont(bold);
        const double length = MetricsOf(painter).horizontalAdvance(captions.Warning);
        if (length > width) {
            // A warning of length 800 on a line of 600 goes from 8 points to 6.
            bold.setPointSizeF(bold.pointSizeF() * width / length);
            painter.setFont(bold);
        }
        const QRectF line(page.Rect().topLeft(), QSizeF(width, metrics.height()));
        const QRectF used = painter.boundingRect(line, Qt::AlignHCenter | Qt::AlignTop, captions.Warning);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, captions.Warning);
        // The warning is centred, so the free width on its left also serves for the title on its
        // right. A warning that fills the line gives 0, not a negative width.
        room = std::max(0.0, used.left() - page.Units(Gap));
        title = Elided(metrics, captions.Title, Qt::ElideRight, room);
    }
    painter.drawText(page.Rect(), Qt::AlignRight | Qt::AlignTop, title);
    painter.drawText(page.Rect(), Qt::AlignLeft | Qt::AlignTop,
                     Elided(metrics, captions.FileName, Qt::ElideMiddle, room));
}

/// Gives where the scale and its bar end.
double DrawScale(QPainter& painter, const TPrintPage& page, const TPageCaptions& captions) {
    if (captions.Scale <= 0) return 0;
    const QFontMetricsF metrics = MetricsOf(painter);
    const QString text = Translate("G00800", "Print Scale") + ' ' + FormatScale(captions.Scale);
    painter.drawText(page.Rect(), Qt::AlignLeft | Qt::AlignBottom, text);
    const double end = metrics.horizontalAdvance(text);
    const auto bar = ChooseScaleBar(captions.Scale, DistanceUnits.Get() == TUnitSystem::Metric);
    if (!captions.WithScaleBar || !bar) return end;
    // Headroom equals the bar's height plus the millimetre below it, so the bar's labels share the
    // baseline of the scale's text.
    const QPointF corner(end + page.Units(BarIndent), page.Size.height() - metrics.height() - page.Units(Headroom));
    return DrawScaleBar(painter, page, corner, *bar);
}

}  // namespace

QFont CaptionFont() {
    return {"Arial", CaptionPoints};
}

void DrawCaptions(QPainter& painter, const TPrintPage& page, const QRectF& frame, const TPageCaptions& captions) {
    const double line = MetricsOf(painter).height();
    const QPointF corner = page.Rect().bottomRight();
    DrawHeading(painter, page, captions);
    const double scaleEnd = DrawScale(painter, page, captions);
    if (captions.GridName) {
        painter.drawText(page.Rect().adjusted(0, 0, 0, -line), Qt::AlignLeft | Qt::AlignBottom,
                         Translate("G00830", "Grid:") + ' ' + *captions.GridName);
    }
    QPointF creditCorner = corner;
    if (!captions.Logo.isNull()) {
        const QPointF size(line * captions.Logo.width() / captions.Logo.height(), line);
        painter.drawImage(QRectF(corner - size, corner), captions.Logo);
        if (!captions.CreditBesideLogo) return;
        creditCorner.rx() -= size.x() + page.Units(Gap);
    }
    // The credit keeps to the right half of the page, right of the scale and below the map's
    // frame, whichever limit is tighter.
    const QPointF topLeft(std::max(corner.x() / 2, scaleEnd + page.Units(Gap)),
                          std::max(corner.y() - line - page.Units(Headroom) - captions.CreditRaise, frame.bottom()));
    if (creditCorner.x() > topLeft.x())
        DrawTextBlockBottomRight(painter, QRectF(topLeft, creditCorner), captions.Credit);
}

void DrawTextBlockBottomRight(QPainter& painter, const QRectF& rect, const QString& text) {
    // The pairs go first: replacing single carriage returns before them would make two line breaks
    // of each pair.
    const QString lines = text.trimmed().replace("\r\n", "\n").replace('\r', '\n');
    if (lines.isEmpty() || rect.isEmpty()) return;
    const QSizeF size = MetricsOf(painter).size(0, lines);
    // One factor for both directions keeps the letters' shape, and the 1.0 stops short text from
    // growing. Text of 200 by 40 in a space of 100 by 30 gets min(1, 0.5, 0.75) = 0.5.
    const double shrink = std::min({1.0, rect.width() / size.width(), rect.height() / size.height()});
    const TPainterState state(painter);
    // With the origin in the corner, scaling leaves that corner in place.
    painter.translate(rect.bottomRight());
    painter.scale(shrink, shrink);
    painter.drawText(QRectF(QPointF(-size.width(), -size.height()), size), Qt::TextDontClip, lines);
}

std::optional<TScaleBar> ChooseScaleBar(qint64 scale, bool metric) {
    if (scale < LargestBarScale || scale > SmallestBarScale) return {};
    const TBarUnits& units = metric ? MetricBar : ImperialBar;
    const int step = std::ranges::upper_bound(units.Steps, scale, {}, &TBarStep::ScaleBelow)->Step;
    const double segment = step * units.Metres / static_cast<double>(scale);
    // At 1:50,000 in metric the step is 500 m, or 0.01 m of paper, so 0.05 / 0.01 gives 5 segments
    // and the label "2500 m". At 1:240 the step of 1 m would give 12 segments, which the limit
    // cuts to 10.
    const int count = std::min<int>(Round(BarLength / segment), MostSegments);
    return TScaleBar{count, segment,
                     step < units.PerLargeUnit ? Format(units.Label, step * count)
                                               : Format(units.LargeLabel, step / units.PerLargeUnit * count)};
}
