/*
 * Checks the edition that runs when neither a switch nor the executable's name picks another one:
 * its product data, its service key from the settings and its splash picture. The profile and the
 * language are global, so the last test puts both back.
 */
#include "editions/corvane_profile.h"
#include "editions/editions.h"
#include "support/test_support.h"

TEST(DefaultEdition, StartsAsTheMarineProduct) {
    // Neither the name nor the switch is known, which leads to the default edition.
    SetAppProfile(CreateAppProfile({"/opt/anything", "/Unknown"}));
    EXPECT_TRUE(TidelaneMode());
    EXPECT_TRUE(EncSupportEnabled());
    EXPECT_EQ(GetAppProfile().GetProductId(), "CVNMAR-4");
    EXPECT_EQ(GetAppProfile().GetSplashResourceName(), "CVN_ENC_SPLASH");
    EXPECT_EQ(GetAppProfile().GetServiceAppId(), 5050);
    EXPECT_EQ(GetAppProfile().GetServiceKey().size(), 40);
    EXPECT_FALSE(GetAppProfile().HasFeature(Feature::KrenlowMaps));
    EXPECT_FALSE(GetAppProfile().CheckForUpdates());
}

TEST(DefaultEdition, ProductAndKeyComeFromSettings) {
    SetAppProfile(CreateAppProfile({"Corvane45"}));
    RunAsTidelane.Set(false);
    // The key is stored in capitals and read back in small letters, both as the second key here
    // and as the first key below.
    AppSettings("Online").WriteString("ServiceKey", QString(40, 'A'));
    EXPECT_EQ(GetAppProfile().GetSecondServiceKey(), QString(40, 'a'));

    SetAppProfile(CreateAppProfile({"Corvane45", "/appcorvane"}));
    EXPECT_EQ(GetAppProfile().GetProductName(), "Corvane Orbisca 4.5");
    EXPECT_TRUE(HasSplashPicture(GetAppProfile().GetSplashResourceName()));
    EXPECT_EQ(GetAppProfile().GetServiceKey(), QString(40, 'a'));
    EXPECT_EQ(GetAppProfile().GetSecondServiceAppId(), 0);
}

TEST(DefaultEdition, TheSplashPictureOfTheFirstLanguageStaysForTheRun) {
    RegisterSplashPicture("CVN_ENC_SPLASH_DE", {64, 38}, [](QPainter& painter, const QSize& size) {
        painter.fillRect(QRect({}, size), Qt::darkGreen);
    });
    // German has its own picture, Swedish has none.
    for (const auto& [first, name] : {std::pair{Language::German, QString("CVN_ENC_SPLASH_DE")},
                                      std::pair{Language::Swedish, QString("CVN_ENC_SPLASH")}}) {
        // A new profile for each round drops the picture chosen in the round before.
        SetAppProfile(CreateAppProfile({"/opt/anything", "/Unknown"}));
        SetLanguage(first);
        EXPECT_EQ(GetAppProfile().GetSplashResourceName(), name);
        // The name was asked for once, so changing the language must not change it. German first
        // keeps its own picture under Swedish, and Swedish first keeps the general one even though
        // German has its own.
        SetLanguage(first == Language::German ? Language::Swedish : Language::German);
        EXPECT_EQ(GetAppProfile().GetSplashResourceName(), name);
    }
    SetLanguage(Language::English);
    SetAppProfile(nullptr);
}
