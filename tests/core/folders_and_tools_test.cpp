/*
 * Checks the program folders, the lookup of icon files and several small helpers for files,
 * packing and text. The folder tests write settings or files first and then call
 * InitProgramFolders, which stands for the next start of the program. The helpers are checked with
 * fixed inputs chosen at the edges of their rules.
 */
#include <QDir>

#include "core/profile/icon_files.h"
#include "core/profile/program_folders.h"
#include "core/tools/file_tools.h"
#include "core/tools/packing.h"
#include "core/tools/text_fields.h"
#include "core/tools/track_file_kind.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

TEST(ProgramFolders, OverridesCountFromTheNextStart) {
    const QString standard = GetTracksFolder();
    EXPECT_TRUE(QFileInfo(standard).isDir());
    AppSettings("Directory").WriteString("Track", HomePath("missing"));
    AppSettings("Directory").WriteString("Help", HomePath("missing"));
    EXPECT_EQ(GetTracksFolder(), standard);
    InitProgramFolders();
    // A missing track folder is accepted as set and not created, whereas the missing help folder
    // gives way to the standard one.
    EXPECT_EQ(GetTracksFolder(), HomePath("missing/"));
    EXPECT_FALSE(QFileInfo::exists(HomePath("missing")));
    EXPECT_EQ(GetHelpFolder(), GetCommonDataFolder() + "Help/");
}

TEST(ProgramFolders, NewVersionAddsOlderIconsButKeepsTheUsersOwn) {
    SaveFile(GetMyDocumentsFolder() + "Corvane/Icons/a.bmp", "mine");
    SaveFile(GetAppDataFolder() + "Corvane/Icons/a.bmp", "old");
    SaveFile(GetAppDataFolder() + "Corvane/Icons/Sub/b.bmp", "old");
    EXPECT_EQ(ReadWholeFile(GetIconsFolder() + "a.bmp"), "mine");
    // Removing succeeds only if the older icon was brought over. It must then stay away after
    // another start, or users could never delete it.
    EXPECT_TRUE(QFile::remove(GetIconsFolder() + "Sub/b.bmp"));
    InitProgramFolders();
    EXPECT_FALSE(QFile::exists(GetIconsFolder() + "Sub/b.bmp"));
}

TEST(IconFiles, NamesResolveOnlyInsideTheIconsFolder) {
    SaveFile(GetIconsFolder() + "Buoy.png", "x");
    SaveFile(GetIconsFolder() + "../secret.BMP", "x");
    // This link leads from the icons folder to its parent, where secret.BMP exists. Looking it up
    // through the link must still fail.
    QFile::link(GetIconsFolder() + "..", GetIconsFolder() + "out");
    // A number is filled up to five digits, other text keeps its prefix, and a match on disk
    // returns the spelling found there. Names that lead out of the folder give an empty result.
    const std::pair<QString, QString> cases[] = {{"GRM:12", R"(Garmin\Garmin\00012.BMP)"},
                                                 {"GRM:abc", "GRM:abc.BMP"},
                                                 {"icons:Fuel", R"(PathAway\Fuel.BMP)"},
                                                 {"buoy.PNG", "Buoy.png"},
                                                 {R"(..\secret)", ""},
                                                 {"Icons:../../secret", ""},
                                                 {"/etc/passwd", ""}};
    for (const auto& [name, file] : cases) EXPECT_EQ(ResolveIconFile(name), file);
    EXPECT_FALSE(FindIconFile("OUT/secret.BMP"));
    EXPECT_EQ(FindIconFile(SaveDebugBitmap(7).toUpper()), GetIconsFolder() + "Debug/00007.bmp");
}

TEST(FileTools, DeletingATreeFollowsNoLink) {
    const QString kept = WriteHomeFile("other/kept", "x");
    QFile::setPermissions(WriteHomeFile("tree/sub/.hidden", "x"), QFile::ReadOwner);
    QFile::link(HomePath("other"), HomePath("tree/link"));
    QFile::link(HomePath("other"), HomePath("link"));
    DeleteFolderTree(HomePath("tree"));
    // With the slash at its end the path means the link's target, so careless deletion would empty
    // the folder other.
    DeleteFolderTree(HomePath("link/"));
    EXPECT_FALSE(QFile::exists(HomePath("tree")));
    EXPECT_TRUE(QFile::exists(kept));
}

TEST(FileTools, BackupsAndSizes) {
    EXPECT_EQ(MakeBackupFileName("track.trk"), "track.tr~");
    // The dot in the folder name a.b must not be taken for the start of an extension.
    EXPECT_EQ(MakeBackupFileName("a.b/README"), "a.b/README.~~~");
    // One byte below 10 MB is still shown in KB and rounded up. The precise form rounds down
    // instead: one byte below 11 MB gives 10 MB.
    EXPECT_EQ(FormatByteSize(10485759).remove(','), "10240 KB");
    EXPECT_EQ(FormatByteSize(10485760), "10.0 MB");
    EXPECT_EQ(FormatByteSizePrecise(3LL << 29), "1.50 GB");
    EXPECT_EQ(FormatByteSizePrecise((11 << 20) - 1), "10 MB");
}

TEST(Packing, KnownCodes) {
    EXPECT_EQ(ScrambleTextBytes("\x01\x02").toHex(), "4080");
    EXPECT_EQ(UnpackText(QByteArray::fromHex("f8c0d4700010b2f5b3b3efdacf5b1e")), "Harbour");
    // A run holds at most 128 bytes, so 300 splits into 128 + 128 + 44. The count byte is 257 less
    // the length: 0x81 for 128, 0xd5 for 44.
    EXPECT_EQ(PackBitsEncode(QByteArray(300, 0)).toHex(), "81008100d500");
    // The pair of 2s stays within the literal bytes. Of the 129 sevens, 128 form a run and the
    // last becomes a literal of its own.
    EXPECT_EQ(PackBitsEncode("\1\2\2\3" + QByteArray(129, 7) + "\4").toHex(), "0301020203810700070004");
    EXPECT_EQ(IsTrackStream(QByteArray::fromHex("0600050100")), TrackFileKind::PlotterTrack);
    EXPECT_EQ(IsTrackFile(WriteHomeFile("a.trk", "CVNTRK\xFF\xFF..")), TrackFileKind::PlainTrack);
    EXPECT_EQ(IsTrackFile(WriteHomeFile("b.trk", "CVN")), TrackFileKind::Unknown);
}

TEST(TextFields, ReadsAndJoins) {
    EXPECT_EQ(JoinWithSeparator("a/", u"//b", '/'), "a/b");
    EXPECT_EQ(TruncateAtLineBreak("a\r\nb"), "a");
}
