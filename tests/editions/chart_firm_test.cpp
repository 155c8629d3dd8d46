/*
 * Runs the chart firms' notice, data pack offer, chart index and web menu items against real
 * dialogs and files in the test's home folder. Answers to dialogs are queued in a TDialogScript
 * before the call that shows them, since that call returns only once the dialog is closed, and
 * Finished() is checked at the end. Web addresses go to a QTextBrowser registered as the handler
 * of their scheme, so a test compares the list of opened pages with the expected one. The
 * edition's translation table, the Earth check and the URL handlers are shared by the whole
 * process, so each test that sets them takes them back.
 */
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QTextBrowser>
#include <QtEndian>

#include "core/translate.h"
#include "editions/brindmap_profile.h"
#include "editions/chart_index_file.h"
#include "editions/edition_services.h"
#include "editions/pelworth_profile.h"
#include "editions/ui/chart_notice.h"
#include "editions/ui/data_pack_dialog.h"
#include "platform/settings.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

// Writes a real file behind the chart, because the index reader drops a chart whose file is gone.
// A test can so lose one chart by deleting its file.
TCvnMapInfo Chart(const QString& name) {
    TCvnMapInfo chart;
    chart.Name = name;
    chart.IsVectorMap = true;
    chart.FileName = WriteHomeFile("charts/" + name + ".SV2", "chart");
    return chart;
}

QStringList Names(const std::vector<TCvnMapInfo>& charts) {
    QStringList names;
    for (const TCvnMapInfo& chart : charts) names << chart.Name;
    return names;
}

}  // namespace

// Three calls show two notices: the first is refused, the second accepted, the third shows none.
// As the agreement lasts for the run, the first call must come before any other agreement in the
// same process.
TEST(ChartNotice, ARefusalAsksAgainAndAnAgreementLastsForTheRun) {
    TDialogScript user;
    user.Reject("SelvarinWarningDlg", [](QDialog& notice) {
        EXPECT_EQ(notice.windowTitle(), "Warning");
        EXPECT_TRUE(Child<QLabel>(notice, "Label2").text().contains("not to be used as the primary source"));
    });
    EXPECT_FALSE(ConfirmSelvarinWarning());
    user.Accept("SelvarinWarningDlg");
    EXPECT_TRUE(ConfirmSelvarinWarning());
    // No notice any more: the script would fail on one.
    EXPECT_TRUE(ConfirmSelvarinWarning());
    EXPECT_TRUE(user.Finished());
}

TEST(DataPack, ClosingWithTheBoxTickedStopsTheOffer) {
    // Each half writes true first, and each check reads with the opposite of the value it expects
    // as the default. A setting that was never written would therefore fail the check instead of
    // passing by chance.
    AppSettings("Install").WriteBool("DataPack", true);
    TDialogScript user;
    user.Handle("SelectDataPackDlg", [](QDialog& dialog) {
        Child<QCheckBox>(dialog, "CheckBox1").setChecked(true);
        // Emitting the label's signal stands for a click on the link. The box is ticked before it,
        // so that its state is there to be read when the link ends the dialog.
        emit Child<QLabel>(dialog, "InstallLink").linkActivated("#");
    });
    EXPECT_TRUE(TSelectDataPackDlg().Execute());
    EXPECT_FALSE(AppSettings("Install").ReadBool("DataPack", true));

    // The first half left the setting off, so it is put back on. Rejecting with the box unticked
    // must then leave it as it is.
    AppSettings("Install").WriteBool("DataPack", true);
    user.Reject("SelectDataPackDlg");
    EXPECT_FALSE(TSelectDataPackDlg().Execute());
    EXPECT_TRUE(AppSettings("Install").ReadBool("DataPack", false));
    EXPECT_TRUE(user.Finished());
}

