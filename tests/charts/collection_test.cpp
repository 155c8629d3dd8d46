/*
 * Runs the chart engine over small S-57 cells made by TS57Builder and checks what it reads,
 * remembers and refuses. The opening, import and collection tests write cells and updates to the
 * home folder and add them to a TS57 engine, so settings, cache and working files are exercised as
 * well. The decoding tests mostly skip the disk and hand the builder's TS57File to
 * TEncCell::Decode. Several tests reuse names such as XX5TEST1.000 and expect settings to be
 * absent, so they depend on a home folder that starts out empty. Builder coordinates count
 * hundredths of a degree, latitude first: 100 there is 1 degree in a decoded cell.
 */
#include <QDir>

#include <chrono>

#include "charts/drawing/enc_chart.h"
#include "charts/engine/cell_opening.h"
#include "charts/engine/enc_import.h"
#include "charts/engine/s57.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "support/charts/s57_builder.h"
#include "support/test_support.h"

namespace {

// The coverage square runs from 0 to 1 degree both ways. A non-zero update makes a reissue, a
// whole cell that already stands at that update.
TS57Builder Cell(int update = 0, int edition = 1) {
    return TS57Builder{.Update = update, .Edition = edition}.AddSquare(1, S57Class::M_COVR, 0, 0, 100);
}

// The record number follows the update number, so update 1 adds record 101 and update 3 adds
// record 103, and no two merged updates collide.
void WriteUpdate(const QString& name, int number, int edition = 1) {
    TS57Builder{.Update = number, .Edition = edition}.AddPoint(100 + number, S57Class::BOYLAT, 5, 5).Write(name);
}

// A new engine for each call keeps nothing in memory from the last one, so whatever is remembered
// between calls must have come from the disk. If the cell was not taken, at(0) throws and the test
// fails.
std::pair<int, int> EditionAndUpdate(const QString& path) {
    TS57 engine;
    engine.AddChartFile(path, true);
    const TS57Info& info = engine.Charts().at(0).Chart->Cell().Info;
    return {info.Edition, info.UpdateNumber};
}

}  // namespace

TEST(CellOpening, MergesUpToTheFirstGapAndRemembersItInTheCache) {
    const QString cell = Cell().Write("XX5TEST1.000");
    WriteUpdate("XX5TEST1.001", 1);
    WriteUpdate("XX5TEST1.003", 3);
    // Update 2 is missing, so merging stops at 1 although 3 lies beside it.
    EXPECT_EQ(EditionAndUpdate(cell), std::pair(1, 1));
    // With its file gone, update 1 can come only from the cache. Without the cache the next
    // opening would stop at update 0.
    QFile::remove(HomePath("XX5TEST1.001"));
    // This name differs from the cell's in case and in its third character, yet the update must be
    // found: it fills the gap, and 3 then follows.
    WriteUpdate("xxmtest1.002", 2);
    EXPECT_EQ(EditionAndUpdate(cell), std::pair(1, 3));
    // The number is the next in turn, but the update belongs to edition 2 and must not be merged
    // into edition 1.
    WriteUpdate("XX5TEST1.004", 4, 2);
    EXPECT_EQ(EditionAndUpdate(cell), std::pair(1, 3));
}

TEST(CellOpening, AReissueOrANewEditionOverridesTheCache) {
    const QString cell = Cell().Write("XX5TEST1.000");
    WriteUpdate("XX5TEST1.001", 1);
    // Called for its side effect: it leaves a cache that stands at update 1.
    EditionAndUpdate(cell);
    // The reissue already stands at update 5, so 6 follows directly and 2 to 5 are not needed. A
    // cache still trusted at update 1 would stop there, because there is no update 2.
    Cell(5).Write("XX5TEST1.000");
    WriteUpdate("XX5TEST1.006", 6);
    EXPECT_EQ(EditionAndUpdate(cell), std::pair(1, 6));
    // The damaged cache must be passed over and the same answer worked out again from the cell and
    // its updates.
    QFile::resize(EncCacheFileName(cell), 100);
    EXPECT_EQ(EditionAndUpdate(cell), std::pair(1, 6));
    // Updates 1 and 6 still lie in the folder but belong to edition 1, so the new edition stays at
    // update 0, and the cache of the old one must be gone.
    Cell(0, 2).Write("XX5TEST1.000");
    EXPECT_EQ(EditionAndUpdate(cell), std::pair(2, 0));
    EXPECT_FALSE(QFile::exists(EncCacheFileName(cell)));
}

