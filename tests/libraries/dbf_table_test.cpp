#include "libraries/formats/shapes/dbf_table.h"

#include "libraries/formats/shapes/shape_writer.h"
#include "platform/byte_stream.h"
#include "support/libraries/dbf_read_back.h"
#include "support/test_support.h"

using testing::ElementsAre;

namespace {

TEST(DbfTable, IsLaidOutAsDbaseThreeWithValuesSetByName) {
    TCvnDBF legs({"LEGNUMBER", "LEGDIST_M"}, 20);
    EXPECT_EQ(legs.FileBytes().size(), 98);
    for (const char* number : {"1", "2", "3"}) {
        legs.SetFieldValue("legnumber", number);
        legs.SetFieldValue("NOSUCH", "x");
        legs.AppendRecord();
    }
    legs.SetFieldValue("LEGDIST_M", QString(30, 'y'));
    legs.AppendRecord();
    const QByteArray bytes = legs.FileBytes();
    ByteReader in(bytes);
    EXPECT_EQ(in.Skip(4).U32(), 4u);
    EXPECT_EQ(in.U16(), 97);
    EXPECT_EQ(in.U16(), 41);
    ASSERT_EQ(bytes.size(), 97 + 4 * 41 + 1);
    EXPECT_EQ(bytes.mid(97, 41), " 1" + QByteArray(39, ' '));
    EXPECT_EQ(bytes.mid(97 + 3 * 41 + 21, 20), QByteArray(20, 'y'));
    EXPECT_EQ(bytes.back(), '\x1A');

    TCvnDBF bounds({}, 32, {"XMIN", "XMAX", "YMIN", "YMAX"});
    bounds.SetFieldValue("XMAX", "12.5");
    EXPECT_THROW(bounds.SetFieldValue("YMIN", "twelve"), EBadData);
    bounds.AppendRecord();
    EXPECT_EQ(bounds.FileBytes().mid(161 + 21, 20), QByteArray(13, ' ') + "12.5000");
}

TEST(DbfTable, ReadsWhatTheShapefileExportWrites) {
    WriteShapePoints(HomePath("p.shp"), {{.Name = "Mark", .Comment = QString::fromUtf8("Öre"), .Location = {45, -10}},
                                         {.Name = QString(40, 'x')}});
    const TDbfReadBack points(HomePath("p.dbf"));
    EXPECT_THAT(points.Columns(), ElementsAre("CAPTION C 32.0", "HINT C 32.0", "MEMO C 32.0", "TIME C 32.0"));
    ASSERT_EQ(points.RecordCount(), 2);
    EXPECT_EQ(points.Value(0, "caption"), "Mark");
    EXPECT_EQ(points.Value(0, "HINT"), QString::fromUtf8("Öre"));
    EXPECT_EQ(points.Value(1, "CAPTION"), QString(32, 'x'));
    EXPECT_EQ(points.Mark(1), ' ');

    WriteShapePolygons(HomePath("r.shp"), {{.Points = {{0, 0}, {0, 2}, {1.5, 2}}}});
    const TDbfReadBack rings(HomePath("r.dbf"));
    EXPECT_THAT(rings.Columns(), ElementsAre("XMIN N 20.4", "XMAX N 20.4", "YMIN N 20.4", "YMAX N 20.4"));
    EXPECT_EQ(rings.Value(0, "YMAX"), "1.5000");
}

}  // namespace
