/*
 * Tests the list of open databases with its searches, the map layer that draws it, and the details
 * window for one place. Files are opened through TPoiLookup, which loads them in the background,
 * so the helpers wait for the loads before a test goes on. A search fills the results, a filter
 * narrows them to the shown ones, and TPoiLayer paints whole databases or those shown results,
 * depending on each database's plot mode. Each painted view also leaves a list of the places on
 * it, which answers what is near the mouse; its pointers lead into the lookup's data, so it has to
 * be emptied when that data is freed.
 */
#include "places/poi_lookup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "core/geo/great_circle.h"
#include "places/poi_layer.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "support/places/poi_loads.h"
#include "support/places/poi_writer.h"
#include "support/scoped_locale.h"
#include "support/test_support.h"

namespace {

/// Degrees to pixels: 1000 pixels a degree from the top-left corner.
TMapProjection View(const TLatLong& topLeft, QSize size = {400, 300}) {
    // Moves the corner to the origin, then scales, with latitude turned over because pixels count
    // downwards. From 51.3 N 1.0 E a place at 51.2 N 1.05 E lands on (50, 100). The default size
    // therefore spans 0.4 degrees by 0.3.
    const QTransform toDevice =
        QTransform::fromTranslate(-topLeft.Longitude, -topLeft.Latitude) * QTransform::fromScale(1000, -1000);
    return TMapProjection(GeographicPlane(), toDevice, QRectF(QPointF(), size));
}

QImage Square(QRgb color) {
    QImage icon(5, 5, QImage::Format_ARGB32);
    icon.fill(color);
    // The colour of the bottom-left pixel is the one drawn as transparent. Were it the same as the
    // rest, the whole symbol would vanish.
    icon.setPixel(0, 4, qRgb(255, 255, 255));
    return icon;
}

TTestPoiDatabase Marked(const QString& title, QRgb color, std::vector<TTestPoi> pois) {
    TTestPoiDatabase database;
    database.Title = title;
    database.Categories = {QStringList{"Any"}, QStringList{"Any"}, QStringList{"Any"}};
    database.Groups[0].Icon = Square(color);
    database.Pois = std::move(pois);
    // Replaces whatever categories the caller gave, so a test that needs its own has to assign the
    // places afterwards.
    for (TTestPoi& poi : database.Pois) poi.Categories = {0, 0, 0};
    return database;
}

void Open(TPoiLookup& lookup, const TTestPoiDatabase& database, const QString& name) {
    lookup.OpenPoiFile(SaveTestPoiDatabase(database, name));
    // Until the load is done the database is not in the list, and its index cannot be used.
    WaitForPoiLoads(lookup);
}

/// The places that the last frame listed for the mouse, the nearest to the top left corner first.
QStringList Listed(TPoiLayer& layer) {
    QStringList names;
    // The radius reaches far beyond the 400 by 300 view, whose diagonal is 500 pixels, so
    // everything listed is returned.
    for (const TCvnPOI* poi : layer.PoisNear({0, 0}, 10000)) names.append(poi->Name);
    return names;
}

QImage Frame(TPoiLayer& layer, const TMapProjection& projection) {
    QImage image(projection.Viewport().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency lets the tests take an alpha of 0 to mean that nothing was
    // drawn there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    layer.Paint(painter, projection);
    return image;
}

// Follows the list through loading, replacing, failing and removing, and notes each signal in one
// list so that their order is checked as well.
TEST(PoiLookup, LoadsInTheBackgroundInTheOrderOpened) {
    TPoiLookup lookup;
    const QString a = SaveTestPoiDatabase(Marked("Alpha", qRgb(255, 0, 0), {}), "a.cpi");
    const QString b = SaveTestPoiDatabase(Marked("Beta", qRgb(255, 0, 0), {}), "b.cpi");
    const QString c = SaveTestPoiDatabase(Marked("Gamma", qRgb(255, 0, 0), {}), "c.cpi");
    QStringList loaded;
    QObject::connect(&lookup, &TPoiLookup::Loaded, [&](const QString& title) { loaded.append(title); });
    lookup.OpenPoiFile(a);
    lookup.OpenPoiFile(b);
    lookup.OpenPoiFile(c);
    // A file that does not exist has no title to read and does not appear among the pending ones.
    lookup.OpenPoiFile(QFile::encodeName("/nonexistent.cpi"));
    // The titles are known at once, before any of the files has been loaded.
    EXPECT_EQ(lookup.PendingTitles(), (QStringList{"Alpha", "Beta", "Gamma"}));
    WaitForPoiLoads(lookup);
    EXPECT_EQ(loaded, (QStringList{"Alpha", "Beta", "Gamma"}));
    ASSERT_EQ(lookup.DatabaseCount(), 3);
    EXPECT_EQ(lookup.CurrentIndex(), 0);

    // The same title replaces the listed one, and a copy of the current one is current.
    QObject::connect(&lookup, &TPoiLookup::CurrentDatabaseChanged, [&] { loaded.append("current changed"); });
    const auto current = [&lookup] { return lookup.GetDatabase(lookup.CurrentIndex())->Title(); };
    lookup.OpenPoiFile(a);
    WaitForPoiLoads(lookup);
    EXPECT_EQ(lookup.DatabaseCount(), 3);
    // The new copy goes to the end and the old one is dropped, which turns Alpha, Beta, Gamma into
    // Beta, Gamma, Alpha. The current index has to follow from 0 to 2.
    EXPECT_EQ(lookup.GetDatabase(2)->Title(), "Alpha");
    EXPECT_EQ(current(), "Alpha");

    // A copy whose title reads but whose body does not (one byte more than its header says) replaces nothing.
    const QString damaged = SaveTestPoiDatabase(Marked("Alpha", qRgb(255, 0, 0), {}), "damaged.cpi");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x", 1);
    file.close();
    QStringList failed;
    QObject::connect(&lookup, &TPoiLookup::LoadFailed, [&](const QString& message, bool remembered) {
        failed << message + (remembered ? " (remembered)" : "");
    });
    lookup.OpenPoiFile(damaged);
    WaitForPoiLoads(lookup);
    ASSERT_EQ(lookup.DatabaseCount(), 3);
    // The listed copy may only be dropped once its successor has loaded, so the entry still
    // belongs to the first file.
    EXPECT_EQ(lookup.GetDatabase(2)->FileName(), a);
    ASSERT_EQ(failed.size(), 1) << "the user hears why";
    EXPECT_TRUE(failed[0].startsWith(QDir::toNativeSeparators(damaged) + ": ")) << failed[0].toStdString();
    // The flag is false for a file that came in through OpenPoiFile.
    EXPECT_FALSE(failed[0].endsWith("(remembered)"));

    // Replacing or removing a database listed before or after the current one leaves the current one so.
    lookup.SetCurrentIndex(1);
    lookup.OpenPoiFile(b);
    WaitForPoiLoads(lookup);
    ASSERT_EQ(current(), "Gamma");
    lookup.OpenPoiFile(a);
    WaitForPoiLoads(lookup);
    EXPECT_EQ(current(), "Gamma");
    lookup.SetCurrentIndex(2);
    // Removing Gamma shifts Alpha from index 2 to 1, so the stored index has to go down with it.
    lookup.RemoveDatabase(0);
    EXPECT_EQ(current(), "Alpha");
    // The change is signalled when another database object becomes current: once for the new copy
    // of Alpha and once for each SetCurrentIndex. Shifts of the index alone, as by the removal,
    // stay silent.
    EXPECT_EQ(loaded, (QStringList{"Alpha", "Beta", "Gamma", "current changed", "Alpha", "current changed", "Beta",
                                   "Alpha", "current changed"}));
}

TEST(PoiLookup, ListsDatabasesAndFilesStillLoadingForTheMenu) {
    TPoiLookup lookup;
    const auto captions = [&lookup] {
        QStringList lines;
        for (const TPoiMenuEntry& entry : lookup.MenuEntries()) {
            // An entry for a file still loading has a negative database number, which marks it as
            // not yet selectable.
            lines.append(entry.Caption + (entry.Database >= 0 ? QString(" #%1").arg(entry.Database) : QString()));
        }
        return lines;
    };
    lookup.OpenPoiFile(SaveTestPoiDatabase(Marked("Alpha", qRgb(255, 0, 0), {}), "a.cpi"));
    WaitForPoiLoads(lookup);
    lookup.OpenPoiFile(SaveTestPoiDatabase(Marked("Beta", qRgb(255, 0, 0), {}), "b.cpi"));
    EXPECT_EQ(captions(), (QStringList{"Alpha #0", "Beta (Loading ... Please Wait)"}));
    WaitForPoiLoads(lookup);
    EXPECT_EQ(captions(), (QStringList{"Alpha #0", "Beta #1"}));

    lookup.SetPlotMode(0, TPoiPlotMode::Selected);
    // Toggling turns any plotting off, so Selected goes to None and not to All; from None it goes
    // to All.
    lookup.TogglePlotted(0);
    lookup.TogglePlotted(1);
    EXPECT_EQ(lookup.PlotMode(0), TPoiPlotMode::None);
    EXPECT_EQ(lookup.PlotMode(1), TPoiPlotMode::All);
}

// Three lookups stand for three runs of the program. The second saves while its files are still
// loading, so it has to write back the modes it restored, not the defaults of databases it does
// not yet have.
TEST(PoiLookup, RemembersFilesStillLoadingWithTheirPlotModes) {
    const QString a = SaveTestPoiDatabase(Marked("Alpha", qRgb(255, 0, 0), {}), "a.cpi");
    const QString b = SaveTestPoiDatabase(Marked("Beta", qRgb(255, 0, 0), {}), "b.cpi");
    {
        TPoiLookup lookup;
        lookup.OpenPoiFile(a);
        lookup.OpenPoiFile(b);
        WaitForPoiLoads(lookup);
        lookup.SetPlotMode(1, TPoiPlotMode::All);
        lookup.Save();
    }
    {
        TPoiLookup lookup;
        lookup.Restore();
        // Leaving before either has loaded.
        lookup.Save();
    }
    TPoiLookup lookup;
    lookup.Restore();
    WaitForPoiLoads(lookup);
    ASSERT_EQ(lookup.DatabaseCount(), 2);
    // The order after restoring is left open, so each mode is looked up by title.
    EXPECT_EQ(lookup.PlotMode(lookup.GetDatabase(0)->Title() == "Beta" ? 0 : 1), TPoiPlotMode::All);
    EXPECT_EQ(lookup.PlotMode(lookup.GetDatabase(0)->Title() == "Beta" ? 1 : 0), TPoiPlotMode::None);
}

TEST(PoiLookup, SortsByDistanceAsAScanDoes) {
    TTestPoiDatabase written = RandomPoiDatabase(500, 51, -1, 50, 1, 5);
    TPoiLookup lookup;
    Open(lookup, written, "random.cpi");
    const TLatLong here{50.5, 0.2};
    lookup.SetReference(here);
    lookup.SetSortMode(TPoiSortMode::DistanceUp);
    lookup.SearchCategories({""}, {""}, {""});
    ASSERT_EQ(lookup.ShownCount(), 500);
    // Pairs sort by distance first and then by name, as the lookup does. The loop below compares
    // every 37th row, which is enough to notice a wrong order.
    std::vector<std::pair<double, QString>> expected;
    for (const TTestPoi& poi : written.Pois)
        expected.emplace_back(SolveGeodesic(here, poi.Location).Distance, poi.Name);
    std::sort(expected.begin(), expected.end());
    for (int row = 0; row < 500; row += 37) {
        EXPECT_EQ(lookup.Shown(row).Name, expected[row].second) << row;
        EXPECT_NEAR(lookup.Shown(row).Distance, expected[row].first, 0.01);
    }
    // Toggling the key already in use turns its direction round, so the farthest place comes
    // first. Toggling the other key switches to it in ascending order.
    lookup.ToggleSort(true);
    EXPECT_EQ(lookup.Shown(0).Name, expected.back().second);
    lookup.ToggleSort(false);
    EXPECT_EQ(lookup.SortMode(), TPoiSortMode::NameUp);
    EXPECT_TRUE(std::is_sorted(lookup.ShownResults().begin(), lookup.ShownResults().end(),
                               [](auto* a, auto* b) { return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0; }));
}

TEST(PoiLookup, SortsNamesAsTheLanguageDoesIgnoringCase) {
    TTestPoiDatabase written = Marked("Coves", qRgb(0, 0, 255),
                                      {{"Zennor Head", {50.2, -5.6}},
                                       {"\u00e9tretat Arch", {49.7, 0.2}},
                                       {"eastbourne Pier", {50.8, 0.3}},
                                       {"\u00c5lesund Quay", {62.5, 6.2}},
                                       {"Abbot's Cove", {50.1, -5.1}}});
    // The names are compared by the rules of the default locale, so it has to be set before the
    // search sorts them and stay set until the last toggle.
    const TScopedLocale british(QLocale(QLocale::English, QLocale::UnitedKingdom));
    TPoiLookup lookup;
    Open(lookup, written, "coves.cpi");
    lookup.SearchCategories({""}, {""}, {""});
    const auto shown = [&lookup] {
        QStringList names;
        for (const TCvnPOI* poi : lookup.ShownResults()) names.append(poi->Name);
        return names;
    };
    // Accented letters stand beside their plain ones, not after Z.
    const QStringList ascending{"Abbot's Cove", "\u00c5lesund Quay", "eastbourne Pier", "\u00e9tretat Arch",
                                "Zennor Head"};
    EXPECT_EQ(shown(), ascending);
    // Names ascending is the mode a new lookup starts with, so this turns the direction round.
    lookup.ToggleSort(false);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(shown(), descending);
}

TEST(PoiLookup, BreaksTiesByTheOtherKeyInTheSameDirection) {
    // Two of a name at different distances, and two names at one place.
    const TTestPoiDatabase written =
        Marked("Ties", qRgb(0, 0, 255),
               {{"Quay", {50.2, 0}}, {"Buoy", {50.3, 0}}, {"Quay", {50.1, 0}}, {"Anchorage", {50.3, 0}}});
    const TScopedLocale british(QLocale(QLocale::English, QLocale::UnitedKingdom));
    TPoiLookup lookup;
    Open(lookup, written, "ties.cpi");
    // A tenth of a degree of latitude is about 11.1 km, which makes the rounded distances 11, 22
    // and 33.
    lookup.SetReference({50, 0});
    lookup.SearchCategories({""}, {""}, {""});
    const struct {
        TPoiSortMode Mode;
        QStringList Expected;
    } cases[] = {
        {TPoiSortMode::NameUp, {"Anchorage 33", "Buoy 33", "Quay 11", "Quay 22"}},
        {TPoiSortMode::NameDown, {"Quay 22", "Quay 11", "Buoy 33", "Anchorage 33"}},
        {TPoiSortMode::DistanceUp, {"Quay 11", "Quay 22", "Anchorage 33", "Buoy 33"}},
        {TPoiSortMode::DistanceDown, {"Buoy 33", "Anchorage 33", "Quay 22", "Quay 11"}},
    };
    // Each descending order is the exact reverse of the ascending one, ties included. A sort that
    // kept the second key ascending would give "Quay 11" before "Quay 22" in the second case.
    for (const auto& [mode, expected] : cases) {
        lookup.SetSortMode(mode);
        QStringList shown;
        for (const TCvnPOI* poi : lookup.ShownResults())
            shown.append(poi->Name + ' ' + QString::number(qRound(poi->Distance / 1000)));
        EXPECT_EQ(shown, expected) << int(mode);
    }
}

// The clock is moved by hand, so the pause between two sorts is tested without waiting.
TEST(PoiLookup, SortsAgainAsThePositionMovesAtMostEveryFiveSeconds) {
    TManualClock clock;
    TTestPoiDatabase written = RandomPoiDatabase(50, 51, -1, 50, 1, 9);
    // These two are put on opposite corners of the area, so that each is the nearest place when
    // the reference stands on its corner.
    written.Pois[0].Location = {50, -1};
    written.Pois[1].Location = {51, 1};
    TPoiLookup lookup;
    Open(lookup, written, "random.cpi");
    lookup.SetSortMode(TPoiSortMode::DistanceUp);
    lookup.SetReference({50, -1});
    lookup.SearchCategories({""}, {""}, {""});
    const QString nearSouthWest = written.Pois[0].Name;
    EXPECT_EQ(lookup.Shown(0).Name, nearSouthWest);
    clock.Advance(std::chrono::seconds(2));
    lookup.SetReference({51, 1});
    // Two seconds after the last sort the list stays as it was, although the reference has moved
    // to the other corner.
    EXPECT_EQ(lookup.Shown(0).Name, nearSouthWest);
    clock.Advance(std::chrono::seconds(4));
    // Six seconds have now passed since the sort, so giving the same position again reorders the
    // list.
    lookup.SetReference({51, 1});
    EXPECT_EQ(lookup.Shown(0).Name, written.Pois[1].Name);
}

TEST(PoiLookup, NarrowsResultsAndSkipsThoseWithoutAValue) {
    TTestPoiDatabase written;
    written.Categories = {QStringList{"Marina"}, QStringList{"Kent", "Sussex"}, QStringList{"Deal"}};
    written.Pois = {{"Deal Marina", {51, 1}, {0, 0, 0}},
                    {"Rye Marina", {51, 0.7}, {0, 1, -1}},
                    {"Unknown Marina", {51, 0.8}, {0, -1, -1}},
                    {"Dover Marina", {51.1, 1.3}, {0, 0, -1}}};
    TPoiLookup lookup;
    Open(lookup, written, "marinas.cpi");
    lookup.SearchNames("marina");
    // A name search matches only the start of a name, and none of these begins with "marina".
    EXPECT_EQ(lookup.ResultCount(), 0);
    lookup.SearchNames("Dea");
    EXPECT_EQ(lookup.ResultCount(), 1);
    lookup.SearchCategories({""}, {""}, {""});
    ASSERT_EQ(lookup.ResultCount(), 4);
    // Here an empty list leaves its field unrestricted, the opposite of FindPois, where it matches
    // nothing. "Unknown Marina" has no region and drops out as soon as that field is restricted.
    lookup.FilterByCategories({QStringList{}, QStringList{"Kent"}, QStringList{}});
    QStringList shown;
    for (const TCvnPOI* poi : lookup.ShownResults()) shown.append(poi->Name);
    EXPECT_EQ(shown, (QStringList{"Deal Marina", "Dover Marina"}));
    // A filter starts again from all the results and not from what the last one left: Rye is in
    // Sussex, which the Kent filter had just hidden.
    lookup.FilterByName(TPoiNameFilter::Start, "ry");
    ASSERT_EQ(lookup.ShownCount(), 1);
    EXPECT_EQ(lookup.Shown(0).Name, "Rye Marina");
    // The text may stand anywhere in the name. Only "Rye Marina" has an e before the space and the
    // M.
    lookup.FilterByName(TPoiNameFilter::Any, "E M");
    EXPECT_EQ(lookup.ShownCount(), 1);
    // The whole name has to match, so the first word of "Dover Marina" is not enough.
    lookup.FilterByName(TPoiNameFilter::Whole, "dover");
    EXPECT_EQ(lookup.ShownCount(), 0);
}

TEST(PoiLayer, DrawsOneSymbolACellAndListsEveryPlace) {
    TPoiLookup lookup;
    // At 1000 pixels a degree from 51.3 N 1.0 E: (50, 100), (60, 100) share a cell; (0.3, 10) is at the left edge and
    // (400.3, 10) just past the right one.
    Open(lookup,
         Marked("Red", qRgb(255, 0, 0),
                {{"", {51.2, 1.05}}, {"", {51.2, 1.06}}, {"", {51.29, 1.0003}}, {"", {51.29, 1.4003}}}),
         "red.cpi");
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    TPoiLayer layer(lookup);
    const TMapProjection projection = View({51.3, 1.0});
    const QImage image = Frame(layer, projection);
    // Two places share a cell and only one symbol is drawn for them, but both are listed, so the
    // mouse finds the hidden one too. With the place at the left edge that makes three; the one
    // past the right edge is left out.
    EXPECT_EQ(Listed(layer).size(), 3);
    EXPECT_EQ(image.pixel(50, 100), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(60, 100)), 0);
    // The symbol is centred on its place and covers two pixels to each side, so half of this one
    // is cut off by the edge.
    EXPECT_EQ(image.pixel(1, 10), qRgb(255, 0, 0));
    EXPECT_EQ(layer.PoisNear({55, 100}).size(), 2u);

    // The same view draws the kept picture, which shows what the moving view drew; a view one pixel over draws anew.
    EXPECT_EQ(Frame(layer, projection), image);
    EXPECT_EQ(Frame(layer, projection), image);
    EXPECT_EQ(layer.PoisNear({50, 100}, 0).size(), 1u);
    Frame(layer, View({51.3, 0.999}));
    // The view has moved 0.001 degrees west, which puts the first place at x = 51. The two checks
    // with radius 0 show that the list was made anew and not carried over.
    EXPECT_EQ(Listed(layer).size(), 3);
    EXPECT_EQ(layer.PoisNear({50, 100}, 0).size(), 0u);
    EXPECT_EQ(layer.PoisNear({51, 100}, 0).size(), 1u);

    // A search frees results that the list may point at.
    lookup.SearchCategories({""}, {""}, {""});
    // The list has to be emptied by the search itself, before any new frame is painted.
    EXPECT_TRUE(Listed(layer).isEmpty());
    lookup.SetPlotMode(0, TPoiPlotMode::None);
    Frame(layer, projection);
    EXPECT_TRUE(Listed(layer).isEmpty());
}

TEST(ScreenPoiList, SortsByDistanceFromAPointAndRefusesAnIndexOutside) {
    TCvnPOI near, far;
    TCvnScreenPoiList list;
    // The farther place is added first, so the sort has something to do. The squared distances are
    // 9 + 16 = 25 and 900 + 1600 = 2500; no square root is taken.
    list.Add(&far, 30, 40);
    list.Add(&near, 3, 4);
    list.SortByDistance(0, 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0).Poi, &near);
    EXPECT_EQ(list.GetItem(0).SquaredDistance, 25);
    EXPECT_EQ(list.GetItem(1).SquaredDistance, 2500);
    EXPECT_THROW(list.GetItem(2), ECvnPOIScreenList);
    EXPECT_THROW(list.GetItem(-1), ECvnPOIScreenList);
}

