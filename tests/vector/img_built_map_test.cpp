#include <QCheckBox>
#include <QPainter>

#include "support/test_support.h"
#include "support/vector/img_builder.h"
#include "vector/img/img_file.h"
#include "vector/img/img_styles.h"
#include "vector/ui/img_map.h"

namespace {

TEST(ImgBuiltMap, SumsALongLineInWholeMapUnits) {
    const TImgBuilder map;
    TCvnGarminResources styles;
    for (const char key : {char(0), char(0x5A)}) {
        TImgBuilder keyed = map;
        keyed.XorKey = key;
        TGarminImgFile file;
        file.SetResources(&styles);
        file.LoadFromFile(WriteHomeFile("line.img", keyed.Build()));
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

TEST(ImgBuiltMap, TheMapKindAlwaysFillsItsBackground) {
    TGarminImgMap map;
    map.resize(400, 300);
    map.Open({.Path = WriteHomeFile("line.img", TImgBuilder().Build())});
    // Before it is drawn, the map tells of its rights from its record.
    EXPECT_EQ(map.GetMapInfoText(), "FIRST HOLDER\r\nSECOND HOLDER");
    map.SetScale(10'000);
    Child<QCheckBox>(map.Dashboard(), "WorldBox").setChecked(false);
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    QPainter painter(&picture);
    map.PaintMap(painter, map.Projection());
    painter.end();
    for (int y = 0; y < picture.height(); y += 7) {
        for (int x = 0; x < picture.width(); x += 7) ASSERT_NE(picture.pixel(x, y), qRgb(255, 0, 255)) << x << ' ' << y;
    }
    // Once drawn, of its levels too.
    EXPECT_TRUE(map.GetMapInfoText().startsWith("Copyright: FIRST HOLDER\r\n           SECOND HOLDER"));
    EXPECT_TRUE(map.GetMapInfoText().contains("    Polylines: 1"));
}

}  // namespace