TEST(CellOpening, FindsUpdatesAnywhereInTheExchangeSet) {
    const QString cell = Cell().Write("set/ENC_ROOT/XX/5/XX5TEST1.000");
    WriteUpdate("set/ENC_ROOT/XX/5/XX5TEST1.001", 1);
    // A second file named as update 1, but of edition 0. The search must not settle for it in
    // place of the one beside the cell, or update 2 would have nothing to follow.
    WriteUpdate("set/old/XX5TEST1.001", 1, 0);
    WriteUpdate("set/week2/XX5TEST1.002", 2);
    EXPECT_EQ(EditionAndUpdate(cell), std::pair(1, 2));
}

TEST(CellOpening, FailuresLeaveNothingBehind) {
    const QString cell = Cell().Write("XX5TEST1.000");
    // The callback runs while the opening is still noted in the settings, which is the one moment
    // when the note can be seen.
    OpenMergedCell(cell, true, [&](const TS57File&) {
        EXPECT_EQ(EncSettingsKey().ReadString("Opening"), cell);
        // Already on the disk, where the next start finds it should the opening end the program.
        EXPECT_TRUE(ReadWholeFile(GetConfigFolder() + "Corvane/user.conf").contains("Opening=" + cell.toUtf8()));
    });
    // The update deletes feature 99, which the cell does not hold, so the merge itself fails.
    TS57Builder{.Update = 1}.Add({FeatureId(99, S57Delete)}).Write("XX5TEST1.001");
    TS57 engine;
    // The message names the base cell, although the fault lies in its update.
    EXPECT_THAT([&] { engine.AddChartFile(cell, true); },
                testing::ThrowsMessage<ECorvane>(testing::StrEq("XX5TEST1.000: Original record not found")));
    // The note of the opening, the cache and the working folder's entry must all be cleared on the
    // way out of a throw, not just after a success.
    EXPECT_FALSE(EncSettingsKey().Find("Opening"));
    EXPECT_FALSE(QFile::exists(EncCacheFileName(cell)));
    EXPECT_FALSE(EncSettingsKey().Find("WorkDir"));

    // The broken update is still there, so opening the cell would throw again. Getting false
    // instead shows that a listed cell is turned away unopened, and the capitals show that the
    // comparison ignores case.
    EncErrorFilesKey().WriteString("0", cell.toUpper());
    EXPECT_FALSE(engine.AddChartFile(cell, true));
    EXPECT_FALSE(engine.AddChartFile(WriteHomeFile("other.000", "no chart at all, only some text"), true));
    EXPECT_FALSE(engine.AddChartFile("worldmap:", true));
    // This name makes the call throw, while the text file and the world map above are turned down
    // by a plain false.
    EXPECT_THROW(engine.AddChartFile("chart.kap", true), ECorvane);
    // Set this late so that it decides about the flawed cell alone, whose feature names an edge 77
    // that does not exist. Abort turns the flaw into a refusal.
    engine.OnError = [](const QString&, const QString&, bool& abort) { abort = true; };
    EXPECT_FALSE(
        engine.AddChartFile(Cell().Add({FeatureId(2), SpatialPointers(S57Edge, {77})}).Write("flawed.000"), true));
    EXPECT_TRUE(engine.Charts().empty());
}

