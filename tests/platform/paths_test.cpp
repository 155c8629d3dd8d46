/*
 * Checks how paths are found and judged: names match whatever their case, searches end despite
 * looping links, outside names cannot leave their folder, and volumes are classed and matched to
 * paths. The path tests build real files and links under the home folder, while the volume tests
 * work on plain tables and need no mounts.
 */
#include "platform/paths.h"

#include "platform/files.h"
#include "platform/volumes.h"
#include "support/test_support.h"

TEST(Paths, FindsFilesWhateverTheirCase) {
    const QString chart = WriteHomeFile("Charts/Bay.tif", "");
    const QString world = WriteHomeFile("Charts/BAY.Tfw", "");
    // The result must be the name as it is spelled on disk, not the chart's name with the
    // extension put on.
    EXPECT_EQ(FindCompanion(chart, ".TFW"), world);
    EXPECT_EQ(FindPath(HomePath("charts\\bay.TIF")), chart);
    EXPECT_EQ(FindCompanion(chart, ".JPR"), std::nullopt);
}

TEST(Paths, ASearchSurvivesALoopOfLinks) {
    const QString top = WriteHomeFile("maps/a[1].KAP", "");
    const QString below = WriteHomeFile("maps/sub/b.kap", "");
    const QString bare = WriteHomeFile("maps/README", "");
    // The link leads back to the folder above it, so following it would go round without end or
    // list files twice.
    QFile::link(HomePath("maps"), HomePath("maps/sub/loop"));
    EXPECT_EQ(FindFiles(HomePath("maps"), "*.tif;*.kap", Search::Recursive), QStringList({below, top}));
    // The pattern *.* also takes README, which has no dot; sub/b.kap is absent because this search
    // is not recursive.
    EXPECT_EQ(FindFiles(HomePath("maps"), "*.*"), QStringList({top, bare}));
    EXPECT_EQ(FindFiles(HomePath("maps"), "A[1].*"), QStringList{top});
}

TEST(Paths, AnOutsideNameStaysInsideItsFolder) {
    const QString folder = HomePath("media");
    ForceFolders(folder);
    QFile::link(HomePath(), folder + "/out");
    // A link whose target is missing is refused too, as writing through it could create a file
    // outside the folder.
    QFile::link(HomePath("missing"), folder + "/dangling");
    for (const char* name :
         {"", ".", "../a", "a/../../b", "a\\..\\..\\b", "/etc/passwd", "\\a", "C:a", "out/a", "dangling"}) {
        EXPECT_EQ(JoinInside(folder, name), std::nullopt) << name;
    }
    // Two dots inside a name are harmless; only a whole part of ".." climbs.
    EXPECT_EQ(JoinInside(folder, "./files\\a..b.jpg"), folder + "/files/a..b.jpg");
}

TEST(Volumes, AreSharesDiscsRemovableOrFixedByTheirFileSystemAndMountPoint) {
    struct TCase {
        const char* Root;
        const char* Type;
        TVolumeKind Kind;
    };
    // The file system decides before the mount point: under /media, iso9660 is a disc but vfat is
    // removable. UDF in capitals shows that case does not count.
    const TCase cases[] = {
        {"/", "ext4", TVolumeKind::Fixed},
        {"/home/", "btrfs", TVolumeKind::Fixed},
        {"/media/u/STICK/", "vfat", TVolumeKind::Removable},
        {"/run/media/u/CARD/", "exfat", TVolumeKind::Removable},
        {"/media/u/CHARTS_2009/", "iso9660", TVolumeKind::Disc},
        {"/media/u/BLURAY/", "UDF", TVolumeKind::Disc},
        {"/mnt/office/", "nfs4", TVolumeKind::Network},
        {"/home/u/share/", "cifs", TVolumeKind::Network},
        {"/home/u/remote/", "fuse.sshfs", TVolumeKind::Network},
    };
    for (const TCase& c : cases) EXPECT_EQ(VolumeKindOf(c.Root, c.Type), c.Kind) << c.Root << " " << c.Type;
}

TEST(Volumes, APathIsHeldByTheInnermostVolumeItLiesOnItsRootToo) {
    const std::vector<TVolume> volumes = {{.Root = "/"}, {.Root = "/media/u/STICK/", .Removable = true}};
    const struct {
        const char* Path;
        const char* Holder;
    } cases[] = {
        {"/media/u/STICK", "/media/u/STICK/"},
        {"/media/u/STICK/", "/media/u/STICK/"},
        {"/media/u/STICK/DTED/w003", "/media/u/STICK/"},
        {"/media/u/STICK2/DTED", "/"},
        {"/home/u/heights", "/"},
    };
    for (const auto& c : cases) {
        const TVolume* holder = VolumeHolding(c.Path, volumes);
        ASSERT_NE(holder, nullptr) << c.Path;
        EXPECT_EQ(holder->Root, c.Holder) << c.Path;
    }
    EXPECT_EQ(VolumeHolding("/media/u/STICK", {{.Root = "/media/u/STICK/"}})->Root, "/media/u/STICK/");
}
