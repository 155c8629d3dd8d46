#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "core/geo/angles.h"
#include "exchange/earth/earth_kml.h"
#include "exchange/earth/earth_layers.h"
#include "exchange/earth/earth_link.h"
#include "exchange/ui/earth_layers_window.h"
#include "libraries/tracks/track.h"
#include "mapview/tracks/map_track.h"
#include "mapview/tracks/track_layer.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "support/dialog_script.h"
#include "support/mapview/map_view_test.h"
#include "support/mapview/raster_view_test.h"
#include "support/scoped_locale.h"
#include "support/test_support.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

TCvnExchangeRoute RouteOf(const QString& name, int points) {
    TCvnExchangeRoute route{.Name = name};
    for (int index = 0; index < points; ++index) route.Points.push_back({"", {47.25 + index * 0.5, 8.5}});
    return route;
}

TCvnExchangeTrack TrackOf(const QString& name, std::uint32_t color) {
    TCvnExchangeTrack track{.Name = name, .Points = {TrackPointAt({1, 2}, true), TrackPointAt({1.5, 2.5})}};
    track.Style = TStoredLineStyle{.LineColor = color};
    return track;
}

/// The calls that the globe's double was given since the last look.
class TEarthLog {
public:
    TEarthLog() : path_(HomePath("earth.log")) {
        qputenv("CVN_EARTH_LOG", path_.toUtf8());
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    }
    ~TEarthLog() {
        qunsetenv("CVN_EARTH_LOG");
        qunsetenv("CVN_EARTH_FAIL");
    }

    QStringList Take() {
        QFile file(path_);
        const QStringList lines = file.open(QIODevice::ReadOnly)
                                      ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                      : QStringList();
        QFile::remove(path_);
        return lines;
    }

private:
    QString path_;
};

/// A link whose globe runs.
std::unique_ptr<TCvnGE> LoadedLink(QWidget& panel) {
    auto link = std::make_unique<TCvnGE>();
    bool answered = false;
    link->OnLoaded = [&answered](bool) { answered = true; };
    panel.show();
    EXPECT_TRUE(link->LoadGE(&panel));
    EXPECT_TRUE(WaitUntil([&] { return answered; }, std::chrono::seconds(5)));
    link->OnLoaded = nullptr;
    return link;
}

}  // namespace

TEST(EarthKml, DocumentsOfRoutesAndTracks) {
    const TScopedLocale german(QLocale(QLocale::German));
    const TExchangeGE kml;
    const QString routes =
        kml.RoutesToKml({RouteOf("Empty", 0), RouteOf("Lake", 3), RouteOf("Back", 2)}, "Trip", 0x0000FF);
    EXPECT_THAT(routes.toStdString(), Not(HasSubstr("Empty")));
    EXPECT_THAT(routes.toStdString(), HasSubstr("<name>WP 3</name>"));
    EXPECT_THAT(routes.toStdString(), HasSubstr("<coordinates>8.5,47.25,0 8.5,47.75,0 8.5,48.25,0</coordinates>"));
    EXPECT_THAT(routes.toStdString(), HasSubstr("<Style id=\"YellowLine\">"));
    EXPECT_THAT(routes.toStdString(), HasSubstr("<Style id=\"YellowLine2\">"));
    EXPECT_THAT(routes.toStdString(), HasSubstr("<styleUrl>#YellowLine2</styleUrl>"));
    EXPECT_THAT(routes.toStdString(), HasSubstr("<color>7F0000FF</color>"));
    EXPECT_THAT(kml.RoutesToKml({RouteOf("Empty", 0)}, "Nothing", 0).toStdString(), Not(HasSubstr("Folder")));

    const QString tracks = kml.TracksToKml({TrackOf("Yellow", 0), TrackOf("Red", 255)}, {});
    EXPECT_THAT(tracks.toStdString(), HasSubstr("<name>Corvane Tracks</name>"));
    EXPECT_THAT(tracks.toStdString(), HasSubstr("<color>7F00FFFF</color>"));
    EXPECT_THAT(tracks.toStdString(), HasSubstr("<color>7F0000FF</color>"));

    const QString waypoints = kml.WaypointsToKml({{.Name = "Λιμάνι", .Location = {5e-06, 51.4}}}, "港");
    EXPECT_THAT(waypoints.toStdString(), Not(HasSubstr("description")));
    EXPECT_THAT(waypoints.toStdString(), HasSubstr("51.4,0.000005,0"));
    EXPECT_EQ(kml.WaypointsToKml({}, "None"), "");
    // A box that runs east across 180 degrees has its east edge west of its west edge.
    const std::string across =
        kml.GroundOverlayToKml("map.png", "Map", 224, {.North = 10, .West = 170, .South = -10, .East = 190}, "Chart")
            .toStdString();
    EXPECT_THAT(across, HasSubstr("<east>-170</east>"));
    EXPECT_THAT(across, HasSubstr("<west>170</west>"));
}

