/*
 * Tests the street map view against an engine from the "doubles" folder, which writes the path of
 * its pictures to a log and marks a landmark in red. `OpenMap` gives a map of 400 by 300 pixels,
 * and `RedAt` paints it through a projection and looks for the mark where that projection puts the
 * landmark. This ties the engine's picture to the conversion of positions. Environment variables
 * choose the engine's behaviour and have to be set before a map is opened. Several tests also
 * check that the engine's coordinate code and view are the same after an operation as before.
 */
#include "vector/streets/softmap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include "platform/component_library.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

namespace {

using testing::HasSubstr;

const TLatLong Landmark{51.5007, -0.1246};

// Leaves some room around pure red, so slight changes from scaling or smoothing do not matter.
bool IsRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool RedAt(TMapHost& map, const TMapProjection& projection, const TLatLong& position) {
    QImage picture(projection.Viewport().size().toSize(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is read.
        QPainter painter(&picture);
        map.PaintMap(painter, projection);
    }
    const auto point = projection.ToDevice(position);
    // A position that cannot be converted, or that falls outside the picture, counts as not red;
    // testing this first keeps `pixel` within its range.
    return point && picture.rect().contains(point->toPoint()) && IsRed(picture.pixel(point->toPoint()));
}

class SoftMap : public testing::Test {
protected:
    void SetUp() override {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        log_ = HomePath("softmap.log");
        qputenv("SOFTMAP_LOG", log_.toUtf8());
        for (const char* variable : {"SOFTMAP_NO_MAP", "SOFTMAP_CODE", "SOFTMAP_LANDMARK"}) qunsetenv(variable);
    }
    void TearDown() override {
        for (const char* variable : {"SOFTMAP_LOG", "SOFTMAP_NO_MAP", "SOFTMAP_CODE"}) qunsetenv(variable);
    }

    std::unique_ptr<TSoftMap> OpenMap() {
        auto map = std::make_unique<TSoftMap>();
        map->resize(400, 300);
        map->Open({});
        return map;
    }
    /// Where the engine wrote its last picture.
    QString LastPicture() const {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly)) return {};
        // Trimming removes the final line break, which would otherwise make the last line empty.
        // Splitting gives at least one element, so `back()` is valid even for an empty log.
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        return QString::fromUtf8(lines.back());
    }

    QString log_;
};

TEST_F(SoftMap, WithoutMapDataTheReasonIsNamed) {
    qputenv("SOFTMAP_NO_MAP", "1");
    EXPECT_THAT([] { TSoftMap().Open({}); }, testing::ThrowsMessage<ESoftMap>(HasSubstr("Softmap map not found")));
}

TEST_F(SoftMap, ConvertsInLatitudeAndLongitudeAndSetsTheEnginesCodeBack) {
    for (const char* code : {"3857", "4326"}) {
        qputenv("SOFTMAP_CODE", code);
        auto map = OpenMap();
        map->CenterOn(Landmark);
        const TMapProjection view = map->Projection();
        EXPECT_TRUE(RedAt(*map, view, Landmark)) << code;
        const QPointF middle = *view.ToDevice(Landmark);
        // Half of the width of 400, as the view was centred on the landmark.
        EXPECT_NEAR(middle.x(), 200, 1e-6);
        const TLatLong back = *view.ToLatLon(middle);
        EXPECT_NEAR(back.Latitude, Landmark.Latitude, 1e-9);
        // Conversions may switch the engine to latitude and longitude, so its own code is checked
        // here, and once more after zooming and panning.
        EXPECT_EQ(map->Engine()->GetCode(), QByteArray(code).toInt());

        const TLatLongBox before = map->GetMapBounds();
        map->ZoomIn();
        // One step in halves the width of the view in degrees.
        EXPECT_NEAR(map->GetMapBounds().East - map->GetMapBounds().West, (before.East - before.West) / 2, 1e-9);
        map->PanBy({100, 0});
        EXPECT_GT(map->GetCenter().Longitude, Landmark.Longitude);
        EXPECT_EQ(map->Engine()->GetCode(), QByteArray(code).toInt());
    }
}

// A point the engine cannot convert lies off the map for whatever asks the view; a command that needs it is refused
// with the engine's reason, and the view stays.
TEST_F(SoftMap, APointTheEngineCannotConvertIsOffTheMapAndACommandOnItIsRefused) {
    auto map = OpenMap();
    map->CenterOn(Landmark);
    const QPointF beyondThePole(200, -1e9);
    EXPECT_FALSE(map->Projection().ToLatLon(beyondThePole));
    // The middle of the window is (200, 150). Panning by the difference would make the far point
    // the new centre, which forces the engine to convert it.
    EXPECT_THAT([&] { map->PanBy(beyondThePole - QPointF(200, 150)); },
                testing::ThrowsMessage<ESoftMap>(HasSubstr("Error mapping Lat/Lon to pixel coordinates")));
    EXPECT_NEAR(map->GetCenter().Latitude, Landmark.Latitude, 1e-9);
    EXPECT_TRUE(map->Projection().ToDevice(Landmark));
}

