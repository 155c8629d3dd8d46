/*
 * Draws maps into off-screen images and judges the result by counting pixels and by reading the
 * labels that were placed. Around() gives the projection for a position and scale; DrawImgMap then
 * draws a single file, while TGarminMapList::DrawMaps runs a whole pass over several maps. Small
 * maps come from TImgBuilder and are written to the home folder before they are loaded, and the
 * ImgDrawing fixture draws a sample city instead. Ground, land and pens get colours that can be
 * told apart, so that a count shows which of them reached the picture. Files, lists and styles are
 * joined by pointers, which makes the lifetime of the styles and label collectors matter.
 */
#include "vector/img/img_drawing.h"

#include <QPainter>

#include "core/graphics/display_mode.h"
#include "mapview/paint/map_projection.h"
#include "platform/numbers.h"
#include "support/test_support.h"
#include "support/vector/img_builder.h"
#include "support/vector/img_drawing.h"
#include "vector/img/img_file.h"
#include "vector/img/img_map_list.h"
#include "vector/img/img_styles.h"

namespace {

// The limits below are shares of these 480,000 pixels, so they follow when the size changes.
const QSize Frame{800, 600};

/// North up, `pixelsPerDegree` of latitude, about a position.
TMapProjection Around(const TLatLong& centre, double pixelsPerDegree) {
    // A degree of longitude shrinks with the cosine of the latitude: at 60.168 degrees the factor
    // is about 0.497, so it gets half the pixels of a degree of latitude.
    const double aspect = std::cos(centre.Latitude * M_PI / 180);
    // Qt applies the last transform first: a point is moved so that the centre is the origin, then
    // scaled, then shifted to the middle of the frame, where the centre lands at (400, 300). The
    // vertical scale is negative because latitude grows upwards and device rows grow downwards.
    QTransform toDevice = QTransform::fromTranslate(Frame.width() / 2.0, Frame.height() / 2.0)
                              .scale(pixelsPerDegree * aspect, -pixelsPerDegree);
    return {GeographicPlane(), toDevice.translate(-centre.Longitude, -centre.Latitude), QRectF(QPointF(), Frame)};
}

TCvnGarminLabel Label(const QRect& rect, QColor color = Qt::black) {
    return {rect, TCvnVectorFont{color}, "Label"};
}

int CountOf(const QImage& picture, QRgb colour) {
    // The comparison is exact and includes the alpha, which an RGB32 picture reports as 255; the
    // colour passed in must therefore be opaque, as qRgb makes it.
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) count += picture.pixel(x, y) == colour;
    }
    return count;
}

TEST(ImgLabels, TheFirstAddedStaysAndOnlyLabelsThatOverlapOrTouchItGiveWay) {
    // Covers columns 100 to 149 and rows 100 to 109, from which the cases below are measured.
    const QRect town(100, 100, 50, 10);
    struct TCase {
        const char* What;
        std::vector<QRect> Added;
        std::vector<QRect> Placed;
    };
    // A label at column 150 shares no pixel with the town but touches it and gives way; at 151 one
    // column stays free and both remain. Likewise a label from row 89 ends at row 98 and leaves
    // row 99 free. In the last case the second label reaches column 189 and would touch the third
    // at 190, but it was itself dropped and so blocks nothing.
    const TCase cases[] = {
        {"an overlap: the first stays", {town, {120, 105, 50, 10}}, {town}},
        {"the other way round", {{120, 105, 50, 10}, town}, {{120, 105, 50, 10}}},
        {"touching at the right", {town, {150, 100, 50, 10}}, {town}},
        {"touching below", {town, {100, 110, 50, 10}}, {town}},
        {"touching at a corner", {town, {150, 110, 50, 10}}, {town}},
        {"a pixel apart", {town, {151, 100, 50, 10}}, {town, {151, 100, 50, 10}}},
        {"a pixel above", {town, {100, 89, 50, 10}}, {town, {100, 89, 50, 10}}},
        {"a third that only the second would cover",
         {town, {140, 100, 50, 10}, {190, 100, 50, 10}},
         {town, {190, 100, 50, 10}}},
    };
    for (const TCase& c : cases) {
        TCvnGarminScreenLabels labels;
        // AddLabel returns true even for a label that gives way to another; only Labels() tells
        // which ones remain.
        for (const QRect& rect : c.Added) EXPECT_TRUE(labels.AddLabel(Label(rect))) << c.What;
        std::vector<QRect> placed;
        for (const TCvnGarminLabel& label : labels.Labels()) placed.push_back(label.Rect);
        EXPECT_EQ(placed, c.Placed) << c.What;
    }

    // Empty and transparent labels are never taken; without the check every label stays.
    TCvnGarminScreenLabels labels;
    EXPECT_FALSE(labels.AddLabel(Label({300, 0, 50, 10}, Qt::transparent)));
    EXPECT_FALSE(labels.AddLabel(Label({300, 0, 0, 10})));
    // With the check off, two labels on the very same rectangle both count.
    labels.CollisionCheck = false;
    labels.AddLabel(Label(town));
    labels.AddLabel(Label(town));
    EXPECT_EQ(labels.Labels().size(), 2u);
}