TEST(EarthKml, OgrinfoReadsTheDocuments) {
    if (QStandardPaths::findExecutable("ogrinfo").isEmpty()) GTEST_SKIP() << "ogrinfo is not installed";
    const TExchangeGE kml;
    const QString path = HomePath("trip.kml");
    kml.RoutesToKml({RouteOf("Lake", 3), RouteOf("Λίμνη", 2)}, "Trip", 0, path);
    const QString listing = QString::fromUtf8(RunTool("ogrinfo", {"-ro", "-al", path}));
    EXPECT_EQ(listing.count(QRegularExpression("\\n  LINESTRING( Z)? \\(")), 2);
    EXPECT_EQ(listing.count(QRegularExpression("\\n  POINT( Z)? \\(")), 5);
    EXPECT_THAT(listing.toStdString(), HasSubstr("Λίμνη"));
    const QString overlay = HomePath("overlay.kml");
    kml.GroundOverlayToKml("map.png", "Map", 224, {.North = 48, .West = 8, .South = 47, .East = 9}, "Chart", overlay);
    EXPECT_THAT(ReadWholeFile(overlay).toStdString(), HasSubstr("<color>e0ffffff</color>"));
    RunTool("ogrinfo", {"-ro", "-so", overlay});
}

TEST(EarthLayers, TheLayerFileKeepsItsLayersAndItsTail) {
    // The key of seed 0x1A2B is "    1A2B" with each character as two hex digits.
    EXPECT_EQ(TCvnFileStream::KeyFromSeed(0x1A2B), "2020202031413242");
    const QByteArray key = TCvnFileStream::KeyFromSeed(7);
    const QByteArray plain = "twelve bytes";
    const QByteArray ciphered = TCvnFileStream::Cipher(plain, key, true);
    EXPECT_NE(ciphered.left(8), plain.left(8));
    EXPECT_EQ(ciphered.mid(8), plain.mid(8));
    EXPECT_EQ(TCvnFileStream::Cipher(ciphered, key, false), plain);

    const QString folder = HomePath("GE/");
    TCvnFeatureList layers(nullptr, "CORVANE-OB", 7);
    layers.Add(std::make_unique<TCvnFeature>(layers, 100, true, "image.png", "<kml/>", LayerKind::MapOverlay, "Chart",
                                             "Corvane Image-1"));
    layers.Add(std::make_unique<TCvnFeature>(layers, 224, false, "", "<kml>港</kml>", LayerKind::Waypoints, "",
                                             "Corvane Waypoints-2"));
    layers.SetDisplayName(1, "Λιμάνια");
    layers.SaveToFolder(folder);
    layers.SaveToFolder(folder);
    EXPECT_TRUE(QFile::exists(layers.BackupFileName(folder)));

    TCvnFeatureList again(nullptr, "CORVANE-OB", 7);
    EXPECT_EQ(again.LoadFromFolder(folder), 0);
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.DisplayName(1), "Λιμάνια");
    EXPECT_EQ(again.GetLayer(1)->Kml, "<kml>港</kml>");
    EXPECT_EQ(again.GetLayer(0)->Opacity, 100);
    EXPECT_EQ(again.GetLayer(0)->ImageFile, "image.png");
    EXPECT_TRUE(again.GetLayer(0)->Visible);
    EXPECT_EQ(again.GetLayer(1)->Kind, LayerKind::Waypoints);
}

TEST(EarthLayers, DamagedFilesAreSetAsideAndTheBackupKept) {
    const QString folder = HomePath("GE/");
    TCvnFeatureList layers(nullptr, "CORVANE-OB", 7);
    const QString file = layers.LayerFileName(folder);
    const QString backup = layers.BackupFileName(folder);
    const auto setAside = [&] { return QDir(folder).entryList({"CORVANE-OB_ge?*.dsk"}, QDir::Files).size(); };
    TCvnFeatureList saved(nullptr, "CORVANE-OB", 7);
    saved.Add(std::make_unique<TCvnFeature>(saved, 224, true, "", "<kml/>", LayerKind::Waypoints, "", "Harbours"));
    saved.Add(std::make_unique<TCvnFeature>(saved, 224, true, "", "<kml/>", LayerKind::Lines, "", "Routes"));
    saved.SaveToFolder(folder);
    const QByteArray whole = ReadWholeFile(file);
    QFile::remove(file);

    // Another seed's file, one cut short in a layer, and one cut short before any: each is reported, set aside, and
    // never takes the backup's place.
    const struct {
        const char* Case;
        QByteArray Content;
        int Unreadable;
        int Read;
    } cases[] = {{"another seed", QByteArray(whole).replace(0, 8, "garbage!"), 1, 0},
                 {"cut short in the second layer", whole.left(whole.size() - 3), 1, 1},
                 {"cut short", QByteArray("\xff\xff\xff\x7f", 4), 1, 0}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Case);
        SaveFile(backup, "good copy");
        SaveFile(file, each.Content);
        const auto before = setAside();
        EXPECT_EQ(layers.LoadFromFolder(folder), each.Unreadable);
        EXPECT_EQ(layers.Count(), each.Read);
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(setAside(), before + 1);
        // Saved twice, as each layer added is: the second save finds the first's file, which is no backup.
        layers.SaveToFolder(folder);
        layers.SaveToFolder(folder);
        EXPECT_EQ(ReadWholeFile(backup), "good copy");
        QFile::remove(file);
    }

    // A save that ended after the file became the backup leaves the backup, which is then read.
    SaveFile(backup, whole);
    EXPECT_EQ(layers.LoadFromFolder(folder), 0);
    ASSERT_EQ(layers.Count(), 2);
}