// The stored value "diesel" picks the picture under the key DIESEL, which then replaces the
// group's red symbol.
TEST(PoiLayer, ASymbolChosenByAnAttributeLosesItsKeyColourAsTheGroupsOwn) {
    TPoiLookup lookup;
    TTestPoiDatabase database = Marked("Fuel", qRgb(255, 0, 0), {{"Pump", {51.2, 1.05}}});
    database.AttributeValues = {"diesel"};
    database.Groups[0].Attributes = {TTestPoiAttribute{
        .Name = "Fuel", .Label = "Fuel", .ImageSwitch = "Image", .ImageLookup = {{"DIESEL", Square(qRgb(0, 160, 0))}}}};
    database.Pois[0].Values = {0};
    Open(lookup, database, "fuel.cpi");
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    TPoiLayer layer(lookup);
    const QImage image = Frame(layer, View({51.3, 1.0}));
    EXPECT_EQ(image.pixel(50, 100), qRgb(0, 160, 0)) << "the attribute's symbol";
    // The symbol is 5 pixels square around (50, 100), so its bottom-left pixel falls on (48, 102).
    EXPECT_EQ(qAlpha(image.pixel(48, 102)), 0) << "its bottom-left colour is the transparent one";
}

TEST(PoiLayer, PlacesTheLabelAsItsGroupSays) {
    // The box that holds the label's ink, halo included, beside a place at (50, 100) with a circle of radius 5.
    QFont font("DejaVu Sans");
    // The expected boxes are measured with this font, so it has to match the one the layer writes
    // its labels with.
    font.setPixelSize(10);
    const QFontMetrics metrics(font);
    // Letters without ascenders leave the top rows of the text blank.
    const QString name = "mnm";
    const int w = metrics.horizontalAdvance(name);
    const int h = metrics.height();
    // Half sizes are rounded up: a width of 21 gives 11, which starts the label at x = 39.
    const int hw = (w + 1) / 2;
    const int hh = (h + 1) / 2;
    const std::pair<int, QPoint> cases[] = {
        {0, {50 - hw, 100 - h - 1}}, {1, {50 + 5 + 1, 100 - hh}}, {2, {50 - hw, 100 + 5 + 1}},
        {3, {50 - 1 - w, 100 - hh}}, {4, {50 - hw, 100 - hh}},
    };
    // The placements are above, right, below, left and centred, in the order of their numbers.
    // Those to the right and below start past the circle's radius of 5 and one more pixel.
    for (const auto& [placement, corner] : cases) {
        TPoiLookup lookup;
        TTestPoiDatabase database = Marked("Labels", 0, {{name, {51.2, 1.05}}});
        // Without an icon the group's places are drawn as circles.
        database.Groups[0].Icon = QImage();
        database.Groups[0].LabelPlacement = placement;
        Open(lookup, database, "labels.cpi");
        lookup.SetPlotMode(0, TPoiPlotMode::All);
        TPoiLayer layer(lookup);
        // Drawn while the view moves, then kept once it stays.
        for (const QImage& image : {Frame(layer, View({51.3, 1.0})), Frame(layer, View({51.3, 1.0}))}) {
            QRect ink;
            bool halo = false;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    // Pure green is the circle's own colour and is left out, so that the box
                    // measures only letters and halo.
                    if (qAlpha(pixel) == 0 || pixel == qRgb(0, 255, 0)) continue;
                    ink |= QRect(x, y, 1, 1);
                    // Premultiplied white, of any alpha.
                    halo = halo || (qRed(pixel) == qAlpha(pixel) && qGreen(pixel) == qAlpha(pixel) &&
                                    qBlue(pixel) == qAlpha(pixel));
                }
            }
            // The glyphs' own ink from the text's top-left corner, and the halo's pixel around it.
            const QRect expected =
                metrics.tightBoundingRect(name).translated(corner + QPoint(0, metrics.ascent())).adjusted(-1, -1, 1, 1);
            for (const auto& [edge, wanted] : {std::pair(ink.left(), expected.left()),
                                               {ink.top(), expected.top()},
                                               {ink.right(), expected.right()},
                                               {ink.bottom(), expected.bottom()}}) {
                // One pixel either way is allowed, as the glyphs' measured box and the pixels
                // drawn can differ by rounding.
                EXPECT_LE(std::abs(edge - wanted), 1) << "placement " << placement;
            }
            EXPECT_TRUE(halo) << placement;
        }
    }
}

