/*
 * Checks the lake finder from its rows up to the opened chart. The first tests fill TLakeRows or a
 * dialog by hand and look at searching, sorting and the written distances. The FindLake tests
 * write two lake tables and a few chart files, give the lake profile a library through the global
 * EditionServices, and let a scripted user choose in the dialog. The charts to open arrive as
 * requests in a handler that only stores them, so no map window is needed.
 */
#include <QLineEdit>
#include <QTableView>

#include "editions/brindmap_profile.h"
#include "editions/edition_services.h"
#include "editions/lake_rows.h"
#include "editions/ui/brindmap_lakes_dialog.h"
#include "editions/ui/lake_search.h"
#include "editions/ui/pelworth_chooser.h"
#include "maplibrary/map_library.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

TBrindmapLake Lake(const QString& name, const QString& state, const QString& county, TLatLong position,
                   bool highDefinition = false) {
    // The chart file is made from the name: "Gull Lake" becomes GULLLAKE.SV2.
    return {.Name = name,
            .State = state,
            .County = county,
            .ChartFile = name.toUpper().remove(' ') + ".SV2",
            .Position = position,
            .HighDefinition = highDefinition};
}

// Lists the rows as the user would see them, after search and sorting, and not in the order they
// were added.
QStringList ShownNames(const TLakeRows& rows) {
    QStringList names;
    for (int row = 0; row < rows.ShownCount(); ++row) names << rows.Shown(row).Name;
    return names;
}

}  // namespace

TEST(LakeRows, SearchMatchesEachWordInAnyColumnOfTheChosenModes) {
    TLakeRows rows(false);
    rows.AddLake(Lake("Gull Lake", "Minnesota", "Cass", {46.4, -94.3}));
    rows.AddLake(Lake("Cass Lake", "Minnesota", "Beltrami", {47.4, -94.6}));
    rows.AddLake(Lake("Lake Ouachita", "Arkansas", "Garland", {34.6, -93.3}));
    rows.SortBy(TLakeRows::NameColumn, true);

    // Spaces around the text do not count. Cass Lake matches by its name and Gull Lake by its
    // county, and both come in the order of names set above.
    rows.Search(" cass ");
    EXPECT_EQ(ShownNames(rows), (QStringList{"Cass Lake", "Gull Lake"}));
    // Each word must match, but in any column: gull in the name and cass in the county. The next
    // search finds nothing, since the lake named Ouachita is in Arkansas.
    rows.Search("gull cass");
    EXPECT_EQ(ShownNames(rows), (QStringList{"Gull Lake"}));
    rows.Search("ouachita minnesota");
    EXPECT_TRUE(ShownNames(rows).isEmpty());

    // Choosing Name takes the place of All, so Gull Lake no longer matches by its county.
    rows.ToggleSearchMode(TLakeRows::Mode::Name);
    rows.Search("cass");
    EXPECT_EQ(ShownNames(rows), (QStringList{"Cass Lake"}));
    rows.ToggleSearchMode(TLakeRows::Mode::State);
    // All clears the single modes chosen before it. Switching County on and off again leaves no
    // mode, and that also falls back to All, so a search has a column to look in.
    rows.ToggleSearchMode(TLakeRows::Mode::All);
    EXPECT_EQ(rows.SearchModes(), TLakeRows::Modes(TLakeRows::Mode::All));
    rows.ToggleSearchMode(TLakeRows::Mode::County);
    rows.ToggleSearchMode(TLakeRows::Mode::County);
    EXPECT_EQ(rows.SearchModes(), TLakeRows::Modes(TLakeRows::Mode::All));
}

TEST(LakeRows, SortingReversesOnTheSameColumnAndKeepsHighDefinitionFirst) {
    TLakeRows rows(true);
    rows.AddLake(Lake("Alpha Lake", "Minnesota", "Cass", {46.0, -94.0}));
    rows.AddLake(Lake("Zeta Lake", "Minnesota", "Cass", {46.9, -94.0}, true));
    rows.AddLake(Lake("Mid Lake", "Minnesota", "Aitkin", {46.5, -94.0}));
    // Without a reference position the distance is -1. Setting one afterwards works out the
    // distance of rows that are already there.
    EXPECT_EQ(rows.Shown(0).Distance, -1);
    rows.SetReferencePosition({46.0, -94.0});
    EXPECT_NEAR(rows.Shown(0).Distance, 0, 1e-6);

    // The lakes lie 0, 0.5 and 0.9 degrees north of the reference. Zeta is the farthest but stays
    // on top as the high-definition one, and sorting the same column again turns round only the
    // two below it.
    rows.SortByColumn(TLakeRows::DistanceColumn);
    EXPECT_EQ(ShownNames(rows), (QStringList{"Zeta Lake", "Alpha Lake", "Mid Lake"}));
    rows.SortByColumn(TLakeRows::DistanceColumn);
    EXPECT_EQ(ShownNames(rows), (QStringList{"Zeta Lake", "Mid Lake", "Alpha Lake"}));
    // A new column starts ascending even though the last one was descending, so Aitkin comes
    // before Cass.
    rows.SortByColumn(TLakeRows::CountyColumn);
    EXPECT_TRUE(rows.SortAscending());
    EXPECT_EQ(ShownNames(rows), (QStringList{"Zeta Lake", "Mid Lake", "Alpha Lake"}));

    // Made with false, the list gives high definition no precedence, and Zeta goes below Alpha.
    TLakeRows plain(false);
    plain.AddLake(Lake("Zeta Lake", "Minnesota", "Cass", {46.9, -94.0}, true));
    plain.AddLake(Lake("Alpha Lake", "Minnesota", "Cass", {46.0, -94.0}));
    plain.SortByColumn(TLakeRows::NameColumn);
    EXPECT_EQ(ShownNames(plain), (QStringList{"Alpha Lake", "Zeta Lake"}));
}

