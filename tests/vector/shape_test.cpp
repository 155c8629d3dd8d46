/*
 * Checks how vector layers are read, clipped and painted, mostly by painting into a picture of 100
 * by 100 pixels and looking at single pixels. Layers come from bytes built here, from the world
 * outline, or from features added by hand. `Around` ties degrees to pixels with the chosen
 * position at (50, 50), so a test can work out where a feature must appear, and `Painted` supplies
 * the white picture to draw on. The clipping tests call `ClipPolygon` directly and compare areas
 * and sample points instead.
 */
#include "vector/shapes/shape.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "core/graphics/display_mode.h"
#include "mapview/paint/map_projection.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "support/test_support.h"
#include "vector/shapes/polygon_clipping.h"
#include "vector/shapes/shape_painter.h"
#include "vector/world_outline.h"

namespace {

constexpr QRgb Sea = qRgb(132, 195, 231);
constexpr QRgb Land = qRgb(206, 199, 123);

/// 100 by 100 pixels about a position.
TMapProjection Around(const TLatLong& centre, double pixelsPerDegree) {
    // Qt applies the transform added last first: the centre moves to the origin, degrees become
    // pixels with north up, and the result moves to (50, 50). About (0, 0) at 10 pixels per
    // degree, longitude 1.5 lands at x = 65.
    QTransform toDevice = QTransform::fromTranslate(50, 50).scale(pixelsPerDegree, -pixelsPerDegree);
    return {GeographicPlane(), toDevice.translate(-centre.Longitude, -centre.Latitude), QRectF(0, 0, 100, 100)};
}

QImage Painted(const std::function<void(QPainter&)>& paint) {
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paint(painter);
    return picture;
}

// The same four numbers serve as the extent of the line and, in `LineRecord`, as its two points
// (1, 2) and (4, 6), because the line runs from one corner of its extent to the other.
ByteWriter& Bounds(ByteWriter& out) {
    return out.F64(1).F64(2).F64(4).F64(6);
}

/// A line from (1, 2) to (4, 6) called "Road", for a record that will lie at `position`.
QByteArray LineRecord(int kind, std::size_t position, bool packGeometry = false) {
    ByteWriter points;
    Bounds(points.U32(2)).I32(10).I32(20).I32(30).I32(40);
    const QByteArray geometry = packGeometry ? Deflate(points.Data()) : points.Data();
    ByteWriter out;
    Bounds(out.U8(2).U32(0).U32(44).U32(1)).Text32("Road\r\n");
    // From kind 259 on the record names the place and size of its geometry. The 8 covers these two
    // 32-bit numbers, which are not yet part of `out.Size()`, so the place is that of the first
    // geometry byte.
    if (kind >= 259) out.U32(position + out.Size() + 8).U32(geometry.size());
    return out.Bytes(geometry).Data();
}

QByteArray ShapeFile(int kind, int flags) {
    ByteWriter out;
    Bounds(out.U32(76).Bytes("CVN_CSH_").U32(kind).U32(flags | 16).U32(1)).F64(10).F64(0.1).Text32("NAME");
    if (kind >= 260) {
        // Position 0 is passed because the place of the geometry counts from the start of the
        // unpacked block, not from the start of the file. Kinds 260 and 261 share this record,
        // since `LineRecord` makes no difference between them.
        const QByteArray block = Deflate(LineRecord(261, 0));
        // The leading size counts what follows it: 40 filler bytes, four 32-bit numbers making 16,
        // and the packed block, hence 56 + block.
        out.U32(56 + block.size()).Fill(40).U32(1).U32(1).U32(52).U32(block.size()).Bytes(block);
    } else {
        // With flags 2, kind 259 packs the geometry alone and leaves the head of the record
        // readable, while kind 257 packs the record as a whole in the next line. Passing
        // `out.Size()` makes the place of the geometry count from the start of the file.
        const QByteArray record = LineRecord(kind, out.Size(), kind == 259 && flags == 2);
        out.Bytes(kind == 257 && flags == 2 ? Deflate(record) : record);
    }
    // The tail grows with the kind: 258 and later carry one more text, and 261 a further text and
    // number. The 7 written here is what the test expects as `LayerIndex`.
    out.Text32("").U32(7).U32(1).U32(1).Text32("NAME");
    if (kind >= 258) out.Text32("");
    if (kind == 261) out.Text32("").U32(0);
    return out.Data();
}

TEST(ShapeFile, EveryKindGivesTheSameLineAndNoCutOnePasses) {
    for (const auto& [kind, flags] : {std::pair{257, 1}, {257, 2}, {258, 2}, {259, 1}, {259, 2}, {260, 1}, {261, 1}}) {
        // Names the failing pair in one number: 2592 is kind 259 with flags 2.
        SCOPED_TRACE(kind * 10 + flags);
        const QByteArray file = ShapeFile(kind, flags);
        const TCvnShape layer = TCvnShape::LoadFromStream(file);
        // The box is given as north, west, south, east. It meets the line in the single point (4,
        // 6), so a shared corner has to count as a hit; moving the west side to 4.1 below must
        // lose the line.
        const auto found = layer.SelectFeatures({7, 4, 6, 5});
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0]->Values, QStringList{"Road"});
        EXPECT_TRUE(found[0]->Parts.at(0).Points == QPolygonF({{1, 2}, {4, 6}}));
        EXPECT_EQ(layer.LayerIndex, 7);
        EXPECT_TRUE(layer.SelectFeatures({7, 4.1, 6, 5}).empty());
        // Tries every shorter length, from no bytes up to one byte missing, so a read past the end
        // must end in an exception wherever the file is cut.
        for (int size = 0; size < file.size(); ++size)
            EXPECT_THROW(TCvnShape::LoadFromStream(file.first(size)), ECorvane);
    }
    EXPECT_THROW(TCvnShape::LoadFromStream(ShapeFile(257, 1).replace("CSH", "CSX")), EShapeError);
}