TEST(EarthLayers, AFileOfAnotherVersionIsLeftInPlaceAndSetAsideBeforeNewLayersAreSaved) {
    const QString folder = HomePath("GE/");
    TCvnFeatureList layers(nullptr, "CORVANE-OB", 7);
    const QString file = layers.LayerFileName(folder);
    const auto setAside = [&] { return QDir(folder).entryList({"CORVANE-OB_ge?*.dsk"}, QDir::Files); };
    QByteArray other;
    {
        TCvnFileStream stream(file, 7, true);
        stream.WriteString("V2.0");
        stream.WriteInt(1);
        stream.WriteString("Harbours");
        stream.SaveFile();
    }
    other = ReadWholeFile(file);
    SaveFile(layers.BackupFileName(folder), "good copy");

    // Nothing is read and nothing is wrong: a later program may have written it.
    EXPECT_EQ(layers.LoadFromFolder(folder), 0);
    EXPECT_EQ(layers.Count(), 0);
    EXPECT_EQ(ReadWholeFile(file), other);
    EXPECT_TRUE(setAside().isEmpty());
    // Without layers of its own the program leaves it alone.
    layers.SaveToFolder(folder);
    EXPECT_EQ(ReadWholeFile(file), other);
    EXPECT_TRUE(setAside().isEmpty());

    // The user's first layer goes into a new file; the other one is kept beside it, and the backup stays as it was.
    layers.Add(std::make_unique<TCvnFeature>(layers, 224, true, "", "<kml/>", LayerKind::Waypoints, "", "Harbours"));
    layers.SaveToFolder(folder);
    const QStringList aside = setAside();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadWholeFile(folder + aside[0]), other);
    EXPECT_EQ(ReadWholeFile(layers.BackupFileName(folder)), "good copy");
    TCvnFeatureList again(nullptr, "CORVANE-OB", 7);
    EXPECT_EQ(again.LoadFromFolder(folder), 0);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.GetLayer(0)->Title, "Harbours");
}

TEST(EarthLayers, ASaveThatFailsLeavesTheLayersAsTheyWere) {
    const QString folder = HomePath("GE/");
    const QString image = WriteHomeFile("GE/ImageCvn1.png", "picture");
    TCvnFeatureList layers(nullptr, "CORVANE-OB", 7);
    const QString file = layers.LayerFileName(folder);
    layers.Add(std::make_unique<TCvnFeature>(layers, 224, true, image, "<kml/>", LayerKind::MapOverlay, "Chart",
                                             "Corvane Image-1"));
    layers.SaveToFolder(folder);
    layers.SaveToFolder(folder);
    const QByteArray saved = ReadWholeFile(file);

    layers.Add(std::make_unique<TCvnFeature>(layers, 224, true, "", "<kml/>", LayerKind::Waypoints, "", "Harbours"));
    layers.GetLayer(0)->Removed = true;
    {
        const TFullDisk full;
        EXPECT_THROW(layers.SaveToFolder(folder), EFileError);
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_EQ(ReadWholeFile(file), saved);
        EXPECT_TRUE(QFile::exists(image)) << "the picture of a layer that the file still holds";
        // Without the file, the backup is read where it is, since no copy of it can be made.
        QFile::remove(file);
        TCvnFeatureList again(nullptr, "CORVANE-OB", 7);
        EXPECT_EQ(again.LoadFromFolder(folder), 0);
        EXPECT_EQ(again.Count(), 1);
    }
    layers.SaveToFolder(folder);
    EXPECT_FALSE(QFile::exists(image));
    EXPECT_EQ(ReadWholeFile(layers.BackupFileName(folder)), saved);
    TCvnFeatureList again(nullptr, "CORVANE-OB", 7);
    EXPECT_EQ(again.LoadFromFolder(folder), 0);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.GetLayer(0)->Title, "Harbours");
}

TEST(EarthLayers, TitlesStayUniqueAndVisibilityComesBackAfterACapture) {
    TCvnFeatureList layers(nullptr, "CORVANE-OB", 7);
    TCvnFeature layer(layers, 224, true, "", "", LayerKind::Lines, "", "Corvane Routes");
    layer.MakeUniqueTitle();
    const QString first = layer.Title;
    EXPECT_TRUE(first.startsWith("Corvane Routes-"));
    layer.MakeUniqueTitle();
    EXPECT_TRUE(layer.Title.startsWith("Corvane Routes-"));
    EXPECT_NE(layer.Title, first);
    EXPECT_EQ(layer.Title.count('-'), 1);

    layers.Add(std::make_unique<TCvnFeature>(layers, 224, true, "", "", LayerKind::Lines, "", "A"));
    layers.Add(std::make_unique<TCvnFeature>(layers, 224, false, "", "", LayerKind::Lines, "", "B"));
    layers.SetAllVisible(false);
    layers.SetAllVisible(true);
    EXPECT_TRUE(layers.GetLayer(0)->Visible);
    EXPECT_FALSE(layers.GetLayer(1)->Visible);
}