// The answers about cells with flaws hold for the rest of the set; a cell that cannot be read keeps none out.
TEST(EncImport, TakesTheCellsThatTheAnswersAcceptAndNamesThoseThatCannotBeRead) {
    using enum EncFlawAnswer;
    struct TCase {
        // One answer for each expected question, in order. The count matters too: YesToAll stands
        // alone because it must silence the questions about the second and third flawed cells.
        std::vector<EncFlawAnswer> Answers;
        QStringList Taken;
        bool Cancelled = false;
    };
    // Yes, No, Yes drops just XX5FLAW2. After No and NoToAll, XX5FLAW3 is refused without being
    // asked about. Cancel at the second question also discards the good cell and the flawed one
    // accepted before it.
    const std::vector<TCase> cases{
        {{Yes, No, Yes}, {"XX5GOOD1", "XX5FLAW1", "XX5FLAW3"}},
        {{YesToAll}, {"XX5GOOD1", "XX5FLAW1", "XX5FLAW2", "XX5FLAW3"}},
        {{No, NoToAll}, {"XX5GOOD1"}},
        {{Yes, Cancel}, {}, true},
    };
    // The two unreadable cells come first, so their errors are already collected when a later
    // answer cancels the import. The first is a sound cell cut off after 100 bytes.
    QStringList cells{WriteHomeFile("set/XX5CUT01.000", Cell().Bytes().first(100)),
                      WriteHomeFile("set/XX5TEXT1.000", "no chart at all, only some text"),
                      Cell().Write("set/XX5GOOD1.000")};
    for (const char* name : {"XX5FLAW1", "XX5FLAW2", "XX5FLAW3"}) {
        cells << Cell().Add({FeatureId(2), SpatialPointers(S57Edge, {77})}).Write(QString("set/%1.000").arg(name));
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Taken.join(' ').toStdString());
        QStringList asked;
        // The spaces around the name must be trimmed, as the check of the record's name shows.
        const TEncImport imported = ImportEncCollection(cells, " Set ", {.AskAboutFlaws = [&](const QString& cell) {
                                                            asked << BaseNameOf(cell);
                                                            // The cell was added to the list just before, so the
                                                            // first question reads answer 0. A question too many
                                                            // makes at() throw.
                                                            return c.Answers.at(asked.size() - 1);
                                                        }});
        EXPECT_EQ(asked.size(), int(c.Answers.size()));
        EXPECT_EQ(imported.Cancelled, c.Cancelled);
        ASSERT_EQ(imported.Errors.size(), 2) << "the answers refuse, they do not fail";
        EXPECT_THAT(imported.Errors[0].toStdString(), testing::HasSubstr("XX5CUT01.000"));
        EXPECT_EQ(imported.Errors[1], "XX5TEXT1.000: The chart could not be read");
        ASSERT_EQ(imported.Record.has_value(), !c.Cancelled);
        if (c.Cancelled) continue;
        EXPECT_EQ(imported.Record->Name, "Set");
        TS57 engine;
        // Loading the record into a new engine checks the stored form that a user would get back,
        // not merely what the import held in memory.
        engine.CollectionFromString(imported.Record->SourceData);
        QStringList taken;
        for (const TS57MapInfo& chart : engine.Charts()) taken << BaseNameOf(chart.FileName);
        EXPECT_EQ(taken, c.Taken);
    }
}

TEST(CellOpening, AnEngineThatNotesNoOpeningsWritesNoSettings) {
    const QString cell = Cell().Write("XX5TEST1.000");
    WriteUpdate("XX5TEST1.001", 1);
    TS57 engine;
    // With the notes off the update is still merged, but not even the settings file may be
    // created.
    engine.NoteOpenings = false;
    ASSERT_TRUE(engine.AddChartFile(cell, true));
    EXPECT_EQ(engine.Charts().front().Chart->Cell().Info.UpdateNumber, 1);
    EXPECT_FALSE(QFile::exists(GetConfigFolder() + "Corvane/user.conf"));
}

// With record numbers in a run, and so far apart that the table of the vector records hashes them.
TEST(EncCell, JoinsStraightEdgesInAnyOrder) {
    // The largest record number is 3 * 300,000,000 = 900,000,000, which still fits a 32-bit int.
    for (const int apart : {1, 300'000'000}) {
        SCOPED_TRACE(apart);
        TS57Builder builder;
        // The edges are named as 1, 3, 2, so the decoder has to reorder them to make a ring.
        builder.Add({FeatureId(1, S57Insert, S57Class::LNDARE, S57Primitive::Area),
                     SpatialPointers(S57Edge, {apart, 3 * apart, 2 * apart})});
        for (const int id : {1, 2, 3}) {
            // The edges run 1 to 2, 2 to 3 and 3 to 1: for id 3, 3 % 3 + 1 gives node 1. They have
            // no points of their own, so the ring is made of the nodes alone.
            builder.Add({VectorId(S57Edge, id * apart), NodePointers(id * apart, (id % 3 + 1) * apart)});
            builder.Add({VectorId(S57ConnectedNode, id * apart), Coordinates({id == 2 ? 100 : 0, id == 3 ? 100 : 0})});
        }
        const TEncCell cell = TEncCell::Decode(builder.File());
        EXPECT_EQ(cell.Flaw, "");
        EXPECT_EQ(cell.PointsOf(cell.Features.at(0).Chains.at(0)), (TLatLongArray{{0, 0}, {1, 0}, {0, 1}, {0, 0}}));
        // The long side runs where latitude and longitude add up to 1, so 0.2 + 0.2 is inside. The
        // next point, with 1.6, is outside although the triangle's bounding box holds it.
        EXPECT_TRUE(cell.AreaContains(cell.Features[0], {0.2, 0.2}));
        EXPECT_FALSE(cell.AreaContains(cell.Features[0], {0.8, 0.8}));
    }
}