TEST(WorldOutline, LandAndWaterLieWhereTheyShould) {
    const std::tuple<const char*, TLatLong, QRgb> places[] = {{"Lesotho", {-29.2, 28.3}, Land},
                                                              {"Caspian", {42, 50.5}, Sea},
                                                              {"Lake Superior", {47.6, -87.5}, Sea},
                                                              {"Chukotka", {67, -178}, Land},
                                                              {"Norwegian Sea", {67, 0}, Sea},
                                                              {"Antarctica", {-85, 100}, Land},
                                                              {"Viti Levu", {-17.6, 178}, Land},
                                                              {"South Atlantic", {-16.5, 0}, Sea},
                                                              {"Taveuni", {-16.84, -179.97}, Land},
                                                              {"Marie Byrd Land", {-80, -120}, Land},
                                                              {"Queen Maud Mountains", {-86, -170}, Land}};
    for (const auto& [name, place, colour] : places) {
        // The view spans a third of a degree at 300 pixels per degree and about 1/30000 of a
        // degree at 3e6. The second puts the outline's points very far outside the picture, which
        // is where clipping or overflow would show.
        for (const double pixelsPerDegree : {300.0, 3e6}) {
            // Also as the world map draws it, on the plane from 0 to 360 away from Greenwich.
            for (const bool roundTheGlobe : {false, true}) {
                const TMapProjection around = Around(place, pixelsPerDegree);
                const TMapProjection projection = roundTheGlobe ? around.RoundTheGlobe() : around;
                const QImage view = Painted([&](QPainter& painter) { DrawWorld(painter, projection); });
                EXPECT_EQ(view.pixel(50, 50), colour) << name << (roundTheGlobe ? " round the globe" : "");
            }
        }
    }
}

