#include <QCheckBox>
#include <QLabel>

#include "charts/cards/chart_card_reader.h"
#include "charts/cards/ui/new_card_dialog.h"
#include "charts/cards/ui/panorama_dialog.h"
#include "mapview/cards/chart_card_folders.h"
#include "support/charts/chart_card_fixture.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

constexpr qint64 GB = 1LL << 30;

/// A card of 4 GB with 3 GB used, beside a disk with `available` bytes free.
TDiskSpaceSource Space(qint64 available) {
    return [available](const QString& path) -> std::optional<TDiskSpace> {
        if (path.startsWith("/media/")) return TDiskSpace{4 * GB, 1 * GB, 1 * GB};
        return TDiskSpace{100 * GB, available, available};
    };
}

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
    EXPECT_TRUE(Offer(2 * GB, [](QDialog& dialog) {
        auto& copy = Child<QCheckBox>(dialog, "CopyCheckBox");
        EXPECT_FALSE(copy.isEnabled());
        EXPECT_FALSE(copy.isChecked());
        EXPECT_TRUE(Child<QLabel>(dialog, "SpaceNeededLabel").text().contains("3"));
        EXPECT_TRUE(Child<QLabel>(dialog, "SpaceNeededLabel").text().endsWith("required on hard drive."));
        Screenshot(dialog, "new_chart_card");
    }));
    EXPECT_TRUE(UseHardDiskCache.Get());

    EXPECT_TRUE(Offer(20 * GB, [](QDialog& dialog) {
        auto& copy = Child<QCheckBox>(dialog, "CopyCheckBox");
        EXPECT_TRUE(copy.isEnabled());
        EXPECT_TRUE(copy.isChecked());
        copy.setChecked(false);
    }));
    EXPECT_FALSE(UseHardDiskCache.Get());

    EXPECT_FALSE(Offer(
        20 * GB, [](QDialog& dialog) { Child<QCheckBox>(dialog, "CopyCheckBox").setChecked(true); }, false));
    EXPECT_FALSE(UseHardDiskCache.Get());
}

TEST(NewChartCardDialog, WithoutTheSizesOfTheDrivesLeavesTheChoiceOpen) {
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
    EXPECT_FALSE(dialog.Execute());
}