TEST(EncCell, IsRefusedWhereItsOwnDescriptionOfTheCoordinatesSaysTheyAreNotFourByteIntegers) {
    TS57Builder builder;
    builder.AddPoint(1, S57Class::BOYLAT, 5, 5);
    struct TCase {
        const char* Tag;
        const char* Subfields;
        const char* Formats;
        bool Read;
    };
    // Signed four-byte integers (b24) are read, reals written as text (R) are not. The last row is
    // refused for its depth alone: b14 is four bytes wide too, but unsigned.
    const TCase cases[] = {
        {"SG2D", "*YCOO!XCOO", "(2b24)", true},
        {"SG3D", "*YCOO!XCOO!VE3D", "(3b24)", true},
        {"SG2D", "*YCOO!XCOO", "(2R(12))", false},
        {"SG3D", "*YCOO!XCOO!VE3D", "(2b24,b14)", false},
    };
    for (const TCase& c : cases) {
        // A new file for each case, so that the descriptions added for one do not pile up in the
        // next.
        TS57File file = builder.File();
        file.DDR.AddField(c.Tag, std::string("1600;&COORDINATES\x1F") + c.Subfields + '\x1F' + c.Formats + '\x1E');
        if (c.Read) {
            EXPECT_EQ(TEncCell::Decode(file).Features.size(), 1u) << c.Formats;
        } else {
            EXPECT_THROW(TEncCell::Decode(file), ES57File) << c.Formats;
        }
    }
}

