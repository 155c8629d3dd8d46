/*
 * Builds small maps with TImgBuilder, writes them to the test's home and checks what the reader,
 * the drawing and the map kind make of them. The first tests compare decoded positions, codes and
 * labels with the builder's own fields. The later ones draw into a QImage and compare pictures or
 * count pixels of exact colours, with ParkView, ColumnCounts and SegmentsHolding as shared
 * helpers. Styles and label lists are handed to a file by address, so they are declared before it
 * and outlive it.
 */
#include <QCheckBox>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <numeric>

#include "mapview/paint/map_projection.h"
#include "support/test_support.h"
#include "support/vector/img_builder.h"
#include "support/vector/img_drawing.h"
#include "vector/img/img_drawing.h"
#include "vector/img/img_file.h"
#include "vector/img/img_styles.h"
#include "vector/ui/img_map.h"

namespace {

// The end of 229 steps must match a single product to within four units in the last place, the
// tolerance of EXPECT_DOUBLE_EQ. Adding up steps already turned into degrees could gather more
// rounding error than that. The second round reads the same map through an XOR key.
TEST(ImgBuiltMap, SumsALongLineInWholeMapUnits) {
    const TImgBuilder map;
    TCvnGarminResources styles;
    for (const char key : {char(0), char(0x5A)}) {
        TImgBuilder keyed = map;
        keyed.XorKey = key;
        TGarminImgFile file;
        file.SetResources(&styles);
        file.LoadFromFile(WriteHomeFile("line.img", keyed.Build()));
        // Fatal, because front() on an empty list below would be undefined.
        ASSERT_EQ(file.CountPolylines(0), 1) << int(key);
        const TCvnGarminPolyline& line = file.Subdivisions().front().PolylineList.front();
        ASSERT_EQ(int(line.Vertices.size()), map.Steps + 1);
        EXPECT_DOUBLE_EQ(line.Vertices.back().x(), (map.Longitude + map.Steps) * ImgDegreesPerUnit);
        EXPECT_DOUBLE_EQ(line.Vertices.back().y(), map.Latitude * ImgDegreesPerUnit);
        EXPECT_EQ(line.Label, "MAIN ST");
    }
}

TEST(ImgBuiltMap, StepsThroughCopyrightsByTheirRecordSize) {
    struct TCase {
        int RecordSize;
        QString Copyright;
    };
    // Three bytes are the least that hold a label offset; 4 and 7 add padding that the reader must
    // step over. With 2 and 0 no offset fits, and a step of 0 would never reach the end, so the
    // text must come out empty.
    const TCase cases[] = {{3, "FIRST HOLDER\r\nSECOND HOLDER"},
                           {4, "FIRST HOLDER\r\nSECOND HOLDER"},
                           {7, "FIRST HOLDER\r\nSECOND HOLDER"},
                           {2, ""},
                           {0, ""}};
    for (const TCase& c : cases) {
        TImgBuilder map;
        map.CopyrightRecordSize = c.RecordSize;
        TGarminImgFile file;
        EXPECT_EQ(file.Open(WriteHomeFile("rights.img", map.Build())).Copyright, c.Copyright) << c.RecordSize;
    }
}

TEST(ImgBuiltMap, ReadsPointsIndexedPointsAndRoadNamesEachByTheirOwnRecords) {
    TImgBuilder map;
    // With both flags the first point has a subtype byte and reaches its label through the points
    // of interest; the second has neither. Reading both in turn shows that the reader moves on by
    // 9 bytes and then by 8.
    map.Points = {{.Type = 0x2A, .Flags = 0xC00000, .Label = "HARBOUR CAFE", .Subtype = 5, .East = 10, .North = 20},
                  {.Type = 0x64, .Label = "OLD MILL", .East = -30, .North = 40}};
    // The flags of an indexed point add no subtype byte and no trip through the points of interest.
    map.IndexedPoints = {{.Type = 0x0B, .Flags = 0xC00000, .Label = "NORTH TOWN", .East = 50, .North = -60},
                         {.Type = 0x0C, .Flags = 0x400000, .Label = "SOUTH TOWN", .East = -70, .North = -80},
                         {.Type = 0x0D, .Label = "WEST TOWN", .East = 90, .North = 100}};
    map.Roads = {"RING ROAD", "HIGH STREET"};
    struct TExpected {
        int Code;
        QString Label;
        int East, North;
    };
    // The code is the type in the high byte and the subtype in the low one: 0x2A with subtype 5
    // gives 0x2A05. Records without a subtype end in 00, also the indexed ones whose flags are
    // set.
    const TExpected expected[] = {{0x2A05, "HARBOUR CAFE", 10, 20},
                                  {0x6400, "OLD MILL", -30, 40},
                                  {0x0B00, "NORTH TOWN", 50, -60},
                                  {0x0C00, "SOUTH TOWN", -70, -80},
                                  {0x0D00, "WEST TOWN", 90, 100}};
    // The bytes after the points-of-interest offset and after the road records' size move no offset.
    for (const std::uint8_t other : {0, 1, 3}) {
        map.LblByte5F = map.NetByte1D = other;
        TGarminImgFile file;
        file.LoadFromFile(WriteHomeFile("points.img", map.Build()));
        ASSERT_EQ(file.Subdivisions().size(), 1u);
        const TGarminImgFileGroupDef& group = file.Subdivisions().front();
        // Fatal and exact, so that a record read twice or split in two is noticed even when all
        // the expected labels are found.
        ASSERT_EQ(group.PointList.size(), std::size(expected)) << int(other);
        // Drawing order may have sorted them.
        for (const TExpected& want : expected) {
            const auto point = std::ranges::find(group.PointList, want.Label, &TCvnGarminPoint::Label);
            ASSERT_NE(point, group.PointList.end()) << want.Label.toStdString() << " " << int(other);
            EXPECT_EQ(point->Code, want.Code) << want.Label.toStdString();
            EXPECT_DOUBLE_EQ(point->Position.x(), (map.Longitude + want.East) * ImgDegreesPerUnit);
            EXPECT_DOUBLE_EQ(point->Position.y(), (map.Latitude + want.North) * ImgDegreesPerUnit);
        }
        ASSERT_EQ(group.PolylineList.size(), 1u);
        // The line's field points to the second road record, at offset 7, so the name comes from
        // there and the builder's own "MAIN ST" must not show.
        EXPECT_EQ(group.PolylineList.front().Label, "HIGH STREET") << int(other);
    }
}

/// The built map's park at 1:10000, centred in a frame of that size.
TMapProjection ParkView(const TImgBuilder& builder, QSize frame) {
    // Metres in a degree, times pixels in a metre at 96 to the inch, over the scale: about 41,950
    // pixels a degree.
    const double perDegree = 111'000 * 96 / 0.0254 / 10'000;
    const double side = builder.AreaSide * ImgDegreesPerUnit;
    const double latitude = builder.Latitude * ImgDegreesPerUnit + side / 2;
    const double longitude = builder.Longitude * ImgDegreesPerUnit + side / 2;
    // Qt applies the last call first: the park's middle moves to the origin, is scaled, and then
    // goes to the middle of the frame. The cosine narrows a degree of longitude, to about 0.71 at
    // 45 degrees, and the minus sign turns north upwards.
    return TMapProjection(GeographicPlane(),
                          QTransform::fromTranslate(frame.width() / 2.0, frame.height() / 2.0)
                              .scale(perDegree * std::cos(latitude * M_PI / 180), -perDegree)
                              .translate(-longitude, -latitude),
                          QRectF(QPointF(), frame));
}

TEST(ImgBuiltMap, APartCutShortRefusesTheMapOnlyWhenItsObjectsAreReadFromThatPart) {
    struct TCase {
        QStringList ExtraKinds;
        QString LastKind;
        /// The kind named in the refusal; empty when the map opens and draws.
        QString Refused;
    };
    // Parts without map objects may be cut and the map still opens; cutting RGN, TRE or LBL must
    // refuse it. Listing "MDR" last with "SRT" beside it moves it behind the other, so each of the
    // two is cut once.
    const TCase cases[] = {{{"TYP"}, "TYP", ""},    {{"MDR", "SRT"}, "SRT", ""}, {{"MDR", "SRT"}, "MDR", ""},
                           {{"TYP"}, "RGN", "RGN"}, {{}, "TRE", "TRE"},          {{"TYP"}, "LBL", "LBL"}};
    const QSize frame(800, 600);
    for (const TCase& c : cases) {
        TImgBuilder builder;
        builder.ExtraKinds = c.ExtraKinds;
        builder.LastKind = c.LastKind;
        QByteArray bytes = builder.Build();
        // Every part is padded to whole blocks, so this cuts into the last one.
        bytes.chop(512);
        const QString path = WriteHomeFile("cut.img", bytes);
        TCvnGarminResources styles;
        TGarminImgFile file;
        file.SetResources(&styles);
        const std::string name = c.LastKind.toStdString();
        // An empty result means that nothing was thrown. An exception of another type is not
        // caught here and fails the test.
        const auto refusal = [](const std::function<void()>& read) {
            try {
                read();
            } catch (const EGarminImg& error) {
                return error.Message();
            }
            return QString();
        };
        // The message starts with the bare file name, not the path, and names the part that was
        // cut.
        const QString expected = c.Refused.isEmpty() ? QString()
                                                     : "cut.img: The map is damaged or incomplete: its " + c.Refused +
                                                           " part ends beyond the end of the file.";
        QString description;
        // Open and LoadFromFile are both tried, since each must refuse the same files with the
        // same words.
        EXPECT_EQ(refusal([&] { description = file.Open(path).Description; }), expected) << name;
        EXPECT_EQ(refusal([&] { file.LoadFromFile(path); }), expected) << name;
        // A refused map has nothing to draw, so the rest is for the maps that open.
        if (!c.Refused.isEmpty()) continue;
        EXPECT_EQ(description, "TEST MAP") << name;
        ASSERT_EQ(file.CountPolylines(0), 1) << name;
        QImage picture(frame, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        EXPECT_TRUE(DrawImgMap(file, painter, 0, ParkView(builder, frame), 10'000)) << name;
        painter.end();
        QImage blank(frame, QImage::Format_RGB32);
        blank.fill(Qt::white);
        EXPECT_NE(picture, blank) << name;
    }
}

TEST(ImgBuiltMap, AnAreaIsNamedWhateverItsStyleDraws) {
    TImgBuilder builder;
    // A line one unit long with an empty label leaves the area's name as the only one that can be
    // collected.
    builder.Steps = 1;
    builder.LineLabel.clear();
    builder.AreaLabel = "CITY PARK";
    TGarminImgFile probe;
    probe.LoadFromFile(WriteHomeFile("park.img", builder.Build()));
    ASSERT_EQ(probe.Subdivisions().size(), 1u);
    ASSERT_EQ(probe.Subdivisions().front().PolygonList.size(), 1u);
    // The first vertex and the three stored steps; the way back to the start is not a vertex of
    // its own.
    EXPECT_EQ(probe.Subdivisions().front().PolygonList.front().Vertices.size(), 4u);
    // About 130 by 180 pixels at 1:10000, centred in the view.
    const QSize frame(800, 600);
    const TMapProjection projection = ParkView(builder, frame);
    // A fill, a fill with a frame, and no drawing at all: the name must be collected in each case.
    for (const QString drawn : {"BRUSH=\"0\"", "BRUSH=\"0\" DRAWFRAMES=\"true\" PEN=\"1\"", ""}) {
        TCvnGarminResources styles;
        // Styles are numbered from zero in the order they are listed, here brush 0, pen 1 and font
        // 2, and the area refers to them by these numbers. The test's 1:10000 lies within the
        // scale range given.
        styles.LoadFromXml(
            "<CORVANEGARMINDISPLAY><BRUSH COLOR=\"0xFF00FF00\"/><PEN COLOR=\"0xFF0000FF\" WIDTH=\"1\"/>"
            "<FONT COLOR=\"0xFF000000\" SIZE=\"10\"/><AREA CODE=\"0\" FONT=\"2\" " +
            drawn + " MAXSCALE=\"50000\" MINSCALE=\"0\"/></CORVANEGARMINDISPLAY>");
        TCvnGarminScreenLabels labels;
        TGarminImgFile file;
        file.SetResources(&styles);
        file.ScreenLabels = &labels;
        file.LoadFromFile(WriteHomeFile("park.img", builder.Build()));
        // Left unfilled, since only the collected labels are looked at.
        QImage picture(frame, QImage::Format_RGB32);
        QPainter painter(&picture);
        DrawImgMap(file, painter, 0, projection, 10'000);
        ASSERT_EQ(labels.Labels().size(), 1u) << drawn.toStdString();
        EXPECT_EQ(labels.Labels().front().Text, "CITY PARK");
        // ParkView puts the middle of the area at the middle of the 800 by 600 frame, so the label
        // must be centred within a few pixels of it.
        EXPECT_LT((labels.Labels().front().Rect.center() - QPoint(400, 300)).manhattanLength(), 10);
    }
}

TEST(ImgBuiltMap, ALabelInAFamilyThatIsNotInstalledIsDrawnInTheFallbackAndKeepsItsName) {
    TImgBuilder builder;
    builder.Steps = 1;
    builder.LineLabel.clear();
    builder.AreaLabel = "CITY PARK";
    const QString path = WriteHomeFile("park.img", builder.Build());
    const QSize frame(800, 600);
    const TMapProjection projection = ParkView(builder, frame);
    // The whole map with its label, as the map view shows it.
    const auto drawn = [&](const QString& family) {
        TCvnGarminResources styles;
        styles.LoadFromXml(
            "<CORVANEGARMINDISPLAY><BRUSH COLOR=\"0xFFFFFFFF\"/>"
            "<FONT COLOR=\"0xFF000000\" SIZE=\"16\" NAME=\"" +
            family +
            "\"/><AREA CODE=\"0\" BRUSH=\"0\" FONT=\"1\" MAXSCALE=\"50000\" MINSCALE=\"0\"/>"
            "</CORVANEGARMINDISPLAY>");
        // The fallback may change only what is drawn; the name in the style must stay, even for a
        // family that is not there.
        EXPECT_EQ(styles.GetStyleAs<TCvnVectorFont>(1)->Name, family) << "the style keeps the name it was given";
        TCvnGarminScreenLabels labels;
        TGarminImgFile file;
        file.SetResources(&styles);
        file.ScreenLabels = &labels;
        file.LoadFromFile(path);
        QImage picture(frame, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        EXPECT_TRUE(DrawImgMap(file, painter, 0, projection, 10'000));
        EXPECT_EQ(labels.Labels().size(), 1u) << family.toStdString();
        // Drawing the map gathers the label in the list; this call puts its text on the picture,
        // which the comparisons below depend on.
        labels.DrawLabels(painter, projection, std::nullopt, 255);
        return picture;
    };
    const QImage fallback = drawn(LabelFontFallback);
    // Shows first that a change of family changes the picture, without which the equalities below
    // would prove nothing. It needs DejaVu Sans to be installed, or that label would be drawn in
    // the fallback too.
    ASSERT_TRUE(drawn("DejaVu Sans") != fallback) << "a serif and a sans-serif label must tell apart";
    EXPECT_TRUE(drawn("No Such Family") == fallback);
    // A name in lower case with a weight at its end must not be taken for some installed family
    // either.
    EXPECT_TRUE(drawn("no such family bold") == fallback);
    EXPECT_TRUE(drawn("DejaVu Serif") != fallback) << "an installed family stays";
}

/// The pixels of a colour in each column of a picture.
std::vector<int> ColumnCounts(const QImage& picture, QRgb colour) {
    std::vector<int> counts(picture.width());
    for (int y = 0; y < picture.height(); ++y) {
        // Only the exact colour counts, so the blended pixels at smoothed edges are left out.
        for (int x = 0; x < picture.width(); ++x) counts[x] += picture.pixel(x, y) == colour;
    }
    return counts;
}

/// The segments, `segment` pixels wide from `startX`, that hold pixels of a colour.
std::vector<int> SegmentsHolding(const QImage& picture, QRgb colour, double startX, double segment) {
    const std::vector<int> counts = ColumnCounts(picture, colour);
    std::vector<int> segments;
    for (int x = 0; x < picture.width(); ++x) {
        // Rounding down rather than towards zero gives a column left of the line -1 instead of 0.
        // With a start of 160 and segments of 95 pixels, column 165 is in segment 0 and column 260
        // in segment 1.
        const int at = int(std::floor((x - startX) / segment));
        // Columns are taken from left to right, so the numbers never fall and comparing with the
        // last one is enough to list each segment once.
        if (counts[x] > 0 && (segments.empty() || segments.back() != at)) segments.push_back(at);
    }
    return segments;
}

TEST(ImgBuiltMap, LabelsTheChosenSegmentsOfALineOnTheirGroundAndInTheirBox) {
    // Five segments of 150 map units east, about 95 pixels each at 1:10000, on a blue ground, their labels in black.
    TImgBuilder builder;
    builder.Steps = 5;
    builder.StepUnits = 150;
    const QString path = WriteHomeFile("segments.img", builder.Build());
    const QSize frame(800, 600);
    const double perDegree = 111'000 * 96 / 0.0254 / 10'000;
    const double latitude = builder.Latitude * ImgDegreesPerUnit;
    const double west = builder.Longitude * ImgDegreesPerUnit;
    const double east = (builder.Longitude + 5 * 150) * ImgDegreesPerUnit;
    QTransform toDevice = QTransform::fromTranslate(frame.width() / 2.0, frame.height() / 2.0)
                              .scale(perDegree * std::cos(latitude * M_PI / 180), -perDegree);
    // translate() changes `toDevice` itself as well as giving it back, so from here on it holds
    // the whole way from degrees to pixels. The shifted view further down relies on that.
    const TMapProjection projection(GeographicPlane(), toDevice.translate(-(west + east) / 2, -latitude),
                                    QRectF(QPointF(), frame));
    const double startX = projection.ToDevice({latitude, west})->x();
    const double segment = (projection.ToDevice({latitude, east})->x() - startX) / 5;
    const auto draw = [&](TGarminImgFile& file, const TMapProjection& view) {
        QImage picture(frame, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QPainter painter(&picture);
        // The ground, the picture's first fill and the line's pen are all the same blue, so black
        // can only come from text or a box.
        file.BackgroundColor = 0xFF0000FF;
        EXPECT_TRUE(DrawImgMap(file, painter, 0, view, 10'000));
        return picture;
    };
    struct TCase {
        int VertexMode;
        bool Framed;
        std::vector<int> Segments;
    };
    // Mode 1 labels the first segment, 2 each of them, 3 every second and 4 every third. Only the
    // last two cases ask for a ground and a box, so the white count tells the pairs apart.
    for (const TCase& c :
         {TCase{1, false, {0}}, TCase{2, false, {0, 1, 2, 3, 4}}, TCase{3, true, {0, 2, 4}}, TCase{4, true, {0, 3}}}) {
        TCvnGarminResources styles;
        // The second argument fills both places marked %2, so the ground and the box are switched
        // together.
        styles.LoadFromXml(QString("<CORVANEGARMINDISPLAY><PEN COLOR=\"0xFF0000FF\" WIDTH=\"1\"/>"
                                   "<FONT COLOR=\"0xFF000000\" SIZE=\"10\"/>"
                                   "<LINE CODE=\"0\" LINEPEN=\"0\" FONT=\"1\" POSITION=\"1\" VERTEX=\"%1\" "
                                   "OPAQUEBACKGROUND=\"%2\" BOX=\"%2\" MAXSCALE=\"50000\" MINSCALE=\"0\"/>"
                                   "</CORVANEGARMINDISPLAY>")
                               .arg(c.VertexMode)
                               .arg(c.Framed ? "true" : "false"));
        TGarminImgFile file;
        file.SetResources(&styles);
        file.LoadFromFile(path);
        const QImage picture = draw(file, projection);
        EXPECT_EQ(SegmentsHolding(picture, qRgb(0, 0, 0), startX, segment), c.Segments) << c.VertexMode;
        // The ground and the box: white within the label, black rows along its edges.
        const std::vector<int> white = ColumnCounts(picture, qRgb(255, 255, 255));
        const int middle = int(startX + segment / 2);
        // Segment 0 is labelled in all four cases, so its columns can be checked whatever the
        // mode. The threshold of 100 is far below the area of a label's ground.
        EXPECT_EQ(std::accumulate(white.begin() + int(startX), white.begin() + int(startX + segment), 0) > 100,
                  c.Framed)
            << c.VertexMode;
        if (c.Framed) {
            // Going down the middle of the first segment, the first pixel that is not blue must be
            // the upper edge of the box, above its ground and text.
            int top = 0;
            while (top < frame.height() && picture.pixel(middle, top) == qRgb(0, 0, 255)) ++top;
            ASSERT_LT(top, frame.height()) << c.VertexMode;
            EXPECT_EQ(picture.pixel(middle, top), qRgb(0, 0, 0)) << "the box's top " << c.VertexMode;
        }
    }

    TCvnGarminResources styles;
    styles.LoadFromXml(
        "<CORVANEGARMINDISPLAY><PEN COLOR=\"0xFF0000FF\" WIDTH=\"1\"/><FONT COLOR=\"0xFF000000\" SIZE=\"10\"/>"
        "<LINE CODE=\"0\" LINEPEN=\"0\" FONT=\"1\" POSITION=\"1\" VERTEX=\"2\" MAXSCALE=\"50000\" MINSCALE=\"0\"/>"
        "</CORVANEGARMINDISPLAY>");
    TGarminImgFile file;
    file.SetResources(&styles);
    file.LoadFromFile(path);
    // A label that reaches past the view is drawn all the same: the first segment's middle on the right edge.
    const double dx = frame.width() - segment / 2 - startX;
    // The shift is the right-hand factor, which Qt applies last, so it is in pixels and not in
    // degrees.
    const TMapProjection edge(GeographicPlane(), toDevice * QTransform::fromTranslate(dx, 0), QRectF(QPointF(), frame));
    const std::vector<int> ink = ColumnCounts(draw(file, edge), qRgb(0, 0, 0));
    EXPECT_GT(std::accumulate(ink.end() - 20, ink.end(), 0), 0) << "the first half of the label";

    // Segments only a few pixels longer than the text are each labelled along themselves.
    const int text = QFontMetrics(TCvnVectorFont{Qt::black, {}, 10}.For(projection)).horizontalAdvance("MAIN ST");
    // Makes each segment as long as the text and 3 pixels more, which leaves about 1.5 pixels at
    // either end of a centred label.
    const double shrink = (text + 3) / segment;
    // Built anew, since `toDevice` already holds a translation and scaling it again would not keep
    // the line centred.
    QTransform closer = QTransform::fromTranslate(frame.width() / 2.0, frame.height() / 2.0)
                            .scale(shrink * perDegree * std::cos(latitude * M_PI / 180), -shrink * perDegree);
    const TMapProjection tight(GeographicPlane(), closer.translate(-(west + east) / 2, -latitude),
                               QRectF(QPointF(), frame));
    const double tightStart = tight.ToDevice({latitude, west})->x();
    const QImage close = draw(file, tight);
    EXPECT_EQ(SegmentsHolding(close, qRgb(0, 0, 0), tightStart, text + 3), (std::vector<int>{0, 1, 2, 3, 4}));
    // Level: the ink of each lies within the rows of a single line of text about the street.
    int highest = frame.height(), lowest = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (close.pixel(x, y) != qRgb(0, 0, 0)) continue;
            highest = std::min(highest, y);
            lowest = std::max(lowest, y);
        }
    }
    // A label that was tilted, or set on a second line to avoid its neighbour, would spread over
    // more rows than one line of text has.
    EXPECT_LE(lowest - highest, QFontMetrics(TCvnVectorFont{Qt::black, {}, 10}.For(projection)).height());
}

TEST(ImgBuiltMap, TheMapKindFillsItsBackgroundOnlyOnTheScreen) {
    TImgBuilder builder;
    builder.AreaLabel = "CITY PARK";
    TGarminImgMap map;
    // The same size as the pictures below, so that a pixel worked out from the widget's projection
    // is the same place in them.
    map.resize(400, 300);
    map.Open({.Path = WriteHomeFile("line.img", builder.Build())});
    // Before it is drawn, the map tells of its rights from its record.
    EXPECT_EQ(map.GetMapInfoText(), "FIRST HOLDER\r\nSECOND HOLDER");
    map.SetScale(5'000);
    const TLatLong park{(builder.Latitude + builder.AreaSide / 2.0) * ImgDegreesPerUnit,
                        (builder.Longitude + builder.AreaSide / 2.0) * ImgDegreesPerUnit};
    // A point in the middle of the area, which has to be painted on every medium, filled or not.
    const QPoint inPark = map.Projection().ToDevice(park)->toPoint();
    // Print, export and the 3D view get the maps alone, over what the picture held.
    const struct {
        TMapMedium Medium;
        bool World;
        bool Filled;
    } cases[] = {{TMapMedium::Screen, true, true},   {TMapMedium::Screen, false, true},
                 {TMapMedium::Paper, true, false},   {TMapMedium::Export, true, false},
                 {TMapMedium::Picture, true, false}, {TMapMedium::Export, false, false}};
    for (const auto& [medium, world, filled] : cases) {
        Child<QCheckBox>(map.Dashboard(), "WorldBox").setChecked(world);
        QImage picture(400, 300, QImage::Format_RGB32);
        // Magenta marks what was never painted, so any sample that still has it lies outside
        // everything the map drew.
        picture.fill(Qt::magenta);
        QPainter painter(&picture);
        map.PaintMap(painter, map.Projection().OnMedium(medium));
        painter.end();
        int blank = 0;
        // Every seventh pixel each way gives 58 by 43 samples, enough to find ground left open
        // without reading the whole picture.
        for (int y = 0; y < picture.height(); y += 7) {
            for (int x = 0; x < picture.width(); x += 7) blank += picture.pixel(x, y) == qRgb(255, 0, 255);
        }
        EXPECT_EQ(blank == 0, filled) << int(medium) << ' ' << world << ": " << blank;
        // Without this, a medium on which nothing at all was drawn would pass as one whose
        // background is left open.
        EXPECT_NE(picture.pixel(inPark), qRgb(255, 0, 255)) << int(medium) << ' ' << world;
    }
    // Once drawn, of its levels too.
    EXPECT_TRUE(map.GetMapInfoText().startsWith("Copyright: FIRST HOLDER\r\n           SECOND HOLDER"));
    // The builder always writes exactly one line, and the count is known only once the map has
    // been drawn.
    EXPECT_TRUE(map.GetMapInfoText().contains("    Polylines: 1"));
}

}  // namespace
