/*
 * Draws one cell as a frame in two stages. The chart keeps the styles it has made and the safety
 * contour until the settings change, finds the features near the view and sorts them by layer.
 * Fills, lines and light sectors are then painted in bands that may run at once on several
 * threads, so this stage only reads the sorted features. Symbols, soundings and labels follow over
 * the whole frame, on the calling thread, since they share one placer in which the first to claim
 * a place keeps it.
 */
#include "charts/drawing/enc_chart.h"

#include "charts/drawing/band_painting.h"
#include "charts/drawing/label_placer.h"
#include "charts/drawing/line_painter.h"
#include "charts/drawing/projected_cell.h"
#include "charts/presentation/chart_texts.h"
#include "platform/numbers.h"

namespace {

// In pixels of the presentation.
constexpr double SectorRadius = 60;
constexpr double SectorLegLength = 85;
constexpr double SectorWidth = 3.5;
// A light up to a leg's length outside the view can still reach into it, so features are looked up
// this far beyond its edge: 90 pixels for legs of 85.
constexpr double ViewMargin = SectorLegLength + 5;
constexpr double LabelGap = 3;
constexpr double WideLabelGap = 14;
constexpr double SoundingSpacing = 3;
constexpr double RoomForAreaSymbol = 36;
constexpr double RoomForContourLabel = 160;
constexpr double SameNameDistance = 250;
/// Beyond the widest line and the marks of its pattern.
constexpr double BandMargin = 16;

constexpr TEncLineStyle SafetyContourLine{EncColour::SafetyContour, 2};
constexpr double TranslucentOpacity = 0.35;

/// Labels claim their places in this order.
constexpr EncTextStyle LabelOrder[] = {EncTextStyle::ShoalSounding, EncTextStyle::Aid,   EncTextStyle::Sounding,
                                       EncTextStyle::Town,          EncTextStyle::Water, EncTextStyle::Place,
                                       EncTextStyle::Regulation,    EncTextStyle::Note,  EncTextStyle::Contour};

// Refers into the chart's cell and its stored styles, so neither may be resized between the lookup
// of a frame's features and the end of its drawing.
struct TVisibleFeature {
    const TEncFeature& Feature;
    const TEncFeatureStyle& Style;
    /// Where its symbol was drawn.
    QRect SymbolRect;
};

using TLayers = std::array<std::vector<TVisibleFeature>, static_cast<int>(EncLayer::Topmarks) + 1>;

/// Draws the areas, lines and light sectors of one cell once, on a painter of their own: these are the same in every
/// band of a frame. What lies wholly outside `band`, a part of the view, is left out, or reduced to what keeps the
/// fills inside it true; a patterned line is followed from its start in view, so that its pattern does not shift.
class TShapePainter {
public:
    TShapePainter(QPainter& painter, const TEncView& view, const TEncView& band, const TEncCell& cell,
                  const TEncDisplaySettings& settings)
        : painter_(painter),
          view_(view),
          settings_(settings),
          geometry_(cell, view),
          bandGeometry_(cell, band),
          bandBox_(band.BoxWithMargin(BandMargin)),
          lines_(painter, view, settings.ColourTable) {}

    // Every fill comes before the first line, and every line before the first sector, so that no
    // area of a higher layer covers a boundary of a lower one.
    void Draw(const TLayers& layers, const std::vector<int>& safetyContour) {
        // Smoothed areas would leave seams between them; the lines along their edges are smooth.
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setPen(Qt::NoPen);
        for (const auto& layer : layers) {
            for (const TVisibleFeature& each : layer) FillArea(each);
        }
        painter_.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter_.setBrush(Qt::NoBrush);
        for (const auto& layer : layers) {
            for (const TVisibleFeature& each : layer) DrawLine(each);
            // The contour goes over the lines of the lowest layer and under those of all the
            // others.
            if (&layer == &layers.front()) DrawSafetyContour(safetyContour);
        }
        for (const auto& layer : layers) {
            for (const TVisibleFeature& each : layer) DrawSector(each);
        }
    }

private:
    QColor Colour(EncColour colour) const { return EncColourOf(colour, settings_.ColourTable); }

