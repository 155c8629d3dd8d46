#include "vector/streets/street_map.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>

#include "core/crypto/scramble.h"
#include "core/translate.h"
#include "core/ui/prompts.h"
#include "mapview/export/area_export.h"
#include "mapview/map_kinds.h"
#include "mapview/ui/query_info_form.h"
#include "platform/clock.h"
#include "platform/component_library.h"
#include "platform/settings.h"
#include "raster/cx4/cx4_map.h"
#include "support/dialog_script.h"
#include "support/mapview/map_view_test.h"
#include "support/test_support.h"
#include "vector/streets/softmap.h"
#include "vector/streets/street_records.h"

namespace {

using testing::HasSubstr;

constexpr TStreetFolderSkips NoSkips{false, false, false, false};
constexpr TStreetFolderSkips SkipData2{false, true, false, false};

/// A data set below HOME, with the folders named and, when given, the marker file.
QString MakeDataSet(const QString& folder, const QStringList& folders, const QString& marker = {}) {
    const QString base = HomePath(folder);
    for (const QString& name : folders) QDir().mkpath(base + '/' + name);
    if (!marker.isEmpty()) WriteHomeFile(folder + '/' + marker, "marker");
    return base;
}

const QStringList AllFolders{"Data1", "Data2", "Data3", "States"};

TEST(StreetComponents, MissingControlsAreNamed) {
    for (const auto& [component, open] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"MapPro40", [] { TCvnUSAMap().Open({}); }}, {"SMAP", [] { TCvnSAMap().Open({}); }}}) {
        if (TComponentLibrary::IsAvailable(component)) continue;
        EXPECT_THAT(open, testing::ThrowsMessage<EMissingComponent>(HasSubstr(component)));
    }
}

TEST(StreetData, TellsADataSetByItsFoldersAndMarker) {
    const QString us = MakeDataSet("USAMaps", AllFolders, "States/56.zp4");
    const QString sa = MakeDataSet("disc/SMap", {"Data1", "data3", "STATES"}, "States/72.zpx");
    MakeDataSet("other", {"Data1"});

    EXPECT_TRUE(HoldsStreetData(us, NoSkips, "States/56.zp4"));
    EXPECT_FALSE(HoldsStreetData(us, NoSkips, "States/72.zpx"));
    EXPECT_FALSE(HoldsStreetData(sa, NoSkips, "States/72.zpx"));
    EXPECT_TRUE(HoldsStreetData(sa, SkipData2, "States/72.zpx"));

    struct TCase {
        QString Chosen;
        QString SubFolder;
        TStreetFolderSkips Skips;
        std::optional<QString> Found;
    };
    const TCase cases[] = {
        {us, "USAMaps", NoSkips, us},
        {HomePath(), "USAMaps", NoSkips, us},
        {HomePath("other"), "USAMaps", NoSkips, std::nullopt},
        {HomePath("disc"), "SMap", SkipData2, sa},
        {HomePath("disc"), "SMap", NoSkips, std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(StreetDataFolderAt(c.Chosen, c.SubFolder, c.Skips), c.Found) << c.Chosen.toStdString();
    }
}

TEST(StreetDialogs, FindKeepsTryingUntilAFolderHoldsTheData) {
    const QString us = MakeDataSet("USAMaps", AllFolders);
    MakeDataSet("elsewhere", {"Data1"});
    TFindMapDataDlg dialog(nullptr);
    EXPECT_THAT(Child<QPlainTextEdit>(dialog, "FindMapDataMemo").toPlainText().toStdString(),
                HasSubstr("Click on the Find button"));
    TDialogScript user;
    const auto choose = [](const QString& folder) {
        return [folder](QDialog& picker) { static_cast<TCvnDirSelectDlg&>(picker).SetFolder(folder); };
    };
    user.Handle("FindMapDataDialog",
                [](QDialog& shown) {
                    Screenshot(shown, "find_map_data");
                    Press(shown, "FindButton");
                    Press(shown, "FindButton");
                    Press(shown, "FindButton");
                })
        .Reject("DirSelectDlg")
        .Accept("DirSelectDlg", choose(HomePath("elsewhere")))
        .Message("Data directories not found", QMessageBox::Cancel)
        .Accept("DirSelectDlg", choose(HomePath()));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(dialog.FoundFolder, us);
}

TEST(StreetDialogs, OptionsCarryTheirValuesOnlyOnOk) {
    for (const bool accept : {true, false}) {
        TCvnCMOptionsDialog dialog(nullptr);
        dialog.Options[static_cast<int>(TStreetOption::City)] = true;
        TDialogScript user;
        const auto toggle = [](QDialog& shown) {
            EXPECT_TRUE(Child<QCheckBox>(shown, "ElementCityCheckBox").isChecked());
            Child<QCheckBox>(shown, "ElementCityCheckBox").setChecked(false);
            Child<QCheckBox>(shown, "ShadeMCDCheckBox").setChecked(true);
        };
        if (accept)
            user.Accept("StreetMapOptionsDialog", toggle);
        else
            user.Reject("StreetMapOptionsDialog", toggle);
        EXPECT_EQ(dialog.Execute(), accept);
        EXPECT_EQ(dialog.Options[static_cast<int>(TStreetOption::City)], !accept);
        EXPECT_EQ(dialog.Options[static_cast<int>(TStreetOption::ShadeMcd)], accept);
    }
}

TEST(StreetDialogs, OptionsSpeakTheUsersLanguage) {
    QStringList english;
    {
        const TCvnCMOptionsDialog inEnglish(nullptr);
        for (const QCheckBox* box : inEnglish.findChildren<QCheckBox*>()) english << box->text();
    }
    SetLanguage(LanguageOfCode("DE"));
    const TCvnCMOptionsDialog dialog(nullptr);
    const auto boxes = dialog.findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), english.size());
    for (int i = 0; i < boxes.size(); ++i)
        EXPECT_NE(boxes[i]->text(), english[i]) << boxes[i]->objectName().toStdString();
    SetLanguage(Language::English);
}

