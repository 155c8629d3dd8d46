/*
 * Scripts a user's actions in the geocaching dialog and checks the settings and .loc association
 * left after it closes, then checks how a coordinate becomes a search address. Each dialog script
 * is registered before the Execute call that it answers.
 */
#include "exchange/geocaching/geocaching.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "exchange/ui/geocaching_dialog.h"
#include "libraries/formats/loc_file.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

TEST(Geocaching, TheDialogStoresTheFolderAndClaimsLocFiles) {
    TDialogScript script;
    script.Accept("GeocachingDialog", [&script](QDialog& dialog) {
        Child<QRadioButton>(dialog, "OtherFolderRadioButton").setChecked(true);
        // A folder name of only spaces counts as missing, so accepting must show the message
        // expected below and keep the dialog open.
        Child<QLineEdit>(dialog, "WPFolderEdit").setText("   ");
        script.Message("No download folder name specified");
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        Child<QRadioButton>(dialog, "CurrentFolderRadioButton").setChecked(true);
    });
    EXPECT_TRUE(TGeocachingDialog(nullptr).Execute());
    EXPECT_TRUE(GeocachesToCurrentFolder.Get());
    EXPECT_EQ(GeocacheFolder.Get(), "");
    EXPECT_EQ(AssociatedProgram(Geocaching::LocFiles), "corvane45-loc.desktop");

    // Clearing the box must both remove the association made by the first run and store the flag
    // as false.
    script.Accept("GeocachingDialog",
                  [](QDialog& dialog) { Child<QCheckBox>(dialog, "AssociateLocCheckBox").setChecked(false); });
    EXPECT_TRUE(TGeocachingDialog(nullptr).Execute());
    EXPECT_EQ(AssociatedProgram(Geocaching::LocFiles), "");
    EXPECT_FALSE(Geocaching::AssociateLoc.Get());
}

TEST(Geocaching, SearchAddressesNeedASetting) {
    // This check has to precede Set, since it covers the case without a template.
    EXPECT_EQ(GeocacheSearchAddress({45.5, 14.25}), "");
    Geocaching::SearchAddress.Set("https://example.org/near?lat={lat}&lng={lon}");
    // Both placeholders are filled with six decimals, so 45.5 becomes 45.500000.
    EXPECT_EQ(GeocacheSearchAddress({45.5, 14.25}), "https://example.org/near?lat=45.500000&lng=14.250000");
}
