/*
 * Tests the windows for chart cards and the copying of a card to the hard disk. A window holds up
 * its caller until it is closed, so a TDialogScript is told beforehand what to do inside it, and
 * only then comes the call that opens it. The tests of the new-card window also follow the setting
 * UseHardDiskCache, which that window reads and writes.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>

#include "charts/cards/chart_card_reader.h"
#include "charts/cards/ui/card_copy.h"
#include "charts/cards/ui/new_card_dialog.h"
#include "charts/cards/ui/panorama_dialog.h"
#include "mapview/cards/chart_card_folders.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/charts/chart_card_fixture.h"
#include "support/dialog_script.h"
#include "support/mapview/card_drives.h"
#include "support/test_support.h"

namespace {

constexpr qint64 GB = 1LL << 30;

/// A card of 4 GB with 3 GB used, beside a disk with `available` bytes free.
TDiskSpaceSource Space(qint64 available) {
    // Only the path tells the card from the disk: the chart path in Offer begins with /media/ and
    // gets the card's figures, any other path gets the disk's.
    return [available](const QString& path) -> std::optional<TDiskSpace> {
        if (path.startsWith("/media/")) return TDiskSpace{4 * GB, 1 * GB, 1 * GB};
        return TDiskSpace{100 * GB, available, available};
    };
}

// Shows the window with `available` bytes free on the disk, runs `fill` on it, then accepts or
// rejects it. Returns the result of ShowSpaceNeeded, which is true when accepted and false when
// rejected.
bool Offer(qint64 available, const std::function<void(QDialog&)>& fill, bool accept = true) {
    TIndexSelvarinDialog dialog(nullptr, Space(available));
    dialog.ChartPath = "/media/user/CARD/Selvaric/Charts/NQ001.SV2";
    TDialogScript script;
    if (accept) {
        script.Accept("IndexSelvarinDialog", fill);
    } else {
        script.Reject("IndexSelvarinDialog", fill);
    }
    return dialog.ShowSpaceNeeded();
}

}  // namespace

TEST(NewChartCardDialog, OffersTheCopyOnlyWhenTheDiskHasRoom) {
    UseHardDiskCache.Set(true);
    // The card needs 3 GB and the disk has 2, so the box is off although the setting is on.
    EXPECT_TRUE(Offer(2 * GB, [](QDialog& dialog) {
        auto& copy = Child<QCheckBox>(dialog, "CopyCheckBox");
        EXPECT_FALSE(copy.isEnabled());
        EXPECT_FALSE(copy.isChecked());
        EXPECT_TRUE(Child<QLabel>(dialog, "SpaceNeededLabel").text().contains("3"));
        EXPECT_TRUE(Child<QLabel>(dialog, "SpaceNeededLabel").text().endsWith("required on hard drive."));
        Screenshot(dialog, "new_chart_card");
    }));
    // Accepting with the box disabled must not store its unchecked state: the user's choice stays
    // for a card that does fit.
    EXPECT_TRUE(UseHardDiskCache.Get());

    // With room for the copy, the box starts from the stored setting, and accepting stores what
    // the user made of it.
    EXPECT_TRUE(Offer(20 * GB, [](QDialog& dialog) {
        auto& copy = Child<QCheckBox>(dialog, "CopyCheckBox");
        EXPECT_TRUE(copy.isEnabled());
        EXPECT_TRUE(copy.isChecked());
        copy.setChecked(false);
    }));
    EXPECT_FALSE(UseHardDiskCache.Get());

    // A rejected window stores nothing: the box is ticked here, yet the setting stays off from the
    // step before.
    EXPECT_FALSE(Offer(
        20 * GB, [](QDialog& dialog) { Child<QCheckBox>(dialog, "CopyCheckBox").setChecked(true); }, false));
    EXPECT_FALSE(UseHardDiskCache.Get());
}

TEST(NewChartCardDialog, WithoutTheSizesOfTheDrivesLeavesTheChoiceOpen) {
    // This source knows no sizes, so need and room cannot be compared. The box must then stay
    // enabled, and ticking it must still reach the setting.
    TIndexSelvarinDialog dialog(nullptr, [](const QString&) { return std::nullopt; });
    dialog.ChartPath = HomePath("card/NQ001.SV2");
    TDialogScript script;
    script.Accept("IndexSelvarinDialog", [](QDialog& dialog) {
        EXPECT_TRUE(Child<QCheckBox>(dialog, "CopyCheckBox").isEnabled());
        Child<QCheckBox>(dialog, "CopyCheckBox").setChecked(true);
    });
    EXPECT_TRUE(dialog.ShowSpaceNeeded());
    EXPECT_TRUE(UseHardDiskCache.Get());
}

TEST(PanoramaDialog, ShowsThePhotoAtAPositionCutToItsSize) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    TCvnSelvarinMap reader;
    ASSERT_TRUE(reader.OpenChart(WriteChartCard(HomePath("Selvaric/Charts/NQ001.SV2"))));
    reader.SetViewSize(640, 480);
    EXPECT_EQ(TSelvarinPanoDialog::RenderPanorama("North Quay.jpg").size(), QSize(800, 300));
    // An unknown name still gives a picture, of 1024 by 1024, so the result cannot be tested for
    // emptiness to learn whether a photo exists.
    EXPECT_EQ(TSelvarinPanoDialog::RenderPanorama("None.jpg").size(), QSize(1024, 1024));

    // Without a photo there, no window opens.
    EXPECT_FALSE(TSelvarinPanoDialog(nullptr, reader, {BuoyLatitude, BuoyLongitude}).Execute());

    TSelvarinPanoDialog dialog(nullptr, reader, {PhotoLatitude, PhotoLongitude});
    EXPECT_EQ(dialog.FindPhoto(), "North Quay.jpg");
    TDialogScript script;
    script.Handle("SelvarinPanoDialog", [](QDialog& window) {
        EXPECT_EQ(Child<QLabel>(window, "PhotoImage").size(), QSize(800, 300));
        Screenshot(window, "panoramic_photo");
        window.reject();
    });
    // False because the script rejects the window. The call without a photo above returns the
    // same, so the result does not tell whether a window was shown.
    EXPECT_FALSE(dialog.Execute());
}

namespace {

/// The files of a card below `root`, with the path of each relative to it.
QStringList FilesBelow(const QString& root) {
    QStringList files;
    for (const QString& file : FindFiles(root, "*", Search::Recursive)) files << QDir(root).relativeFilePath(file);
    // Sorted so that the lists of two folders can be compared, whatever order the search returns.
    files.sort();
    return files;
}

}  // namespace

TEST(ChartCardCopy, CopiesTheWholeCardAndKeepsWhatIsThere) {
    WriteChartCard(HomePath("CARD/Selvaric/Charts/NQ001.SV2"));
    WriteHomeFile("CARD/Selvaric/Charts/3D/NQ001.dds", "terrain");
    // Lies at the same relative path as the card's terrain file but with other content, which
    // shows whether the copy overwrites it.
    WriteHomeFile("CACHE/Selvaric/Charts/3D/NQ001.dds", "kept");
    TDialogScript user;
    user.Handle("CopyDirDialog", [](QDialog& dialog) { EXPECT_EQ(dialog.windowTitle(), "Building Cache"); });
    EXPECT_TRUE(CopyChartCard(nullptr, HomePath("CARD"), HomePath("CACHE/")));
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(FilesBelow(HomePath("CACHE")), FilesBelow(HomePath("CARD")));
    EXPECT_EQ(ReadWholeFile(HomePath("CACHE/Selvaric/Charts/3D/NQ001.dds")), "kept");

    // A folder that cannot be written is reported, and the copy counts as failed.
    WriteHomeFile("BLOCKED", "a file, not a folder");
    TDialogScript blocked;
    blocked.Message("Copy Error: Destination directory does not exist.");
    EXPECT_FALSE(CopyChartCard(nullptr, HomePath("CARD"), HomePath("BLOCKED/")));
    EXPECT_TRUE(blocked.Finished());
}

TEST(ChartCardCopy, CopiesOffTheInterfaceThreadAndWhenCancelledLeavesNothingAndTheChartOnTheCard) {
    const QString chart = WriteChartCard(HomePath("CARD/Selvaric/Charts/NQ001.SV2"));
    // Enough terrain that the copy is still under way when Cancel is pressed.
    constexpr int Tiles = 96;
    for (int i = 0; i < Tiles; ++i) {
        QFile tile(WriteHomeFile(QString("CARD/Selvaric/Charts/3D/T%1.dds").arg(i, 3, 10, QChar('0')), {}));
        // Sets only the length, 4 MiB for each tile and 384 MiB for all 96, without writing the
        // data here.
        ASSERT_TRUE(tile.resize(4 << 20));
    }
    UseHardDiskCache.Set(true);
    const TCardInReader card(HomePath("CARD/"));
    // The chart file counts along with the tiles, so the label ends with " of 97 files processed".
    const QString total = QString(" of %1 files processed").arg(Tiles + 1);
    TDialogScript user;
    QStringList seen;
    user.Handle("CopyDirDialog", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Building Cache");
        auto& file = Child<QLabel>(dialog, "CopyFile");
        // The count moves on while this thread handles its events: the copy runs beside it.
        EXPECT_TRUE(WaitUntil([&] { return file.text().endsWith(total); })) << file.text().toStdString();
        seen << file.text();
        // Waits for a text other than the first one seen, which proves progress between two looks
        // at the label.
        EXPECT_TRUE(WaitUntil([&] { return file.text() != seen.first(); })) << file.text().toStdString();
        seen << file.text();
        Screenshot(dialog, "chart_card_cache_building");
        Child<QPushButton>(dialog, "CancelButton").click();
    });
    // Resolving the path starts the copy through this callback. As the script cancels it, the path
    // returned must be that of the chart on the card.
    const QString path = ResolveChartCardPath(
        chart, "CARD", [](const QString& root, const QString& to) { return CopyChartCard(nullptr, root, to); });
    EXPECT_TRUE(user.Finished());
    // Stops the test here if the handler did not record both texts, since seen[1] is read next.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[1].endsWith(total)) << seen[1].toStdString();
    EXPECT_EQ(path, chart);
    EXPECT_FALSE(QFileInfo::exists(GetChartCardCacheFolder("CARD"))) << "neither a file nor an empty folder is left";
    if (UseChartCardDouble()) {
        TCvnSelvarinMap reader;
        EXPECT_TRUE(reader.OpenChart(path));
    }
}

TEST(ChartCardCopy, SaysBeforeCopyingThatTheDiskHasNoRoomForTheCard) {
    const qint64 free = QStorageInfo(HomePath()).bytesAvailable();
    ASSERT_GT(free, 0);
    WriteChartCard(HomePath("CARD/Selvaric/Charts/NQ001.SV2"));
    // A sparse file takes no room itself, and is far larger than the room.
    QFile terrain(WriteHomeFile("CARD/Selvaric/Charts/3D/NQ001.dds", {}));
    // The 64 GiB on top keep the file larger than the room even if some space is freed before the
    // copy checks it.
    ASSERT_TRUE(terrain.resize(free + (qint64(64) << 30)));
    TDialogScript user;
    user.Handle("MessageBox", [](QDialog& box) {
        auto& question = static_cast<QMessageBox&>(box);
        EXPECT_TRUE(question.text().startsWith("There is not enough space on ")) << question.text().toStdString();
        Screenshot(box, "chart_card_cache_no_room");
        question.button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(CopyChartCard(nullptr, HomePath("CARD"), HomePath("CACHE/")));
    EXPECT_TRUE(user.Finished());
    // The refusal comes before the target folder is created, so nothing has to be cleared away.
    EXPECT_FALSE(QFileInfo::exists(HomePath("CACHE")));
}