TEST(LakeFinder, TheChartChooserWritesShortDistancesToTheMetre) {
    // 0.01 degree of latitude north of the reference: 1112 m.
    const TBrindmapLake lake = Lake("Gull Lake", "Minnesota", "Cass", {46.01, -94.0});
    const auto distanceText = [](const TLakeRows& rows) {
        return rows.data(rows.index(0, TLakeRows::DistanceColumn), Qt::DisplayRole).toString();
    };
    TBrindmapLakesDialog finder(nullptr);
    TSelvarinPelworthLakesDialog chooser(nullptr, {});
    // Both dialogs get the same lake and reference, so the different texts come from the dialogs
    // alone: 1112 m is rounded to 1.1 km in one and written out as 1.112 km in the other.
    for (auto* rows : {&finder.Rows(), &chooser.Rows()}) {
        rows->AddLake(lake);
        rows->SetReferencePosition({46.0, -94.0});
    }
    EXPECT_EQ(distanceText(finder.Rows()), "1.1 km");
    EXPECT_EQ(distanceText(chooser.Rows()), "1.112 km");
}

TEST(LakeFinder, WithoutAPositionTheDistanceColumnIsHiddenAndTheListIsByName) {
    TBrindmapLakesDialog dialog(nullptr);
    // Added in reverse order of name, so that Alpha on top can only come from sorting.
    dialog.AddLake(Lake("Zeta Lake", "Minnesota", "Cass", {46.9, -94.0}));
    dialog.AddLake(Lake("Alpha Lake", "Minnesota", "Cass", {46.0, -94.0}));
    dialog.SetReferencePosition(InvalidLatLong);
    dialog.show();
    EXPECT_TRUE(dialog.Panel().List().isColumnHidden(TLakeRows::DistanceColumn));
    EXPECT_EQ(dialog.Rows().Shown(0).Name, "Alpha Lake");
}

/// The Brindmap edition over a library that holds some of its lake charts.
class FindLake : public testing::Test {
protected:
    // The minutes set the distances that the tests rely on: 46°34.860' is 46.581, 46°35.940' is
    // 46.599 and 46°30.000' is 46.5. At about 111 km to a degree the two Gull entries are 9 km
    // apart and the two Pike entries 11 km.
    void SetUp() override {
        // Fields of a high-definition line: 2 name, 3 state, 4 county, 5 longitude, 6 latitude, 7 chart.
        WriteHomeFile("data/BRINDMAPLIST.csv",
                      "1,x,Gull Lake,MN,Cass,94\u00b020.000'W,46\u00b034.860'N,(SU001F32.SV2)\n"
                      "2,x,Pike Lake,MN,Cass,94\u00b020.000'W,46\u00b035.940'N,(SU002F32.SV2)\n");
        // 2 name, 3 state, 4 county, 9 longitude, 10 latitude, 11 chart.
        WriteHomeFile("data/BRINDMAPLAKES2009.csv",
                      "1,x,Gull Lake,MN,Cass,a,b,c,d,94\u00b020.000'W,46\u00b030.000'N,GULL1\n"
                      "2,x,Pike Lake,MN,Cass,a,b,c,d,94\u00b020.000'W,46\u00b030.000'N,PIKE1\n"
                      "3,x,Far Lake,MN,Cook,a,b,c,d,90\u00b020.000'W,47\u00b050.000'N,FAR1\n");
        // The second table names GULL1 and PIKE1 while the library holds GULLF and PIKEF, and the
        // tests expect these to be found for them. Nothing is added for FAR1.
        for (const char* chart : {"SU001F32.SV2", "SU002F32.SV2", "GULLF.SV2", "PIKEF.SV2"}) {
            TCvnMapInfo map;
            map.Name = chart;
            map.FileName = WriteHomeFile(QString("charts/") + chart, "chart");
            library_.AddMapToFolder({}, map);
        }
        EditionServices().Library = &library_;
        profile_.emplace(HomePath("data"));
        profile_->OpenMapHandler = [this](const TOpenMapRequest& request) { opened_.push_back(request); };
    }
    // The services hold a bare pointer to library_, which dies with the fixture, so it is cleared
    // before that.
    void TearDown() override { EditionServices() = {}; }