TEST(WorldOutline, CountryNamesTakeTheLabelColourOfLayers) {
    // Australia and its name fill most of the view.
    const QImage view = Painted([&](QPainter& painter) { DrawWorld(painter, Around({-25, 134}, 3)); });
    // The margin of 40 is narrow on purpose: the sea has blue 231 against green 195, a lead of 36,
    // and so is not counted. The land has less blue than green.
    int bluish = 0;
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            const QRgb pixel = view.pixel(x, y);
            // Neither the sea nor the land is as blue as the label colour over the land.
            bluish += qBlue(pixel) > qGreen(pixel) + 40 && qBlue(pixel) > qRed(pixel) + 40;
        }
    }
    EXPECT_GT(bluish, 10);
}

TEST(WorldOutline, AnUnreadableLayerGivesNoLandInsteadOfFailing) {
    // Shows that a readable layer does give features, as the empty results below would otherwise
    // prove nothing.
    EXPECT_FALSE(LoadWorldLayer(":/world/WORLD_CSH").Features().empty());
    QTemporaryDir folder;
    const QString other = folder.filePath("other.csh");
    SaveFile(other, QByteArray(200, 'x'));
    for (const QString& path : {other, folder.filePath("missing.csh")})
        EXPECT_TRUE(LoadWorldLayer(path).Features().empty()) << path.toStdString();
}

/// A square about (0, 0), clockwise north up.
TShapePart Square(double half) {
    // Points are written as longitude, latitude, but the bounds as north, west, south, east. The
    // first point is repeated to close the ring.
    return {QPolygonF({{half, half}, {half, -half}, {-half, -half}, {-half, half}, {half, half}}),
            {half, -half, -half, half}};
}

/// A diamond about (east, 0) that turns counter-clockwise north up, from its north point.
TShapePart Diamond(double half, double east = 0) {
    const QPolygonF ring({{east, half}, {east - half, 0}, {east, -half}, {east + half, 0}, {east, half}});
    return {ring, {half, east - half, -half, east + half}};
}

