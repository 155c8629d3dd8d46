/*
 * Drives the login, index update and chart pack dialogs as a user would, with a local service
 * behind the last two. A TDialogScript is given its steps before a dialog is run, because Execute
 * and AskLogin return only when the dialog has closed; the step then works on the shown dialog
 * from inside. Replies that must come late are held back in the server's handler by atomic flags,
 * which the step sets once it has seen what it needs. After the dialog ends, the tests compare its
 * result, its fields and what was stored.
 */
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

#include "online/service/products/chart_products.h"
#include "online/service/remembered_login.h"
#include "online/service/ui/login_dialogs.h"
#include "online/service/ui/product_dialogs.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "support/dialog_script.h"
#include "support/online/exchange_service.h"
#include "support/online/kept_secrets.h"
#include "support/test_support.h"

namespace {

TEST(QuenlinkLoginDialogs, TheDialogClearsWhatIsNotRememberedAndTheFrameErasesAtOnce) {
    TKeptSecrets secrets;
    TQuenlinkLoginDialog dialog(nullptr);
    dialog.SetEmail("typed@x");
    dialog.SetPassword("typed");
    // The dialog does not end with OK, and the typed address and password are emptied all the
    // same.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.GetEmail(), "");
    EXPECT_EQ(dialog.GetPassword(), "");

    SetRememberLogin(true, true);
    EXPECT_EQ(StoreLogin("ann@x", "pw"), "");
    // The frame reads the stored login while it is constructed, so the login has to be stored
    // first.
    TQuenlinkLoginFrame frame(nullptr);
    EXPECT_EQ(frame.GetEmail(), "ann@x");
    EXPECT_EQ(frame.GetPassword(), "pw");
    auto& remember = Child<QCheckBox>(frame, "RememberMeCheckBox");
    EXPECT_TRUE(remember.isChecked());
    // The box is checked, so this click clears it. In the frame that erases the password and the
    // address at once, with no OK to wait for.
    remember.click();
    EXPECT_TRUE(secrets.IsEmpty());
    EXPECT_TRUE(AppSettings("Quen-Link").ReadString("E-Mail Address").isEmpty());

    // The dialog's box writes only the flags; the values go when it next closes with OK.
    SetRememberLogin(true, true);
    EXPECT_EQ(StoreLogin("ann@x", "pw"), "");
    TDialogScript script;
    script.Accept("QuenlinkLoginDialog", [&](QDialog& shown) {
        EXPECT_EQ(Child<QLineEdit>(shown, "EmailEdit").text(), "ann@x");
        Child<QCheckBox>(shown, "RememberMeCheckBox").click();
        EXPECT_FALSE(secrets.IsEmpty());
    });
    TQuenlinkLoginDialog asking(nullptr);
    EXPECT_TRUE(asking.AskLogin());
    // Between the click and this line only the OK came, so it is the closing that erased the
    // secrets.
    EXPECT_TRUE(secrets.IsEmpty());
}

TEST(QuenlinkLoginDialogs, WithoutTheDesktopsSecretStoreThePasswordIsNotRememberedAndTheUserIsToldWhy) {
    // No session bus, so no Secret Service: the desktop's store cannot be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    SetRememberLogin(true, true);
    TDialogScript script;
    script
        .Accept("QuenlinkLoginDialog",
                [](QDialog& shown) {
                    Child<QLineEdit>(shown, "EmailEdit").setText("ann@x");
                    Child<QLineEdit>(shown, "PasswordEdit").setText("pw-not-kept");
                })
        .Message("The password was not remembered");
    TQuenlinkLoginDialog asking(nullptr);
    EXPECT_TRUE(asking.AskLogin());
    EXPECT_TRUE(script.Finished());
    // The password still serves the login under way; it is only not stored for the next one.
    EXPECT_EQ(asking.GetPassword(), "pw-not-kept");
    const TRememberedLogin remembered = LoadRememberedLogin();
    EXPECT_EQ(remembered.Email, "ann@x");
    // The flag is switched off together with the failed storing, so the next start does not count
    // on a password that was never kept.
    EXPECT_FALSE(remembered.RememberPassword);
    EXPECT_EQ(remembered.Password, "");
    // Settings still held in memory would escape the search below, so they are written out first.
    Settings::Flush();
    // Hidden files and subfolders are included, so a password written anywhere under the test's
    // home folder is found.
    QDirIterator files(HomePath(""), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        EXPECT_FALSE(ReadWholeFile(files.next()).contains("pw-not-kept")) << files.filePath().toStdString();
}

class ProductDialogsTest : public testing::Test {
protected:
    TExchangeService service;
};

TEST_F(ProductDialogsTest, TheUpdateDialogLetsTheUserGoOnOnlyOnceTheIndexIsThere) {
    // The index is held back until the dialog has been seen without it.
    std::atomic<bool> seen = false;
    service.Server.Route("/index.xml", [&seen](const THttpRequest&) {
        // Waits at most 2000 times 5 ms, about 10 seconds, so a dialog that never sets the flag
        // fails the test instead of hanging it. The handler can sleep like this only because the
        // dialog runs in another thread.
        for (int wait = 0; !seen && wait < 2000; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return THttpReply{200, "text/xml", "<RncProductCatalog/>"};
    });
    // Two maplib entries stand in the data, and the address has to come from the one whose code
    // matches the product.
    AppSettings(R"(Quen-Link\Products\FISH)")
        .WriteString("Data", "<marrowby><maplib code=\"FISH\" index=\"" + service.BaseUrl() +
                                 "index.xml\"/><maplib index=\"second\"/></marrowby>");
    EXPECT_EQ(ReadProductIndexUrl("FISH"), service.BaseUrl() + "index.xml");
    EXPECT_EQ(ReadProductIndexUrl("NONE"), "");

    TDialogScript script;
    script.Handle("QuenlinkUpdateDialog", [&seen](QDialog& dialog) {
        QPushButton* ok = Child<QDialogButtonBox>(dialog, {}).button(QDialogButtonBox::Ok);
        EXPECT_FALSE(ok->isEnabled());
        // Set only after OK was seen disabled. Set earlier, the index could arrive first and the
        // check above would fail by chance.
        seen = true;
        ASSERT_TRUE(WaitUntil([&] { return ok->isEnabled(); }));
        ok->click();
    });
    TQuenlinkUpdateDialog dialog(nullptr);
    dialog.ProductCode = "FISH";
    dialog.SettleSeconds = 0;
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.DownloadedIndex, "<RncProductCatalog/>");

    TQuenlinkUpdateDialog unknown(nullptr);
    unknown.ProductCode = "NONE";
    // No index address is stored for this product, so there is nothing to download and the dialog
    // cannot end with OK.
    EXPECT_FALSE(unknown.Execute());

    // The user reads why the index did not come, and the server's error page is not taken for it.
    service.Server.Route("/index.xml", [](const THttpRequest&) {
        return THttpReply{404, "text/html", "<html>Not found</html>"};
    });
    script.Handle("QuenlinkUpdateDialog", [](QDialog& dialog) {
        const auto& status = Child<QLabel>(dialog, "StatusLabel");
        EXPECT_TRUE(WaitUntil([&] { return status.text().contains("answered with the error 404"); }))
            << status.text().toStdString();
        EXPECT_FALSE(Child<QDialogButtonBox>(dialog, {}).button(QDialogButtonBox::Ok)->isEnabled());
        // OK stays disabled after a failure, so rejecting is the way out, and Execute returns
        // false.
        dialog.reject();
    });
    TQuenlinkUpdateDialog failing(nullptr);
    failing.ProductCode = "FISH";
    failing.SettleSeconds = 0;
    EXPECT_FALSE(failing.Execute());
    EXPECT_EQ(failing.DownloadedIndex, "");
}

TEST_F(ProductDialogsTest, ThePackDialogReportsChangedPacksAndClosesWhenAsked) {
    TZipWriter archive;
    archive.Add("Bay.png", "picture");
    const QByteArray update = archive.ToBytes();
    // A history line holds the pack's name, the kind of change, its time in UTC and the archive's
    // path. The path counts from the folder of the history, so u/Bay.zip is fetched from
    // /bay/u/Bay.zip.
    const QString line = "Bay,Update," + QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + ",u/Bay.zip\n";
    service.Server.Route("/bay/history.csv", [line](const THttpRequest&) {
        return THttpReply{200, "text/csv", line.toUtf8()};
    });
    service.Server.Route("/bay/u/", [update](const THttpRequest&) {
        return THttpReply{200, "application/zip", update};
    });
    TCvnMapInfo pack;
    pack.FileName = WriteHomeFile("charts/Bay.png", "old");
    pack.IndexUrl = service.BaseUrl() + "bay/index.xml";
    pack.DownloadUrl = service.BaseUrl() + "bay/Bay.zip";
    // With this setting on, the dialog closes by itself once the work is done. The script's step
    // below is empty, so nothing else closes it and Execute can return true.
    AppSettings("Fenwold").WriteBool("Close On Exit", true);

    TFenwoldUpdateDialog dialog(nullptr);
    std::vector<TCvnMapInfo> updated;
    QObject::connect(&dialog, &TFenwoldUpdateDialog::MapUpdated, &dialog,
                     [&](const TCvnMapInfo& map) { updated.push_back(map); });
    TDialogScript script;
    script.Handle("FenwoldUpdateDialog", [](QDialog&) {});
    EXPECT_TRUE(dialog.Execute({{"Bay", pack}}));
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0].Frames().size(), 1);
}