TEST(PoiLayer, WritesLettersOneBitAPixelRingedByTheirHalo) {
    TPoiLookup lookup;
    TTestPoiDatabase database = Marked("Halo", 0, {{"Hill Mill", {51.2, 1.05}}, {"W", {51.25, 1.2}}});
    database.Groups[0].Icon = QImage();
    database.Groups[0].LabelPlacement = 4;
    Open(lookup, database, "halo.cpi");
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    TPoiLayer layer(lookup);
    const QImage image = Frame(layer, View({51.3, 1.0}));
    // The text's share of a pixel is its alpha less the white halo's, which is the red. The halo covers each pixel
    // next to the text at least as much as the text covers it.
    int solid = 0;
    // The outermost pixels are left out so that each pixel examined has all eight neighbours
    // inside the image.
    for (int y = 1; y + 1 < image.height(); ++y) {
        for (int x = 1; x + 1 < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Text is black and the halo white. Opaque text has alpha 255 and red 0, which gives
            // 255; a halo pixel of alpha 120 has red 120 as well, since colours are premultiplied,
            // and gives 0.
            const int text = qAlpha(pixel) - qRed(pixel);
            // Letters are one bit a pixel.
            EXPECT_TRUE(text == 0 || text == 255) << x << ", " << y << ": " << text;
            if (text < 128) continue;
            ++solid;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    EXPECT_GE(qAlpha(image.pixel(x + dx, y + dy)), text - 1) << x + dx << ", " << y + dy;
                }
            }
        }
    }
    // Without this the loops would pass on a picture with no text at all.
    EXPECT_GT(solid, 10);
}