TEST(ShapePainter, AHoleShowsWhatLiesBelowAndAttachmentsRestyle) {
    // The direction goes with the role: the hole is a diamond that turns against the square it is
    // cut from.
    const auto square = [](double half, bool hole) { return hole ? Diamond(half) : Square(half); };
    TCvnShape layer;
    layer.AttributeNames = {"NAME"};
    // Added before the host, so it is painted first and can be seen later only if the hole leaves
    // it untouched.
    layer.AddFeature({TShapeType::Polygon, square(1, false).Bounds, {"enclave"}, {square(1, false)}});
    layer.AddFeature({TShapeType::Polygon, square(4, false).Bounds, {"host"}, {square(4, false), square(2, true)}});
    ByteWriter item;
    // One item named "red" with the colour 0xFFFF0000, written to the file behind its own size.
    // The rule below refers to it by that name.
    item.U32(1).Text32("red").Text32("").U32(4).U32(0xFFFF0000);
    const QString file = WriteHomeFile("styles", ByteWriter().U32(item.Size()).Bytes(item.Data()).Data());
    // The range from a to f takes in "enclave" but not "host", so one feature turns red and the
    // other keeps the blue brush.
    const std::vector<TFeatureAttachment> rules = {{"red", TAttachmentType::Color, 0, "NAME", "%IN RANGE% a -- f"}};
    const TShapeStyle style{.Brush = {Qt::blue}, .Attachments = std::make_shared<TFeatureAttachments>(file, 0, rules)};

    const QImage view = Painted([&](QPainter& painter) { DrawShape(painter, Around({}, 10), layer, style); });
    // At 10 pixels per degree the three pixels lie 0, 1.5 and 3 degrees east. The first is on the
    // enclave, the second is past its edge at 1 but still in the hole that reaches to 2, and the
    // third is on the host.
    EXPECT_EQ(view.pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_EQ(view.pixel(65, 50), qRgb(255, 255, 255));
    EXPECT_EQ(view.pixel(80, 50), qRgb(0, 0, 255));
}

TEST(ShapePainter, ALaterRingIsAHoleOnlyWhereItTurnsCounterClockwiseEast) {
    // Turning a closed ring round keeps its first point, since the last is the same, so the
    // direction is all that changes.
    const auto reversed = [](TShapePart part) {
        std::ranges::reverse(part.Points);
        return part;
    };
    const auto fromEast = [](TShapePart part) {
        // The same diamond, begun at its east point.
        part.Points = QPolygonF({{2, 0}, {0, 2}, {-2, 0}, {0, -2}, {2, 0}});
        return part;
    };
    struct TCase {
        const char* What;
        TShapePart Outer;
        TShapePart Second;
        QPoint Pixel;
        QRgb Colour;
    };
    const QRgb blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    // Pixel 60 is one degree east, inside both the square and the diamond of half-width 2. Pixel
    // 80 is three degrees east, the middle of the diamond that lies beside the square of
    // half-width 1; plain odd-even filling would colour it.
    const TCase cases[] = {
        {"a counter-clockwise ring is a hole", Square(4), Diamond(2), {60, 50}, white},
        {"a clockwise ring fills like the first", Square(4), reversed(Diamond(2)), {60, 50}, blue},
        {"a ring whose east point is its first is no hole", Square(4), fromEast(Diamond(2)), {60, 50}, blue},
        {"a hole beside the first ring leaves what lies below", Square(1), Diamond(1, 3), {80, 50}, white},
        {"the first ring stays beside such a hole", Square(1), Diamond(1, 3), {50, 50}, blue},
    };
    for (const TCase& test : cases) {
        TCvnShape layer;
        const TLatLongBox bounds{4, -4, -4, 4};
        layer.AddFeature({TShapeType::Polygon, bounds, {}, {test.Outer, test.Second}});
        const QImage view = Painted([&](QPainter& painter) {
            // The outline is transparent so that the fill alone decides the colour of the pixel.
            DrawShape(painter, Around({}, 10), layer, {.Pen = {Qt::transparent}, .Brush = {Qt::blue}});
        });
        EXPECT_EQ(view.pixel(test.Pixel), test.Colour) << test.What;
    }
}

/// A layer of labelled features in one column, "NAME".
TCvnShape LabelledLayer() {
    TCvnShape layer;
    layer.AttributeNames = {"NAME"};
    layer.LabelsInFile = true;
    layer.LabelField = "NAME";
    return layer;
}

// The point lies on the equator and its bounds have no extent. About (0, 0) it therefore appears
// at half the height of the picture.
TShapeFeature PointAt(double longitude, const QString& name) {
    return {TShapeType::SinglePoint,
            {0, longitude, 0, longitude},
            {name},
            {{QPolygonF({{longitude, 0}}), {0, longitude, 0, longitude}}}};
}

TEST(ShapePainter, PointLabelsSitBesideThePointAndOverlappingOnesAreAllDrawn) {
    // Without a pen the circle is not drawn, but it still keeps its room.
    TShapeStyle style{.Pen = {Qt::transparent}, .Font = {.Color = Qt::black, .Name = LabelFontFallback}};
    const TMapProjection projection = Around({}, 10);
    const QFont font = style.Font.For(projection);
    const QFontMetricsF metrics(font);
    const double r = style.SymbolRadius;
    struct TCase {
        TLabelPosition Position;
        /// The top-left corner of the label of a point at (50, 50), from its size.
        std::function<QPointF(double w, double h)> Corner;
    };
    // Above and to the left the gap is one pixel from the point itself, while to the right and
    // below the symbol radius is added. The lambdas that need the radius capture it from outside.
    const TCase cases[] = {
        {TLabelPosition::Above, [](double w, double h) { return QPointF(50 - Round(w / 2), 50 - h - 1); }},
        {TLabelPosition::Right, [&](double, double h) { return QPointF(50 + r + 1, 50 - Round(h / 2)); }},
        {TLabelPosition::Below, [&](double w, double) { return QPointF(50 - Round(w / 2), 50 + r + 1); }},
        {TLabelPosition::Left, [](double w, double h) { return QPointF(50 - 1 - w, 50 - Round(h / 2)); }},
        {TLabelPosition::Centred, [](double w, double h) { return QPointF(50 - Round(w / 2), 50 - Round(h / 2)); }},
    };
    for (const TCase& test : cases) {
        style.LabelPosition = test.Position;
        // The second label lies over the first.
        TCvnShape layer = LabelledLayer();
        layer.AddFeature(PointAt(0, "Wq"));
        layer.AddFeature(PointAt(0.1, "Hg"));
        const QImage view = Painted([&](QPainter& painter) { DrawShape(painter, projection, layer, style); });
        const QImage expected = Painted([&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // A longitude of 0.1 at 10 pixels per degree is one pixel, hence the shift of 1 for
            // the second label.
            for (const auto& [text, shift] : {std::pair{"Wq", 0}, {"Hg", 1}}) {
                const QSizeF size = metrics.size(0, text);
                // `drawText` takes the left end of the baseline, not the top-left corner, so the
                // ascent is added to the corner.
                painter.drawText(test.Corner(size.width(), size.height()) + QPointF(shift, metrics.ascent()), text);
            }
        });
        // The whole pictures are compared, so a label left out for overlapping fails as surely as
        // one that is a pixel off.
        EXPECT_TRUE(view == expected) << static_cast<int>(test.Position);
    }
}

TEST(ShapePainter, AHiddenFeatureIsNeitherDrawnNorLabelled) {
    // A picture with nothing drawn is the measure for both cases: hidden features must leave it as
    // it is, and visible ones must change it even in the pass that draws the labels alone.
    const QImage blank = Painted([](QPainter&) {});
    for (const bool hidden : {false, true}) {
        TCvnShape layer = LabelledLayer();
        layer.AddFeature({TShapeType::Polygon, Square(4).Bounds, {"Land"}, {Square(4)}, hidden});
        TShapeFeature point = PointAt(4.5, "Spot");
        point.Hidden = hidden;
        layer.AddFeature(point);
        // The labels by themselves too, as the world map draws them.
        for (const ShapePass pass : {ShapePass::All, ShapePass::Labels}) {
            const QImage view = Painted(
                [&](QPainter& painter) { DrawShape(painter, Around({}, 10), layer, {.Brush = {Qt::blue}}, pass); });
            EXPECT_EQ(view == blank, hidden) << "hidden " << hidden << ", pass " << static_cast<int>(pass);
        }
    }
}

TEST(ShapePainter, ByNightAnAreaNameTakesItsAttachedColourAsItStandsAndAPointNameDimmed) {
    // Large bold red letters, whose strokes are wider than a pixel.
    ByteWriter font;
    font.Text32("").F32(30).U32(0xFFFF0000).I32(1).U8(0).U8(1).U8(1).U8(1);
    ByteWriter item;
    item.U32(1).Text32("big").Text32("").U32(font.Size()).Bytes(font.Data());
    const QString file = WriteHomeFile("fonts", ByteWriter().U32(item.Size()).Bytes(item.Data()).Data());
    // "HM" lies between A and Z, so the rule gives its font to the area as well as to the point.
    const std::vector<TFeatureAttachment> rules = {{"big", TAttachmentType::Font, 0, "NAME", "%IN RANGE% A -- Z"}};
    const TShapeStyle style{.Brush = {Qt::white}, .Attachments = std::make_shared<TFeatureAttachments>(file, 0, rules)};
    // Looks for pure red. Smoothed edges and a dimmed red do not count, which is why the strokes
    // need at least one full pixel of their own.
    const auto hasRed = [](const QImage& view) {
        for (int y = 0; y < view.height(); ++y) {
            for (int x = 0; x < view.width(); ++x) {
                if (view.pixel(x, y) == qRgb(255, 0, 0)) return true;
            }
        }
        return false;
    };
    SetDisplayMode(DisplayMode::Night);
    for (const bool isArea : {true, false}) {
        TCvnShape layer = LabelledLayer();
        if (isArea) {
            layer.AddFeature({TShapeType::Polygon, Square(4).Bounds, {"HM"}, {Square(4)}});
        } else {
            // Four degrees west puts the point at x = 10, which leaves most of the picture to its
            // right for the large letters.
            layer.AddFeature(PointAt(-4, "HM"));
        }
        const QImage view = Painted([&](QPainter& painter) { DrawShape(painter, Around({}, 10), layer, style); });
        EXPECT_EQ(hasRed(view), isArea) << (isArea ? "area" : "point");
    }
    // The mode belongs to no object in this test and would last into the tests that follow. The
    // checks above do not stop the test when they fail, so this line is still reached.
    SetDisplayMode(DisplayMode::Day);
}

/// Notes whether the wait cursor shows while something is drawn.
class TCursorWatch : public QPaintEngine, public QPaintDevice {
public:
    int Drawn = 0;
    int DrawnWaiting = 0;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { Note(); }
    void drawPath(const QPainterPath&) override { Note(); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { Note(); }
    Type type() const override { return User; }
    // The object is device and engine in one, so a painter opened on it sends its drawing straight
    // to the overrides above. The cast is needed because Qt asks for a changeable engine from a
    // const method.
    QPaintEngine* paintEngine() const override { return const_cast<TCursorWatch*>(this); }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
            case PdmHeight: return 100;
            case PdmDepth: return 32;
            case PdmDevicePixelRatio: return 1;
            // Qt divides this value by the same scale to get the pixel ratio, so returning the
            // scale means a ratio of 1. Falling through to 96 would give a ratio close to zero.
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
            default: return 96;
        }
    }

private:
    void Note() {
        ++Drawn;
        // The override cursor is null while none is set, so it has to be tested before its shape
        // is read.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (cursor && cursor->shape() == Qt::WaitCursor) ++DrawnWaiting;
    }
};