TEST_F(ProductDialogsTest, CancellingThePackDialogStillHandsOnTheUpdatesDownloaded) {
    TZipWriter archive;
    archive.Add("Bay.png", "picture");
    const QByteArray update = archive.ToBytes();
    // The hours are turned into seconds and taken off the present time: 2 gives an offset of
    // -7200, so folder a holds the older update and b the newer.
    const auto line = [](int hoursAgo, const QString& folder) {
        return "Bay,Update," + QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo).toString(Qt::ISODate) + ",u/" +
               folder + "/Bay.zip\n";
    };
    // The last line is fetched first.
    const QString history = line(1, "b") + line(2, "a");
    service.Server.Route("/bay/history.csv", [history](const THttpRequest&) {
        return THttpReply{200, "text/csv", history.toUtf8()};
    });
    service.Server.Route("/bay/u/a/", [update](const THttpRequest&) {
        return THttpReply{200, "application/zip", update};
    });
    // The second download hangs until the user has cancelled.
    std::atomic<bool> asked = false;
    std::atomic<bool> cancelled = false;
    service.Server.Route("/bay/u/b/", [&](const THttpRequest&) {
        asked = true;
        // Gives up after 200 times 10 ms, about 2 seconds, so the server is not blocked for good
        // if nobody cancels.
        for (int i = 0; i < 200 && !cancelled; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return THttpReply{200, "application/zip", update};
    });
    TCvnMapInfo pack;
    pack.FileName = WriteHomeFile("charts/Bay.png", "old");
    pack.IndexUrl = service.BaseUrl() + "bay/index.xml";
    pack.DownloadUrl = service.BaseUrl() + "bay/Bay.zip";
    AppSettings("Fenwold").WriteBool("Close On Exit", false);

    TFenwoldUpdateDialog dialog(nullptr);
    std::vector<TCvnMapInfo> updated;
    QObject::connect(&dialog, &TFenwoldUpdateDialog::MapUpdated, &dialog,
                     [&](const TCvnMapInfo& map) { updated.push_back(map); });
    TDialogScript script;
    script.Handle("FenwoldUpdateDialog", [&](QDialog& shown) {
        // The request for b comes only after a has been fetched, so by now one update is complete
        // and one is under way.
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked.load(); }, 5000));
        shown.reject();
        // Set after reject(). The other way round, the held reply could arrive before the
        // cancelling and the second update might count as done.
        cancelled = true;
    });
    EXPECT_FALSE(dialog.Execute({{"Bay", pack}}));
    // Execute returned false, yet the update from folder a is handed on; the one from b is not.
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0].Frames().size(), 1);
}

}  // namespace