    TMapLibrary library_;
    std::optional<TAppProfileBrindmap> profile_;
    std::vector<TOpenMapRequest> opened_;
    TDialogScript user_;
};

TEST_F(FindLake, ATwinWithinTenKilometresIsListedOnceAndTheChosenLakeOpensMarked) {
    QStringList listed;
    user_.Accept("BrindmapLakesDialog", [&](QDialog& dialog) {
        auto& lakes = static_cast<TBrindmapLakesDialog&>(dialog);
        // The whole list is noted before the search below narrows it.
        for (int row = 0; row < lakes.Rows().ShownCount(); ++row) {
            const TLakeRow& lake = lakes.Rows().Shown(row);
            listed << lake.ChartName + (lake.HighDefinition ? "*" : "");
        }
        lakes.Panel().SearchEdit().setText("pike");
        // Rows are counted in the narrowed list: "pike" leaves SU002F32 and PIKEF, so row 1 is
        // PIKEF. In the full list row 1 would be SU002F32.
        lakes.Panel().SelectShownRow(1);
    });
    EXPECT_TRUE(profile_->OpenEditionMapAt({46.5, -94.33}, 0));
    EXPECT_TRUE(user_.Finished());
    // Gull's twin is 9 km away, Pike's 11 km; Far Lake's chart is not installed.
    // High-definition lakes first, each part by distance.
    EXPECT_EQ(listed, (QStringList{"SU001F32*", "SU002F32*", "PIKEF"}));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].FileName, "PIKEF.sv2");
    EXPECT_TRUE(opened_[0].MarkPosition);
    // The position is optional and is read in the next line, so the test must stop here if it is
    // empty.
    ASSERT_TRUE(opened_[0].Position);
    EXPECT_NEAR(opened_[0].Position->Latitude, 46.5, 1e-9);
}

TEST_F(FindLake, ALakeIsRecordedOnlyWhileItIsTheOneSelected) {
    QString chosen;
    user_.Accept("BrindmapLakesDialog", [&](QDialog& dialog) {
        auto& lakes = static_cast<TBrindmapLakesDialog&>(dialog);
        QTableView& list = lakes.Panel().List();
        lakes.Panel().SelectShownRow(1);
        chosen = lakes.Rows().Shown(1).ChartName;
        // The row above joins the selection: two rows name no lake, so the one chosen alone stays.
        list.selectionModel()->select(list.model()->index(0, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Inside the lambda a failed ASSERT leaves only the lambda, and the checks after the
        // dialog still run.
        ASSERT_EQ(list.selectionModel()->selectedRows().size(), 2);
    });
    EXPECT_TRUE(profile_->OpenEditionMapAt({46.5, -94.33}, 0));
    EXPECT_TRUE(user_.Finished());
    ASSERT_EQ(opened_.size(), 1u);
    // The request carries a file ending and the row does not, so only the part before the first
    // dot is compared.
    EXPECT_EQ(opened_[0].FileName.section('.', 0, 0), chosen);
}

TEST_F(FindLake, CancelOpensNothingAndTheNearestInstalledLakeNamesItsChart) {
    user_.Reject("BrindmapLakesDialog");
    // Closing the dialog without a choice still returns true: the finder was shown, though no
    // chart was asked for.
    EXPECT_TRUE(profile_->OpenEditionMapAt({46.5, -94.33}, 0));
    EXPECT_TRUE(opened_.empty());

    profile_->OnApplicationActivate();
    // At 46.58 the high-definition Gull Lake at 46.581 is nearer than Pike Lake at 46.599. At
    // 46.50 the answer is GULLF, which the dialog's list leaves out as a twin.
    EXPECT_EQ(profile_->FindNearestChartFile({46.58, -94.33}), "SU001F32.SV2");
    EXPECT_EQ(profile_->FindMapAt({46.50, -94.33}).FileName, "GULLF.SV2");
    EXPECT_FALSE(profile_->FindMapAt({46.50, -94.33}).Handled);
    // This is the place of Far Lake, whose chart is not in the library, so the name comes back
    // empty.
    EXPECT_EQ(profile_->FindNearestChartFile({47.83, -90.33}), "");

    profile_->OpenMapHandler = nullptr;
    // Without a handler nothing could open the chosen chart, so the call returns false. No answer
    // is queued for a dialog here.
    EXPECT_FALSE(profile_->OpenEditionMapAt({46.5, -94.33}, 0));
}