TEST(ShapePainter, TheWaitCursorShowsWhileALayerIsDrawn) {
    TCursorWatch device;
    {
        // The inner block ends the painter before the device is examined and destroyed.
        QPainter painter(&device);
        DrawWorld(painter, Around({48, 10}, 2));
    }
    EXPECT_GT(device.DrawnWaiting, 0);
    // A null pointer here means that each override cursor set while drawing was taken back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ShapePainter, AnIslandCutAt180DegreesShowsNoShoreAlongTheCut) {
    // Two degrees square about the meridian, written as two parts that meet there.
    const TShapePart west{{{179, -1}, {180, -1}, {180, 1}, {179, 1}, {179, -1}}, {1, 179, -1, 180}};
    const TShapePart east{{{-180, -1}, {-179, -1}, {-179, 1}, {-180, 1}, {-180, -1}}, {1, -180, -1, -179}};
    TCvnShape layer;
    // The feature's bounds run from -180 to 180 although the island is two degrees wide, because
    // its parts lie at opposite ends of the longitudes.
    layer.AddFeature({TShapeType::Polygon, {1, -180, -1, 180}, {}, {west, east}});
    const TShapeStyle style{.Pen = {Qt::black, 1}, .Brush = {Qt::blue}};
    // Both values name the same meridian and must give the same picture, whichever side the view
    // is centred from.
    for (const double centre : {180.0, -180.0}) {
        const TMapProjection projection = Around({0, centre}, 20).RoundTheGlobe();
        const QImage view = Painted([&](QPainter& painter) { DrawShape(painter, projection, layer, style); });
        // At 20 pixels per degree the island covers 30 to 70 both ways and the cut falls at x =
        // 50. Columns 49 and 50 would show a black line there; rows 33 to 67 keep clear of the
        // real shores.
        for (int y = 33; y <= 67; ++y) {
            EXPECT_EQ(view.pixel(49, y), qRgb(0, 0, 255)) << centre << " at " << y;
            EXPECT_EQ(view.pixel(50, y), qRgb(0, 0, 255)) << centre << " at " << y;
        }
        // The shores north and south are drawn.
        EXPECT_NE(view.pixel(40, 30) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_NE(view.pixel(60, 70) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST(ShapePainter, AnEdgeThroughACornerStillCrossesTheView) {
    // The edge y = x passes exactly through the corners (0, 0) and (10, 10). The ring fills the
    // side where x is larger, so (8, 2) must stay inside and (2, 8) outside.
    const QPolygonF clipped = ClipPolygon(QPolygonF({{-5, -5}, {15, 15}, {15, -5}}), {0, 0, 10, 10});
    EXPECT_TRUE(clipped.containsPoint({8, 2}, Qt::OddEvenFill));
    EXPECT_FALSE(clipped.containsPoint({2, 8}, Qt::OddEvenFill));
}

/// Twice the area, positive for either direction of the ring.
double Area(const QPolygonF& ring) {
    double twice = 0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF& from = ring[i];
        // The remainder joins the last point to the first. A ring that already repeats its first
        // point gains an edge of no length, which adds nothing.
        const QPointF& to = ring[(i + 1) % ring.size()];
        twice += from.x() * to.y() - to.x() * from.y();
    }
    // For the square from 2 to 6 the sum is 32 or -32 by direction, and the result is 16.
    return std::abs(twice) / 2;
}

TEST(ShapePainter, ClippedRingsFillWhatTheRingFillsInsideTheView) {
    const QRectF view(0, 0, 8, 8);
    struct TCase {
        const char* What;
        QPolygonF Ring;
        double Area;
    };
    // The areas follow from the 8 by 8 view. The ring over one edge is cut at x = 8 and leaves 6
    // by 4 = 24, the one that comes in twice leaves two pieces of 2 by 3, and the diagonal halves
    // the 64.
    const std::vector<TCase> cases = {
        {"a square inside draws as itself", QPolygonF({{2, 2}, {6, 2}, {6, 6}, {2, 6}}), 16},
        {"a ring about the view fills it", QPolygonF({{-5, -5}, {20, -5}, {20, 20}, {-5, 20}}), 64},
        {"a ring outside, not about the centre, draws nothing", QPolygonF({{10, 10}, {20, 10}, {20, 20}}), 0},
        {"a ring over one edge closes along it", QPolygonF({{2, 2}, {12, 2}, {12, 6}, {2, 6}}), 24},
        {"a ring that comes in twice gives two pieces",
         QPolygonF({{1, -4}, {1, 3}, {3, 3}, {3, -2}, {5, -2}, {5, 3}, {7, 3}, {7, -4}}), 12},
        {"an edge through a corner", QPolygonF({{-5, -5}, {15, 15}, {15, -5}}), 32},
    };
    for (const TCase& test : cases) {
        const QPolygonF clipped = ClipPolygon(test.Ring, view);
        EXPECT_NEAR(Area(clipped), test.Area, 1e-9) << test.What;
        // Compares 16 by 16 sample points with the uncut ring, since a right area alone could
        // still lie in the wrong place.
        for (double x = 0.25; x < 8; x += 0.5) {
            for (double y = 0.25; y < 8; y += 0.5) {
                EXPECT_EQ(clipped.containsPoint({x, y}, Qt::WindingFill),
                          test.Ring.containsPoint({x, y}, Qt::WindingFill))
                    << test.What << " at " << x << ", " << y;
            }
        }
    }
    // A ring wholly inside must come back point for point, with no closing point added.
    EXPECT_EQ(ClipPolygon(cases[0].Ring, view), cases[0].Ring);
}

TEST(DrawingStyles, APenFromXmlDrawsWithItsWidthAndDashes) {
    QXmlStreamReader xml(R"(<PEN COLOR="-939589632" WIDTH="2.5" DASH="2"/>)");
    xml.readNextStartElement();
    TCvnPen pen;
    pen.LoadFromXml(xml.attributes());
    ByteReader emptyBlock(QByteArray(4, '\0'));
    // Four zero bytes read after the XML must leave the colour, width and dashes as the XML set
    // them.
    pen.LoadFromStream(emptyBlock);
    pen.Opacity = 128;
    // As an unsigned number the colour is 0xC7FF0000: red with an alpha of 199. The opacity of 128
    // roughly halves that, giving 100.
    EXPECT_TRUE(pen.For(Around({}, 1)) == QPen(QColor(255, 0, 0, 100), 2.5, Qt::DotLine, Qt::FlatCap, Qt::RoundJoin));
}

}  // namespace