    void FillArea(const TVisibleFeature& area) {
        if (!area.Style.Fill || !LatLongBoxesIntersect(area.Feature.Bounds, bandBox_)) return;
        // The rings come joined in one polygon, and the odd-even rule below leaves a ring inside
        // another as a hole.
        const std::span<const QPointF> outline = bandGeometry_.Outline(area.Feature);
        if (outline.empty()) return;
        QColor colour = Colour(*area.Style.Fill);
        if (area.Style.TranslucentFill) colour.setAlphaF(TranslucentOpacity);
        if (painter_.brush() != colour) painter_.setBrush(colour);
        painter_.drawPolygon(outline.data(), outline.size(), Qt::OddEvenFill);
    }

    void DrawLine(const TVisibleFeature& line) {
        if (!line.Style.Line || !LatLongBoxesIntersect(line.Feature.Bounds, bandBox_)) return;
        lines_.SetStyle(*line.Style.Line);
        // A limit that ends at the shore would only hide the coastline there.
        const bool alongShore = line.Style.Layer != EncLayer::Limits;
        // Where a run starts depends on which edges count as in view. A pattern is measured from
        // that start, so bands with projections of their own would break it where they meet; a
        // solid line has nothing to break.
        TProjectedCell& geometry = line.Style.Line->Pattern == EncLinePattern::Solid ? bandGeometry_ : geometry_;
        geometry.ForEachRun(line.Feature, alongShore, [this](std::span<const QPointF> run) { lines_.Draw(run); });
    }

    void DrawSafetyContour(const std::vector<int>& edges) {
        lines_.SetStyle(SafetyContourLine);
        for (const int edge : edges) {
            if (const auto points = bandGeometry_.Edge(edge); !points.empty()) lines_.Draw(points);
        }
    }

    void DrawSector(const TVisibleFeature& light) {
        if (!light.Style.Sector || light.Feature.Points.empty()) return;
        const TEncLightSector& sector = *light.Style.Sector;
        const QPointF centre = view_.ToDevice(light.Feature.Points.front());
        lines_.SetStyle({EncColour::FaintInk, 1, EncLinePattern::Dashed});
        for (const double bearing : {sector.From, sector.To}) {
            lines_.Draw(std::array{centre, centre - view_.Towards(bearing) * SectorLegLength * view_.Zoom});
        }
        const double radius = SectorRadius * view_.Zoom;
        const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        // Qt counts sixteenths of a degree, anticlockwise from the right; the light shines against the bearings.
        const int start = Round(16 * std::fmod(270 - sector.From + view_.Rotation, 360));
        // The span is negative because bearings grow clockwise, and 360 is added for sectors
        // across north: from 350 to 10 gives 20 degrees, or -320 units.
        const int span = -Round(16 * std::fmod(sector.To - sector.From + 360, 360));
        for (const auto& [colour, width] :
             {std::pair(EncColour::Coast, SectorWidth + 1.5), {sector.Colour, SectorWidth}}) {
            painter_.setPen(QPen(Colour(colour), width * view_.Zoom, Qt::SolidLine, Qt::FlatCap));
            painter_.drawArc(circle, start, span);
        }
    }

    QPainter& painter_;
    const TEncView& view_;
    const TEncDisplaySettings& settings_;
    TProjectedCell geometry_;
    TProjectedCell bandGeometry_;
    /// Around what the band could show of an area or a line.
    TLatLongBox bandBox_;
    TEncLinePainter lines_;
};

/// Draws one cell once.
class TFramePainter {
public:
    TFramePainter(QPainter& painter, const TEncView& view, const TEncCell& cell, const TEncDisplaySettings& settings,
                  TEncSprites& sprites)
        : painter_(painter),
          view_(view),
          settings_(settings),
          sprites_(sprites),
          cell_(cell),
          geometry_(cell, view),
          placer_(view.Rect.toAlignedRect(), view.Zoom) {}

    // A minimum of 0 sets no limit. With 50000 a feature is kept at a scale of 50000.3, which
    // rounds to the limit, and left out at 80000.
    void Add(const TEncFeature& feature, const TEncFeatureStyle& style) {
        if (style.MinimumScale > 0 && Round(view_.Scale) > style.MinimumScale) return;
        layers_[static_cast<int>(style.Layer)].push_back({feature, style});
    }