/// A map of one street east from the corner of its coverage, of 200 map units square, and the given points; its land
/// white, in these styles.
TImgBuilder StreetMap(std::vector<TImgBuilder::TPoint> points = {}) {
    // The street is the builder's own default; only the coverage area and the points are set here,
    // so a caller can still add to the builder before it calls Build().
    TImgBuilder builder;
    builder.AreaType = 0x4B;
    builder.AreaLabel = "COVERAGE";
    builder.Points = std::move(points);
    return builder;
}

// A loaded street map with its styles, for tests that draw one file without a map list. The styles
// are given as the inner elements only; LINEPEN, BRUSH and FONT refer to the pens, brushes and
// fonts before them by place, counted from 0.
struct TStreetMap {
    TStreetMap(const QString& styles, std::vector<TImgBuilder::TPoint> points = {}) {
        const TImgBuilder builder = StreetMap(std::move(points));
        Resources.LoadFromXml("<CORVANEGARMINDISPLAY>" + styles + "</CORVANEGARMINDISPLAY>");
        File.SetResources(&Resources);
        File.LoadFromFile(WriteHomeFile("street.img", builder.Build()));
        File.BackgroundColor = 0xFFFFFFFF;
    }
    // Valid only once the constructor has loaded the file, as both accessors take the first
    // subdivision without asking whether there is one.
    const std::vector<TCvnGarminPoint>& Points() const { return File.Subdivisions().front().PointList; }
    const TCvnGarminPolyline& Street() const { return File.Subdivisions().front().PolylineList.front(); }
    TLatLong Centre() const {
        // The street runs due east, so the middle of its box lies on the street itself.
        const TLatLongBox& box = Street().Box;
        return {(box.North + box.South) / 2, (box.East + box.West) / 2};
    }
    /// Draws it alone, at that many pixels a degree of latitude about `centre`, over black.
    QImage Draw(const TLatLong& centre, bool* drew = nullptr, double pixelsPerDegree = 80'000) {
        QImage picture(Frame, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        // The scale stays at 20,000 whatever pixelsPerDegree is, so a test can enlarge the ground
        // without leaving the range of scales that its styles are drawn at.
        const bool anything = DrawImgMap(File, painter, 0, Around(centre, pixelsPerDegree), 20'000);
        if (drew) *drew = anything;
        return picture;
    }

    // Declared before File, so it is built first and destroyed last: File keeps drawing with the
    // pointer it got in the constructor.
    TCvnGarminResources Resources;
    TGarminImgFile File;
};

int CountWhere(const QImage& picture, const QRect& within, const std::function<bool(QColor)>& test) {
    int count = 0;
    // Clipping keeps the pixel reads inside the picture; a rectangle wholly outside it becomes
    // empty and counts 0. The loops run up to and including right() and bottom(), which in a QRect
    // are the last column and row.
    const QRect rect = within.intersected(picture.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) count += test(picture.pixelColor(x, y));
    }
    return count;
}

bool Inky(QColor colour) {
    // Smoothed text has many shades, so anything dark in all three channels counts as ink. The red
    // street and the green icon each fail on one channel.
    return colour.red() < 90 && colour.green() < 90 && colour.blue() < 90;
}

TEST(ImgLabels, AStreetNameIsDrawnWithItsStreetUnderThePointsWithOrWithoutACollector) {
    // The name stands level at the middle of the street, where a green icon of a point covers its middle.
    const QString styles =
        "<PEN COLOR=\"0xFFFF0000\" WIDTH=\"3\"/><FONT COLOR=\"0xFF000000\" SIZE=\"20\"/>"
        "<LINE CODE=\"0\" LINEPEN=\"0\" FONT=\"1\" LABELPOSITION=\"0\"/>";
    QImage icon(30, 30, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    // The bottom-left pixel gives the colour that an icon leaves out. Without this magenta one,
    // green would be left out and the whole icon would vanish.
    icon.setPixelColor(0, 29, Qt::magenta);
    TStreetMap alone(styles);
    const TLatLong centre = alone.Centre();
    const QPoint middle = Around(centre, 80'000).ToDevice(centre)->toPoint();
    // The upper half of the name, on the land north of the street.
    const QRect around(middle.x() - 100, middle.y() - 30, 200, 28);
    // QSize() is -1 by -1, so the adjusted square is 23 pixels a side, from 12 before the middle
    // to 10 after it, and lies well within the icon of 30.
    const QRect under = QRect(middle, QSize()).adjusted(-12, -12, 12, 12);
    EXPECT_GT(CountWhere(alone.Draw(centre), around, Inky), 30) << "drawn where no label is collected";

    TImgBuilder builder = StreetMap();
    // A point is stored as an offset in map units from the map's own origin, so the longitude is
    // turned from degrees into units before the origin is taken off.
    const int east = Round((centre.Longitude / ImgDegreesPerUnit) - builder.Longitude);
    const QString path = WriteHomeFile("bank.img", [&] {
        builder.Points.push_back({.Type = 0x2F, .East = std::int16_t(east)});
        return builder.Build();
    }());
    TCvnGarminResources resources;
    resources.LoadFromXml("<CORVANEGARMINDISPLAY>" + styles + "</CORVANEGARMINDISPLAY>");
    resources.AddResource({.Code = 0x2F00, .Kind = TImgKind::Point, .LabelPosition = 4, .Icon = icon});
    TGarminMapList maps;
    maps.SetResources(&resources);
    maps.BackgroundColor = 0xFFFFFFFF;
    TCvnMapInfo record;
    record.FileName = path;
    maps.AddMap(record);
    // Both ways of drawing must keep the same order, the name with its street first and the
    // point's icon on top.
    for (const bool onThreads : {false, true}) {
        maps.Settings.OnThreads = onThreads;
        QImage picture(Frame, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            // The inner block ends the painter before the picture is read.
            QPainter painter(&picture);
            maps.DrawMaps(painter, Around(centre, 80'000), 20'000);
        }
        EXPECT_GT(CountWhere(picture, around, Inky), 30) << "the ends of the name, beside the icon " << onThreads;
        EXPECT_EQ(CountWhere(picture, under, [](QColor c) { return c != QColor(Qt::green); }), 0)
            << "the icon over the name " << onThreads;
    }
}

TEST(ImgLabels, APointLabelKeepsAPixelFromThePointAboveAndLeftAndFromItsCircleRightAndBelow) {
    // A circle of radius 6, or an icon of 10 x 14 pixels: two pixels beyond its half on every side.
    QImage icon(10, 14, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    struct TCase {
        int Position;
        bool WithIcon;
        /// The label's top-left from the point, with its width and height.
        std::function<QPoint(int w, int h)> Offset;
    };
    const auto half = [](int size) { return Round(size / 2.0); };
    // Positions 0 to 3 go round the point from above, clockwise, and 4 is centred on it. Above a
    // circle, the top at -h - 1 puts the label's last row 2 above the point and leaves one row
    // free; on the right it starts at 7, one beyond the radius of 6. With the icon the distances
    // are 10 / 2 + 2 = 7 sideways and 14 / 2 + 2 = 9 up and down.
    const TCase cases[] = {
        {0, false, [&](int w, int h) { return QPoint(-half(w), -h - 1); }},
        {1, false, [&](int, int h) { return QPoint(6 + 1, -half(h)); }},
        {2, false, [&](int w, int) { return QPoint(-half(w), 6 + 1); }},
        {3, false, [&](int w, int h) { return QPoint(-1 - w, -half(h)); }},
        {0, true, [&](int w, int h) { return QPoint(-half(w), -h - 9); }},
        {1, true, [&](int, int h) { return QPoint(7, -half(h)); }},
        {2, true, [&](int w, int) { return QPoint(-half(w), 9); }},
        {3, true, [&](int w, int h) { return QPoint(-w - 7, -half(h)); }},
        {4, false, [&](int w, int h) { return QPoint(-half(w), -half(h)); }},
    };
    for (const TCase& c : cases) {
        TStreetMap map(QString("<PEN COLOR=\"0xFFFF0000\" WIDTH=\"1\"/><FONT COLOR=\"0xFF000000\" SIZE=\"11\"/>"
                               "<POINT CODE=\"0\" PEN=\"0\" FONT=\"1\" RADIUS=\"6\" LABELPOSITION=\"%1\"/>")
                           .arg(c.Position),
                       {{.Type = 0x2F, .Label = "BANK", .East = 40, .North = 40}});
        // An entry for code 0x2F00, the point's type 0x2F shifted left by 8, takes the place of
        // the general POINT style with code 0, which has no icon.
        if (c.WithIcon) {
            map.Resources.AddResource(
                {.Code = 0x2F00, .Kind = TImgKind::Point, .FontIndex = 1, .LabelPosition = c.Position, .Icon = icon});
        }
        // With a collector set, the label's rectangle can be read directly and need not be found
        // in the pixels.
        TCvnGarminScreenLabels labels;
        map.File.ScreenLabels = &labels;
        const TLatLong centre = map.Centre();
        map.Draw(centre);
        ASSERT_EQ(labels.Labels().size(), 1u) << c.Position << c.WithIcon;
        const QRect rect = labels.Labels().front().Rect;
        // Position holds the longitude in x and the latitude in y, while ToDevice takes the
        // latitude first, hence the swap.
        const QPointF at = Around(centre, 80'000)
                               .ToDevice({map.Points().front().Position.y(), map.Points().front().Position.x()})
                               .value();
        const QPoint point(Round(at.x()), Round(at.y()));
        EXPECT_EQ(rect.topLeft() - point, c.Offset(rect.width(), rect.height()))
            << "position " << c.Position << (c.WithIcon ? " with icon" : " without");
    }
}

TEST(ImgMapDrawing, ALevelWhoseLinesAllLieBeyondTheViewStillFillsTheLand) {
    // A view within the coverage, whose area is never drawn, 150 map units north of the street.
    TStreetMap map("<PEN COLOR=\"0xFF0000FF\" WIDTH=\"3\"/><LINE CODE=\"0\" LINEPEN=\"0\"/>");
    // Land in green, street in blue and ground in black, so a single pixel of street or of bare
    // ground would spoil the full count at the end.
    map.File.BackgroundColor = 0xFF00FF00;
    const TLatLongBox& street = map.Street().Box;
    bool drew = false;
    // At 400,000 pixels a degree the 600 rows span about 70 map units. With its centre 150 units
    // up, the view runs from about 115 to 185 units north of the street: past the line, but still
    // within the 200 units of coverage.
    const QImage picture =
        map.Draw({street.South + 150 * ImgDegreesPerUnit, street.West + 100 * ImgDegreesPerUnit}, &drew, 400'000);
    EXPECT_TRUE(drew);
    EXPECT_EQ(CountOf(picture, qRgb(0, 255, 0)), Frame.width() * Frame.height());
}

// Gives each test the sample city, freshly loaded in the built-in styles, with a collector for its
// labels. Map lists made in the tests borrow styles_ by pointer, so a change to it reaches them as
// well, and they must not outlive the fixture.
class ImgDrawing : public testing::Test {
protected:
    void SetUp() override {
        // Comes first, because the lines below open a sample map.
        REQUIRE_SAMPLES();
        styles_.LoadFromXml(DefaultImgStylesXml());
        file_.SetResources(&styles_);
        file_.ScreenLabels = &labels_;
        file_.LoadFromFile(SamplePath("img/helsinki_latin1.img"));
    }

    /// Draws the most detailed level at that centre and scale, the land white.
    QImage Draw(const TLatLong& centre, double scale, bool* drew = nullptr) {
        QImage picture(Frame, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        file_.BackgroundColor = 0xFFFFFFFF;
        // Pixels a degree for a screen of 96 dots an inch: 111,000 metres a degree times 96 /
        // 0.0254 dots a metre, divided by the scale. At 3000 that is about 139,800, and the frame
        // shows some 635 by 476 metres.
        const bool anything = DrawImgMap(file_, painter, 0, Around(centre, 111'000 * 96 / 0.0254 / scale), scale);
        if (drew) *drew = anything;
        return picture;
    }

    /// The sample city as the one map of a drawing pass, in the fixture's styles.
    void AddCity(TGarminMapList& maps) {
        // The list gets the address of the fixture's styles; what a test has loaded into them by
        // then is what the city is drawn in.
        maps.SetResources(&styles_);
        TCvnMapInfo city;
        city.FileName = SamplePath("img/helsinki_latin1.img");
        maps.AddMap(city);
    }

    TCvnGarminResources styles_;
    TCvnGarminScreenLabels labels_;
    TGarminImgFile file_;
};

TEST_F(ImgDrawing, DrawsTheCityAndNothingElsewhere) {
    // Starts as true, so that the false expected below must come from the drawing.
    bool drew = true;
    const QImage elsewhere = Draw({50, 10}, 3000, &drew);
    EXPECT_FALSE(drew);
    EXPECT_EQ(CountOf(elsewhere, qRgb(255, 255, 255)), Frame.width() * Frame.height());
    const QImage city = Draw({60.1680, 24.9420}, 3000, &drew);
    EXPECT_TRUE(drew);
    // Land and ground are both white here, so whatever is not white is an object of the map, and
    // objects must cover more than half of the frame.
    EXPECT_LT(CountOf(city, qRgb(255, 255, 255)), Frame.width() * Frame.height() / 2);
    const auto& placed = labels_.Labels();
    ASSERT_GT(placed.size(), 20u);
    // The names of areas and points never meet; the names of streets are drawn with their streets, not here.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            // Growing one rectangle by a pixel makes labels that merely touch count as meeting.
            // Starting j after i checks each pair once.
            EXPECT_FALSE(placed[i].Rect.adjusted(-1, -1, 1, 1).intersects(placed[j].Rect))
                << placed[i].Text.toStdString() << " / " << placed[j].Text.toStdString();
        }
    }
    // A name set along a slanting street would carry an angle, so none here may have one.
    EXPECT_TRUE(std::ranges::none_of(placed, [](const TCvnGarminLabel& label) { return label.Angle != 0; }));
}

TEST_F(ImgDrawing, AStyleOutsideItsScalesDrawsNothing) {
    styles_.LoadFromXml(
        "<CORVANEGARMINDISPLAY><PEN COLOR=\"0xFFFF0000\" WIDTH=\"3\"/><BRUSH COLOR=\"0xFFFF0000\"/>"
        "<FONT COLOR=\"0xFF000000\" SIZE=\"10\"/>"
        "<AREA CODE=\"0\" BRUSH=\"1\" FONT=\"2\" MAXSCALE=\"50000\" MINSCALE=\"0\"/>"
        "<LINE CODE=\"0\" LINEPEN=\"0\" FONT=\"2\" MAXSCALE=\"50000\" MINSCALE=\"0\"/>"
        "<POINT CODE=\"0\" PEN=\"0\" FONT=\"2\" MAXSCALE=\"50000\" MINSCALE=\"0\"/></CORVANEGARMINDISPLAY>");
    // The styles were replaced after SetUp had loaded the file, so the file is prepared again
    // before it is drawn.
    file_.PrepareForDrawing();
    labels_.Clear();
    // 100,000 lies beyond the MAXSCALE of 50,000 in all three styles and 20,000 lies within it.
    // The second count shows that the styles do draw, so the first zero is not merely a broken
    // style.
    EXPECT_EQ(CountOf(Draw({60.1680, 24.9420}, 100'000), qRgb(255, 0, 0)), 0);
    EXPECT_TRUE(labels_.Labels().empty());
    EXPECT_GT(CountOf(Draw({60.1680, 24.9420}, 20'000), qRgb(255, 0, 0)), 1000);
}

TEST_F(ImgDrawing, TheTextSliderThinsTheLabelsOnceAndLeavesTheHalo) {
    TGarminMapList maps;
    AddCity(maps);
    // With areas, lines and points faded to nothing, only label ink is left to change the grey
    // ground.
    maps.Settings.Areas = maps.Settings.Lines = maps.Settings.Points = 0;
    // The darkest and the lightest ink of the labels on a grey ground.
    const auto labels = [&](int master, int text, bool halo) {
        maps.Settings.Master = master;
        maps.Settings.Text = text;
        maps.Settings.OutlineLabels = halo;
        // The land has the same grey as the fill, so it makes no difference to the darkest and the
        // lightest value.
        maps.BackgroundColor = qRgb(128, 128, 128);
        QImage picture(Frame, QImage::Format_RGB32);
        picture.fill(qRgb(128, 128, 128));
        QPainter painter(&picture);
        maps.DrawMaps(painter, Around({60.1680, 24.9420}, 111'000 * 96 / 0.0254 / 3000), 3000);
        painter.end();
        int darkest = 255, lightest = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                darkest = std::min(darkest, qGreen(picture.pixel(x, y)));
                lightest = std::max(lightest, qGreen(picture.pixel(x, y)));
            }
        }
        return std::pair(darkest, lightest);
    };
    // The full-strength ink without a halo is the measure for the rest. It must be well below the
    // ground's 128, or half and quarter strength could not be told apart.
    const int ink = labels(255, 255, false).first;
    ASSERT_LT(ink, 60);
    // Each slider is set to half on its own. With ink at 0, one thinning gives about 64, while
    // thinning twice would give about 96, far outside the tolerance of 6.
    for (const auto& [master, text] : {std::pair(255, 128), std::pair(128, 255)}) {
        // Half of the alpha is half of the way from the ground to the ink, not a quarter.
        EXPECT_NEAR(labels(master, text, false).first, (128 + ink) / 2, 6) << master << " " << text;
        // A halo thinned along with the text would only reach about (128 + 255) / 2, or 191, on
        // this ground.
        EXPECT_GT(labels(master, text, true).second, 245) << "the halo stays white " << master << " " << text;
    }
}

TEST_F(ImgDrawing, ThePassDrawsTheOtherMapsWhenOneIsMissing) {
    TGarminMapList maps;
    maps.SetResources(&styles_);
    int failures = 0;
    QObject::connect(&maps, &TGarminMapList::MapFailed, [&] { ++failures; });
    TCvnMapInfo missing;
    missing.FileName = HomePath("gone.img");
    // Bounds and scales come with the record, and they take in the view and its scale of 5000. The
    // missing map is therefore one that the pass has reason to open, and not one it leaves out for
    // lying elsewhere.
    missing.Bounds = TMapBounds{60.18, 24.93, 60.16, 24.96};
    missing.InfoText =
        "<GARMIN_IMG><COVERAGE NORTH=\"60.18\" SOUTH=\"60.16\" WEST=\"24.93\" EAST=\"24.96\"/>"
        "<SCALES MIN=\"0\" MAX=\"100000\"/></GARMIN_IMG>";
    maps.AddMap(missing);
    TCvnMapInfo city;
    city.FileName = SamplePath("img/helsinki_latin1.img");
    maps.AddMap(city);
    ASSERT_EQ(maps.MapCount(), 2);
    // The second pass shows that a failure is reported once and not again with every drawing, and
    // that the city stays the only open file.
    for (int pass = 0; pass < 2; ++pass) {
        QImage picture(Frame, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        maps.DrawMaps(painter, Around({60.1680, 24.9420}, 111'000 * 96 / 0.0254 / 5000), 5000);
        painter.end();
        EXPECT_LT(CountOf(picture, qRgb(0, 0, 0)), Frame.width() * Frame.height() / 10) << pass;
    }
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(maps.OpenFileCount(), 1);
}

TEST_F(ImgDrawing, TheDetailedMapsCoverTheBaseMap) {
    // A base map, more than ten times the city's box, whose one road runs east across the city centre.
    TImgBuilder road;
    // The builder takes whole map units, so the road may lie up to one unit off the city centre,
    // still inside the view.
    road.Latitude = static_cast<int>(60.1680 / ImgDegreesPerUnit);
    road.Longitude = static_cast<int>(24.9420 / ImgDegreesPerUnit);
    // Without a name the road can leave nothing in the picture but its own line.
    road.LineLabel.clear();
    TCvnMapInfo base;
    base.FileName = WriteHomeFile("base.img", road.Build());
    // Two degrees each way, far beyond ten times the area of the city, which is what makes this
    // record the base map.
    base.Bounds = TMapBounds{61.2, 23.9, 59.2, 25.9};
    base.InfoText =
        "<GARMIN_IMG><COVERAGE NORTH=\"61.2\" SOUTH=\"59.2\" WEST=\"23.9\" EAST=\"25.9\"/>"
        "<SCALES MIN=\"0\" MAX=\"100000\"/></GARMIN_IMG>";
    TCvnMapInfo city;
    city.FileName = SamplePath("img/helsinki_latin1.img");
    const auto draw = [&](bool withBase, bool onThreads) {
        TGarminMapList maps;
        maps.SetResources(&styles_);
        maps.Settings.OnThreads = onThreads;
        maps.AddMap(city);
        if (withBase) maps.AddMap(base);
        // The city is added first and has index 0, so the base map is 1. A list with the city
        // alone has no base map, which reads as -1.
        EXPECT_EQ(maps.BaseMapIndex(), withBase ? 1 : -1);
        QImage picture(Frame, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        maps.DrawMaps(painter, Around({60.1680, 24.9420}, 111'000 * 96 / 0.0254 / 5000), 5000);
        return picture;
    };
    for (const bool onThreads : {true, false}) {
        const QImage alone = draw(false, onThreads);
        const QImage both = draw(true, onThreads);
        int differing = 0;
        for (int y = 0; y < Frame.height(); ++y) {
            // Counts every pixel that is not exactly equal: the base map may leave no trace at all
            // under the city, neither its road nor its land.
            for (int x = 0; x < Frame.width(); ++x) differing += alone.pixel(x, y) != both.pixel(x, y);
        }
        EXPECT_EQ(differing, 0) << onThreads;
    }
}

TEST_F(ImgDrawing, APageLargerThanAScreenIsDrawnAlike) {
    TGarminMapList maps;
    AddCity(maps);
    // The same ground at twice and at four times the pixels a degree, the second larger than any layer.
    const auto draw = [&](int factor) {
        // 1600 by 1200 pixels for a factor of 2 and 4000 by 3000 for 5. The pixels a degree grow
        // by the same factor, so both pages show the same ground.
        const QSize size = Frame * factor;
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        const double perDegree = 111'000 * 96 / 0.0254 / 5000 * factor;
        const double aspect = std::cos(60.1680 * M_PI / 180);
        QTransform toDevice =
            QTransform::fromTranslate(size.width() / 2.0, size.height() / 2.0).scale(perDegree * aspect, -perDegree);
        maps.DrawMaps(painter,
                      TMapProjection(GeographicPlane(), toDevice.translate(-24.9420, -60.1680), QRectF(QPointF(), size))
                          .OnMedium(TMapMedium::Paper, factor),
                      5000);
        painter.end();
        // Brought back to the size of the frame, so that the two pages can be compared pixel by
        // pixel.
        return picture.scaled(Frame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage layered = draw(2);
    const QImage direct = draw(5);
    int differing = 0;
    for (int y = 0; y < Frame.height(); y += 5) {
        for (int x = 0; x < Frame.width(); x += 5) {
            const QColor a = layered.pixelColor(x, y), b = direct.pixelColor(x, y);
            // Scaling down smooths the two pages differently, so small differences in red and
            // green are let pass up to a sum of 60. Every fifth column and row gives 19,200
            // samples, of which fewer than 1,920 may differ.
            differing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) > 60;
        }
    }
    EXPECT_LT(differing, Frame.width() * Frame.height() / 25 / 10);
}

TEST_F(ImgDrawing, ThreadsAndLayersDrawThePictureOfOnePainter) {
    TGarminMapList maps;
    AddCity(maps);
    // The city centre, and the map's east edge, where the layers end within the view but the labels do not; with
    // the share of the frame beyond the maps at most.
    for (const auto& [centre, beyond] : {std::pair{TLatLong{60.1680, 24.9420}, 10}, {TLatLong{60.1690, 24.9500}, 2}}) {
        const auto draw = [&](bool onThreads) {
            maps.Settings.OnThreads = onThreads;
            QImage picture(Frame, QImage::Format_RGB32);
            picture.fill(Qt::black);
            QPainter painter(&picture);
            maps.DrawMaps(painter, Around(centre, 111'000 * 96 / 0.0254 / 3000), 3000);
            return picture;
        };
        const QImage layered = draw(true);
        const QImage direct = draw(false);
        int differing = 0, largest = 0;
        for (int y = 0; y < Frame.height(); ++y) {
            for (int x = 0; x < Frame.width(); ++x) {
                const QRgb a = layered.pixel(x, y), b = direct.pixel(x, y);
                // The greatest difference in one channel, so that a shift of a single colour is
                // not averaged away.
                const int difference = std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                differing += difference > 0;
                largest = std::max(largest, difference);
            }
        }
        // Only the rounding of laying one layer over another.
        EXPECT_LE(largest, 2) << centre.Longitude;
        // Even differences of one or two levels must stay rare, in fewer than 24,000 of the
        // pixels.
        EXPECT_LT(differing, Frame.width() * Frame.height() / 20) << centre.Longitude;
        EXPECT_LT(CountOf(layered, qRgb(0, 0, 0)), Frame.width() * Frame.height() / beyond) << centre.Longitude;
    }
}

/// `colour` laid over `ground` as a painter lays it.
QRgb Over(QRgb ground, const QColor& colour) {
    // Lets Qt do the blending on one pixel, so that the expected colour is rounded as in the real
    // picture. Black with an alpha of 96 over white gives about 159 in each channel.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(ground);
    QPainter(&pixel).fillRect(pixel.rect(), colour);
    return pixel.pixel(0, 0);
}

bool Near(QRgb a, QRgb b) {
    // Two levels in each channel allow for rounding when layers are blended, and are far less than
    // the tint or the shade itself changes on most grounds.
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

TEST_F(ImgDrawing, ASelectedAreaIsTintedPurpleAndTheRestOfTheMapShaded) {
    TGarminMapList maps;
    AddCity(maps);
    maps.Settings.FeaturesShown = true;
    const TLatLong centre{60.1680, 24.9420};
    TCvnGarminQueryObject square;
    square.Kind = TImgKind::Area;
    // The corners are given as longitude and then latitude, the reverse of the TLatLong values in
    // this test.
    square.Vertices = {{24.9410, 60.1685}, {24.9430, 60.1685}, {24.9430, 60.1675}, {24.9410, 60.1675}};
    // The list gets the address of the local square, which must stay alive for as long as the list
    // draws with it.
    maps.SelectedResults = {&square};
    for (const DisplayMode mode : {DisplayMode::Day, DisplayMode::Night}) {
        SetDisplayMode(mode);
        // Made anew in each mode, as the expected tint is taken from its Ink below.
        const TMapProjection projection = Around(centre, 111'000 * 96 / 0.0254 / 3000);
        const auto draw = [&](bool highlight) {
            maps.Settings.Highlight = highlight;
            QImage picture(Frame, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            maps.DrawMaps(painter, projection, 3000);
            return picture;
        };
        // The same view without the highlight is the ground over which the expected tint and shade
        // are laid, so the test needs no knowledge of the city's own colours.
        const QImage plain = draw(false);
        const QImage marked = draw(true);
        const QRectF area =
            QRectF(projection.ToDevice({60.1685, 24.9410}).value(), projection.ToDevice({60.1675, 24.9430}).value())
                .normalized();
        // The square comes to about 139 by 140 pixels here; if it were tiny, the counts below
        // would prove little.
        ASSERT_GT(area.width(), 100) << int(mode);
        const QColor tint = projection.Ink(QColor::fromRgba(TCvnGarminHighlightStyles::FirstColor));
        int inside = 0, tinted = 0, outside = 0, shaded = 0;
        for (int y = 0; y < Frame.height(); ++y) {
            for (int x = 0; x < Frame.width(); ++x) {
                // Judges a pixel by its middle, not by its top-left corner.
                const QPointF at(x + 0.5, y + 0.5);
                // The band from 3 pixels inside the edge to 8 outside is not judged. A pen of 12
                // pixels reaches 6 to either side of the edge, so beyond 8 the shade must be
                // whole.
                if (area.adjusted(3, 3, -3, -3).contains(at)) {
                    ++inside;
                    tinted += Near(marked.pixel(x, y), Over(plain.pixel(x, y), tint));
                } else if (!area.adjusted(-8, -8, 8, 8).contains(at)) {
                    // Beyond the hole that the shade's pen of 12 pixels cuts round the area.
                    ++outside;
                    shaded += Near(marked.pixel(x, y), Over(plain.pixel(x, y), QColor(0, 0, 0, 96)));
                }
            }
        }
        EXPECT_EQ(tinted, inside) << "the whole area in translucent purple, mode " << int(mode);
        EXPECT_EQ(shaded, outside) << "the rest of the map shaded, mode " << int(mode);
    }
    // The display mode outlives the test, so the tests that follow get day mode back.
    SetDisplayMode(DisplayMode::Day);
}

TEST(ImgMapList, KeepsItsMapInformationInTheRecord) {
    TGarminMapInfo map;
    // North, west, south and east, in that order.
    map.Coverage = {43.75, 7.38, 43.51, 7.50};
    map.MinScale = 0;
    map.MaxScale = 400000;
    map.Visible = false;
    map.SetLevelFlag(2, false);
    TGarminMapInfo copy;
    // No separate saving step: after SetLevelFlag, the last change above, the record's text must
    // already hold the plain fields set before it too.
    copy.LoadFromXml(map.Record.InfoText);
    EXPECT_EQ(copy.Coverage, map.Coverage);
    EXPECT_EQ(copy.MaxScale, 400000);
    EXPECT_FALSE(copy.Visible);
    EXPECT_FALSE(copy.GetLevelFlag(2));
    // Neither flag 1 nor flag 7 was set by the test: a level below the one that was cleared counts
    // as present, one far above it does not.
    EXPECT_TRUE(copy.GetLevelFlag(1));
    EXPECT_FALSE(copy.GetLevelFlag(7));
    TGarminMapInfo untouched;
    // The STATE element stands under a foreign root, so it must be passed over and the map stays
    // visible as by default.
    untouched.LoadFromXml("<OTHER><STATE VISIBLE=\"false\"/></OTHER>");
    EXPECT_TRUE(untouched.Visible);
}

TEST(ImgMapList, ChoosesTheBaseMapAndMovesSelectedMaps) {
    // A square box whose side is the size, so its area is the size squared. No such file exists;
    // the record alone must do for these tests.
    const auto record = [](double size) {
        TCvnMapInfo info;
        info.FileName = QString("map%1.img").arg(size);
        info.Bounds = TMapBounds{size, 0, 0, size};
        info.InfoText = "<GARMIN_IMG/>";
        return info;
    };
    struct TCase {
        std::vector<double> Sizes;
        int Base;
    };
    // Box areas of 1, 4, and then 10 times that or more.
    const TCase cases[] = {{{1}, -1}, {{1, 2}, -1}, {{1, 3}, -1}, {{2, 1, 7}, 2}, {{1, 3.3}, 1}};
    for (const TCase& c : cases) {
        TGarminMapList maps;
        for (const double size : c.Sizes) maps.AddMap(record(size));
        EXPECT_EQ(maps.BaseMapIndex(), c.Base) << c.Sizes.size();
    }
    TGarminMapList maps;
    for (const double size : {1, 2, 3, 4}) maps.AddMap(record(size));
    maps.GetMap(1).Selected = maps.GetMap(2).Selected = true;
    // The order becomes 2, 3, 1, 4: the selected pair moves up as a block.
    maps.MoveSelected(true);
    EXPECT_EQ(maps.GetMap(0).Record.FileName, "map2.img");
    EXPECT_EQ(maps.GetMap(1).Record.FileName, "map3.img");
    // The pair is already at the top, so a further step must neither push map2 out nor swap the
    // two.
    maps.MoveSelected(true);
    EXPECT_EQ(maps.GetMap(0).Record.FileName, "map2.img");
    // One step down brings back 1, 2, 3, 4, with map3 at index 2.
    maps.MoveSelected(false);
    EXPECT_EQ(maps.GetMap(2).Record.FileName, "map3.img");
    // Four maps have the indices 0 to 3, so 4 is the first that must throw.
    EXPECT_THROW(maps.GetMap(4), std::out_of_range);
}

TEST(ImgMapList, APointIconLeavesOutItsCornerColour) {
    // A magenta icon with a red middle: magenta, its bottom-left colour, is not the icon.
    QImage icon(9, 9, QImage::Format_ARGB32);
    icon.fill(Qt::magenta);
    for (int x = 3; x < 6; ++x) {
        for (int y = 3; y < 6; ++y) icon.setPixelColor(x, y, Qt::red);
    }
    TImgBuilder builder;
    builder.Points.push_back({.Type = 0x2F, .Label = "BANK"});
    const QString path = WriteHomeFile("bank.img", builder.Build());
    TCvnGarminResources styles;
    styles.LoadFromXml("<CORVANEGARMINDISPLAY/>");
    // The code is the point's type 0x2F shifted left by 8, which ties this icon to the one point
    // of the map.
    styles.AddResource({.Code = 0x2F00, .Kind = TImgKind::Point, .LabelPosition = 4, .Icon = icon});
    TGarminMapList maps;
    maps.SetResources(&styles);
    TCvnMapInfo record;
    record.FileName = path;
    maps.AddMap(record);
    QImage picture(Frame, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        // The builder keeps its origin in map units, so it is turned into degrees for the
        // projection.
        const TLatLong centre{builder.Latitude * ImgDegreesPerUnit, builder.Longitude * ImgDegreesPerUnit};
        maps.DrawMaps(painter, Around(centre, 8000), 20'000);
    }
    // Red must appear, or the missing magenta would only mean that no icon was drawn at all.
    EXPECT_GT(CountOf(picture, qRgb(255, 0, 0)), 0) << "the icon";
    EXPECT_EQ(CountOf(picture, qRgb(255, 0, 255)), 0) << "its key colour";
}

TEST(ImgMapList, AMapWhoseViewHoldsOnlyWhatTheDrawingSkipsLeavesTheMapsBelow) {
    // The map's coverage area (code 0x4B00) and its one street, whose type is hidden or shown.
    TImgBuilder builder;
    builder.AreaType = 0x4B;
    builder.AreaLabel = "COVERAGE";
    const QString path = WriteHomeFile("covered.img", builder.Build());
    const TLatLong centre{builder.Latitude * ImgDegreesPerUnit, builder.Longitude * ImgDegreesPerUnit};
    for (const bool hidden : {true, false}) {
        TCvnGarminResources styles;
        // Type 6 of the lines is the street, and the argument switches it off or on. The area
        // style is red as well, so a coverage area that was drawn by mistake would show in the
        // count of black pixels.
        styles.LoadFromXml(QString("<CORVANEGARMINDISPLAY><PEN COLOR=\"0xFFFF0000\" WIDTH=\"3\"/>"
                                   "<BRUSH COLOR=\"0xFFFF0000\"/><CODE TYPE=\"1\" CODETYPE=\"6\" VISIBLE=\"%1\"/>"
                                   "<AREA CODE=\"0\" BRUSH=\"1\"/><LINE CODE=\"0\" LINEPEN=\"0\"/>"
                                   "</CORVANEGARMINDISPLAY>")
                               .arg(hidden ? "false" : "true"));
        TGarminMapList maps;
        maps.SetResources(&styles);
        // Collects the records that the list reports as changed; it has to stay empty, since a
        // level noted as empty would alter the map's stored flags.
        std::vector<TCvnMapInfo> changed;
        QObject::connect(&maps, &TGarminMapList::RecordChanged,
                         [&](const TCvnMapInfo& record) { changed.push_back(record); });
        TCvnMapInfo record;
        record.FileName = path;
        maps.AddMap(record);
        QImage picture(Frame, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        // The whole map, 2000 map units or about 340 pixels high, with room around it, at a scale of its level.
        maps.DrawMaps(painter, Around(centre, 8000), 20'000);
        painter.end();
        const int ground = CountOf(picture, qRgb(0, 0, 0));
        // A hidden street is still there: the level is not noted empty, so that it shows again with its type.
        EXPECT_TRUE(changed.empty());
        EXPECT_TRUE(maps.GetMap(0).GetLevelFlag(0));
        if (hidden) {
            // With its street hidden the map must not even lay down its land, since that would
            // cover the maps below it for nothing.
            EXPECT_EQ(ground, Frame.width() * Frame.height()) << "nothing painted over the maps below";
        } else {
            EXPECT_LT(ground, Frame.width() * Frame.height() - 500) << "the land under the objects, and the street";
            EXPECT_GT(CountOf(picture, qRgb(255, 0, 0)), 20) << "the street";
        }
    }
}

}  // namespace