TEST(EarthLayers, RestoreAllUndoesDeleteAllBeforeTheWindowCloses) {
    TCvnFeatureList layers(nullptr, "CORVANE-OB", 7);
    const QString image = Earth::DataFolder() + "ImageCvn1.png";
    SaveFile(image, "png");
    layers.Add(std::make_unique<TCvnFeature>(layers, 224, true, image, "", LayerKind::MapOverlay, "", "Map"));
    layers.Add(std::make_unique<TCvnFeature>(layers, 224, true, "", "", LayerKind::Waypoints, "", "Points"));
    {
        TFormShowTransparency window(nullptr, layers, {}, {});
        Press(window, "DeleteAllButton");
        EXPECT_EQ(Child<QListWidget>(window, "LayerList").count(), 0);
        Press(window, "RestoreAllButton");
        EXPECT_EQ(Child<QListWidget>(window, "LayerList").count(), 2);
        window.reject();
    }
    EXPECT_EQ(layers.Count(), 2);
    EXPECT_TRUE(QFile::exists(image));
    {
        TFormShowTransparency window(nullptr, layers, {}, {});
        auto& list = Child<QListWidget>(window, "LayerList");
        list.item(0)->setSelected(true);
        list.setCurrentRow(0);
        Press(window, "DeleteButton");
        window.reject();
    }
    EXPECT_EQ(layers.Count(), 1);
    EXPECT_FALSE(QFile::exists(image));
    {
        TFormShowTransparency window(nullptr, layers, {}, {});
        Press(window, "DeleteAllButton");
        window.reject();
    }
    EXPECT_EQ(layers.Count(), 0);
}

// With several layers selected the name box shows one of them, and typing renames that one, not the current row.
TEST(EarthLayers, TypingInTheNameBoxRenamesTheLayerItShows) {
    TCvnFeatureList layers(nullptr, "CORVANE-OB", 7);
    layers.Add(std::make_unique<TCvnFeature>(layers, 224, true, "", "", LayerKind::Lines, "", "Alpha"));
    layers.Add(std::make_unique<TCvnFeature>(layers, 224, true, "", "", LayerKind::Lines, "", "Bravo"));
    TFormShowTransparency window(nullptr, layers, {}, {});
    auto& list = Child<QListWidget>(window, "LayerList");
    auto& name = Child<QLineEdit>(window, "NameEdit");
    // Bravo selected, then Alpha pressed twice with Ctrl: Alpha is the current row but no longer selected.
    list.setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    list.setCurrentRow(0, QItemSelectionModel::Select);
    list.setCurrentRow(0, QItemSelectionModel::Deselect);
    ASSERT_EQ(name.text(), "Bravo");
    name.selectAll();
    QTest::keyClicks(&name, "Harbour approach");
    EXPECT_EQ(layers.DisplayName(1), "Harbour approach");
    EXPECT_EQ(layers.DisplayName(0), "Alpha");
    EXPECT_EQ(list.item(1)->text(), "Harbour approach");
    EXPECT_EQ(list.item(0)->text(), "Alpha");
    window.reject();
}

/// The folder is shared: another edition's layer file lies beside this one's, with its own picture.
TEST(EarthLayers, DeleteAllTakesThePicturesOfTheListedLayersOnly) {
    const QString folder = Earth::DataFolder();
    const QString ours = folder + "ImageCvn1.png";
    const QString theirs = folder + "ImageCvn2.png";
    SaveFile(ours, "png");
    SaveFile(theirs, "png");
    TCvnFeatureList other(nullptr, "CORVANE-OTHER", 7);
    other.Add(std::make_unique<TCvnFeature>(other, 224, true, theirs, "", LayerKind::MapOverlay, "", "Theirs"));
    other.SaveToFolder(folder);
    TCvnFeatureList layers(nullptr, "CORVANE-OB", 7);
    layers.Add(std::make_unique<TCvnFeature>(layers, 224, true, ours, "", LayerKind::MapOverlay, "", "Ours"));
    layers.SaveToFolder(folder);

    TCvnFeatureList listed(nullptr, "CORVANE-OB", 7);
    ASSERT_EQ(listed.LoadFromFolder(folder), 0);
    {
        TFormShowTransparency window(nullptr, listed, {}, {});
        Press(window, "DeleteAllButton");
        window.accept();
    }
    EXPECT_FALSE(QFile::exists(ours));
    EXPECT_TRUE(QFile::exists(theirs)) << "a picture of a layer that the window did not list";
    TCvnFeatureList again(nullptr, "CORVANE-OTHER", 7);
    ASSERT_EQ(again.LoadFromFolder(folder), 0);
    EXPECT_EQ(again.Count(), 1);
    // The deletion is in the file at once: no layer comes back without its picture.
    TCvnFeatureList after(nullptr, "CORVANE-OB", 7);
    EXPECT_EQ(after.LoadFromFolder(folder), 0);
    EXPECT_EQ(after.Count(), 0);
}

