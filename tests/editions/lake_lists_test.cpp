/*
 * Feeds hand-written list text to the lake parsers and checks which lines survive, how names,
 * states and chart files are normalised, and in what order lakes come out. The helpers build one
 * line per call with a fixed longitude, so only latitude sets lakes apart. The high-definition
 * result is also an input of the catalogue parser, which attaches twins from it. Planning lists go
 * through a file reader first, which has to yield the same text for plain and packed files. The
 * last test reads the list that ships with the edition and compares its line count with the lakes
 * a default profile holds.
 */
#include <QFile>

#include "editions/lake_catalogue.h"
#include "editions/pelworth_profile.h"
#include "platform/compression.h"
#include "support/test_support.h"

namespace {

// Fields of a catalogue line: 2 name, 3 state, 4 county, 9 longitude, 10 latitude, 11 chart.
QString CatalogueLine(const QString& name, const QString& state, const QString& county, const QString& latitude,
                      const QString& chart) {
    // The longitude stands before the latitude here, while planning lists give the latitude first.
    // All values are filled in by one arg call, so a percent sign inside a value would not be
    // taken for a placeholder.
    return QString("1,x,%1,%2,%3,a,b,c,d,94\u00b015.000'W,%4,%5\n").arg(name, state, county, latitude, chart);
}

// Fields of a high-definition line: 2 name, 3 state, 4 county, 5 longitude, 6 latitude, 7 chart in parentheses.
QString HighDefLine(const QString& name, const QString& latitude, const QString& chart) {
    return QString("1,x,%1,MN,Cass,94\u00b015.000'W,%2,(%3)\n").arg(name, latitude, chart);
}

}  // namespace

TEST(LakeLists, HighDefinitionListsTakeOnlyWellFormedCharts) {
    // Only the first line may pass. The others each break one rule: a chart name ending in 33
    // instead of 32, a missing opening parenthesis, a latitude that is no number, and a line that
    // stops after the county.
    const QString text = HighDefLine("Leech Lake", "47\u00b010.000'N", "su1aff32.sv2") +
                         HighDefLine("Bad Chart", "47\u00b010.000'N", "SU1AFF33.SV2") +
                         HighDefLine("No Brackets", "47\u00b010.000'N", "SU1AFF32.SV2").replace("(", "") +
                         HighDefLine("Bad Position", "north", "SU1ABF32.SV2") + "1,x,Short,MN,Cass\n";
    const auto lakes = ParseHighDefList(text);
    ASSERT_EQ(lakes.size(), 1u);
    // The line gives the extension in lower case, and the parser is expected to return the whole
    // name in capitals.
    EXPECT_EQ(lakes[0].ChartFile, "SU1AFF32.SV2");
    // The id is the three hexadecimal digits after "SU": 1AF, which is 431.
    EXPECT_EQ(lakes[0].Id, 0x1AF);
    EXPECT_EQ(lakes[0].State, "Minnesota");
    // Degrees and minutes become decimal degrees, 47 + 10/60 = 47.1667, and a western longitude
    // turns negative.
    EXPECT_NEAR(lakes[0].Position.Latitude, 47 + 10.0 / 60, 1e-9);
    EXPECT_NEAR(lakes[0].Position.Longitude, -(94 + 15.0 / 60), 1e-9);
}