bool IsRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

/// What the map draws, as the window shows it or through another projection.
QImage Draw(TMapHost& map, const TMapProjection& projection) {
    QImage picture(projection.Viewport().size().toSize(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    map.PaintMap(painter, projection);
    return picture;
}

/// Whether the landmark's red square lies at the position as the projection places it.
bool RedAt(TMapHost& map, const TMapProjection& projection, const TLatLong& position) {
    const auto point = projection.ToDevice(position);
    if (!point) return false;
    return IsRed(Draw(map, projection).pixel(point->toPoint()));
}

class StreetMaps : public testing::Test {
protected:
    void SetUp() override {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        for (const char* variable : {"STREETS_LANDMARK", "STREETS_ANSWER", "STREETS_FAIL", "STREETS_FIND"})
            qunsetenv(variable);
    }
    void TearDown() override { SetUp(); }

    template <class Kind>
    std::unique_ptr<Kind> OpenMap(const TMapSource& source = {}) {
        auto map = std::make_unique<Kind>();
        map->resize(400, 300);
        map->Open(source);
        return map;
    }
};

TEST_F(StreetMaps, UsMapOpensItsDataAndPlacesPositionsBothWays) {
    const QString data = MakeDataSet("USAMaps", AllFolders, "States/56.zp4");
    AppSettings("Map").WriteString("USStreetsPath", data);
    const TLatLong landmark{40.7484, -73.9857};
    qputenv("STREETS_LANDMARK", "40.7484 -73.9857");
    auto map = OpenMap<TCvnUSAMap>();
    EXPECT_EQ(map->DataPath(), data);
    EXPECT_EQ(map->GetCoverage().North, 73.0);
    EXPECT_EQ(map->GetCoverage().West, -170.0);

    map->ZoomToArea({40.80, -74.05}, {40.70, -73.90});
    const TMapProjection view = map->Projection();
    EXPECT_TRUE(RedAt(*map, view, landmark));
    const TLatLong back = *view.ToLatLon(*view.ToDevice(landmark));
    EXPECT_NEAR(back.Latitude, landmark.Latitude, 1e-9);
    EXPECT_NEAR(back.Longitude, landmark.Longitude, 1e-9);
    // The view keeps the control's proportions: a latitude degree is 0.85 of a longitude degree on the screen.
    const TLatLongBox box = map->GetMapBounds();
    EXPECT_NEAR((box.North - box.South) / 300 / ((box.East - box.West) / 400), TCvnChicagoMap::ScreenAspect, 1e-6);

    const TLatLong centre = map->GetCenter();
    map->PanBy({100, 0});
    EXPECT_GT(map->GetCenter().Longitude, centre.Longitude);
    map->ZoomIn();
    EXPECT_NEAR(map->GetMapBounds().East - map->GetMapBounds().West, (box.East - box.West) / 2, 1e-9);
    map->CenterOn(landmark);
    const QPointF middle = *map->Projection().ToDevice(landmark);
    EXPECT_NEAR(middle.x(), 200, 1);
    EXPECT_NEAR(middle.y(), 150, 1);
    EXPECT_TRUE(RedAt(*map, map->Projection(), landmark));
}

TEST_F(StreetMaps, UsViewIsWidenedAndKeptInsideTheCoverage) {
    AppSettings("Map").WriteString("USStreetsPath", MakeDataSet("USAMaps", AllFolders, "States/56.zp4"));
    auto map = OpenMap<TCvnUSAMap>();

    map->ZoomToArea({40.0, -100.0}, {40.0, -100.0});
    const TLatLongBox tiny = map->GetMapBounds();
    EXPECT_NEAR(tiny.North - tiny.South, 300 * 1e-6, 1e-9);
    EXPECT_NEAR((tiny.North + tiny.South) / 2, 40.0, 1e-9);

    map->ZoomToArea({80.0, -100.0}, {76.0, -96.0});
    EXPECT_NEAR(map->GetMapBounds().North, 73.0, 1e-9);
    map->ZoomToArea({30.0, -179.0}, {28.0, -175.0});
    EXPECT_NEAR(map->GetMapBounds().West, -170.0, 1e-9);

    const TLatLongBox before = map->GetMapBounds();
    map->CenterOn({-10.0, -100.0});
    EXPECT_EQ(map->GetMapBounds(), before);
    map->KeepPositionInView({0, 0}, std::nullopt);
    EXPECT_EQ(map->GetMapBounds(), before);
}

TEST_F(StreetMaps, AResizedViewKeepsItsCentreAndScale) {
    AppSettings("Map").WriteString("USStreetsPath", MakeDataSet("USAMaps", AllFolders, "States/56.zp4"));
    auto map = OpenMap<TCvnUSAMap>();
    map->ZoomToArea({40.80, -74.05}, {40.70, -73.90});
    map->show();
    const TLatLongBox before = map->GetMapBounds();
    map->resize(800, 300);
    const TLatLongBox after = map->GetMapBounds();
    EXPECT_NEAR(after.East - after.West, 2 * (before.East - before.West), 1e-9);
    EXPECT_NEAR(after.North - after.South, before.North - before.South, 1e-9);
    EXPECT_NEAR(after.East + after.West, before.East + before.West, 1e-9);
}

TEST_F(StreetMaps, SouthAfricaOffersOnlyItsOwnSwitches) {
    AppSettings("Map").WriteString("SAStreetsPath", MakeDataSet("SMap", {"Data1", "Data3", "States"}, "States/72.zpx"));
    auto map = OpenMap<TCvnSAMap>();
    TDialogScript user;
    user.Accept("StreetMapOptionsDialog", [](QDialog& shown) {
        Screenshot(shown, "street_map_options");
        EXPECT_FALSE(Child<QCheckBox>(shown, "ElementAirCheckBox").isEnabled());
        EXPECT_FALSE(Child<QCheckBox>(shown, "ShadeStateCheckBox").isChecked());
        EXPECT_TRUE(Child<QCheckBox>(shown, "ElementHydroCheckBox").isChecked());
        Child<QCheckBox>(shown, "ElementHydroCheckBox").setChecked(false);
    });
    map->ShowMapSettings();
    EXPECT_FALSE(map->Options()[static_cast<int>(TStreetOption::Hydro)]);
    EXPECT_FALSE(map->Options()[static_cast<int>(TStreetOption::Air)]);
}

TEST_F(StreetMaps, AStoredExtentThatIsNoDoubleIsRefused) {
    AppSettings("Map").WriteString("USStreetsPath", MakeDataSet("USAMaps", AllFolders, "States/56.zp4"));
    AppSettings("USAStreets").WriteString("North", "4044");
    EXPECT_THROW(OpenMap<TCvnUSAMap>(), ECorvane);
}

TEST_F(StreetMaps, FindingAPlaceKeepsTheSpans) {
    AppSettings("Map").WriteString("USStreetsPath", MakeDataSet("USAMaps", AllFolders, "States/56.zp4"));
    auto map = OpenMap<TCvnUSAMap>();
    map->ZoomToArea({40.80, -74.05}, {40.70, -73.90});
    const TLatLongBox before = map->GetMapBounds();
    qputenv("STREETS_FIND", "34.05 -118.25");
    map->ShowStreetLookup();
    const TLatLongBox after = map->GetMapBounds();
    EXPECT_NEAR(map->GetCenter().Latitude, 34.05, 1e-6);
    EXPECT_NEAR(map->GetCenter().Longitude, -118.25, 1e-6);
    EXPECT_NEAR(after.East - after.West, before.East - before.West, 1e-9);
}

TEST_F(StreetMaps, QueryShowsTheNameAndADetailThatIsKnown) {
    AppSettings("Map").WriteString("USStreetsPath", MakeDataSet("USAMaps", AllFolders, "States/56.zp4"));
    qputenv("STREETS_LANDMARK", "40.0 -100.0");
    auto map = OpenMap<TCvnUSAMap>();
    const std::pair<const char*, QString> cases[] = {
        {"Main Street\tRoad\tN/A\tmore", "Main Street"},
        {"Main Street\tRoad\tZip 10001", "Main Street\r\nZip 10001"},
        {"Main Street", ""},
        {"\tRoad\tZip", ""},
    };
    for (const auto& [answer, shown] : cases) {
        qputenv("STREETS_ANSWER", answer);
        EXPECT_EQ(map->QueryText({40.0, -100.0}), shown) << answer;
    }
    EXPECT_EQ(map->QueryText({41.0, -100.0}), "");
}

TEST_F(StreetMaps, MissingDataIsAskedForOnceAndTheMapStillOpens) {
    MakeDataSet("moved/USAMaps", AllFolders, "States/56.zp4");
    AppSettings("Map").WriteString("USStreetsPath", HomePath("gone"));
    TDialogScript user;
    user.Reject("FindMapDataDialog");
    auto map = OpenMap<TCvnUSAMap>();
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(map->DataPath(), "");

    TDialogScript again;
    again.Handle("FindMapDataDialog", [](QDialog& shown) { Press(shown, "FindButton"); })
        .Accept("DirSelectDlg",
                [](QDialog& picker) { static_cast<TCvnDirSelectDlg&>(picker).SetFolder(HomePath("moved")); });
    map = OpenMap<TCvnUSAMap>();
    EXPECT_EQ(map->DataPath(), HomePath("moved/USAMaps"));
    map.reset();
    EXPECT_EQ(AppSettings("Map").ReadString("USStreetsPath"), HomePath("moved/USAMaps"));
}

TEST_F(StreetMaps, OptionsReachTheControlAndLastToTheNextMap) {
    AppSettings("Map").WriteString("USStreetsPath", MakeDataSet("USAMaps", AllFolders, "States/56.zp4"));
    auto map = OpenMap<TCvnUSAMap>();
    EXPECT_FALSE(map->Options()[static_cast<int>(TStreetOption::AutoQuery)]);
    EXPECT_TRUE(map->Options()[static_cast<int>(TStreetOption::City)]);
    TDialogScript user;
    user.Accept("StreetMapOptionsDialog", [](QDialog& shown) {
        Child<QCheckBox>(shown, "ElementCityCheckBox").setChecked(false);
        Child<QCheckBox>(shown, "AutoQueryCheckBox").setChecked(true);
    });
    map->ShowMapSettings();
    map->ZoomToArea({40.02, -100.02}, {39.98, -99.98});
    const TLatLongBox view = map->GetMapBounds();
    map.reset();
    EXPECT_FALSE(AppSettings("USAStreets").ReadBool("LoadCity", true));

    map = OpenMap<TCvnUSAMap>();
    EXPECT_FALSE(map->Options()[static_cast<int>(TStreetOption::City)]);
    EXPECT_TRUE(map->Options()[static_cast<int>(TStreetOption::AutoQuery)]);
    EXPECT_NEAR(map->GetMapBounds().North, view.North, 1e-9);
    EXPECT_NEAR(map->GetMapBounds().West, view.West, 1e-9);
    // No streets are drawn without the city layer.
    const QImage picture = Draw(*map, map->Projection());
    EXPECT_EQ(picture.pixel(0, 0), picture.pixel(200, 150));
}

TEST_F(StreetMaps, SouthAfricaConvertsThroughItsDatumOnScreenAndOnPaper) {
    AppSettings("Map").WriteString("SAStreetsPath", MakeDataSet("SMap", {"Data1", "Data3", "States"}, "States/72.zpx"));
    TDatum cape = TDatum::ThreeParameter("Cape", -112.145, -0.54750714e-4, {-136, -108, -292});
    AppSettings("SouthAfrica").WriteString("Datum", HexEncodeScrambled(cape.SaveToString(), ScrambleKind::ReverseBits));
    const TLatLong position{-33.9249, 18.4241};
    const TLatLong local = cape.FromWGS84(position);
    ASSERT_GT(std::abs(local.Longitude - position.Longitude) * 111000 * std::cos(0.6), 50);
    qputenv("STREETS_LANDMARK",
            QByteArray::number(local.Latitude, 'f', 9) + ' ' + QByteArray::number(local.Longitude, 'f', 9));
    auto map = OpenMap<TCvnSAMap>();
    EXPECT_TRUE(map->Options()[static_cast<int>(TStreetOption::AutoQuery)]);
    map->ZoomToArea({-33.90, 18.40}, {-33.95, 18.45});
    const TMapProjection view = map->Projection();
    EXPECT_TRUE(RedAt(*map, view, position));
    const TLatLong back = *view.ToLatLon(*view.ToDevice(position));
    EXPECT_NEAR(back.Latitude, position.Latitude, 1e-6);
    EXPECT_NEAR(back.Longitude, position.Longitude, 1e-6);

    // A page twice the window's size over the middle of the view, as printing and export draw it.
    const TMapProjection page = view.Fitted(QRectF(100, 75, 200, 150), QRectF(0, 0, 800, 600));
    EXPECT_TRUE(RedAt(*map, page, position));
    EXPECT_TRUE(RedAt(*map, view, position));

    EXPECT_EQ(map->QueryText(position), "Main Street");
    map.reset();
    TDatum stored;
    stored.LoadFromString(
        HexDecodeScrambled(AppSettings("SouthAfrica").ReadString("Datum"), ScrambleKind::ReverseBits));
    EXPECT_EQ(stored.GetName(), "Cape");
}

TEST_F(StreetMaps, LibraryRecordNamesTheDataSetAndItsCoverage) {
    const QString data = MakeDataSet("SMap", {"Data1", "Data3", "States"}, "States/72.zpx");
    WriteHomeFile("SMap/Data1/72.zpx", "not a marker");
    EXPECT_FALSE(LoadStreetMapRecord(HomePath("SMap/Data1/72.zpx"), TCvnSAMap::Description));
    EXPECT_FALSE(LoadStreetMapRecord(data + "/States/72.zpx", TCvnUSAMap::Description));
    const auto record = LoadStreetMapRecord(data + "/States/72.zpx", TCvnSAMap::Description);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->FileName, data + "/States/72.zpx");
    EXPECT_EQ(record->Name, "SA Streets (" + QDir(data).dirName() + ")");
    ASSERT_TRUE(record->Bounds);
    EXPECT_LT(record->Bounds->North, -20);
    EXPECT_GT(record->Bounds->East, 30);

    auto map = OpenMap<TCvnSAMap>({.Path = record->FileName});
    EXPECT_EQ(map->DataPath(), data);
    EXPECT_EQ(map->GetMapName(), "SA Streets");
    const TCvnMapInfo reopened = MakeStreetMapRecord(*map);
    EXPECT_EQ(reopened.FileName, record->FileName);
    EXPECT_EQ(reopened.Name, "SA Streets");
    // The library offers the set just where the open map holds the position.
    ASSERT_TRUE(reopened.Bounds);
    EXPECT_EQ(record->Bounds->North, reopened.Bounds->North);
    EXPECT_EQ(record->Bounds->South, reopened.Bounds->South);
    EXPECT_EQ(record->Bounds, reopened.Bounds);

    // A set in a datum of the user's choice gives its coverage in WGS84.
    const TDatum cape = TDatum::ThreeParameter("Cape", -112.145, -0.54750714e-4, {-136, -108, -292});
    AppSettings("SouthAfrica").WriteString("Datum", HexEncodeScrambled(cape.SaveToString(), ScrambleKind::ReverseBits));
    const auto inCape = LoadStreetMapRecord(data + "/States/72.zpx", TCvnSAMap::Description);
    ASSERT_TRUE(inCape && inCape->Bounds);
    const TLatLong northWest = cape.ToWGS84({record->Bounds->North, record->Bounds->West});
    EXPECT_NEAR(inCape->Bounds->North, northWest.Latitude, 1e-9);
    EXPECT_NEAR(inCape->Bounds->West, northWest.Longitude, 1e-9);
    EXPECT_GT(std::abs(inCape->Bounds->West - record->Bounds->West), 1e-4);
}

class StreetMapsInView : public MapViewTest {
protected:
    StreetMapsInView() {
        Kinds.AddPseudoPath(TCvnUSAMap::PseudoPath, MakeHost<TCvnUSAMap>);
        Kinds.AddPseudoPath(TCvnSAMap::PseudoPath, MakeHost<TCvnSAMap>);
        Kinds.AddPseudoPath(TSoftMap::PseudoPath, MakeHost<TSoftMap>);
        AppSettings("Map").WriteString("USStreetsPath", MakeDataSet("USAMaps", AllFolders, "States/56.zp4"));
        AppSettings("Map").WriteString("SAStreetsPath",
                                       MakeDataSet("SMap", {"Data1", "Data3", "States"}, "States/72.zpx"));
    }
    ~StreetMapsInView() override {
        qunsetenv("STREETS_FAIL");
        qunsetenv("SOFTMAP_NO_MAP");
    }
};

TEST_F(StreetMapsInView, AKindThatCannotOpenLeavesTheOpenMap) {
    if (!TComponentLibrary::IsAvailable("MapPro40")) {
        EXPECT_THAT([&] { View.OpenFile(TCvnUSAMap::PseudoPath); },
                    testing::ThrowsMessage<EMissingComponent>(HasSubstr("MapPro40")));
        EXPECT_TRUE(View.HostAs<TTestMap>());
    }
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    qputenv("STREETS_FAIL", "StreetCreate");
    EXPECT_THROW(View.OpenFile(TCvnUSAMap::PseudoPath), EStreetMap);
    EXPECT_TRUE(View.HostAs<TTestMap>());
    qunsetenv("STREETS_FAIL");

    View.OpenFile(TCvnUSAMap::PseudoPath);
    ASSERT_TRUE(View.HostAs<TCvnUSAMap>());
    qputenv("SOFTMAP_NO_MAP", "1");
    EXPECT_THROW(View.OpenFile(TSoftMap::PseudoPath), ESoftMap);
    EXPECT_TRUE(View.HostAs<TCvnUSAMap>());
}

TEST_F(StreetMapsInView, ARestingPointerOnAStreetShowsWhatLiesThere) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    AppSettings("USAStreets").WriteBool("AutoQuery", true);
    qputenv("STREETS_LANDMARK", "40.0 -100.0");
    View.OpenFile(TCvnUSAMap::PseudoPath);
    TManualClock clock;
    const auto restAt = [&](const TLatLong& position) {
        MoveMouse(View, {1, 1});
        MoveMouse(View, PointOf(position).toPoint());
        clock.Advance(std::chrono::seconds(2));
        auto* popup = View.Host().findChild<TCvnQueryInfoForm*>();
        return popup && popup->isVisible() ? popup->text() : QString();
    };
    View.Host().ZoomToArea({40.5, -101.0}, {39.5, -99.0});
    EXPECT_EQ(restAt({40.0, -100.0}), "");
    View.Host().ZoomToArea({40.01, -100.01}, {39.99, -99.99});
    EXPECT_EQ(restAt({40.0, -100.0}), "Main Street");
    MoveMouse(View, {1, 1});
    EXPECT_FALSE(View.Host().findChild<TCvnQueryInfoForm*>()->isVisible());
    qunsetenv("STREETS_LANDMARK");
}

