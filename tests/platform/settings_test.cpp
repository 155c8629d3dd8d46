/*
 * Checks that settings come back unchanged from disk, that names match whatever their case, and
 * that deleting and failed saving behave. Flush writes and Reload reads again, so the pair plays a
 * restart.
 */
#include "platform/settings.h"

#include "platform/files.h"
#include "support/test_support.h"

TEST(Settings, ValuesSurviveARestartWhateverTheyHold) {
    // The text holds what could upset a text file of keys: an equals sign, brackets, line breaks,
    // outer blanks and %41, which must not come back as A.
    const QString awkward = " a=b\r\n[c] 100%41 Ελλάς ";
    const TSetting<double> limit{"Track", "XTE", 10};
    Settings("\\Software\\Test\\Sub [1]").WriteString("[na=me]", awkward);
    limit.Set(0.1);
    AppSettings("Track").WriteColor("LineColor", Qt::blue);
    Settings::Flush();
    Settings::Reload();

    EXPECT_EQ(Settings("SOFTWARE\\test").Sub("sub [1]").ReadString("[NA=ME]"), awkward);
    EXPECT_EQ(limit.Get(), 0.1);
    EXPECT_EQ(AppSettings("Track").ReadString("XTE"), "9a9999999999b93f");
    EXPECT_EQ(AppSettings("Track").ReadInt("LineColor"), 0xFF0000);
    // The stored hex double is no integer, so the default of 7 is returned.
    EXPECT_EQ(AppSettings("Track").ReadInt("XTE", 7), 7);
    EXPECT_FALSE(Settings("Software\\Test", SettingsScope::Machine).Exists());
}

TEST(Settings, DeletingAKeyTakesItsSubKeysAndNoOthers) {
    // AB starts with A but is not below it.
    for (const char* key : {"Grids\\A", "Grids\\A\\Deep", "Grids\\AB"}) Settings(key).WriteInt("Value", 1);
    Settings("grids\\a").DeleteKey();
    EXPECT_EQ(Settings("Grids").SubKeyNames(), QStringList{"AB"});
}

TEST(Settings, AFailedFlushIsReportedAndTriedAgain) {
    AppSettings("Map").WriteInt("Mode", 3);
    {
        const TFullDisk full;
        EXPECT_THROW(Settings::Flush(), EFileError);
    }
    Settings::Flush();
    Settings::Reload();
    EXPECT_EQ(AppSettings("Map").ReadInt("Mode"), 3);
}