TEST(LakeLists, CatalogueLinesSplitByStateAndCountyAndNameTheirStandardChart) {
    // Four lines make five lakes: "MN-WI" gives one per state, "Cass/Hubbard" one per county,
    // Plain Lake stays single, and Lost Lake goes because its latitude cannot be read.
    const QString text = CatalogueLine("Border Lake", "MN-WI", "Pine", "46\u00b030.000'N", "L0041") +
                         CatalogueLine("Twin County Lake", "MN", "Cass/Hubbard", "46\u00b030.000'N", "L0051.map") +
                         CatalogueLine("Plain Lake", "MN", "Aitkin", "46\u00b030.000'N", "\"L0063,old\"") +
                         CatalogueLine("Lost Lake", "MN", "Aitkin", "nowhere", "L0074");
    const auto lakes = ParseLakeCatalogue(text, {});
    ASSERT_EQ(lakes.size(), 5u);
    // Sorted by name, then county, then state.
    EXPECT_EQ(lakes[0].Name, "Border Lake");
    EXPECT_EQ(lakes[0].State, "Minnesota");
    EXPECT_EQ(lakes[1].State, "Wisconsin");
    // The final 1 of "L0041" is replaced by F, which gives L004F.
    EXPECT_EQ(lakes[0].ChartFile, "L004F.SV2");
    // The quoted field holds a comma, and neither the quotes nor "old" may reach the chart name.
    EXPECT_EQ(lakes[2].ChartFile, "L0063.SV2");
    EXPECT_EQ(lakes[3].County, "Cass");
    EXPECT_EQ(lakes[4].County, "Hubbard");
    // Only a field that ends in "1" names the standard chart; one with an extension just takes the chart's.
    EXPECT_EQ(lakes[4].ChartFile, "L0051.SV2");
}

TEST(LakeLists, CopiesOfALakeWithinAKilometreCollapseAndTwinsAreFoundWithinTen) {
    // 0.432' of latitude is 800 m, 0.648' 1,200 m; 4.86' is 9 km and 5.94' 11 km.
    const QString text = CatalogueLine("Gull Lake", "MN", "Cass", "46\u00b030.000'N", "L0011") +
                         CatalogueLine("Gull Lake", "MN", "Cass", "46\u00b030.432'N", "L0011") +
                         CatalogueLine("Pike Lake", "MN", "Cass", "46\u00b030.000'N", "L0021") +
                         CatalogueLine("Pike Lake", "MN", "Cass", "46\u00b030.648'N", "L0021");
    // Gull Lake's twin is 4.86' from the first copy, inside ten kilometres. Pike Lake's is 5.94'
    // or 11 km from the copy at 30.000', but 5.292' or 9.8 km from the one at 30.648'.
    const auto twins = ParseHighDefList(HighDefLine("Gull Lake", "46\u00b034.860'N", "SU001F32.SV2") +
                                        HighDefLine("Pike Lake", "46\u00b035.940'N", "SU002F32.SV2"));
    const auto lakes = ParseLakeCatalogue(text, twins);
    // The two Gull Lakes, 800 m apart, become one; the two Pike Lakes, 1,200 m apart, both stay.
    ASSERT_EQ(lakes.size(), 3u);
    EXPECT_EQ(lakes[0].Name, "Gull Lake");
    EXPECT_EQ(lakes[0].HighDefFile, "SU001F32.SV2");
    // This is the Pike Lake at 30.000', whose twin lies just too far off.
    EXPECT_EQ(lakes[1].HighDefFile, "");
    EXPECT_EQ(lakes[2].Name, "Pike Lake");
}

TEST(LakeLists, ListsAreReadPlainOrPacked) {
    // The first line is a heading and no lake. "Broken" is dropped for its empty latitude, not for
    // lacking the eleventh field, which is optional.
    const QByteArray text =
        "Name,State,County,Lat,Lon,Chart,a,b,c,d,e\n"
        "Lake Ouachita,AR,Garland,34\u00b035.000'N,93\u00b020.000'W,ouach.dat,x,y,z,w,hd\n"
        "Broken,AR,Garland,,93\u00b020.000'W,b.dat,x,y,z,w\n";
    WriteHomeFile("plain/PELWORTHLIST.csv", text);
    WriteHomeFile("packed/PELWORTHLIST.csv", "CvnZ" + Deflate(text));
    WriteHomeFile("bare/PELWORTHLIST.csv", Deflate(text));
    // Twelve bytes after the marker are too few to unpack, so the reader has to notice the cut
    // instead of returning part of the text.
    WriteHomeFile("damaged/PELWORTHLIST.csv", "CvnZ" + Deflate(text).left(12));
    for (const char* folder : {"plain", "packed", "bare"}) {
        const auto lakes = ParsePlanningLakeList(ReadLakeListText(HomePath(folder), "PELWORTHLIST"));
        ASSERT_EQ(lakes.size(), 1u) << folder;
        EXPECT_EQ(lakes[0].ChartFile, "OUACH.SV2");
        EXPECT_EQ(lakes[0].State, "Arkansas");
        EXPECT_TRUE(lakes[0].HighDefinition);
    }
    // A damaged list and a missing one look the same to the caller: empty text and no exception.
    EXPECT_TRUE(ReadLakeListText(HomePath("damaged"), "PELWORTHLIST").isEmpty());
    EXPECT_TRUE(ReadLakeListText(HomePath("missing"), "PELWORTHLIST").isEmpty());
}