TEST_F(StreetMapsInView, EachKindExportsItsArea) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    for (const char* kind : {TCvnUSAMap::PseudoPath, TCvnSAMap::PseudoPath, TSoftMap::PseudoPath}) {
        View.OpenFile(kind);
        View.Host().ZoomIn();
        const QString path = HomePath(QString(kind).chopped(1) + ".cpb");
        ExportVectorArea(View, path);
        EXPECT_GT(QFileInfo(path).size(), 1000) << kind;
    }
}

TEST_F(StreetMapsInView, ASouthAfricanExportPlacesItsStreetsOnWgs84) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    const TDatum cape = TDatum::ThreeParameter("Cape", -112.145, -0.54750714e-4, {-136, -108, -292});
    AppSettings("SouthAfrica").WriteString("Datum", HexEncodeScrambled(cape.SaveToString(), ScrambleKind::ReverseBits));
    const TLatLong position{-33.9249, 18.4241};
    const TLatLong local = cape.FromWGS84(position);
    qputenv("STREETS_LANDMARK",
            QByteArray::number(local.Latitude, 'f', 9) + ' ' + QByteArray::number(local.Longitude, 'f', 9));
    View.OpenFile(TCvnSAMap::PseudoPath);
    View.Host().ZoomToArea({-33.915, 18.41}, {-33.935, 18.44});
    View.SetSelection({-33.92, 18.415}, {-33.93, 18.435});
    const QString path = HomePath("cape.cx4");
    ExportVectorArea(View, path);
    qunsetenv("STREETS_LANDMARK");

    const TCx4Map map(path);
    const TDoublePoint pixel = map.LatLonToPixel(position);
    const QSize tileSize = map.TileExtent();
    const QImage tile = map.GetTile(int(pixel.X) / tileSize.width(), int(pixel.Y) / tileSize.height());
    EXPECT_TRUE(IsRed(tile.pixel(int(pixel.X) % tileSize.width(), int(pixel.Y) % tileSize.height())));
}

}  // namespace
