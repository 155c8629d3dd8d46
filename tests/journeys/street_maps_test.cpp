#include "vector/streets/street_map.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTreeWidget>

#include "geodesy/datums/datum_registry.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/ui/datum_dialog.h"
#include "geodesy/ui/plot_point_window.h"
#include "maplibrary/map_library.h"
#include "mapview/grid/user_layers.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "platform/settings.h"
#include "support/app/journey.h"
#include "vector/streets/softmap.h"

namespace {

class StreetMapsJourney : public Journey {
protected:
    void SetUp() override {
        for (const auto& [folder, marker] : {std::pair{"USAMaps", "States/56.zp4"}, {"SMap", "States/72.zpx"}}) {
            for (const char* name : {"Data1", "Data2", "Data3", "States"}) QDir().mkpath(HomePath(folder) + '/' + name);
            WriteHomeFile(QString(folder) + '/' + marker, "marker");
        }
        qputenv("STREETS_LANDMARK", "40.7484 -73.9857");
        Journey::SetUp();
        // The compass rose in the corner of the view has the streets' grey.
        App().Get<TCvnLayersForm>().SetCompassVisible(false);
    }
    void TearDown() override {
        Journey::TearDown();
        qunsetenv("STREETS_LANDMARK");
    }

    TCvnMap& View() { return App().Get<TCvnMap>(); }

    /// The dark grey of the drawn streets, as a measure of how much of the map shows.
    static int StreetPixels(const QImage& picture) {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            for (int x = 0; x < rgb.width(); ++x) count += ((rgb.pixel(x, y) ^ 0x5A5A5A) & 0xF0F0F0) == 0;
        }
        return count;
    }
};

TEST_F(StreetMapsJourney, EachKindOpensFromTheMenuAndTheLibrary) {
    if (!TComponentLibrary::IsAvailable("MapPro40")) {
        // Without their engines the kinds are not offered.
        App().Commands.Refresh();
        EXPECT_FALSE(App().Commands.Find("USStreets")->isVisible());
        EXPECT_FALSE(App().Commands.Find("SouthAfricaStreets")->isVisible());
    }
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    // The compass rose in the corner of the map has greys of the streets' own.
    App().Get<TCvnLayersForm>().SetCompassVisible(false);
    AppSettings("Map").WriteString("USStreetsPath", HomePath("USAMaps"));
    AppSettings("Map").WriteString("SAStreetsPath", HomePath("SMap"));
    Run("USStreets");
    ASSERT_TRUE(View().HostAs<TCvnUSAMap>());
    View().ZoomToArea({40.76, -74.00}, {40.74, -73.97});
    Settle();
    EXPECT_GT(StreetPixels(Screenshot(Window(), "streets_usa")), 200);

    User.Accept("StreetMapOptionsDialog", [](QDialog& dialog) { Press(dialog, "ElementCityCheckBox"); });
    Run("StreetMapOptions");
    Settle();
    EXPECT_EQ(StreetPixels(View().grab().toImage()), 0);
    User.Accept("StreetMapOptionsDialog", [](QDialog& dialog) { Press(dialog, "ElementCityCheckBox"); });
    Run("StreetMapOptions");

    User.Message("added to the map library");
    Run("AddStreetMapToLibrary");
    const auto records =
        App().Get<TMapLibrary>().ListMaps([](const TCvnMapInfo& record) { return record.FileName.endsWith("56.zp4"); });
    ASSERT_EQ(records.size(), 1u);

    Run("SouthAfricaStreets");
    ASSERT_TRUE(View().HostAs<TCvnSAMap>());
    Screenshot(Window(), "streets_south_africa");
    Run("SoftMap");
    ASSERT_TRUE(View().HostAs<TSoftMap>());
    View().CenterOn({51.5007, -0.1246});
    Run("ZoomIn");
    Settle();
    EXPECT_GT(StreetPixels(Screenshot(Window(), "streets_softmap")), 200);

    View().OpenMapRecord(*records.front());
    EXPECT_TRUE(View().HostAs<TCvnUSAMap>());
}