/// A program that ends without closing, as in a crash, loses no layer: each is in the file once added, and each
/// change of the layers window once it closes.
TEST(EarthLink, LayersAreInTheirFileOnceAddedAndOnceTheWindowCloses) {
    TEarthLog log;
    const auto layersInFile = [] {
        TCvnGE later;
        EXPECT_TRUE(later.LoadPackage(true));
        QStringList names;
        for (int index = 0; index < later.Layers()->Count(); ++index) names << later.Layers()->DisplayName(index);
        return names;
    };
    TCvnGE link;
    ASSERT_TRUE(link.LoadPackage(true));
    link.ShowRoutes({RouteOf("Lake", 2)}, 0);
    link.ShowWaypoints({});
    const QString title = link.Layers()->GetLayer(0)->Title;
    EXPECT_EQ(layersInFile(), (QStringList{title, link.Layers()->GetLayer(1)->Title}));
    {
        TFormShowTransparency window(nullptr, *link.Layers(), {}, {});
        auto& list = Child<QListWidget>(window, "LayerList");
        list.item(0)->setSelected(true);
        list.setCurrentRow(0);
        auto& name = Child<QLineEdit>(window, "NameEdit");
        name.setText("Lake route");
        emit name.textEdited(name.text());
        list.setCurrentRow(1);
        list.clearSelection();
        list.item(1)->setSelected(true);
        Press(window, "DeleteButton");
        window.accept();
    }
    EXPECT_EQ(layersInFile(), QStringList{"Lake route"});
}

