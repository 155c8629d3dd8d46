/*
 * Checks how folders of scanned maps are listed for import and how the grid of a world file is
 * chosen. A scanner goes through a folder and adds a row for each image whose position it learns
 * from a JPR file, a world file or the TIFF itself. A world file does not name its grid, so the
 * scanner asks through a callback, which the tests replace with one that answers and counts. The
 * remaining tests cover the reading of image descriptions, the projections behind the numbered
 * grids and the dialog that puts the question to the user.
 */
#include "maplibrary/import/drg_import.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "geodesy/datums/datum_registry.h"
#include "geodesy/projections/shared_grids.h"
#include "geodesy/projections/user_grid.h"
#include "maplibrary/import/ui/disk_folder_tree.h"
#include "maplibrary/import/ui/drg_import_dialog.h"
#include "maplibrary/import/ui/world_file_grid_dialog.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

// The six lines of a world file: 10 units to a pixel, no rotation, y falling down the image, and
// the upper left pixel at 500000, 4500000. Nothing in it says which grid these belong to.
constexpr char PlainWorldFile[] = "10\n0\n0\n-10\n500000\n4500000\n";
// Three reference points, each with latitude, longitude, x and y, on corners of the 64 by 48 test
// image. It names its own projection, so no question is needed, but no image type; tests that need
// one append an IT line.
constexpr char NamedJpr[] =
    "PR=UTM\nZN=18T\nDM=WGS84\nNM=Bay\nRP1=40.60,-75.00,0,0\nRP2=40.60,-74.90,64,0\n"
    "RP3=40.50,-75.00,0,48\n";