TEST(PoiLayer, LeavesOutOnlyTheDatabaseThatFails) {
    TPoiLookup lookup;
    Open(lookup, Marked("Red", qRgb(255, 0, 0), {{"Red", {51.2, 1.05}}}), "red.cpi");
    Open(lookup, Marked("Blue", qRgb(0, 0, 255), {{"Blue", {51.2, 1.15}}}), "blue.cpi");
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    lookup.SetPlotMode(1, TPoiPlotMode::All);
    // The blue file loses its records after it was opened.
    QFile::resize(lookup.GetDatabase(1)->FileName(), 200);
    TPoiLayer layer(lookup);
    // The records are read only when painting needs them, so the shortened file fails here and not
    // on opening. The error must not leave Paint, or the red database would be lost with the blue
    // one.
    const QImage image = Frame(layer, View({51.3, 1.0}));
    EXPECT_EQ(Listed(layer), QStringList{"Red"});
    EXPECT_EQ(image.pixel(50, 100), qRgb(255, 0, 0));
}

TEST(PoiLayer, EachDatabaseAndTheResultsAreDrawnOnAClearGridOfTheirOwn) {
    TPoiLookup lookup;
    // (50, 100) and (60, 100) share a 32 by 16 cell, so each database draws its one place there.
    Open(lookup, Marked("Red", qRgb(255, 0, 0), {{"Red", {51.2, 1.05}}, {"Far", {51.2, 1.3}}}), "red.cpi");
    Open(lookup, Marked("Blue", qRgb(0, 0, 255), {{"Blue", {51.2, 1.06}}}), "blue.cpi");
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    lookup.SetPlotMode(1, TPoiPlotMode::All);
    TPoiLayer layer(lookup);
    const TMapProjection projection = View({51.3, 1.0});
    QImage image = Frame(layer, projection);
    EXPECT_EQ(image.pixel(50, 100), qRgb(255, 0, 0));
    // Were the cells taken by the first database still marked, the blue symbol in the same cell
    // would be missing.
    EXPECT_EQ(image.pixel(60, 100), qRgb(0, 0, 255));

    // The results of the red database under "Plot Selected", and the blue database whole.
    lookup.SetCurrentIndex(0);
    lookup.SetPlotMode(0, TPoiPlotMode::Selected);
    lookup.SearchNames("Red");
    // Neither the view nor its size has changed, so the kept picture has to be thrown away for the
    // new modes to show.
    layer.Discard();
    image = Frame(layer, projection);
    EXPECT_EQ(image.pixel(50, 100), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(60, 100), qRgb(0, 0, 255));

    // The selected result is drawn over what the results or a whole database draw, and not when nothing is drawn:
    // here the searched database plots nothing and the other only its own results, which are not shown.
    lookup.SearchNames("Far");
    lookup.Select(0);
    lookup.SetPlotMode(1, TPoiPlotMode::None);
    layer.Discard();
    // "Far" stands at 1.3 E, 300 pixels from the left edge.
    EXPECT_EQ(Frame(layer, projection).pixel(300, 100), qRgb(255, 0, 0));
    lookup.SetPlotMode(0, TPoiPlotMode::None);
    lookup.SetPlotMode(1, TPoiPlotMode::Selected);
    // The selection has to exist still, or the empty pixel below would say nothing about the plot
    // modes.
    ASSERT_TRUE(lookup.Selected());
    layer.Discard();
    EXPECT_EQ(qAlpha(Frame(layer, projection).pixel(300, 100)), 0);
}