TEST_F(SoftMap, LevelZoomsStepThroughTheOfferedScales) {
    // 2500 is of the kind that is passed over, unless the engine had to be switched to latitude and longitude.
    struct TCase {
        const char* Code;
        int Start;
        bool In;
        int After;
    };
    const TCase cases[] = {
        {"3857", 5000, true, 2500}, {"4326", 5000, true, 1000},        {"4326", 1000, false, 5000},
        {"4326", 500, true, 500},   {"4326", 1000000, false, 1000000},
    };
    for (const TCase& c : cases) {
        qputenv("SOFTMAP_CODE", c.Code);
        auto map = OpenMap();
        // The starting scale is set with the code that the callback receives, so that the landmark
        // is read as latitude and longitude whatever the engine's own code is.
        map->Engine()->WithGeographicCode([&](int code) { map->Engine()->SetView(Landmark, code, false, c.Start); });
        const TLatLongBox before = map->GetMapBounds();
        c.In ? map->ScaleUp() : map->ScaleDown();
        EXPECT_EQ(map->Engine()->GetScale(), c.After) << c.Code << ' ' << c.Start;
        // At 500 going in and at 1000000 going out there is no further scale, and the bounds must
        // then not move either.
        if (c.After == c.Start) {
            EXPECT_EQ(map->GetMapBounds(), before);
        }
    }
}

TEST_F(SoftMap, RendersAnAreaForPaperAndLeavesTheViewAsItWas) {
    auto map = OpenMap();
    map->CenterOn(Landmark);
    const QString view = map->Engine()->SaveView();
    const TMapProjection window = map->Projection();

    const QImage area = map->RenderSoftMapArea({51.51, -0.14}, {51.49, -0.11});
    const QPointF first = *window.ToDevice({51.51, -0.14});
    const QPointF second = *window.ToDevice({51.49, -0.11});
    // The area is given by its north-west and south-east corners, and without a size of its own it
    // takes as many pixels as it covers in the window.
    EXPECT_EQ(area.size(), QSize(std::lround(second.x() - first.x()), std::lround(second.y() - first.y())));
    const QPointF landmark = *window.ToDevice(Landmark) - first;
    EXPECT_TRUE(IsRed(area.pixel(landmark.toPoint())));
    // The saved text stands for the whole view, so comparing it shows that rendering another area
    // left nothing changed in the engine.
    EXPECT_EQ(map->Engine()->SaveView(), view);
    EXPECT_EQ(map->Engine()->Size(), QSize(400, 300));

    // Both source rectangles have (200, 150), the landmark, as their middle. The first enlarges
    // 100 pixels to 500, and the second shrinks 2000 to 200 and reaches far beyond the window.
    const TMapProjection page = window.Fitted(QRectF(150, 100, 100, 100), QRectF(0, 0, 500, 500));
    EXPECT_TRUE(RedAt(*map, page, Landmark));
    const TMapProjection overview = window.Fitted(QRectF(-800, -600, 2000, 1500), QRectF(0, 0, 200, 150));
    EXPECT_TRUE(RedAt(*map, overview, Landmark));
    const QImage zoomed = map->RenderSoftMapArea({51.51, -0.14}, {51.49, -0.11}, area.size() / 2);
    EXPECT_EQ(zoomed.size(), area.size() / 2);
    EXPECT_EQ(map->Engine()->SaveView(), view);
    EXPECT_TRUE(RedAt(*map, map->Projection(), Landmark));
}

TEST_F(SoftMap, PicturesPassThroughAPrivateFolderThatGoesWithTheEngine) {
    const QString chosen = HomePath("pictures");
    QDir().mkpath(chosen);
    struct TCase {
        QString Setting;
        QString Parent;
    };
    for (const TCase& c :
         {TCase{{}, GetTempFolder()}, TCase{HomePath("missing"), GetTempFolder()}, TCase{chosen, chosen}}) {
        // Written before the map is opened, since the engine settles its picture folder then. A
        // folder that does not exist falls back to the general temporary one, like no setting at
        // all.
        AppSettings("Softmap").WriteString("Temp", c.Setting);
        QString folder;
        {
            // The map lives in this inner block, and the engine goes with it. The folder must
            // exist while it lives and be gone after the block.
            auto map = OpenMap();
            const QFileInfo picture(LastPicture());
            EXPECT_EQ(picture.fileName(), "cartoimg.bmp");
            folder = picture.absolutePath();
            EXPECT_EQ(WithTrailingSlash(QFileInfo(folder).absolutePath()), WithTrailingSlash(c.Parent));
            // The picture must lie in a folder below the parent, not in the parent itself, and the
            // next check demands that group and others cannot read it.
            EXPECT_NE(WithTrailingSlash(folder), WithTrailingSlash(c.Parent));
            EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
        }
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

TEST_F(SoftMap, MapsShareOneEngineAndTheViewLastsToTheNextRun) {
    QString view;
    {
        auto first = OpenMap();
        first->CenterOn(Landmark);
        auto second = OpenMap();
        EXPECT_EQ(first->Engine(), second->Engine());
        view = first->Engine()->SaveView();
        // Closing one of two maps must not close the engine or lose its view, because the second
        // map still uses it.
        first.reset();
        EXPECT_EQ(second->Engine()->SaveView(), view);
    }
    // Read after the block has ended both maps. The view must by then be in the settings, from
    // where the next engine takes it up.
    EXPECT_EQ(AppSettings("SoftMap").ReadString("Init"), view);
    auto again = OpenMap();
    EXPECT_EQ(again->Engine()->SaveView(), view);
}

}  // namespace