TEST(LakeLists, APlanningLineMayRunOverSeveralLinesInsideQuotes) {
    const auto lakes = ParsePlanningLakeList(
        QString::fromUtf8("Name,State,County,Lat,Lon,Chart,a,b,c,d,e\n"
                          "\"Lake of the\nWoods\",MN,Lake,49\u00b000.000'N,94\u00b050.000'W,lotw.dat,x,y,z,w,hd\n"
                          "Gull Lake,MN,Cass,46\u00b025.000'N,94\u00b021.000'W,gull.dat,x,y,z\n"));
    ASSERT_EQ(lakes.size(), 2u);
    // The line break inside the quotes belongs to the name and comes back as "\r\n", though the
    // text has a bare "\n".
    EXPECT_EQ(lakes[0].Name, "Lake of the\r\nWoods");
    EXPECT_EQ(lakes[0].ChartFile, "LOTW.SV2");
    EXPECT_TRUE(lakes[0].HighDefinition);
    // The record after the quoted break must start at its own line, or its columns would shift.
    EXPECT_EQ(lakes[1].ChartFile, "GULL.SV2");
}

TEST(LakeLists, TheNearestLakeWithinAHundredKilometresNamesTheChart) {
    const std::vector<TBrindmapLake> lakes{{.ChartFile = "FAR.SV2", .Position = {46, -94}},
                                           {.ChartFile = "NEAR.SV2", .Position = {46.5, -94}},
                                           {.ChartFile = "NEARTOO.SV2", .Position = {46.5, -94}}};
    // NEAR and NEARTOO are both 0.1 degree, about 11 km, away; on a tie the earlier entry wins.
    // FAR, at some 67 km, is in range but loses.
    EXPECT_EQ(NearestLakeChart(lakes, {46.6, -94}), "NEAR.SV2");
    // The closest chart is 1.5 degrees of latitude off, about 167 km, so no name is given.
    EXPECT_EQ(NearestLakeChart(lakes, {48, -94}), "");
    EXPECT_EQ(NearestLakeChart(lakes, InvalidLatLong), "");
    // Lakes are matched to chart paths by file name alone, without regard to case.
    EXPECT_EQ(LakesWithCharts(lakes, {"/cards/neartoo.sv2"}).size(), 1u);
}

TEST(LakeLists, ThePlanningEditionShipsALakeListWhoseEveryLineIsALake) {
    QFile shipped(TAppProfileSelvarinPW2::BuiltInListFolder + "PELWORTHLIST.csv");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const auto lines = QString::fromUtf8(shipped.readAll()).split('\n', Qt::SkipEmptyParts);
    const TAppProfileSelvarinPW2 profile;
    const std::vector<TBrindmapLake>& lakes = profile.Lakes();
    // One line is the heading. The count holds only while no record of the shipped list contains a
    // line break and none is dropped or merged.
    ASSERT_EQ(lakes.size(), std::size_t(lines.size() - 1));
    const auto gull = std::ranges::find(lakes, QString("Gull Lake"), &TBrindmapLake::Name);
    ASSERT_NE(gull, lakes.end());
    EXPECT_EQ(gull->State, "Minnesota");
    EXPECT_EQ(gull->ChartFile, "MNGULL01.SV2");
    EXPECT_NEAR(gull->Position.Latitude, 46 + 25 / 60.0, 1e-9);
    EXPECT_NEAR(gull->Position.Longitude, -(94 + 21 / 60.0), 1e-9);
}
