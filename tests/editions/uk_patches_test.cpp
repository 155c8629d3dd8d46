/*
 * Checks which neighbouring sheets are joined to a UK map and which folder they are taken from.
 * Synthetic charts are written as real CX4 files, and the lookup has to pick those that adjoin the
 * map at the same scale.
 */
#include "editions/uk_profile.h"
#include "platform/user_folders.h"
#include "support/raster/cx4_writer.h"
#include "support/raster/synthetic_map.h"
#include "support/test_support.h"

namespace {

QByteArray Cx4Of(const TSyntheticChart& chart) {
    TSyntheticMap source(chart);
    source.Open(WriteHomeFile("source.syn", "x"));
    return TCx4Fixture{.Picture = source.Draw({{}, chart.Size}), .Record = chart.Record()}.Bytes();
}

}  // namespace

TEST(UkPatches, OnlySheetsThatContinueTheMapOnItsOwnGridAreAdded) {
    const TSyntheticChart main{.Size = {600, 580}, .NorthWest = {48, -123}, .SouthEast = {47.8, -122.6}};
    // Same pixel size and same extent as the main map, 0.2 by 0.4 degrees, with its east edge on
    // the main map's west edge.
    TSyntheticChart west = main;
    west.NorthWest = {48, -123.4};
    west.SouthEast = {47.8, -123};
    TSyntheticChart coarser = west;
    // Twice the extent in the same 600 by 580 pixels, so its grid does not fit.
    coarser.SouthEast = {47.6, -122.6};

    const QString mapFile = WriteHomeFile("maps/main.cx4", Cx4Of(main));
    const QString folder = HomePath("patch/");
    WriteHomeFile("patch/itself.CX4", Cx4Of(main));
    const QString westFile = WriteHomeFile("patch/west.cx4", Cx4Of(west));
    WriteHomeFile("patch/coarser.cx4", Cx4Of(coarser));
    WriteHomeFile("patch/damaged.cx4", "CX4 but not really");

    QStringList sheets;
    AddUkPatches(folder, mapFile, sheets);
    EXPECT_EQ(sheets, QStringList{westFile});

    sheets.clear();
    // A folder that does not exist adds nothing and raises no error.
    AddUkPatches(HomePath("nowhere/"), mapFile, sheets);
    EXPECT_TRUE(sheets.isEmpty());
}

TEST(UkPatches, ThePatchFolderIsTheMachinesSettingThenTheUsersThenTheSharedOne) {
    const QString shared = UkPatchFolder();
    EXPECT_EQ(shared, GetCommonAppDataFolder() + "Corvane/Corvane UK/Patch/");
    const Settings key(R"(SOFTWARE\Corvane\CorvaneUK45)");
    // A folder that is set but missing is ignored.
    key.WriteString("Cx4PatchDir", HomePath("missing"));
    EXPECT_EQ(UkPatchFolder(), shared);
    WriteHomeFile("user/patch/a.txt", "x");
    key.WriteString("Cx4PatchDir", HomePath("user/patch"));
    // The setting has no final slash; the result does.
    EXPECT_EQ(UkPatchFolder(), HomePath("user/patch/"));
}