class DrgImport : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& content) {
        const QString path = folder_.filePath(name);
        // Lets a name contain folders, as in "sub/deeper/low.jgw".
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // The size matches the pixel positions in NamedJpr, and the suffix chooses the format. The
    // image carries no position of its own.
    QString WriteImage(const QString& name) {
        const QString path = folder_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    /// Answers every question with UTM zone 18 north, and counts them.
    TAskGrid Answering(bool useForAll) {
        // The callback refers to the fixture for its counter, so it must not outlive the test. It
        // starts from the current answer and replaces only the projection and the choice to use it
        // for all files.
        return [this, useForAll](const TGridAnswer& current) {
            ++questions_;
            TGridAnswer answer = current;
            answer.Projection = std::make_shared<TProjection>(UtmWgs84Projection().With({.Zone = 18}));
            answer.UseForAll = useForAll;
            return answer;
        };
    }
    QStringList Captions(const TDrgScanner& scanner) const {
        QStringList captions;
        for (const TDrgRow& row : scanner.Rows) captions << row.Caption;
        return captions;
    }

    QTemporaryDir folder_;
    int questions_ = 0;
};

TEST_F(DrgImport, JprFileFindsItsImageByTypeWithOrWithoutItsDot) {
    for (const char* type : {"JPG", ".JPG", ".jpg"}) {
        QTemporaryDir folder;
        // Each round gets an empty folder. The old one passes to the local variable and is deleted
        // at the end of the round, so its files cannot be listed again.
        folder_.swap(folder);
        WriteImage("map.jpg");
        Write("map.JPR", QByteArray(NamedJpr) + "IT=" + type + "\n");
        // Needs no callback, as the JPR file brings its own projection.
        TDrgScanner scanner({});
        scanner.ScanFolder(folder_.path());
        ASSERT_EQ(Captions(scanner), QStringList{"map.jpg"}) << type;
        EXPECT_EQ(scanner.Rows[0].MapName, "map Bay");
        EXPECT_EQ(scanner.Rows[0].Map.Name, "map Bay");
    }
}

TEST_F(DrgImport, JprWithTwoPossibleImagesListsNothingAndTheTiffScanTakesTheJprAsWorldFile) {
    WriteImage("A.bmp");
    WriteImage("A.tif");
    // Six numbers ahead of the keys, so that it also serves as a world file.
    Write("A.JPR", QByteArray(PlainWorldFile) + NamedJpr);
    TDrgScanner scanner({});
    // Without an IT line both A.bmp and A.tif would fit, so the JPR scan chooses neither.
    scanner.ScanJprFiles(folder_.path(), {}, false);
    EXPECT_TRUE(scanner.Rows.empty());
    scanner.ScanTiffFiles(folder_.path(), {}, false);
    ASSERT_EQ(Captions(scanner), QStringList{"A.tif"});
    // Three blanks between file and chart name, where a row from the JPR scan has one ("map Bay").
    // This shows that the row came from the TIFF scan.
    EXPECT_EQ(scanner.Rows[0].MapName, "A   Bay");
}

TEST_F(DrgImport, ImageListedFromItsJprIsNotListedAgain) {
    WriteImage("map.tif");
    // Both the JPR scan and the TIFF scan could list this image, but only one row may result.
    Write("map.JPR", QByteArray(NamedJpr) + "IT=TIF\n");
    TDrgScanner scanner({});
    scanner.ScanFolder(folder_.path());
    EXPECT_EQ(Captions(scanner), QStringList{"map.tif"});
}

TEST_F(DrgImport, GridIsAskedOnceWhileItServesAllAndForEachFileOtherwise) {
    for (const char* name : {"a", "b", "c"}) {
        WriteImage(QString(name) + ".jpg");
        Write(QString(name) + ".jgw", PlainWorldFile);
    }
    TDrgScanner once(Answering(true));
    once.ScanFolder(folder_.path());
    EXPECT_EQ(once.Rows.size(), 3u);
    EXPECT_EQ(questions_, 1);

    // The counter belongs to the fixture and would otherwise go on from 1.
    questions_ = 0;
    TDrgScanner each(Answering(false));
    each.ScanFolder(folder_.path());
    EXPECT_EQ(each.Rows.size(), 3u);
    EXPECT_EQ(questions_, 3);

    // No answer means no grid, and an image without a grid is not listed.
    TDrgScanner refused([](const TGridAnswer&) { return std::nullopt; });
    refused.ScanFolder(folder_.path());
    EXPECT_TRUE(refused.Rows.empty());
}

TEST_F(DrgImport, TiffWithoutGeoreferenceOrWorldFileIsLeftOut) {
    WriteImage("bare.tif");
    TDrgScanner scanner(Answering(true));
    scanner.ScanFolder(folder_.path());
    EXPECT_TRUE(scanner.Rows.empty());
    // Without a world file there are no numbers for a grid to explain, so the user is not asked.
    EXPECT_EQ(questions_, 0);
}

TEST_F(DrgImport, FindAllCaptionsByRelativePathAndSurvivesALinkLoop) {
    WriteImage("top.jpg");
    Write("top.jgw", PlainWorldFile);
    WriteImage("sub/deeper/low.jpg");
    Write("sub/deeper/low.jgw", PlainWorldFile);
    // The link leads back to the top folder. A search that followed it blindly would pass through
    // sub/loop again and again, and would list the same images under ever longer paths.
    ASSERT_TRUE(QFile::link(folder_.path(), folder_.filePath("sub/loop")));
    TDrgScanner scanner(Answering(true));
    scanner.FindAll(folder_.path());
    EXPECT_EQ(Captions(scanner), (QStringList{"top.jpg", "sub/deeper/low.jpg"}));
}

/// While the grid is asked, the tree follows the disk: a folder removed meanwhile takes it to the next one, which is
/// listed alone once the question is answered.
TEST_F(DrgImport, AFolderChosenWhileTheGridIsAskedIsListedAfterItAlone) {
    WriteImage("maps/plain.jpg");
    Write("maps/plain.jgw", PlainWorldFile);
    WriteImage("other/map.jpg");
    Write("other/map.JPR", QByteArray(NamedJpr) + "IT=JPG\n");
    // The temporary folder may itself be reached through a link, so paths are resolved before they
    // are compared with those of the tree.
    const QString maps = QFileInfo(folder_.filePath("maps")).canonicalFilePath();
    const QString other = QFileInfo(folder_.filePath("other")).canonicalFilePath();
    TImportDRGDlg dialog;
    auto& tree = *dialog.findChild<TDiskFolderTree*>("FolderTree");
    dialog.show();
    // Both folders in the tree, so that the one that goes gives way to the other.
    dialog.SetFolder(other);
    ASSERT_TRUE(WaitUntil([&] { return tree.CurrentFolder() == other; }));
    const TAskGrid answer = Answering(false);
    // Runs in the middle of ListFolder. The waits let the tree first arrive at "maps" and then,
    // once that folder is deleted, move to "other". Only then is the question answered, so the
    // change of folder falls inside the running listing.
    dialog.AskGrid = [&](const TGridAnswer& current) {
        EXPECT_TRUE(WaitUntil([&] { return tree.CurrentFolder() == maps; }));
        EXPECT_TRUE(QDir(maps).removeRecursively());
        EXPECT_TRUE(WaitUntil([&] { return tree.CurrentFolder() == other; })) << "the tree goes to the next folder";
        return answer(current);
    };
    dialog.ListFolder(maps);
    // Only the world file in "maps" leads to a question; the JPR file in "other" does not.
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(dialog.LastFolder(), other);
    // The row of plain.jpg is gone although its question was answered, since its folder was
    // overtaken.
    ASSERT_EQ(dialog.RowCount(), 1);
    EXPECT_EQ(dialog.findChild<QTreeWidget*>("ListView")->topLevelItem(0)->text(0), "map.jpg");
    dialog.findChild<QTreeWidget*>("ListView")->selectAll();
    dialog.accept();
    ASSERT_EQ(dialog.GetMapCount(), 1);
    EXPECT_EQ(dialog.GetMap(0)->Name, "map Bay");
}

TEST_F(DrgImport, ListsTheSamples) {
    REQUIRE_SAMPLES();
    TDrgScanner worldFiles(Answering(true));
    worldFiles.ScanFolder(SamplePath("worldfile"));
    EXPECT_EQ(Captions(worldFiles), (QStringList{"drg.png", "o39075g2.tif"}));
    for (const TDrgRow& row : worldFiles.Rows) EXPECT_FALSE(row.Map.RefPoints.empty()) << row.Caption.toStdString();

    TDrgScanner geoTiffs({});
    geoTiffs.ScanFolder(SamplePath("geotiff"));
    EXPECT_GE(geoTiffs.Rows.size(), 3u);
    EXPECT_TRUE(Captions(geoTiffs).contains("utm.tif"));

    // A folder that holds nothing itself, but GeoTIFFs in its Data folder.
    ASSERT_TRUE(QDir(folder_.path()).mkdir("Data"));
    // The image sits in the Data folder alone, so a row can only come from looking there.
    ASSERT_TRUE(QFile::link(SamplePath("geotiff/utm.tif"), folder_.filePath("Data/utm.tif")));
    TDrgScanner data({});
    data.ScanFolder(folder_.path());
    EXPECT_EQ(Captions(data), QStringList{"utm.tif"});
}

TEST(DrgDescription, TakesNameAndScaleFromTheImageText) {
    // The first row loses its lead-in and the product number, leaving "Springfield" and 24000. A
    // scale that is there but unreadable, as in "1:x5", gives 0, whereas a text without a scale
    // gives none. "Product:none" stays part of the name.
    const struct {
        const char* text;
        const char* name;
        std::optional<int> scale;
    } cases[] = {
        {"USGS GeoTiff DRG 1:24000 Quad of Springfield. Product:123", "Springfield", 24000},
        {"usgs geotiff drg 1:x5 Quad of Hill", "Hill", 0},
        {"Quad Of Bay. Product:none", "Bay. Product:none", std::nullopt},
        {"Plain", "Plain", std::nullopt},
    };
    for (const auto& c : cases) {
        const TDrgDescription description = ParseDrgDescription(c.text);
        EXPECT_EQ(description.Text, c.name) << c.text;
        EXPECT_EQ(description.Scale, c.scale) << c.text;
    }
}

TEST(WorldFileGrid, MakesTheProjectionOfTheChosenGrid) {
    // The arguments are the grid's item code, the zone, whether it lies in the south, the datum
    // and, for a user grid, its name.
    const TProjection utm = MakeWorldFileProjection(5, 33, true, TDatum());
    EXPECT_EQ(utm.GetTypeCode(), ProjectionType::UTM);
    EXPECT_EQ(utm.Params().Zone, 33);
    EXPECT_TRUE(utm.Params().South);
    EXPECT_EQ(MakeWorldFileProjection(19, 4, false, TDatum()).Params().Zone, 4);
    const TProjection albers = MakeWorldFileProjection(20, 1, false, TDatum());
    EXPECT_EQ(albers.Params().FirstParallel, 34);
    EXPECT_EQ(albers.Params().SecondParallel, 40.5);
    EXPECT_EQ(albers.Params().CentralMeridian, -120);
    EXPECT_EQ(MakeWorldFileProjection(26, 1, false, TDatum()).GetTypeCode(), ProjectionType::EquidistantCylindrical);
    // The two numberings differ: the Swedish grid is type 14, the Gauss-Krüger item code 14.
    EXPECT_EQ(WorldFileGridOf(SwedishGridProjection()), 3);
    EXPECT_EQ(WorldFileGridOf(GaussKrugerGridProjection()), 14);
    // Item code 31 stands for a user grid, which is looked up by name; an unknown name throws.
    EXPECT_THROW(MakeWorldFileProjection(31, 1, false, TDatum(), "no such grid"), ECorvane);

    // A user grid on WGS84 takes the datum that the user chose for the image.
    UserGridList().Add(TUserGrid("Harbour grid", {.CentralMeridian = 9, .ScaleFactor = 1}, TDatum()));
    const TDatum& tokyo = *DatumRegistry().FindDatum("Tokyo (Mean)");
    const TProjection user = MakeWorldFileProjection(31, 1, false, tokyo, "Harbour grid");
    EXPECT_EQ(user.Params().CentralMeridian, 9);
    EXPECT_EQ(user.GetDatum().GetName(), tokyo.GetName());
}

TEST(WorldFileGrid, TheDialogStartsOnWgs84) {
    const TTFWInfoForm form;
    EXPECT_TRUE(form.Datum().IsWGS84());
    EXPECT_TRUE(form.Answer().Datum.IsWGS84());
}

TEST(WorldFileGrid, DialogGivesTheGridZoneAndScaleEntered) {
    TTFWInfoForm form;
    auto& grids = Child<QComboBox>(form, "ProjectionComboBox");
    form.SelectGrid(19);
    // The form is not shown yet, so isVisible would be false for all its widgets. isVisibleTo
    // tells whether a widget would appear along with the form.
    EXPECT_TRUE(Child<QComboBox>(form, "FrenchZoneComboBox").isVisibleTo(&form));
    EXPECT_FALSE(Child<QSpinBox>(form, "ZoneSpinEdit").isVisibleTo(&form));
    form.SelectGrid(5);
    EXPECT_FALSE(Child<QComboBox>(form, "FrenchZoneComboBox").isVisibleTo(&form));
    EXPECT_TRUE(Child<QComboBox>(form, "NSComboBox").isEnabled());
    form.SetZone(33, true);
    // Set while the scale box stays clear. Accepting the dialog must then leave 50000 as it is.
    form.Scale = 50000;
    TDialogScript script;
    script.Accept("TFWInfoForm", [](QDialog& dialog) {
        EXPECT_FALSE(Child<QCheckBox>(dialog, "ScaleCheckBox").isChecked());
        Child<QCheckBox>(dialog, "GlobalCheckBox").setChecked(false);
    });
    ASSERT_TRUE(form.Execute());
    // The item's data holds the grid's code, which need not be its row in the box.
    EXPECT_EQ(grids.currentData().toInt(), 5);
    ASSERT_TRUE(form.Projection());
    EXPECT_EQ(form.Projection()->Params().Zone, 33);
    EXPECT_TRUE(form.Projection()->Params().South);
    EXPECT_EQ(form.Scale, 50000);
    EXPECT_FALSE(form.UseForAll);
}

}  // namespace
