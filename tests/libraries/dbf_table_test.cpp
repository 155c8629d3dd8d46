#include "libraries/formats/shapes/dbf_table.h"

#include "libraries/formats/shapes/shape_writer.h"
#include "platform/files.h"
#include "support/test_support.h"

using testing::ElementsAre;

namespace {

std::vector<QString> ColumnsOf(const TCvnDBF& table) {
    std::vector<QString> columns;
    for (const auto& column : table.Columns()) {
        columns.push_back(
            QString("%1 %2 %3.%4").arg(column.Name).arg(column.Type).arg(column.Width).arg(column.Decimals));
    }
    return columns;
}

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
    const TCvnDBF points = TCvnDBF::Open(HomePath("p.dbf"));
    EXPECT_THAT(ColumnsOf(points), ElementsAre("CAPTION C 32.0", "HINT C 32.0", "MEMO C 32.0", "TIME C 32.0"));
    ASSERT_EQ(points.RecordCount(), 2);
    EXPECT_EQ(points.FieldValue(0, "caption"), "Mark");
    EXPECT_EQ(points.FieldValue(0, "HINT"), QString::fromUtf8("Öre"));
    EXPECT_EQ(points.FieldValue(1, "CAPTION"), QString(32, 'x'));
    EXPECT_EQ(ReadWholeFile(HomePath("p.dbf")).at(161 + 129), ' ') << "the second record is live";
    EXPECT_EQ(points.FieldValue(2, "CAPTION"), "");

    WriteShapePolygons(HomePath("r.shp"), {{.Points = {{0, 0}, {0, 2}, {1.5, 2}}}});
    const TCvnDBF rings = TCvnDBF::Open(HomePath("r.dbf"));
    EXPECT_THAT(ColumnsOf(rings), ElementsAre("XMIN N 20.4", "XMAX N 20.4", "YMIN N 20.4", "YMAX N 20.4"));
    EXPECT_EQ(rings.FieldValue(0, "YMAX"), "1.5000");

    SaveFile(HomePath("cut.dbf"), ReadWholeFile(HomePath("p.dbf")).left(40));
    EXPECT_THROW(TCvnDBF::Open(HomePath("cut.dbf")), EBadData);
}

TEST(DbfTable, ReadsATableThatGdalWrote) {
    WriteHomeFile("in.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"name": "Zürich", "depth": 12.25, "count": 7},
         "geometry": {"type": "Point", "coordinates": [8.5, 47.4]}},
        {"type": "Feature", "properties": {"name": "Lund", "depth": -3, "count": 0},
         "geometry": {"type": "Point", "coordinates": [13.2, 55.7]}}]})");
    RunTool("ogr2ogr", {"-f", "ESRI Shapefile", HomePath("out.shp"), HomePath("in.geojson")});
    const TCvnDBF table = TCvnDBF::Open(HomePath("out.dbf"));
    ASSERT_EQ(table.Columns().size(), 3u);
    EXPECT_EQ(table.Columns()[0].Name, "name");
    EXPECT_EQ(table.Columns()[1].Type, 'N');
    ASSERT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.FieldValue(0, "NAME"), QString::fromUtf8("Zürich"));
    EXPECT_EQ(table.FieldValue(0, "depth").toDouble(), 12.25);
    EXPECT_EQ(table.FieldValue(1, "depth").toDouble(), -3);
    EXPECT_EQ(table.FieldValue(1, "count"), "0");
}

}  // namespace