// The layer lists places by pointer, so drawing an excerpt must not release cells that the list of
// the view still points into.
TEST(PoiLayer, APictureOfAnotherAreaLeavesThePlacesOfTheViewInMemory) {
    TPoiLookup lookup;
    // The view, 0.4 degrees across from 0.8 E, spans the half-degree cells west and east of 1 E.
    Open(lookup, Marked("Red", qRgb(255, 0, 0), {{"West", {51.4, 0.9}}, {"East", {51.4, 1.1}}}), "red.cpi");
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    TPoiLayer layer(lookup);
    const TMapProjection projection = View({51.6, 0.8});
    Frame(layer, projection);
    QStringList listed = Listed(layer);
    listed.sort();
    ASSERT_EQ(listed, (QStringList{"East", "West"}));

    // A copy, a saved selection or a print of the eastern part only, as on a picture and on paper.
    for (const TMapMedium medium : {TMapMedium::Export, TMapMedium::Paper, TMapMedium::Picture}) {
        // The excerpt starts at 1.05 E and is 0.1 degrees wide. It needs only the eastern cell,
        // and the place at 1.1 E lands on its pixel (50, 100).
        const QImage part = Frame(layer, View({51.5, 1.05}, {100, 150}).OnMedium(medium));
        EXPECT_EQ(part.pixel(50, 100), qRgb(255, 0, 0));
        // The view's list still names places that are there: the tooltip over the western place reads it.
        const std::vector<const TCvnPOI*> near = layer.PoisNear({100, 200});
        // The list still uses the coordinates of the view, where the western place is at (100,
        // 200), and not those of the excerpt.
        ASSERT_EQ(near.size(), 1u);
        EXPECT_EQ(near.front()->Name, "West");
        EXPECT_EQ(layer.HintAt({100, 200}, projection), "West");
        // The kept picture is drawn again with the same list.
        Frame(layer, projection);
        EXPECT_EQ(layer.PoisNear({300, 200}).front()->Name, "East");
    }
}

