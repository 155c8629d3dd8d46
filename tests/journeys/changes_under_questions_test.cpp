#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>

#include "charts/cards/chart_card_scan.h"
#include "charts/cardview/selvarin_chart.h"
#include "core/profile/handheld_settings.h"
#include "handheld/palm/palm_bitmap.h"
#include "handheld/palm/palm_library.h"
#include "handheld/ui/palm_library_window.h"
#include "handheld/ui/palm_list_model.h"
#include "maplibrary/map_library.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "platform/files.h"
#include "support/app/journey.h"
#include "support/charts/chart_card_fixture.h"

// What another program or a card changes while the user answers a question on the same things.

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
        App().Get<TSv2Files>().SetVolumeSource(
            [] { return std::vector<TVolume>{{HomePath("CARD/"), "CARD", true}}; });
        emit App().DevicesChanged();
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

namespace {

/// A program whose user serves a Palm organiser, with maps of it kept on the disk but not on the organiser.
class PalmArchiveJourney : public Journey {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_DIRS", HomePath("shared").toLocal8Bit());
        WriteHomeFile("shared/Corvane/Palm/App/CvnPalm.prc", "prc");
        PalmSupport.Set(true);
        Journey::SetUp();
    }
    void TearDown() override {
        Journey::TearDown();
        qputenv("XDG_DATA_DIRS", folders_);
    }

    TCvnPalmLibForm& PalmWindow() { return App().Get<TCvnPalmLibForm>(); }

    QString SaveArchivedMap(const QString& name) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(qRgb(90, 90, 90));
        TPalmBmp bmp;
        bmp.SetImage(image);
        bmp.SetBounds({10, 10}, {9, 11});
        bmp.SetZoomLevels({100});
        const QString folder = PalmWindow().Library().DataFolder();
        ForceFolders(folder);
        const QString path = folder + '/' + name + ".cpb";
        bmp.SaveToFile(path);
        return path;
    }

private:
    QByteArray folders_ = qgetenv("XDG_DATA_DIRS");
};

}  // namespace

TEST_F(PalmArchiveJourney, ArchivedMapsDeletedWhileTheOrganiserTakesAnotherAreTheOnesSelected) {
    const QString anchorage = SaveArchivedMap("Anchorage"), bay = SaveArchivedMap("Bay"),
                  cove = SaveArchivedMap("Cove");
    Run("PalmLibrary");
    TCvnPalmLibForm& window = PalmWindow();
    window.Library().Reload();
    Child<QTabWidget>(window, "PageControl").setCurrentIndex(4);
    auto& archive = Child<QTableView>(window, "MapArchiveListView");
    const auto& rows = *static_cast<const TPalmListModel*>(archive.model());
    ASSERT_EQ(rows.rowCount(), 3);
    ASSERT_EQ(rows.Caption(0), "Anchorage");
    ASSERT_EQ(rows.Caption(1), "Bay");
    archive.selectRow(0);
    archive.selectionModel()->select(rows.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // While the question is open, the organiser's own program makes the Anchorage active, and the archive follows:
    // the Bay goes, the active Anchorage stays, and so does the Cove, which the user did not choose.
    User.Handle("MessageBox", [&](QDialog& box) {
        const TPalmMapRec taken = rows.Row(0).Archived;
        TPalmLib(window.Library().DataFolder()).AddOrUpdateMap(taken);
        EXPECT_TRUE(WaitUntil([&] { return rows.rowCount() == 2; }));
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    window.findChild<QAction*>("Delete1")->trigger();
    ASSERT_TRUE(User.Finished());
    EXPECT_FALSE(QFileInfo::exists(bay)) << "the selected map stays on the disk";
    EXPECT_TRUE(QFileInfo::exists(cove)) << "a map that was not selected was deleted";
    EXPECT_TRUE(QFileInfo::exists(anchorage)) << "a map that the organiser took was deleted";
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.Caption(0), "Cove");
    Screenshot(window, "palm_archive_after_delete");
}