    void Draw(const std::vector<int>& safetyContour, TEncBands& bands) {
        // This may run for several bands at once, so each call builds a view and a shape painter
        // of its own and only reads the members that the bands share. The sprites and the placer
        // must stay out of it.
        bands.Paint(painter_, [&](QPainter& band, const QRectF& rows) {
            TEncView part = view_;
            // Null rows stand for the whole frame; intersecting with them would empty the view.
            if (!rows.isNull()) part.Rect &= rows;
            TShapePainter(band, view_, part, cell_, settings_).Draw(layers_, safetyContour);
        });
        // Symbols and labels take their places one after another, over the whole frame.
        painter_.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(Qt::NoBrush);
        // No symbol of a point asks for room: each is drawn where it stands, and its rectangle is
        // claimed later, after the shoal soundings.
        ForEach(&TFramePainter::DrawPointSymbol);
        DrawSoundingsAndLabels();
    }

private:
    struct TSounding {
        double Depth;
        QPointF Position;
    };

    void ForEach(void (TFramePainter::*draw)(TVisibleFeature&)) {
        for (auto& layer : layers_) {
            for (TVisibleFeature& each : layer) (this->*draw)(each);
        }
    }

    QColor Colour(EncColour colour) const { return EncColourOf(colour, settings_.ColourTable); }

    /// No less than the feature's width and height, in pixels of the presentation.
    double SizeOf(const TEncFeature& feature) const {
        const TLatLongBox& box = feature.Bounds;
        return std::max(box.North - box.South, box.East - box.West) * view_.PixelsPerDegree / view_.Zoom;
    }

    void DrawSymbol(const TEncSprite& sprite, const QPointF& position, std::optional<double> bearing) {
        if (!bearing) return painter_.drawImage(sprite.RectAt(position).topLeft(), sprite.Image);
        painter_.save();
        painter_.translate(position);
        painter_.rotate(*bearing - view_.Rotation);
        painter_.drawImage(sprite.Offset, sprite.Image);
        painter_.restore();
    }

    void DrawPointSymbol(TVisibleFeature& point) {
        if (point.Style.Symbol.isEmpty() || point.Feature.Points.empty()) return;
        const TEncSprite sprite = sprites_.Symbol(point.Style.Symbol);
        const QPointF position = view_.ToDevice(point.Feature.Points.front());
        DrawSymbol(sprite, position, point.Style.SymbolBearing);
        point.SymbolRect = sprite.RectAt(position);
    }

    /// The symbol moves aside for what is there already. Only a direction of traffic is drawn in any case.
    void DrawAreaSymbol(TVisibleFeature& area) {
        if (area.Style.Symbol.isEmpty() || !area.Feature.Points.empty()) return;
        const auto anchor = geometry_.AnchorOf(area.Feature);
        if (!anchor || anchor->Room < RoomForAreaSymbol * view_.Zoom) return;
        const TEncSprite sprite = sprites_.Symbol(area.Style.Symbol);
        // With a room of 200 pixels the middle is tried first, then 30 to the right and to the
        // left, then 60. A symbol with a bearing is drawn in the middle even when that is taken,
        // and then reserves nothing.
        for (const double shift : {0.0, 0.15, -0.15, 0.3, -0.3}) {
            const QPointF position = anchor->Position + QPointF(shift * anchor->Room, 0);
            if (!placer_.TryReserve(sprite.RectAt(position)) && !area.Style.SymbolBearing) continue;
            area.SymbolRect = sprite.RectAt(position);
            return DrawSymbol(sprite, position, area.Style.SymbolBearing);
        }
    }

    bool TryDraw(const TEncSprite& text, const QPointF& centre, int spacing = 0) {
        const QRect rect = text.RectAt(centre);
        // The spacing widens the claim and not the picture. Both neighbours bring theirs, so two
        // deep soundings keep at least 6 pixels between them at a zoom of 1.
        if (!placer_.TryReserve(rect.adjusted(-spacing, -spacing, spacing, spacing))) return false;
        painter_.drawImage(rect.topLeft(), text.Image);
        return true;
    }