TEST(ChartIndex, RecordsComeBackAndLostChartsAndDamageEndTheList) {
    const QString path = HomePath("maps/SELVARIN-PW2-Orvel.Idx");
    WriteChartIndex(path, {Chart("Harbour"), Chart("Approaches"), Chart("Lost")});
    // The file goes after the index was written, so the index still holds three records and it is
    // the reader that leaves out the third.
    QFile::remove(HomePath("charts/Lost.SV2"));
    EXPECT_EQ(Names(ReadChartIndex(path)), (QStringList{"Harbour", "Approaches"}));

    // An interrupted write leaves only the temporary copy.
    QFile::rename(path, path + "~");
    // The same path is asked for although only the copy with the tilde exists, so the reader has
    // to turn to that copy itself.
    EXPECT_EQ(Names(ReadChartIndex(path)), (QStringList{"Harbour", "Approaches"}));
    QFile::remove(path + "~");
    // With neither the index nor its copy there, the result is an empty list.
    EXPECT_TRUE(ReadChartIndex(path).empty());

    // The length is given because the text is seven letters and one control byte, eight in all.
    const QByteArray mark("Pelwort\x02", 8);
    const QByteArray record = Chart("Harbour").WriteRecord();
    // Each record follows its size, written as four bytes with the lowest first. The end mark has
    // the same width, and read as a signed number it is -1, which no record's size can be.
    QByteArray length(4, 0);
    qToLittleEndian<qint32>(record.size(), length.data());
    const QByteArray end("\xff\xff\xff\xff", 4);
    // Expected counts when reading stops early: a different last byte in the mark gives no charts
    // even with a good record behind it, and a record cut in half keeps the one before it. Five
    // bytes that are no chart end the list, so the good record after them is not counted: 1, not
    // 2. The last size, 00 00 f0 00, is 15728640 with nothing behind it. Literals with zero bytes
    // need their lengths, 9 and 4, or they would be cut at the first zero.
    const struct {
        QByteArray Bytes;
        int Charts;
    } files[] = {
        {mark + end, 0},
        {"Pelwort\x03" + length + record + end, 0},
        {mark + length + record + length + record.left(record.size() / 2), 1},
        {mark + length + record + QByteArray("\x05\x00\x00\x00junk!", 9) + length + record + end, 1},
        {mark + length + record + QByteArray("\x00\x00\xf0\x00", 4), 1},
    };
    for (const auto& file : files) {
        WriteHomeFile("maps/test.Idx", file.Bytes);
        EXPECT_EQ(ReadChartIndex(HomePath("maps/test.Idx")).size(), std::size_t(file.Charts))
            << file.Bytes.toHex().constData();
    }
}

TEST(DataPack, PurchaseOpensThePageThatAnInstallationGaveAndSendsNothingWithoutOne) {
    // A text browser has a slot of the right kind to stand in for the browser.
    QTextBrowser browser;
    QList<QUrl> opened;
    // The handler is called by the name anchorClicked, which is a signal with one QUrl, so each
    // opened link lands in this list.
    QObject::connect(&browser, &QTextBrowser::anchorClicked, [&](const QUrl& link) { opened << link; });
    QDesktopServices::setUrlHandler("https", &browser, "anchorClicked");
    TDialogScript user;
    const auto purchase = [](QDialog& dialog) {
        Screenshot(dialog, "datapack_source");
        emit Child<QLabel>(dialog, "PurchaseLink").linkActivated("#");
    };
    // No address is installed in the first round, so the purchase link ends in a message. The
    // second round has one in the settings. The single page in the list at the end shows that the
    // first round opened nothing, and both rounds return false because buying is not choosing a
    // source.
    user.Handle("SelectDataPackDlg", purchase);
    user.Message("DataPackPurchase");
    EXPECT_FALSE(TSelectDataPackDlg().Execute());
    AppSettings("Addresses").WriteString("DataPackPurchase", "https://shop.example/pack");
    user.Handle("SelectDataPackDlg", purchase);
    EXPECT_FALSE(TSelectDataPackDlg().Execute());
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://shop.example/pack")}));
    EXPECT_TRUE(user.Finished());
}

TEST(DoMore, TheLakeEditionsPagesComeFromItsTablesAndThePlugInIsAlwaysOffered) {
    // The firm's table gives the upgrade page and no page for the telephone; the program has its own Earth link.
    WriteHomeFile("firm.tsv", "Brindmap02010\thttps://lakes.example/upgrade\n");
    SetEditionTranslationTable(HomePath("firm.tsv"));
    // Earth is reported as present, and its item must be shown all the same.
    EditionServices().GoogleEarthAvailable = [] { return true; };
    QTextBrowser browser;
    QList<QUrl> opened;
    QObject::connect(&browser, &QTextBrowser::anchorClicked, [&](const QUrl& link) { opened << link; });
    QDesktopServices::setUrlHandler("https", &browser, "anchorClicked");
    QWidget window;
    TAppProfileBrindmap brindmap{HomePath()};
    QMenu& menu = *brindmap.GetEditionMenuItem(window);
    // The menu is never popped up here, so the signal that comes before showing is sent by hand
    // before the visible items are read.
    emit menu.aboutToShow();
    QStringList shown;
    for (const QAction* action : menu.actions()) {
        if (action->isVisible()) shown << action->objectName();
    }
    EXPECT_EQ(shown, (QStringList{"BrindmapInstallGoogleEarthMenuItem", "BrindmapUpgradeMenuItem",
                                  "BrindmapUseWithIPhoneMenuItem"}));
    TDialogScript user;
    // The table has no page for the telephone, so of the three items shown two open a page and
    // this one ends in a message.
    user.Message("BrindmapUseWithIPhoneMenuItem");
    for (QAction* action : menu.actions()) action->trigger();
    QDesktopServices::unsetUrlHandler("https");
    SetEditionTranslationTable({});
    EditionServices().GoogleEarthAvailable = nullptr;
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://www.google.com/earth/"), QUrl("https://lakes.example/upgrade")}));
    EXPECT_TRUE(user.Finished());
}