TEST(EarthLink, WithoutTheComponentNothingIsSent) {
    if (TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the component is installed";
    TCvnGE link;
    EXPECT_FALSE(link.LoadPackage(true));
    EXPECT_EQ(link.MouseWheel(3), 0);
    link.ShowWaypoints({{.Name = "A", .Location = {1, 2}}});
    EXPECT_EQ(link.Layers(), nullptr);
}

TEST(EarthLink, TalksToTheGlobe) {
    TEarthLog log;
    QWidget panel;
    auto link = LoadedLink(panel);
    ASSERT_TRUE(link->IsLoaded());
    EXPECT_THAT(log.Take(), ElementsAre("LoadGE", "SetShutDownGE 1"));

    // A turn too small to see is none; the globe turns against the map.
    link->SetRotation(0.00005);
    link->SetRotation(30);
    link->SendTrackLeg(90, "Default", {54, 10}, {}, 255, true);
    link->SendTrackLeg(91, "Default", {54.1, 10.1}, {}, 255, true);
    EXPECT_THAT(log.Take(), ElementsAre("SetRotation 0.0", "SetRotation -30.0",
                                        "LoadTrackLeg Default 54.000 10.000 54.000 10.000 0 90 1",
                                        "LoadTrackLeg Default 54.000 10.000 54.100 10.100 1 91 1"));

    // With nothing to show a layer is added, but nothing is sent.
    link->ShowWaypoints({});
    link->ShowRoutes({RouteOf("Lake", 2)}, 0);
    ASSERT_EQ(link->Layers()->Count(), 2);
    const QString title = link->Layers()->GetLayer(1)->Title;
    EXPECT_THAT(log.Take(), ElementsAre("LoadKMLData " + title));
    EXPECT_EQ(link->MouseWheel(3), 6);
    EXPECT_THAT(log.Take(), ElementsAre("OnMouseWheelW 3"));

    {
        // The window's slider fades the layer: its sixteen steps stand for opacities of 15 to 255.
        TFormShowTransparency window(nullptr, *link->Layers(), {}, {});
        auto& list = Child<QListWidget>(window, "LayerList");
        list.item(1)->setSelected(true);
        list.setCurrentRow(1);
        auto& slider = Child<QSlider>(window, "TransparencyTrackBar");
        EXPECT_EQ(slider.value(), 14) << "an opacity of 224";
        slider.setValue(4);
        window.accept();
    }
    EXPECT_EQ(link->Layers()->GetLayer(1)->Opacity, 63);
    const QString faded = link->Layers()->GetLayer(1)->Title;
    EXPECT_NE(faded, title);
    EXPECT_THAT(link->Layers()->GetLayer(1)->Kml.toStdString(), HasSubstr("<color>3F00FFFF</color>"));
    EXPECT_THAT(log.Take(), ElementsAre("LoadKMLData " + faded, "SetFeatureVisibility " + title + " 0"));

    // The layers outlive the link and go to the globe again at its next start.
    link.reset();
    EXPECT_THAT(log.Take(), ElementsAre("CloseGE"));
    link = LoadedLink(panel);
    EXPECT_EQ(link->Layers()->Count(), 2);
    EXPECT_TRUE(WaitUntil([&] { return log.Take().contains("LoadKMLData " + faded); }, std::chrono::seconds(10)));
}

/// The capture of the bare globe waits a second with the program alive: meanwhile the user deletes the first of three
/// layers in the layers window. The other two come back as they were, the hidden one hidden.
TEST(EarthLink, ALayerDeletedWhileTheViewIsCapturedLeavesTheOthersShownAsTheyWere) {
    TEarthLog log;
    QWidget panel;
    auto link = LoadedLink(panel);
    ASSERT_TRUE(link->IsLoaded());
    for (const char* name : {"Gone", "Hidden", "Shown"}) link->ShowRoutes({RouteOf(name, 2)}, 0);
    TCvnFeatureList& layers = *link->Layers();
    ASSERT_EQ(layers.Count(), 3);
    layers.GetLayer(1)->SetVisible(false);
    const QString hidden = layers.GetLayer(1)->Title;
    const QString shown = layers.GetLayer(2)->Title;

    TDialogScript script;
    script.Accept("ImageInfoForm", [](QDialog& form) { Child<QLineEdit>(form, "NameEdit").setText("View"); })
        .Handle("FormShowTransparency", [](QDialog& window) {
            auto& list = Child<QListWidget>(window, "LayerList");
            list.item(0)->setSelected(true);
            Press(window, "DeleteButton");
            window.accept();
        });
    QTimer::singleShot(100, &panel, [&] { TFormShowTransparency::Execute(nullptr, layers); });
    link->ImportView(nullptr);
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(layers.Count(), 2);
    EXPECT_EQ(layers.GetLayer(0)->Title, hidden);
    EXPECT_FALSE(layers.GetLayer(0)->Visible);
    EXPECT_EQ(layers.GetLayer(1)->Title, shown);
    EXPECT_TRUE(layers.GetLayer(1)->Visible);
}

/// A scanned sheet, whose plane is not the geographic one.
class EarthPicture : public MapViewTest {
protected:
    EarthPicture() {
        View.OpenFile(TTestSheet::Path);
        Settle();
    }
};

TEST_F(EarthPicture, ALogPointInTheWindowAfterAPictureForTheGlobeIsDrawn) {
    TEarthLog log;
    QWidget panel;
    auto link = LoadedLink(panel);
    ASSERT_TRUE(link->IsLoaded());
    TMapTrack track;
    View.AddTrack(track);
    track.AddPoint({At(200, 200)});
    track.AddPoint({At(250, 200)});
    View.grab();
    // The picture holds only a corner of the window.
    View.SetSelection(At(10, 10), At(100, 80));
    ASSERT_TRUE(link->SendMapOverlay(View));
    EXPECT_EQ(log.Take().filter(QRegularExpression("^LoadKMLData ")).size(), 1);
    ASSERT_EQ(link->Layers()->Count(), 1);
    EXPECT_EQ(QImage(link->Layers()->GetLayer(0)->ImageFile).size(), QSize(90, 70));

    QSignalSpy asked(&View.TrackOverlays(), &TMapLayer::OnChange);
    track.AddPoint({At(380, 280)});
    EXPECT_GT(asked.count(), 0) << "the window's track is not drawn again";
}

TEST_F(EarthPicture, ASelectionThatReachesPastTheWindowsEdgeGoesWhole) {
    TEarthLog log;
    QWidget panel;
    auto link = LoadedLink(panel);
    ASSERT_TRUE(link->IsLoaded());
    // Across the right edge, and wholly beyond it.
    View.SetSelection(At(View.width() - 60, 10), At(View.width() + 40, 80));
    ASSERT_TRUE(link->SendMapOverlay(View));
    View.SetSelection(At(View.width() + 20, 10), At(View.width() + 80, 50));
    ASSERT_TRUE(link->SendMapOverlay(View));
    ASSERT_EQ(link->Layers()->Count(), 2);
    EXPECT_EQ(QImage(link->Layers()->GetLayer(0)->ImageFile).size(), QSize(100, 70));
    EXPECT_EQ(QImage(link->Layers()->GetLayer(1)->ImageFile).size(), QSize(60, 40));
    // Far zoomed out, the window's whole view would be a picture of gigabytes at the chart's own resolution: it goes
    // as large as a picture may be, and never smaller than the window shows it.
    const double zoom = View.GetZoom();
    View.SetZoom(zoom / 100);
    View.SetSelection(At(0, 0), At(View.width(), View.height()));
    ASSERT_GT(View.width() * View.height() / (View.GetZoom() * View.GetZoom()), 4096.0 * 4096);
    ASSERT_TRUE(link->SendMapOverlay(View));
    const QSize large = QImage(link->Layers()->GetLayer(2)->ImageFile).size();
    EXPECT_LE(double(large.width()) * large.height(), 4096.0 * 4096);
    EXPECT_GT(large.width(), View.width());
    // A selection too large even at the window's size is refused, and nothing is sent.
    View.SetZoom(zoom);
    View.SetSelection(At(0, 0), At(5000, 4000));
    EXPECT_THROW(link->SendMapOverlay(View), ECorvane);
    EXPECT_EQ(link->Layers()->Count(), 3);
}

/// The picture and the box of latitude and longitude into which the globe lays it, of the last overlay sent.
struct TSentOverlay {
    QImage Picture;
    TOverlayBox Box;

    explicit TSentOverlay(const TCvnFeatureList& layers) {
        const TCvnFeature& layer = *layers.GetLayer(layers.Count() - 1);
        Picture = QImage(layer.ImageFile).convertToFormat(QImage::Format_RGB32);
        const auto edge = [&](const char* name) {
            const auto match = QRegularExpression(QString("<%1>([-0-9.eE]+)</%1>").arg(name)).match(layer.Kml);
            EXPECT_TRUE(match.hasMatch()) << name;
            return match.captured(1).toDouble();
        };
        Box = {.North = edge("north"), .West = edge("west"), .South = edge("south"), .East = edge("east")};
    }

    /// Where the globe puts a position on the picture.
    QPointF PointOf(const TLatLong& position) const {
        return {(position.Longitude - Box.West) / (Box.East - Box.West) * Picture.width(),
                (Box.North - position.Latitude) / (Box.North - Box.South) * Picture.height()};
    }

    /// The middle of the pixels of that colour within 15 pixels of a point; not a number where there are none.
    QPointF CentreOfColourNear(QRgb colour, const QPointF& point) const {
        QPointF sum;
        double count = 0;
        for (int y = int(point.y()) - 15; y <= int(point.y()) + 15; ++y) {
            for (int x = int(point.x()) - 15; x <= int(point.x()) + 15; ++x) {
                if (!Picture.rect().contains(x, y) || (Picture.pixel(x, y) & RGB_MASK) != (colour & RGB_MASK)) continue;
                sum += QPointF(x + 0.5, y + 0.5);
                ++count;
            }
        }
        return sum / count;
    }

    /// Every mark lies where the globe puts its position.
    void ExpectMarksInPlace(const TLatLongArray& marks, QRgb colour) const {
        for (const TLatLong& mark : marks) {
            const QPointF expected = PointOf(mark);
            if (!Picture.rect().contains(expected.toPoint())) continue;
            EXPECT_THAT(CentreOfColourNear(colour, expected), IsNearPoint(expected, 1.5))
                << mark.Latitude << " " << mark.Longitude;
        }
    }
};

/// Sea on a Mercator plane whose y grows southwards, in radians, with red squares on a grid of positions: a vector map
/// in a plane of its own, as the online map and the chart-card chart are.
class TMercatorSea : public TMapHost {
public:
    static constexpr QRgb MarkColour = qRgb(255, 0, 0);
    static TLatLongArray Marks() {
        TLatLongArray marks;
        for (const double latitude : {46.0, 48.0, 50.0, 52.0, 54.0}) {
            for (const double longitude : {-6.0, 0.0, 6.0}) marks.push_back({latitude, longitude});
        }
        return marks;
    }

    void Open(const TMapSource&) override {}
    TMapProjection Projection() const override {
        // 45 to 55 degrees north over the window's 300 pixels.
        const double scale = 300 / (Northing(45) - Northing(55));
        return {plane_, QTransform(scale, 0, 0, scale, width() / 2.0, -Northing(55) * scale), rect()};
    }
    void PaintMap(QPainter& painter, const TMapProjection& projection) override {
        painter.fillRect(projection.Viewport(), QColor(0, 100, 200));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(MarkColour));
        for (const TLatLong& mark : Marks()) {
            const TLatLongArray corners{{mark.Latitude + 0.15, mark.Longitude - 0.2},
                                        {mark.Latitude + 0.15, mark.Longitude + 0.2},
                                        {mark.Latitude - 0.15, mark.Longitude + 0.2},
                                        {mark.Latitude - 0.15, mark.Longitude - 0.2}};
            painter.drawPolygon(projection.ToDevice(corners));
        }
    }
    void PanBy(const QPointF&) override {}
    void ZoomIn() override {}
    void ZoomOut() override {}
    void ZoomToArea(const TLatLong&, const TLatLong&) override {}
    void ShowWholeMap() override {}
    QString GetMapFileName() const override { return "MERCATOR:"; }

private:
    static double Northing(double latitude) { return -std::atanh(std::sin(DegToRad(latitude))); }

    class TPlane : public TMapPlane {
    public:
        std::optional<QPointF> ToPlane(const TLatLong& position) const override {
            return QPointF(DegToRad(position.Longitude), Northing(position.Latitude));
        }
        std::optional<TLatLong> ToLatLon(const QPointF& point) const override {
            return TLatLong{RadToDeg(std::atan(std::sinh(-point.y()))), RadToDeg(point.x())};
        }
        bool Contains(const QPointF&) const override { return true; }
    };
    std::shared_ptr<const TMapPlane> plane_ = std::make_shared<TPlane>();
};