// The edges are read ahead of the features and joined after them, but the cell holds those that its features use, in
// the order of their first use, and its flaw is the first that a feature meets: one of an edge counts only once a
// feature uses it, and an area left open after the flaws of its own edges.
TEST(EncCell, KeepsTheEdgesInTheOrderOfUseAndTheirFlawsOnceUsed) {
    // Makes one feature for each edge listed. The position areaAt counts from 0, and -1 leaves all
    // of them lines.
    const auto cell = [](std::initializer_list<int> edgesOfFeatures, int areaAt = -1) {
        TS57Builder builder;
        int id = 0;
        for (const int edge : edgesOfFeatures) {
            // Compared before id is raised in the next statement, which is why areaAt counts from
            // 0 while the record numbers start at 1.
            const S57Primitive primitive = id == areaAt ? S57Primitive::Area : S57Primitive::Line;
            builder.Add({FeatureId(++id, S57Insert, S57Class::COALNE, primitive), SpatialPointers(S57Edge, {edge})});
        }
        // 1 and 2 are sound, 3 lacks its end node and is used by no feature, 4 lacks it too, 5 has no points, and
        // the first node of 6 has two.
        builder.Add({VectorId(S57Edge, 1), NodePointers(11, 12)});
        builder.Add({VectorId(S57Edge, 2), NodePointers(21, 22), Coordinates({5, 5, 6, 7})});
        builder.Add({VectorId(S57Edge, 3), NodePointers(31, 99)});
        builder.Add({VectorId(S57Edge, 4), NodePointers(31, 99), Coordinates({8, 8})});
        builder.Add({VectorId(S57Edge, 5)});
        builder.Add({VectorId(S57Edge, 6), NodePointers(61, 12)});
        builder.Add({VectorId(S57ConnectedNode, 61), Coordinates({7, 7, 8, 8})});
        // Node 99 is left out on purpose: it is the end that edges 3 and 4 lack.
        for (const auto& [node, latitude] : {std::pair(11, 0), {12, 1}, {21, 2}, {22, 3}, {31, 4}}) {
            builder.Add({VectorId(S57ConnectedNode, node), Coordinates({latitude, latitude})});
        }
        return TEncCell::Decode(builder.File());
    };
    // Edge 2 is used first and gets place 0, edge 1 place 1, the second use of 2 finds place 0
    // again, and edge 6 gets place 2: three edges for four uses.
    const TEncCell sound = cell({2, 1, 2, 6});
    // Edges 3, 4 and 5 are in the file with their flaws, but no feature here uses them.
    EXPECT_EQ(sound.Flaw, "");
    ASSERT_EQ(sound.Edges.size(), 3u);
    const auto points = [&](int edge) {
        const std::span<const TLatLong> each = sound.PointsOf(sound.Edges[edge]);
        return TLatLongArray(each.begin(), each.end());
    };
    EXPECT_EQ(points(0), (TLatLongArray{{0.02, 0.02}, {0.05, 0.05}, {0.06, 0.07}, {0.03, 0.03}}));
    EXPECT_EQ(sound.SignificanceOf(sound.Edges[0]).size(), 4u);
    EXPECT_EQ(points(1), (TLatLongArray{{0, 0}, {0.01, 0.01}}));
    EXPECT_EQ(sound.Features[1].Chains.at(0).at(0).Edge, 1);
    EXPECT_EQ(sound.Features[2].Chains.at(0).at(0).Edge, 0);
    // Both points of the first node lead the line, followed by the one point of node 12.
    EXPECT_EQ(points(2), (TLatLongArray{{0.07, 0.07}, {0.08, 0.08}, {0.01, 0.01}}));

    struct TCase {
        std::initializer_list<int> Edges;
        int AreaAt;
        const char* Flaw;
        std::size_t WithoutLine;
    };
    // Each row has one edge 5, the kind that is dropped, and its feature is the one left without a
    // line. Rows three and four use the same two edges, but the flaw changes with the feature that
    // comes first: the open area or the edge without points.
    for (const auto& [edges, areaAt, flaw, withoutLine] :
         {TCase{{1, 4, 5}, -1, "A spatial record is missing", 2}, TCase{{1, 5, 4}, -1, "An edge has no coordinates", 1},
          TCase{{1, 5}, 0, "An area is not closed", 1}, TCase{{5, 1}, 1, "An edge has no coordinates", 0}}) {
        const TEncCell flawed = cell(edges, areaAt);
        EXPECT_EQ(flawed.Flaw, flaw);
        // Edge 4 is kept although its end node is missing; edge 5 has nothing to keep.
        EXPECT_EQ(flawed.Edges.size(), edges.size() - 1);
        EXPECT_TRUE(flawed.Features.at(withoutLine).Chains.empty());
    }
}

// A cell of more records than one core reads alone is read and built on several, and comes out as one core would
// make it: the features in their order, the edges in the order of their first use, and the first flaw.
TEST(EncCell, ALargeCellIsBuiltOnSeveralCoresInTheOrderOfItsRecords) {
    constexpr int Squares = 33'000;
    constexpr int FlawedAt = 20'000;
    // The integer part is worked out first, as in the call that places the squares: id 1234 gives
    // 34 * 10 and 12 * 10, so the corner is at 3.4, 1.2. With sides of 5 on a grid of 10 the
    // squares do not touch.
    const auto corner = [](int id) { return TLatLong{id % 100 * 10 / 100.0, id / 100 * 10 / 100.0}; };
    TS57Builder builder;
    for (int id = 1; id <= Squares; ++id) {
        // The flawed line goes in just before square 20,000 and names edge 33,001, which no record
        // supplies. It sits well inside the file, so its place shows whether the parts were put
        // together in order.
        if (id == FlawedAt) {
            builder.Add({FeatureId(Squares + 1, S57Insert, S57Class::COALNE, S57Primitive::Line),
                         SpatialPointers(S57Edge, {Squares + 1})});
        }
        builder.AddSquare(id, S57Class::DEPARE, id % 100 * 10, id / 100 * 10, 5);
    }
    const TEncCell cell = TEncCell::Decode(builder.File());
    EXPECT_EQ(cell.Flaw, "A spatial record is missing");
    ASSERT_EQ(cell.Features.size(), Squares + 1);
    ASSERT_EQ(cell.Edges.size(), Squares);
    EXPECT_TRUE(cell.Features[FlawedAt - 1].Chains.empty());
    for (int id = 1; id <= Squares; ++id) {
        // The flawed feature takes index 19,999 and moves the later squares up by one: square
        // 19,999 is at 19,998, square 20,000 at 20,000.
        const TEncFeature& square = cell.Features[id < FlawedAt ? id - 1 : id];
        ASSERT_EQ(square.RecordId, id);
        ASSERT_EQ(square.Chains.size(), 1);
        // The edge numbers have no such shift, because the flawed feature stores no edge.
        ASSERT_EQ(square.Chains[0].at(0).Edge, id - 1);
        const TLatLongArray ring = cell.PointsOf(square.Chains[0]);
        // Four corners and the first one again, which closes the ring.
        ASSERT_EQ(ring.size(), 5);
        ASSERT_EQ(ring.front(), corner(id));
    }
}

