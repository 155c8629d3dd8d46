#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include "charts/cards/chart_card_scan.h"
#include "charts/cardview/selvarin_chart.h"
#include "maplibrary/map_library.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"
#include "support/charts/chart_card_fixture.h"

// What a card that comes changes while the user has a window open on the shown chart.

TEST_F(Journey, ACardPutInWhileAPhotoOfTheShownChartIsOpenIsOfferedOnceThePhotoCloses) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(WriteChartCard(HomePath("shown/NQ009.SV2")));
    const TLatLong photo{PhotoLatitude, PhotoLongitude};
    view.CenterOn(photo);
    Settle();
    const QPointer<TCvnSelvarinChart> chart = view.HostAs<TCvnSelvarinChart>();
    ASSERT_TRUE(chart);
    QMenu menu;
    App().Get<TMapModes>().FillMenu(menu, view.LatLonToScreen(photo)->toPoint(), nullptr);
    const QList<QAction*> items = menu.actions();
    const auto show = std::ranges::find(items, QString("DisplayPanoramicPhoto"), &QAction::objectName);
    ASSERT_NE(show, items.end());

    // While the photo is up, a card is put in and scanned: the chart under the photo stays open.
    const QString cardChart = HomePath("CARD/Selvaric/Charts/NQ001.SV2");
    auto& library = App().Get<TMapLibrary>();
    User.Handle("SelvarinPanoDialog", [&](QDialog& window) {
        WriteChartCard(cardChart);
        App().Get<TSv2Files>().SetVolumeSource([] { return std::vector<TVolume>{{HomePath("CARD/"), "CARD", true}}; });
        emit App().VolumesChanged();
        EXPECT_TRUE(WaitUntil([&] { return !App().Get<TSv2Files>().IsScanning(); }));
        Settle();
        EXPECT_TRUE(chart) << "the chart was closed under its photo";
        EXPECT_FALSE(library.FindMapByFilePath(cardChart));
        Screenshot(Window(), "chart_kept_under_its_photo_while_a_card_is_scanned");
        window.accept();
    });
    // Then the card is offered, and indexed once the user lets the chart go.
    User.Accept("IndexSelvarinDialog");
    User.Message("Ok to close current chart?", QMessageBox::Ok);
    (*show)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));
    EXPECT_TRUE(library.FindMapByFilePath(cardChart));
    Settle();
    EXPECT_FALSE(chart);
}