/// Ten degrees of latitude of a Mercator map: laid as it is into the box of its corners, its middle would lie some
/// eight pixels south of where the globe puts it.
TEST_F(MapViewTest, AVectorMapInAPlaneOfItsOwnGoesToTheGlobeOnAGridOfLatitudeAndLongitude) {
    TEarthLog log;
    QWidget panel;
    auto link = LoadedLink(panel);
    ASSERT_TRUE(link->IsLoaded());
    View.OpenHost(std::make_unique<TMercatorSea>());
    Settle();
    ASSERT_TRUE(link->SendMapOverlay(View));
    const TSentOverlay sent(*link->Layers());
    EXPECT_NEAR(sent.Box.North, 55, 0.01);
    EXPECT_NEAR(sent.Box.South, 45, 0.01);
    sent.ExpectMarksInPlace(TMercatorSea::Marks(), TMercatorSea::MarkColour);
}

/// A turned view of a scanned chart goes to the globe as its selection, or as the part of the chart in the window,
/// on a grid of latitude and longitude; a grid of UTM would turn by a degree and a half against the globe's there.
TEST_F(RasterViewTest, ATurnedViewOfAChartGoesToTheGlobeOnAGridOfLatitudeAndLongitude) {
    const TLatLongArray marks{{60.15, 13.1}, {60.15, 14.1}, {59.85, 13.1}, {59.85, 14.1}, {60.0, 13.6}};
    Open({.Size = {900, 1200}, .NorthWest = {60.2, 13.0}, .SouthEast = {59.8, 14.2}, .Marks = marks});
    TEarthLog log;
    QWidget panel;
    auto link = LoadedLink(panel);
    ASSERT_TRUE(link->IsLoaded());
    View.SetOrientation(CVN_OTHER_UP, 20);
    View.SetSelection({60.18, 13.05}, {59.82, 14.15});
    ASSERT_TRUE(link->SendMapOverlay(View));
    const TSentOverlay selected(*link->Layers());
    EXPECT_GE(selected.Box.North, 60.18 - 0.0003);
    EXPECT_LE(selected.Box.West, 13.05 + 0.0003);
    selected.ExpectMarksInPlace(marks, TSyntheticChart::MarkColour);

    // Without a selection the window's view goes, not the whole chart.
    View.SetSelection({}, {});
    View.SetZoom(1);
    View.CenterOn(marks.back());
    Settle();
    ASSERT_TRUE(link->SendMapOverlay(View));
    const TSentOverlay shown(*link->Layers());
    double north = -90, south = 90;
    for (const QPointF corner : {QPointF(0, 0), QPointF(400, 0), QPointF(0, 300), QPointF(400, 300)}) {
        north = std::max(north, At(corner.x(), corner.y()).Latitude);
        south = std::min(south, At(corner.x(), corner.y()).Latitude);
    }
    EXPECT_NEAR(shown.Box.North, north, 0.001);
    EXPECT_NEAR(shown.Box.South, south, 0.001);
    shown.ExpectMarksInPlace(marks, TSyntheticChart::MarkColour);
}