// One long edge named again and again would cost uses times points at every frame; a real cell uses each point a
// few times.
TEST(EncCell, AnEdgeNamedOverAndOverIsTakenOnceAFeatureAndAsOftenAsTheCellHoldsPoints) {
    constexpr int EdgePoints = 20'000;
    const auto cell = [](int features, int usesEach) {
        TS57Builder builder;
        ByteWriter pointers;
        for (int i = 0; i < usesEach; ++i) pointers.U8(S57Edge).U32(1).U8(1).U8(1).U8(2);
        for (int id = 1; id <= features; ++id) {
            builder.Add({FeatureId(id, S57Insert, S57Class::DEPARE, S57Primitive::Area), S57Field("FSPT", pointers)});
        }
        ByteWriter points;
        for (int i = 0; i < EdgePoints; ++i) points.I32(1000 + i % 2).I32(i % 1000);
        // The edge starts and ends at node 1, so it closes an area by itself, and the node adds a
        // point at both ends: 20,002 in all.
        builder.Add({VectorId(S57Edge, 1), NodePointers(1, 1), S57Field("SG2D", points)});
        builder.Add({VectorId(S57ConnectedNode, 1), Coordinates({0, 0})});
        return TEncCell::Decode(builder.File());
    };
    // Counts an edge's points once for each use of it, which is the work of walking all the
    // features, not the number of points stored.
    const auto pointUses = [](const TEncCell& decoded) {
        std::size_t uses = 0;
        for (const TEncFeature& feature : decoded.Features) {
            for (const TEncChain& chain : feature.Chains) {
                for (const TEncEdgeUse& use : chain) uses += decoded.Edges[use.Edge].Count;
            }
        }
        return uses;
    };
    const TEncCell once = cell(1, 5'000);
    // The 5,000 mentions in the one feature come down to a single use.
    EXPECT_EQ(pointUses(once), EdgePoints + 2u);
    EXPECT_EQ(once.Flaw, "A feature names one edge more than once");

    // Taken in full, 2,000 uses would cost some 40 million points. The two bounds leave room for
    // 10 to 19 uses of 20,002 points: enough for honest sharing, but still limited.
    const TEncCell many = cell(2'000, 1);
    EXPECT_GT(pointUses(many), 10u * EdgePoints);
    EXPECT_LT(pointUses(many), 20u * EdgePoints);
    EXPECT_EQ(many.Flaw, "The cell names its edges more often than it holds points");
}

// A node of many points shared by many edges or features must not be copied into each before the allowance is
// charged: the cell below stores some 4,500 points, which its features may use some 140,000 times, and would be
// decoded into millions.
TEST(EncCell, ANodeOfManyPointsSharedOverAndOverCostsNoMoreThanTheAllowance) {
    constexpr int NodePoints = 4'000;
    constexpr int Sharers = 500;
    // The ways to share the one large node: as both ends of many edges, as the position of many
    // features, or as the soundings of many features.
    enum class TSharer { Edges, Features, Soundings };
    const auto cell = [](TSharer sharer) {
        TS57Builder builder;
        ByteWriter points;
        for (int i = 0; i < NodePoints; ++i) {
            points.I32(1000 + i % 2).I32(i % 1000);
            if (sharer == TSharer::Soundings) points.I32(i);
        }
        builder.Add({VectorId(S57ConnectedNode, 1), S57Field(sharer == TSharer::Soundings ? "SG3D" : "SG2D", points)});
        ByteWriter edges;
        for (int id = 1; id <= Sharers; ++id) {
            if (sharer == TSharer::Edges) {
                // Each edge would decode to 4,000 + 1 + 4,000 points, about 4 million for the 500
                // of them. The features would come to 2 million.
                builder.Add({VectorId(S57Edge, id), NodePointers(1, 1), Coordinates({id, id})});
                edges.U8(S57Edge).U32(id).U8(1).U8(1).U8(2);
            } else {
                builder.Add(
                    {FeatureId(id, S57Insert, sharer == TSharer::Soundings ? S57Class::SOUNDG : S57Class::BOYLAT),
                     SpatialPointers(S57ConnectedNode, {1})});
            }
        }
        // The edges need a feature that names them, or none would be taken into the cell.
        if (sharer == TSharer::Edges) {
            builder.Add({FeatureId(1, S57Insert, S57Class::COALNE, S57Primitive::Line), S57Field("FSPT", edges)});
        }
        return TEncCell::Decode(builder.File());
    };
    for (const TSharer sharer : {TSharer::Edges, TSharer::Features, TSharer::Soundings}) {
        const TEncCell shared = cell(sharer);
        // Counts what is held in memory after decoding, for edges and features alike, so copies
        // made in either place show up.
        std::size_t decoded = shared.EdgePoints.size();
        for (const TEncFeature& feature : shared.Features) decoded += feature.Points.size() + feature.Depths.size();
        // The lower bound makes sure that sharing is still honoured up to the allowance, and that
        // the cell is not simply emptied.
        EXPECT_GT(decoded, 10u * NodePoints) << int(sharer);
        EXPECT_LT(decoded, 300'000u) << int(sharer);
        EXPECT_EQ(shared.Flaw, "The cell names its edges more often than it holds points") << int(sharer);
    }
}

// An area whose edges are stored out of their order is closed by finding each next edge among those left: a ring of
// many edges stored every other one cost edges times edges to close, some 4 s here against 0.1 s for the same ring
// stored in order. Held against that ring, the bound holds on a busy machine and under the sanitizers.
TEST(EncCell, ARingOfManyEdgesStoredOutOfOrderIsClosedInTimeToItsSize) {
    constexpr int Edges = 60'000;
    const auto ring = [](bool outOfOrder) {
        TS57Builder builder;
        // Edge i runs from node i to node i + 1 along the parallel; the last closes the ring at the first node.
        for (int i = 0; i < Edges; ++i) {
            // For the last edge, i = 59,999, the remainder is 0 and the end node is 1.
            builder.Add({VectorId(S57Edge, i + 1), NodePointers(i + 1, (i + 1) % Edges + 1)});
            builder.Add({VectorId(S57ConnectedNode, i + 1), Coordinates({i % 2 * 10, i})});
        }
        ByteWriter pointers;
        // Out of order, the first pass names edges 1, 3, 5 and so on, the second 2, 4, 6, so no
        // edge is followed by its neighbour. In order, one pass names them all and the loop ends.
        for (const int parity : {0, 1}) {
            for (int i = parity; i < Edges; i += outOfOrder ? 2 : 1) pointers.U8(S57Edge).U32(i + 1).U8(1).U8(1).U8(2);
            if (!outOfOrder) break;
        }
        builder.Add({FeatureId(1, S57Insert, S57Class::DEPARE, S57Primitive::Area), S57Field("FSPT", pointers)});
        return builder.File();
    };
    const auto decoded = [](const TS57File& file, std::chrono::steady_clock::duration& took) {
        const auto start = std::chrono::steady_clock::now();
        // The file is built before the clock starts, so decoding alone is timed.
        TEncCell cell = TEncCell::Decode(file);
        took = std::chrono::steady_clock::now() - start;
        return cell;
    };
    std::chrono::steady_clock::duration inOrder, outOfOrder;
    decoded(ring(false), inOrder);
    const TEncCell cell = decoded(ring(true), outOfOrder);
    // With the times given above, 10 * 0.1 s + 0.2 s allows 1.2 s, well under the 4 s of the slow
    // way. The fixed part keeps a very short first run from making the bound too tight.
    EXPECT_LT(outOfOrder, 10 * inOrder + std::chrono::milliseconds(200));
    EXPECT_EQ(cell.Flaw, "");
    // One chain of all the edges shows that the ring was really joined, not given up early to save
    // time.
    ASSERT_EQ(cell.Features.at(0).Chains.size(), 1);
    EXPECT_EQ(cell.Features[0].Chains[0].size(), Edges);
}

TEST(EncCell, DamageIsRefusedOrSurvived) {
    const QByteArray sound = Cell().AddPoint(2, S57Class::BOYLAT, 5, 5, {{S57Attr::COLOUR, "3"}}).Bytes();
    int refused = 0;
    for (qsizetype i = 0; i < sound.size(); ++i) {
        try {
            TS57File file;
            // Changes a copy, so that each round has exactly one byte replaced and the sound cell
            // stays whole for the next.
            file.LoadFromStream(QByteArray(sound).replace(i, 1, "9"));
            TEncCell::Decode(file);
        } catch (const ECorvane&) {
            ++refused;
        }
    }
    // Many changed bytes may still decode, which is fine. Any exception other than ECorvane leaves
    // the loop and fails the test.
    EXPECT_GT(refused, 0);
}

TEST(EncCollection, SortsDescribesAndSurvivesItsStoredForm) {
    TS57 engine;
    // The length is passed because the text begins with a zero byte, where a plain C string would
    // end.
    EXPECT_EQ(engine.CollectionToString(), QByteArray("\0S57", 4) + QByteArray(16, 0));
    engine.BeginUpdate();
    engine.AddChartFile(TS57Builder{.Name = "FINE.000", .Scale = 22'000}
                            .AddSquare(1, S57Class::M_COVR, 0, 0, 10)
                            .AddSquare(2, S57Class::M_COVR, 0, 10, 10, {{S57Attr::CATCOV, "2"}})
                            .Write("fine.000"),
                        false);
    // Added second but expected first: the collection puts the 1:50000 cell ahead of the 1:22000
    // one.
    engine.AddChartFile(Cell().Write("coarse.000"), false);
    engine.EndUpdate();
    engine.AssignDefaultDisplayScales();

    TS57 copy;
    copy.CollectionFromString(engine.CollectionToString());
    EXPECT_EQ(copy.CollectionToString(), engine.CollectionToString());
    EXPECT_EQ(copy.Charts().at(0).DisplayScale, 1'000'000);
    EXPECT_EQ(copy.ChartNameAt({0.1, 0.05}), "FINE 1:22000");
    // This point lies in the second square of the fine cell, which its CATCOV of 2 marks as having
    // no coverage, so the coarse cell beneath answers.
    EXPECT_EQ(copy.ChartNameAt({0.05, 0.15}), "XX5TEST1 1:50000");
    EXPECT_FALSE(copy.IsCovered({1.01, 0.5}));
    EXPECT_TRUE(
        copy.CollectionDescription().startsWith("XX5TEST1.000\r\n    Agency: Office of Coast Survey, USA\r\n    "
                                                "Compilation Scale: 1:50000\r\n    Intended Use: Harbour\r\nFINE"));

    // A copy, so the collection does not change until the edited form is added back.
    TS57MapInfo edited = copy.Charts()[0];
    edited.FileName = edited.FileName.toUpper();
    edited.AlwaysDisplay = true;
    EXPECT_EQ(edited.SaveToString().left(12), QByteArray::fromHex("01000000 00 06 0000 40420F00"));
    // The file name differs only in case, so the entry must replace the chart already there: the
    // count stays at 2 and the new flag shows.
    copy.AddChartInfo(edited.SaveToString());
    // Both bad inputs, one a byte short and one as long as an empty collection but with the wrong
    // content, must be refused before the charts already held are touched. The last checks find
    // those charts, and the edit, still in place.
    EXPECT_THROW(copy.CollectionFromString(engine.CollectionToString().chopped(1)), EBadData);
    EXPECT_THROW(copy.CollectionFromString(QByteArray(20, 'x')), EBadData);
    ASSERT_EQ(copy.Charts().size(), 2);
    EXPECT_TRUE(copy.Charts()[0].AlwaysDisplay);
}