TEST(DoMore, TheChartFirmsPagesAndItsShopComeFromItsTable) {
    WriteHomeFile("firm.tsv",
                  "SELVARIN-PW2-90040\thttps://charts.example/upgrade\n"
                  "SELVARIN-PW2-90060\thttps://charts.example/cards\n"
                  "SELVARIN-PW2-90080\thttps://charts.example/phone\n"
                  "DataPack00090\thttps://charts.example/shop\n");
    SetEditionTranslationTable(HomePath("firm.tsv"));
    EditionServices().GoogleEarthAvailable = [] { return true; };
    QTextBrowser browser;
    QList<QUrl> opened;
    QObject::connect(&browser, &QTextBrowser::anchorClicked, [&](const QUrl& link) { opened << link; });
    QDesktopServices::setUrlHandler("https", &browser, "anchorClicked");
    QWidget window;
    TAppProfileSelvarinPW2 pelworth;
    QMenu& menu = *pelworth.GetEditionMenuItem(window);
    // The pages are compared in order, so this order of items is also the order of the first three
    // addresses below.
    for (const char* item : {"PW2UpgradeMenuItem", "PW2PlugAndPlayMenuItem", "PW2UseWithIPhoneMenuItem"}) {
        Child<QAction>(menu, item).trigger();
    }
    // The script starts only now, since none of the three items above should bring up a dialog.
    // The shop page has to come from the table, as this test writes no address to the settings.
    TDialogScript user;
    user.Handle("SelectDataPackDlg",
                [](QDialog& dialog) { emit Child<QLabel>(dialog, "PurchaseLink").linkActivated("#"); });
    EXPECT_FALSE(TSelectDataPackDlg().Execute());
    QDesktopServices::unsetUrlHandler("https");
    SetEditionTranslationTable({});
    EditionServices().GoogleEarthAvailable = nullptr;
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://charts.example/upgrade"), QUrl("https://charts.example/cards"),
                                   QUrl("https://charts.example/phone"), QUrl("https://charts.example/shop")}));
    EXPECT_TRUE(user.Finished());
}

TEST(DoMore, AnInstalledAddressOpensAsAPageWithOrWithoutItsSchemeAndOnlyNoAddressIsSaidToBeMissing) {
    QTextBrowser browser;
    QList<QUrl> opened;
    QObject::connect(&browser, &QTextBrowser::anchorClicked, [&](const QUrl& link) { opened << link; });
    // Both schemes are caught, because an address installed without a scheme opens as http.
    for (const char* scheme : {"http", "https"}) QDesktopServices::setUrlHandler(scheme, &browser, "anchorClicked");
    // An empty URL means that a message is expected and no page. Spaces around an address are
    // dropped and one inside becomes %20, while a scheme in capitals comes out in small letters.
    // The file and mail addresses are well formed but are still refused, since only web pages may
    // open.
    const struct {
        QString Installed;
        QUrl Opened;
    } cases[] = {
        {"www.firm.example/upgrade", QUrl("http://www.firm.example/upgrade")},
        {" https://lakes.example/up grade ", QUrl("https://lakes.example/up%20grade")},
        {"HTTP://lakes.example/upgrade", QUrl("http://lakes.example/upgrade")},
        {"not an address", {}},
        {"upgrade", {}},
        {"file:///etc/passwd", {}},
        {"mailto:sales@firm.example", {}},
    };
    for (const auto& [installed, expected] : cases) {
        AppSettings("Addresses").WriteString("BrindmapUpgradeMenuItem", installed);
        QWidget window;
        TAppProfileBrindmap brindmap{HomePath()};
        QMenu& menu = *brindmap.GetEditionMenuItem(window);
        TDialogScript user;
        // The message is queued only for the refused addresses, so a message on a good one finds
        // no answer waiting.
        if (expected.isEmpty()) user.Message("BrindmapUpgradeMenuItem");
        // The list is shared by all rounds, so the page of the round before must go first.
        opened.clear();
        Child<QAction>(menu, "BrindmapUpgradeMenuItem").trigger();
        EXPECT_EQ(opened, expected.isEmpty() ? QList<QUrl>() : QList<QUrl>{expected}) << installed.toStdString();
        EXPECT_TRUE(user.Finished()) << installed.toStdString();
    }
    for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
}