/// A scan whose record turns its image in itself, as a calibration may.
class TTurnedScan : public TMapScrollBox {
public:
    const TCvnMapInfo* GetMapRecord() const override {
        const TCvnMapInfo* record = TMapScrollBox::GetMapRecord();
        if (!record) return nullptr;
        turned_ = *record;
        turned_->SetRotation(900, 1200, 30);
        return &*turned_;
    }

private:
    mutable std::optional<TCvnMapInfo> turned_;
};

/// A chart whose image is turned in itself cannot be laid north up into the globe's box, however the view is turned.
TEST_F(RasterViewTest, AnOverlayOfAChartTurnedInItselfIsRefusedWithTheAskToOrientItMapUp) {
    Kinds.SetFallback(MakeHost<TTurnedScan>);
    Open({.Size = {900, 1200}, .NorthWest = {60.2, 13.0}, .SouthEast = {59.8, 14.2}});
    Settle();
    TEarthLog log;
    QWidget panel;
    auto link = LoadedLink(panel);
    ASSERT_TRUE(link->IsLoaded());
    ASSERT_NEAR(View.GetMapRecord()->Rotation(), 30, 1e-9);
    for (const double viewTurn : {0.0, 30.0}) {
        SCOPED_TRACE(viewTurn);
        View.SetOrientation(CVN_OTHER_UP, viewTurn);
        try {
            link->SendMapOverlay(View);
            ADD_FAILURE() << "the overlay was sent";
        } catch (const ECorvane& error) {
            EXPECT_EQ(error.Message(), "Please orient raster maps Map Up before exporting selections to Google Earth.");
        }
    }
    EXPECT_EQ(link->Layers()->Count(), 0);
    EXPECT_TRUE(log.Take().filter(QRegularExpression("^LoadKMLData ")).isEmpty());
}

TEST(EarthLink, AnAnswerOfTheGlobeAfterItsLinkHasGoneIsDropped) {
    // The globe answers from a thread of its own: the program may close, and free the link, in between.
    TEarthLog log;
    QWidget panel;
    panel.show();
    auto link = std::make_unique<TCvnGE>();
    bool answered = false;
    link->OnLoaded = [&answered](bool) { answered = true; };
    ASSERT_TRUE(link->LoadGE(&panel));
    link.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_THAT(log.Take(), ElementsAre("LoadGE"));
}

TEST(EarthLink, AGlobeThatCannotStartIsClosed) {
    TEarthLog log;
    qputenv("CVN_EARTH_FAIL", "1");
    QWidget panel;
    std::optional<bool> answer;
    TCvnGE link;
    link.OnLoaded = [&answer](bool loaded) { answer = loaded; };
    panel.show();
    EXPECT_TRUE(link.LoadGE(&panel));
    TDialogScript script;
    script.Message("Can't connect to Google Earth.");
    EXPECT_TRUE(WaitUntil([&] { return answer.has_value(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(*answer);
    EXPECT_THAT(log.Take(), ElementsAre("LoadGE", "CloseGE"));
}