    /// The shallowest come first, so that they are the ones to remain where soundings crowd.
    std::vector<TSounding> VisibleSoundings() const {
        std::vector<TSounding> soundings;
        if (!settings_.Soundings) return soundings;
        // Depths are looked for in this layer alone, so a feature styled into another would show
        // no soundings.
        for (const TVisibleFeature& each : layers_[static_cast<int>(EncLayer::Works)]) {
            for (std::size_t i = 0; i < each.Feature.Depths.size(); ++i) {
                const QPointF position = view_.ToDevice(each.Feature.Points[i]);
                if (view_.Rect.contains(position)) soundings.push_back({each.Feature.Depths[i], position});
            }
        }
        std::ranges::stable_sort(soundings, {}, &TSounding::Depth);
        return soundings;
    }

    void DrawSoundings(std::span<const TSounding> soundings, EncTextStyle style) {
        for (const TSounding& sounding : soundings) {
            TryDraw(sprites_.Text({SoundingText(sounding.Depth, settings_.DepthUnits), style}), sounding.Position,
                    style == EncTextStyle::Sounding ? Round(SoundingSpacing * view_.Zoom) : 0);
        }
    }

    void ReserveSymbol(TVisibleFeature& point) { placer_.Reserve(point.SymbolRect); }

    void DrawLabels(std::span<const EncTextStyle> styles) {
        for (const EncTextStyle style : styles) {
            // Upper layers go first here, against the order of drawing, so that their labels get
            // the first choice of room.
            for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
                for (const TVisibleFeature& each : *layer) {
                    if (each.Style.Label && each.Style.Label->Style == style) DrawLabel(each);
                }
            }
        }
    }

    /// A shoal sounding gives way to nothing but a shallower one, and the others only to what a skipper steers by.
    void DrawSoundingsAndLabels() {
        const std::vector<TSounding> soundings = VisibleSoundings();
        // A depth equal to the safety depth counts as shoal: of the depths 2, 5, 5 and 8 with a
        // limit of 5, three are shoal.
        const auto firstDeep = std::ranges::upper_bound(soundings, settings_.SafetyDepth, {}, &TSounding::Depth);
        const auto firstName = std::ranges::find(LabelOrder, EncTextStyle::Town);
        // The order of these six steps is the priority itself. Shoal soundings go before the
        // symbols are reserved, so a symbol cannot push one out; the deep ones go after the
        // symbols and the labels of aids, and area symbols and names take what is left.
        DrawSoundings({soundings.begin(), firstDeep}, EncTextStyle::ShoalSounding);
        ForEach(&TFramePainter::ReserveSymbol);
        DrawLabels({std::begin(LabelOrder), firstName});
        DrawSoundings({firstDeep, soundings.end()}, EncTextStyle::Sounding);
        ForEach(&TFramePainter::DrawAreaSymbol);
        DrawLabels({firstName, std::end(LabelOrder)});
    }

    void DrawLabel(const TVisibleFeature& each) {
        const TEncLabel& label = *each.Style.Label;
        // There are three cases: beside the symbol that was drawn, at the feature's own point, or
        // at an anchor found in its visible shape. A label that finds no room beside its symbol is
        // dropped, not passed on to the next case.
        if (!each.SymbolRect.isNull()) {
            // The description of a light may have to clear the mark that carries it.
            if (!TryDrawBeside(label, each.SymbolRect, LabelGap) && label.Style == EncTextStyle::Aid) {
                TryDrawBeside(label, each.SymbolRect, WideLabelGap);
            }
            return;
        }
        if (!each.Feature.Points.empty()) return DrawLabelAt(label, view_.ToDevice(each.Feature.Points.front()));
        // A contour whose box is under 80 pixels across is passed over before its shape is
        // projected. For other labels the limit is 0, so they all go on to the anchor.
        const double least = label.Style == EncTextStyle::Contour ? RoomForContourLabel / 2 : 0;
        const auto anchor = SizeOf(each.Feature) >= least ? geometry_.AnchorOf(each.Feature) : std::nullopt;
        if (!anchor) return;
        if (label.Style == EncTextStyle::Contour) {
            if (anchor->Room >= RoomForContourLabel * view_.Zoom) TryDraw(sprites_.Text(label), anchor->Position);
        } else if (label.Style == EncTextStyle::Aid || anchor->Room >= sprites_.Text(label).Image.width() / 2) {
            DrawLabelAt(label, anchor->Position);
        }
    }