TEST(PoiLayer, PlotsTheShownResultsOfThePlotSelectedDatabase) {
    TPoiLookup lookup;
    Open(lookup, Marked("Red", qRgb(255, 0, 0), {{"Keep", {51.2, 1.05}}, {"Drop", {51.2, 1.2}}}), "red.cpi");
    lookup.SetPlotMode(0, TPoiPlotMode::Selected);
    lookup.SearchNames("Kee");
    TPoiLayer layer(lookup);
    Frame(layer, View({51.3, 1.0}));
    // "Drop" lies well inside the view at (200, 100), so it is missing only because the search did
    // not find it.
    EXPECT_EQ(Listed(layer), QStringList{"Keep"});
}

}  // namespace

#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>

#include "places/ui/poi_details_window.h"

namespace {

TEST(PoiDetails, FitsThePictureAndListsShownAttributes) {
    // A picture is reduced by the tighter of the two limits and keeps its proportions: 4000 wide
    // into 1000 is a quarter, 4000 high into 700 is 0.175. One that already fits is not enlarged.
    EXPECT_EQ(FitPicture({4000, 1000}, {1000, 700}), QSize(1000, 250));
    EXPECT_EQ(FitPicture({200, 100}, {1000, 700}), QSize(200, 100));
    EXPECT_EQ(FitPicture({1000, 4000}, {1000, 700}), QSize(175, 700));

    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    TTestPoiDatabase written = Marked("Shops", qRgb(0, 0, 0), {});
    written.AttributeValues = {"0123"};
    // Both places have a value for both attributes. The second attribute is flagged as not shown,
    // so the tree has one row.
    written.Groups[0].Attributes = {TTestPoiAttribute{"Phone", "Phone"},
                                    TTestPoiAttribute{"Hidden", "Hidden", 0, false, false}};
    // The first attachment is a real JPEG under a name with a capital extension. The second is
    // called PNG but holds three letters that no image reader accepts.
    written.Pois = {{"Baker", {51, 1}, {0, 0, 0}, {0, 0}, 0, TestZip("front.JPG", jpeg), "front.JPG"},
                    {"Butcher", {51, 1.1}, {0, 0, 0}, {0, 0}, 0, TestZip("logo.png", "png"), "logo.png"}};
    TPoiLookup lookup;
    Open(lookup, written, "shops.cpi");
    lookup.SearchCategories({""}, {""}, {""});
    ASSERT_EQ(lookup.ShownCount(), 2);
    TCvnPoiDetailsForm details(nullptr);
    auto& pages = Child<QTabWidget>(details, "PoiDetailsPages");
    // The picture page must be both visible and in front; a page hidden after an earlier place
    // does not count.
    const auto showsPicture = [&] {
        return pages.isTabVisible(0) && pages.currentWidget() == &Child<QLabel>(details, "PoiPicture");
    };
    details.ShowPoi(lookup.Shown(0));
    EXPECT_TRUE(showsPicture());
    EXPECT_EQ(Child<QTreeWidget>(details, "PoiAttributes").topLevelItemCount(), 1);
    // The same window is used again, so the picture page of the first place has to be taken away
    // for the second.
    details.ShowPoi(lookup.Shown(1));
    EXPECT_FALSE(showsPicture());

    // The last run left the window large; shown, it keeps the size fitted to the place. Shown again partly off its
    // monitor, it comes back onto it.
    const Settings stored = AppSettings("PoiDetailsWindow");
    stored.WriteInt("Left", 100);
    stored.WriteInt("Top", 100);
    stored.WriteInt("Width", 1500);
    stored.WriteInt("Height", 1000);
    TCvnPoiDetailsForm fresh(nullptr);
    fresh.ShowPoi(lookup.Shown(0));
    // Taken before the window is shown, because showing it is the step that could bring back the
    // stored 1500 by 1000.
    const QSize fitted = fresh.size();
    fresh.Present();
    Settle();
    EXPECT_EQ(fresh.size(), fitted);
    fresh.hide();
    // Puts the top-left corner 20 pixels from the bottom right of the screen, so that nearly all
    // of the window lies outside.
    fresh.move(fresh.screen()->availableGeometry().bottomRight() - QPoint(20, 20));
    fresh.Present();
    Settle();
    // The frame is tested and not just the contents, so the title bar and borders have to be on
    // the screen too.
    EXPECT_TRUE(fresh.screen()->availableGeometry().contains(fresh.frameGeometry()))
        << fresh.frameGeometry().x() << "," << fresh.frameGeometry().y();
}

}  // namespace