TEST_F(StreetMapsJourney, TheLibraryOffersAStreetMapJustWhereTheOpenMapHoldsThePosition) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    const QString marker = HomePath("SMap/States/72.zpx");
    User.Files({marker});
    Run("AddMapFiles");
    const auto records =
        App().Get<TMapLibrary>().ListMaps([&](const TCvnMapInfo& record) { return record.FileName == marker; });
    ASSERT_EQ(records.size(), 1u);
    const QString name = records.front()->Name;
    View().OpenMapRecord(*records.front());
    ASSERT_TRUE(View().HostAs<TCvnSAMap>());

    Run("PlotPoint");
    auto& plot = App().Get<TPlotPtForm>();
    // Inside the coverage, and just beyond its north and south edges, where the control's whole view would still
    // reach if it were asked at other proportions than the map's.
    const TLatLong positions[] = {{-25.0, 25.0}, {-21.0, 25.0}, {-36.0, 25.0}};
    for (const TLatLong& position : positions) {
        SCOPED_TRACE(position.Latitude);
        Child<TLocationEdit>(plot, "LocationEdit").SetPosition(position);
        QStringList offered;
        User.Reject("MapSelectDlg", [&](QDialog& dialog) {
            const auto& list = Child<QTreeWidget>(dialog, "ListView");
            for (int row = 0; row < list.topLevelItemCount(); ++row) offered << list.topLevelItem(row)->text(0);
            Screenshot(dialog, QString("street_map_choice_%1").arg(-position.Latitude));
        });
        Press(plot, "FindMapButton");
        EXPECT_TRUE(User.Finished());
        ASSERT_TRUE(View().HostAs<TCvnSAMap>());
        // The view takes any position on a vector map; the map itself tells where it has streets.
        EXPECT_EQ(offered.contains(name), View().Host().IsOnMap(position)) << offered.join(", ").toStdString();
    }
    EXPECT_TRUE(View().Host().IsOnMap(positions[0]));
}

TEST_F(StreetMapsJourney, TheSouthAfricanDatumChosenInThePreferencesIsTheOpenMapsAtOnce) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    AppSettings("Map").WriteString("SAStreetsPath", HomePath("SMap"));
    const auto choose = [this](const TDatum* datum) {
        User.Accept("AdvancedWarningDlg").Accept("AdvancedPrefsDlg", [this, datum](QDialog& dialog) {
            User.Handle("DatumDlg", [datum](QDialog& picker) {
                static_cast<TDatumDlg&>(picker).SelectedDatum = datum;
                picker.done(QDialog::Accepted);
            });
            Press(dialog, "SADatumButton");
            EXPECT_EQ(Child<QLabel>(dialog, "SADatumLabel").text(), datum->GetName());
            Screenshot(dialog, "advanced_preferences_streets_datum");
        });
        Run("AdvancedPreferences");
    };
    const TDatum* cape = DatumRegistry().Search("Cape (South Africa)").at(0);
    choose(cape);
    Run("SouthAfricaStreets");
    ASSERT_TRUE(View().HostAs<TCvnSAMap>());
    EXPECT_EQ(View().GetDatum().GetName(), cape->GetName());

    // Chosen while the map is shown, the datum places the streets at once, and the map keeps it when it closes.
    const TLatLong position{-33.9, 18.4};
    const std::optional<QPointF> onCape = View().Host().Projection().Plane()->ToPlane(position);
    const TDatum* other = DatumRegistry().Search("Ord Surv of Gr Britain 1936 7 param").at(0);
    choose(other);
    EXPECT_EQ(View().GetDatum().GetName(), other->GetName());
    const std::optional<QPointF> onOther = View().Host().Projection().Plane()->ToPlane(position);
    ASSERT_TRUE(onCape && onOther);
    // Some hundreds of metres: the same place lies elsewhere on the streets.
    EXPECT_GT(QLineF(*onCape, *onOther).length(), 0.001);
    Run("CloseMap");
    Run("SouthAfricaStreets");
    EXPECT_EQ(View().GetDatum().GetName(), other->GetName());
}

TEST_F(StreetMapsJourney, AStreetMapIsPrintedAtOnceAsTheWindowShowsIt) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    AppSettings("Map").WriteString("USStreetsPath", HomePath("USAMaps"));
    Run("USStreets");
    View().ZoomToArea({40.76, -74.00}, {40.74, -73.97});
    const QString pdf = HomePath("streets.pdf");
    // No "Print Options": a street map cannot draw itself on a page, so the window's picture goes to paper.
    User.File(pdf);
    Run("Print");
    EXPECT_TRUE(User.Finished());
    EXPECT_THAT(RunTool("pdfinfo", {pdf}).toStdString(), testing::HasSubstr("Corvane - Vector Chart"));
    const QImage page = QImage::fromData(RunTool("pdftoppm", {"-r", "130", pdf})).convertToFormat(QImage::Format_RGB32);
    if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty()) {
        page.save(folder + "/streets_printed.png");
    }
    // The landmark's red square lies in the middle of the view, and so of the printed map.
    int red = 0;
    QPointF sum;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (((page.pixel(x, y) ^ 0xFF0000) & 0xE0E0E0) != 0) continue;
            ++red;
            sum += QPointF(x, y);
        }
    }
    ASSERT_GT(red, 20);
    EXPECT_NEAR(sum.x() / red / page.width(), 0.5, 0.1);
    EXPECT_NEAR(sum.y() / red / page.height(), 0.5, 0.1);
}

}  // namespace
