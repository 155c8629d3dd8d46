#include "vector/ui/img_dashboard.h"

#include <QListWidget>
#include <QSlider>

#include "core/ui/color_button.h"
#include "support/test_support.h"

namespace {

TEST(ImgDashboard, KeepsTheUsersBackgroundAndNothingElse) {
    const QRgb chosen = qRgba(200, 220, 180, 255);
    ImgBackground.Set(int(chosen));
    TGarminImgDashboardFrame panel;
    EXPECT_EQ(panel.Maps().BackgroundColor, chosen);
    EXPECT_EQ(QRgb(ImgBackground.Get()), chosen);

    // The overlay's own defaults leave the stored colour alone.
    TGarminImgDashboardFrame overlay;
    overlay.SetOverlayDefaults();
    EXPECT_EQ(qAlpha(overlay.Maps().BackgroundColor), 0);
    EXPECT_FALSE(overlay.WorldVisible());
    EXPECT_EQ(QRgb(ImgBackground.Get()), chosen);

    Child<TColorButton>(panel, "BackgroundColorButton").SetColor(QColor(10, 20, 30));
    EXPECT_EQ(QRgb(ImgBackground.Get()), qRgba(10, 20, 30, 255));
    Child<QSlider>(panel, "TransparencySlider5").setValue(100);
    EXPECT_EQ(QRgb(ImgBackground.Get()), qRgba(10, 20, 30, 100));
}

TEST(ImgDashboard, OffersTheBuiltInStylesAndTheUsersOwn) {
    WriteHomeFile(".local/share/Corvane/Garmin/Night Streets.xml",
                  "<CORVANEGARMINDISPLAY NAME=\"Night Streets\"><CODE TYPE=\"1\" CODETYPE=\"6\" VISIBLE=\"false\"/>"
                  "</CORVANEGARMINDISPLAY>");
    WriteHomeFile(".local/share/Corvane/Garmin/broken.xml", "<OTHER/>");
    TGarminImgDashboardFrame panel;
    EXPECT_EQ(panel.StyleSetNames(), QStringList({"Default", "Night Streets"}));
    EXPECT_TRUE(panel.Resources()->FindCodeInfo(TImgKind::Line, 0x0600)->Visible);
    panel.SelectStyleSet("Night Streets");
    EXPECT_FALSE(panel.Resources()->FindCodeInfo(TImgKind::Line, 0x0600)->Visible);
    EXPECT_EQ(panel.Maps().Resources(), panel.Resources());
}

TEST(ImgDashboard, ALayerItemShowsAndHidesEveryCodeOfItsName) {
    TGarminImgDashboardFrame panel;
    auto& areas = Child<QListWidget>(panel, "AreaLayers");
    const auto lakes = areas.findItems("Lake", Qt::MatchExactly);
    ASSERT_EQ(lakes.size(), 1);
    int changes = 0;
    QObject::connect(&panel, &TDashboardFrame::OnChange, [&] { ++changes; });
    lakes.front()->setCheckState(Qt::Unchecked);
    for (const int code : {0x3C00, 0x3D00, 0x4400}) {
        EXPECT_FALSE(panel.Resources()->FindCodeInfo(TImgKind::Area, code)->Visible) << code;
    }
    EXPECT_TRUE(panel.Resources()->FindCodeInfo(TImgKind::Area, 0x4600)->Visible);
    EXPECT_EQ(changes, 1);
}

}  // namespace