    bool TryDrawBeside(const TEncLabel& label, const QRect& symbol, double gap) {
        const TEncSprite text = sprites_.Text(label);
        const QPointF centre = QRectF(symbol).center();
        // Half of both widths plus the gap sets the edges apart by the gap: a symbol of 20 and a
        // text of 60 with a gap of 3 put the centres 43 pixels apart at a zoom of 1.
        const double x = (symbol.width() + text.Image.width()) / 2.0 + gap * view_.Zoom;
        const double y = (symbol.height() + text.Image.height()) / 2.0 + gap * view_.Zoom;
        for (const QPointF& offset : {QPointF(x, 0), {-x, 0}, {0, y}, {0, -y}, {x, y}, {x, -y}, {-x, y}, {-x, -y}}) {
            if (IsWhollyInView(text, centre + offset) && TryDraw(text, centre + offset)) return true;
        }
        return false;
    }

    void DrawLabelAt(const TEncLabel& label, const QPointF& centre) {
        // This leans on the order of the styles in their enumeration: every one from Place on is
        // written once within the distance, and aids as well.
        const bool saidOnce = label.Style >= EncTextStyle::Place || label.Style == EncTextStyle::Aid;
        const auto isNear = [&](const QPointF& other) {
            return QLineF(centre, other).length() < SameNameDistance * view_.Zoom;
        };
        if (saidOnce && std::ranges::any_of(names_[label.Text], isNear)) return;
        const TEncSprite text = sprites_.Text(label);
        // The steps are in heights of the text, above before below: one of 20 pixels is tried at
        // 0, 14 up, 14 down, 28 up and so on, to 42 down.
        for (const double rows : {0.0, -0.7, 0.7, -1.4, 1.4, -2.1, 2.1}) {
            const QPointF position = centre + QPointF(0, rows * text.Image.height());
            if (!IsWhollyInView(text, position) || !TryDraw(text, position)) continue;
            // Only a text that was drawn is remembered, so when one piece has no room the next
            // piece of the same name still gets its chance.
            if (saidOnce) names_[label.Text].push_back(position);
            return;
        }
    }

    bool IsWhollyInView(const TEncSprite& text, const QPointF& centre) const {
        return view_.Rect.contains(QRectF(text.RectAt(centre)));
    }

    QPainter& painter_;
    const TEncView& view_;
    const TEncDisplaySettings& settings_;
    TEncSprites& sprites_;
    const TEncCell& cell_;
    TProjectedCell geometry_;
    TEncLabelPlacer placer_;
    TLayers layers_;
    /// Where each name or bearing was written: a bay or a leading line often comes in several pieces.
    QHash<QString, std::vector<QPointF>> names_;
};

}  // namespace

void TEncChart::Draw(QPainter& painter, const TEncView& view, const TEncDisplaySettings& settings, TEncSprites& sprites,
                     TEncBands& bands) {
    // The stored settings are empty until the first call, so the first frame always takes this
    // branch. The styles and the contour both depend on the settings, and a change must discard
    // them together.
    if (settings_ != settings) {
        settings_ = settings;
        styles_.assign(cell_.Features.size(), std::nullopt);
        safetyContour_ = FindSafetyContour(cell_, settings.SafetyContour);
    }
    sprites.Prepare(settings.ColourTable, view.Zoom);
    TFramePainter frame(painter, view, cell_, settings, sprites);
    for (const int index : cell_.Index.Find(view.BoxWithMargin(ViewMargin))) {
        std::optional<TEncFeatureStyle>& style = styles_[index];
        if (!style) style = StyleFeature(cell_, cell_.Features[index], settings);
        frame.Add(cell_.Features[index], *style);
    }
    frame.Draw(safetyContour_, bands);
}
