/*
 * Tests the exchange of files and the account login against a local service, first through
 * TQuenlinkFiles and the HTTPS requests, then through the exchange window and the services dialog.
 * The fixture sends both ways to the same local service: the stored server address serves the
 * dialogs, and the files object gets its address and account directly. Dialogs run modally, so
 * script steps and timers are set up before the call that opens them and act from inside its event
 * loop. Map links, the service's home page and the account of the run live outside the dialogs, so
 * tests that depend on them clear or reset them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/profile/app_profile.h"
#include "core/ui/cursor_stack.h"
#include "online/maps/map_links.h"
#include "online/maps/marrowby_settings.h"
#include "online/service/https_requests.h"
#include "online/service/map_products.h"
#include "online/service/quenlink_files.h"
#include "online/service/quenlink_protocol.h"
#include "online/service/remembered_login.h"
#include "online/service/ui/exchange_window.h"
#include "online/service/ui/services_dialog.h"
#include "platform/settings.h"
#include "support/dialog_script.h"
#include "support/online/exchange_service.h"
#include "support/online/kept_secrets.h"
#include "support/test_support.h"

using testing::HasSubstr;
using testing::Not;

namespace {

class ExchangeServiceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.Server.IsRunning());
        Settings(R"(Software\Corvane)").WriteString("Quen-Link Server", service.BaseUrl());
        // The files object is a member and was built before the setting above was written, so it
        // is given the address itself.
        files.Server.SetBaseUrl(service.BaseUrl());
        files.Server.Email = service.Email;
        files.Server.Password = service.Password;
        // The account of a run is kept outside any window. Left from an earlier test, it would log
        // in where a test expects the login to be asked for.
        TQuenlinkDialog::ForgetRunAccount();
    }

    // With the login stored, the dialogs can log in without showing a login dialog, so the script
    // needs no step for one.
    void RememberAccount() {
        SetRememberLogin(true, true);
        ASSERT_EQ(StoreLogin(service.Email, service.Password), "");
    }

    std::string ErrorOfListing() {
        try {
            files.List();
        } catch (const ECorvane& error) {
            return error.what();
        }
        // A listing that wrongly succeeds returns this word, which holds none of the expected
        // messages, so the caller's check fails with a readable text.
        return "listed";
    }

    TKeptSecrets secrets;
    TExchangeService service;
    TQuenlinkFiles files{nullptr};
};

// Gives each of the 256 byte values once, the zero byte included, then 12 characters that mean
// something in a form: &, =, + and %20. An upload that left them unescaped would split the data or
// turn the plus into a space.
QByteArray AllBytes() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes + "&data=x+y%20";
}

TEST_F(ExchangeServiceTest, AFileIsUploadedListedDownloadedUnchangedAndDeleted) {
    const QByteArray contents = AllBytes();
    files.Upload(contents, "Trip one.gpx", {.MimeType = GpxMimeType, .Description = "Summer"});
    const auto listed = files.List();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1);
    EXPECT_EQ(listed->front().FileName, "Trip one.gpx");
    // The listing hands out the description in Base64, so it is decoded before it is compared.
    EXPECT_EQ(DecodeBase64Text(listed->front().Description), "Summer");
    EXPECT_EQ(files.Download("Trip one.gpx"), contents);
    files.Delete("Trip one.gpx");
    const auto after = files.List();
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->empty());
}

TEST_F(ExchangeServiceTest, AStatusDocumentIsNeverTakenForTheDownloadedFile) {
    // A KMZ name too: the service's error reply is examined whatever the file.
    try {
        files.Download("Missing.kmz");
        ADD_FAILURE() << "downloaded";
    } catch (const EQuenlink& error) {
        // The text names the request, the status and the service's own words, and the status
        // document itself is not returned as the file's contents.
        EXPECT_EQ(error.Message(), "GetData: 404 - No such file");
    }
}

TEST_F(ExchangeServiceTest, NetworkFailuresGiveClearMessagesWithoutTheAccount) {
    service.Server.SetUntrusted(true);
    const std::string untrusted = ErrorOfListing();
    EXPECT_THAT(untrusted, HasSubstr("certificate is not trusted"));
    service.Server.SetUntrusted(false);

    service.AddFile("a.gpx", QByteArray(20000, 'x'), GpxMimeType);
    service.Server.SetCutReplies(true);
    std::string cut;
    try {
        files.Download("a.gpx");
    } catch (const ECorvane& error) {
        cut = error.what();
    }
    EXPECT_THAT(cut, HasSubstr("cut short"));
    service.Server.SetCutReplies(false);

    // Comes last because the checks before it need a running server.
    service.Server.Stop();
    const std::string unreachable = ErrorOfListing();
    EXPECT_THAT(unreachable, HasSubstr("could not be reached"));
    // The three messages are gathered so that each is searched for the account as well; one that
    // quoted the request it failed on would give the account away.
    for (const std::string& message : {untrusted, cut, unreachable}) {
        EXPECT_THAT(message, Not(HasSubstr("s3cret")));
        EXPECT_THAT(message, Not(HasSubstr("password")));
    }
}

TEST_F(ExchangeServiceTest, ALoginIsNeverRedirectedToPlainHttpOrAnotherHost) {
    THttpsServer plain(THttpsServer::TScheme::Http);
    ASSERT_TRUE(plain.Start());
    // The targets are another scheme on another port, the same port under another host name, and a
    // scheme that is not HTTP at all.
    const QList<QByteArray> targets{
        plain.BaseUrl().toUtf8() + "/GetAccount.xml",
        "https://localhost:" + QByteArray::number(service.Server.Port()) + "/GetAccount.xml",
        "ftp://127.0.0.1/GetAccount.xml"};
    for (const QByteArray& target : targets) {
        service.Server.SetHandler([target](const THttpRequest&) {
            return THttpReply{302, "text/plain", {}, {{"Location", target}}};
        });
        const THttpResult result = HttpPostForm(service.BaseUrl() + "GetAccount.xml", {"email=a"}, nullptr, "wait");
        EXPECT_EQ(result.Failure, HttpFailure::Refused) << target.toStdString();
    }
    // The refusal has to come before anything is sent: a single request here would mean that the
    // form had reached the plain server.
    EXPECT_EQ(plain.RequestCount(), 0);

    service.Server.Route("/moved", [](const THttpRequest&) { return THttpReply{200, "text/plain", "here"}; });
    // A relative target stays on the same scheme, host and port, so a plain GET follows it.
    service.Server.Route("/old", [](const THttpRequest&) {
        return THttpReply{302, "text/plain", {}, {{"Location", "/moved"}}};
    });
    QString text;
    EXPECT_TRUE(HttpGetText(service.BaseUrl() + "old", text));
    EXPECT_EQ(text, "here");
}

TEST_F(ExchangeServiceTest, TheExchangeWindowDownloadsTheChosenFileWithTheRememberedAccount) {
    RememberAccount();
    // The type is written in capitals, and the file still has to count as GPX. The picture does
    // not, so the window lists one of the two files.
    service.AddFile("Coast.gpx", "<gpx>coast</gpx>", "TEXT/GPX", "Along the coast");
    service.AddFile("Photo.jpg", "jpeg", "image/jpeg");
    TDialogScript script;
    script.Handle("QuenlinkDialog", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "ListView");
        ASSERT_EQ(list.topLevelItemCount(), 1);
        list.setCurrentItem(list.topLevelItem(0));
        // OK downloads the chosen file before the window closes, so its name, description and data
        // are there once Execute returns.
        Child<QDialogButtonBox>(dialog, {}).button(QDialogButtonBox::Ok)->click();
    });
    TQuenlinkDialog window(nullptr);
    ASSERT_TRUE(window.Execute());
    EXPECT_EQ(window.FileName, "Coast.gpx");
    EXPECT_EQ(window.Description, "Along the coast");
    EXPECT_EQ(window.Data, "<gpx>coast</gpx>");
}

/// Asking the program to end, as a signal to end it does, ends every event loop that runs, and every later one at
/// once until the program's own loop has run again.
void EndTheProgramIn(int ms) {
    QTimer::singleShot(ms, [] { QCoreApplication::exit(); });
}

// The end posted with a delay of 0 is met as soon as exec() runs, so the loop starts and stops at
// once. Having run, it lets later event loops work again.
void RunTheProgramLoopOnce() {
    EndTheProgramIn(0);
    QCoreApplication::exec();
}

TEST_F(ExchangeServiceTest, AnEndOfTheProgramDuringAWaitIsNeverTakenForAnAnswer) {
    service.AddFile("Coast.gpx", "<gpx>coast</gpx>", GpxMimeType);
    // Every reply is slow, so that the end comes while it is awaited.
    service.Server.SetHandler(
        [](const THttpRequest&) { return THttpReply{.Body = QByteArray(64, 'x'), .StallMs = 800}; });
    const std::vector<std::pair<std::string, std::function<void()>>> waits{
        {"upload", [this] { files.Upload("<gpx/>", "Trip.gpx", {.MimeType = GpxMimeType}); }},
        {"download", [this] { files.Download("Coast.gpx"); }},
        {"delete", [this] { files.Delete("Coast.gpx"); }},
        {"login", [this] { HttpPostForm(service.BaseUrl() + "GetAccount.xml", {"email=a"}, nullptr, "wait").Check(); }},
    };
    for (const auto& [name, wait] : waits) {
        // Set before the wait, which blocks until its own event loop is ended.
        EndTheProgramIn(50);
        EXPECT_THROW(wait(), ECorvane) << name << " passed for done";
        // Without this, the next wait would end at once, before its own case had been tried.
        RunTheProgramLoopOnce();
    }
    EXPECT_EQ(service.Files().value("Coast.gpx"), "<gpx>coast</gpx>");
}

TEST_F(ExchangeServiceTest, CancelPressedBeforeTheDownloadShowsItsProgressIsNeverFollowedByOk) {
    RememberAccount();
    service.AddFile("Coast.gpx", "<gpx>coast</gpx>", GpxMimeType);
    service.Server.Route("/GetData", [](const THttpRequest&) {
        // The 700 ms stall spans both timers below: Cancel is pressed at 50 ms, and the progress
        // is looked for at 500 ms.
        return THttpReply{.ContentType = "application/xml", .Body = "<gpx>coast</gpx>", .StallMs = 700};
    });
    bool cancelTaken = false;
    bool progressShown = false;
    TDialogScript script;
    script.Handle("QuenlinkDialog", [&](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "ListView");
        list.setCurrentItem(list.topLevelItem(0));
        auto& buttons = Child<QDialogButtonBox>(dialog, {});
        QObject::connect(&dialog, &QDialog::rejected, [&] { cancelTaken = true; });
        QPushButton* cancel = buttons.button(QDialogButtonBox::Cancel);
        // Both timers are started before OK is clicked, because the click returns only when the
        // download is over and they have to fire meanwhile.
        QTimer::singleShot(50, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
        QTimer::singleShot(500, &dialog, [&] {
            // Searched with findChild, which gives null if there is no such widget; then
            // progressShown stays false and the test fails at its end without a crash.
            auto* progress = dialog.findChild<QWidget*>("RequestProgress");
            progressShown = progress && progress->isVisible();
        });
        buttons.button(QDialogButtonBox::Ok)->click();
    });
    TQuenlinkDialog window(nullptr);
    const bool accepted = window.Execute();
    // Two endings are allowed: Cancel closes the window and Execute returns false, or the press is
    // not taken and the download ends with OK and its data. Only the mixture of both is wrong.
    EXPECT_FALSE(cancelTaken && accepted) << "Cancel closed the window, yet it ended with OK";
    if (accepted) {
        EXPECT_EQ(window.Data, "<gpx>coast</gpx>");
    }
    // The download outlasts the moment after which its progress shows.
    EXPECT_TRUE(progressShown);
}

TEST_F(ExchangeServiceTest, AFailedDownloadKeepsTheWindowOpen) {
    RememberAccount();
    service.AddFile("Coast.gpx", "<gpx/>", GpxMimeType);
    TDialogScript script;
    script.Handle("QuenlinkDialog", [this](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "ListView");
        list.setCurrentItem(list.topLevelItem(0));
        // Set after the list has been filled, so the listing succeeds and only the download fails.
        service.ForcedStatus = 500;
        Child<QDialogButtonBox>(dialog, {}).button(QDialogButtonBox::Ok)->click();
        // The click has returned, so the failure has been reported by now, and the window must
        // still be there for another try.
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    // The message appears during the click inside the step above, so it is announced to the script
    // before the window is opened.
    script.Message("GetData: 500 - Forced");
    TQuenlinkDialog window(nullptr);
    EXPECT_FALSE(window.Execute());
    EXPECT_TRUE(window.Data.isEmpty());
}

TEST_F(ExchangeServiceTest, DeletingAsksFirstAndCancelClosesTheWindow) {
    RememberAccount();
    service.AddFile("Old.gpx", "<gpx/>", GpxMimeType);
    service.AddFile("Keep.gpx", "<gpx/>", GpxMimeType);
    TDialogScript script;
    script.Handle("QuenlinkDialog", [&script](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "ListView");
        // The file is found by its name, so the test does not depend on the order of the rows.
        list.setCurrentItem(list.findItems("Old.gpx", Qt::MatchExactly).front());
        // Announced from inside the running step, just before the press that brings up the
        // question.
        script.Message("Old.gpx: Delete from Quen-Link?", QMessageBox::Yes);
        Press(dialog, "DeleteButton");
        // Yes took one row away, so the row left is the other file, which the next question is
        // about.
        ASSERT_EQ(list.topLevelItemCount(), 1);
        list.setCurrentItem(list.topLevelItem(0));
        script.Message("Keep.gpx: Delete from Quen-Link?", QMessageBox::Cancel);
        Press(dialog, "DeleteButton");
        // Cancel in the question does more than spare the file: it closes the whole window, so no
        // reject() is needed here.
        EXPECT_FALSE(dialog.isVisible());
    });
    TQuenlinkDialog window(nullptr);
    EXPECT_FALSE(window.Execute());
    EXPECT_EQ(service.Files().keys(), QList<QByteArray>{"Keep.gpx"});
}

TEST_F(ExchangeServiceTest, AServiceNoticeEndsTheExchangeWithoutAFurtherMessage) {
    RememberAccount();
    service.ForcedStatus = 492;
    TDialogScript script;
    script.Accept("QuenlinkErrorDialog", [](QDialog& dialog) {
        EXPECT_THAT(Child<QLabel>(dialog, "Label1").text().toStdString(), HasSubstr("Your account has expired."));
        // The user must be able to see that the notice waits for a click, whatever was busy before.
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    });
    // Keeps the wait cursor up for the whole test. The notice has to lay an arrow over it and take
    // it away again, which the last check sees by the wait cursor being back.
    const THourglass saving;
    TQuenlinkDialog window(nullptr);
    EXPECT_FALSE(window.Execute());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

TEST_F(ExchangeServiceTest, WithoutAnAccountAndTheLoginCancelledNothingIsShown) {
    TDialogScript script;
    script.Reject("QuenlinkLoginDialog");
    TQuenlinkDialog window(nullptr);
    EXPECT_FALSE(window.Execute());
    // The login comes before any request, so a cancelled login leaves the service unasked.
    EXPECT_EQ(service.Server.RequestCount(), 0);
}

TEST_F(ExchangeServiceTest, TheServicesDialogLogsInWithTheRememberedAccount) {
    RememberAccount();
    service.Products =
        "<product name=\"USA Topo Maps\" kind=\"Marrowby\" expiry=\"2027-03-01\"><link_document><![CDATA[<links/>]]>"
        "</link_document></product><product name=\"Coastal Charts\" kind=\"Charts\" expiry=\"2027-01-01\"/>";
    TMarrowbyInfoDialog dialog(nullptr);
    dialog.Mode = ServicesMode::Exchange;
    // No script step is set, so the login has to succeed from the remembered account without the
    // user doing anything.
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.AccountEmail, service.Email);
    EXPECT_EQ(dialog.AccountPassword, service.Password);
    ASSERT_EQ(dialog.Products().size(), 2);
    // The reply names the topographic maps first, but the rows are sorted by name. SortBy(0) then
    // turns the order round.
    EXPECT_EQ(dialog.Products()[0].Name, "Coastal Charts");
    dialog.SortBy(0);
    EXPECT_EQ(dialog.Products()[0].Name, "USA Topo Maps");
    // The number counts rows in their present order, so after the sorting 0 means the topographic
    // maps. The entry to open is named in the singular: USA Topo Maps becomes USA Topo Map.
    dialog.OpenProduct(0);
    EXPECT_EQ(dialog.Mode, ServicesMode::OpenMap);
    EXPECT_EQ(dialog.MapEntryName, "USA Topo Map");
}

TEST_F(ExchangeServiceTest, SubscribeIsOfferedOnlyWhenTheServicesHomePageIsKnown) {
    RememberAccount();
    service.Products = "<product name=\"USA Topo Maps\" kind=\"Marrowby\" expiry=\"2027-03-01\"/>";
    // The catalogue comes from the program's profile and not from the account, so its row stands
    // for something the user does not have yet.
    GetAppProfile().ChartList = {"<RncProductCatalog code=\"FISH\" name=\"Fishing Charts\"/>"};
    TMarrowbyInfoDialog dialog(nullptr);
    dialog.Mode = ServicesMode::Exchange;
    ASSERT_TRUE(dialog.Execute());
    // The row's place is needed for the context menu, so the dialog is shown and its list laid out
    // before visualItemRect is asked.
    dialog.show();
    auto& list = Child<QTreeWidget>(dialog, "ProductListView");
    const auto rows = list.findItems("Fishing Charts", Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    const QPoint row = list.visualItemRect(rows.front()).center();
    for (const QString& home : {QString(), QString("https://quen-link.example/")}) {
        QuenlinkHomePage.Set(home);
        // Stays empty if no menu opens or the item is missing. Compared with true or false, an
        // empty value fails either way, so a missing item is not taken for a disabled one.
        std::optional<bool> offered;
        // The menu blocks the signal's emission while it is open, so the look at it is queued
        // beforehand and runs inside the menu's own loop. Closing the menu there lets the test go
        // on.
        QTimer::singleShot(0, [&offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            if (auto* subscribe = menu->findChild<QAction*>("SubscribeItem")) offered = subscribe->isEnabled();
            menu->close();
        });
        emit list.customContextMenuRequested(row);
        EXPECT_EQ(offered, !home.isEmpty()) << home.toStdString();
    }
    // The home page is shared by the whole process, so it is emptied again for the tests that
    // follow.
    QuenlinkHomePage.Set({});
}

TEST_F(ExchangeServiceTest, EveryAccountOfTheReplyKeepsTheLinksOfItsMaps) {
    RememberAccount();
    const auto product = [](const char* set, const char* code) {
        return QByteArray("<product name=\"") + set + "\" kind=\"Marrowby\" expiry=\"2027-03-01\"><link_document>" +
               "<![CDATA[<marrowby><map code=\"" + code + "\"/></marrowby>]]></link_document></product>";
    };
    // The reply's one account is closed after the first product, and a second one holds the other.
    service.Products = product("Canada Topo Maps", "CA") + "</account><account>" + product("USA Topo Maps", "US");
    // Links stored by an earlier test could make the checks below pass, so the store is emptied
    // before the login.
    ClearMarrowbyMapInfos();
    TMarrowbyInfoDialog dialog(nullptr);
    dialog.Mode = ServicesMode::Exchange;
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Products().size(), 2);
    EXPECT_THAT(FindMarrowbyLinkDocument("CA").toStdString(), HasSubstr("code=\"CA\""));
    EXPECT_THAT(FindMarrowbyLinkDocument("US").toStdString(), HasSubstr("code=\"US\""));
}

// A product of a paid period names the set it opens apart from its own name: opening it finds its links.
TEST_F(ExchangeServiceTest, AProductNamedApartFromItsMapSetOpensWithItsLinks) {
    RememberAccount();
    service.Products =
        "<product name=\"USA Topo Maps - 1 Year\" kind=\"Marrowby\" expiry=\"2027-03-01\" map_set=\"USA Topo Maps\">"
        "<link_document><![CDATA[<marrowby><map code=\"US\"/></marrowby>]]></link_document></product>";
    ClearMarrowbyMapInfos();
    TMarrowbyInfoDialog dialog(nullptr);
    dialog.Mode = ServicesMode::Exchange;
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(dialog.Products().size(), 1);
    dialog.OpenProduct(0);
    // The entry follows map_set. Taken from the product's name, it would still carry the paid
    // period.
    EXPECT_EQ(dialog.MapEntryName, "USA Topo Map");
    EXPECT_THAT(FindMarrowbyLinkDocument("US").toStdString(), HasSubstr("code=\"US\""));
    // One named for a set but opening another gives its links to that other set only.
    ClearMarrowbyMapInfos();
    // The name says USA and the map set Canada. The map set decides, so the lookup for US stays
    // empty and the one for CA finds the document.
    AddMarrowbyMapInfo(
        {.Name = "USA Topo Maps", .Kind = "Marrowby", .LinkDocument = "<canada/>", .MapSet = "Canada Topo Maps"});
    EXPECT_TRUE(FindMarrowbyLinkDocument("US").isEmpty());
    EXPECT_EQ(FindMarrowbyLinkDocument("CA"), "<canada/>");
}

// Another user logs in over the first, and the second account of the reply has an expiry that cannot be read: no row
// of the first login may stay listed over products that are gone, or over others than it shows, and the login that
// failed takes nothing: the first login's account and the links of its maps stay.
TEST_F(ExchangeServiceTest, ALoginThatFailsHalfWayListsNothingAndSaysWhy) {
    RememberAccount();
    const auto product = [](const char* set, const char* code) {
        return QByteArray("<product name=\"") + set + "\" kind=\"Marrowby\" expiry=\"2027-03-01\"><link_document>" +
               "<![CDATA[<marrowby><map code=\"" + code + "\"/></marrowby>]]></link_document></product>";
    };
    ClearMarrowbyMapInfos();
    service.Products =
        product("USA Topo Maps", "US") + "<product name=\"Coastal Charts\" kind=\"Charts\" expiry=\"2027-01-01\"/>";
    TMarrowbyInfoDialog dialog(nullptr);
    dialog.Mode = ServicesMode::ManageMaps;
    // The dialog is shown without Execute, so Login can be called directly and its exception
    // reaches the test.
    dialog.show();
    dialog.Login();
    auto& list = Child<QTreeWidget>(dialog, "ProductListView");
    ASSERT_EQ(list.topLevelItemCount(), 2);
    // The places of the rows are noted while they exist; after the failed login there is nothing
    // left to measure, yet the user may still click there.
    std::vector<QPoint> rows;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        rows.push_back(list.visualItemRect(list.topLevelItem(row)).center());

    const QString expiry = Child<QLabel>(dialog, "Label16").text();
    ASSERT_FALSE(expiry.isEmpty());

    // The first account can be read and the second cannot, so the failure comes when part of the
    // reply has already been worked through.
    service.Products = product("Canada Topo Maps", "CA") + "</account><account><user account_expiry=\"next spring\"/>";
    std::string failure;
    try {
        dialog.Login();
    } catch (const EQuenlink& error) {
        failure = error.what();
    }
    EXPECT_THAT(failure, HasSubstr("expiry cannot be read: next spring"));
    Screenshot(dialog, "services_failed_login");
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_TRUE(dialog.Products().empty());
    // The US links come from the first login and stay. The CA links stood in the readable half of
    // the failed reply and must not have been taken over.
    EXPECT_THAT(FindMarrowbyLinkDocument("US").toStdString(), HasSubstr("code=\"US\""));
    EXPECT_TRUE(FindMarrowbyLinkDocument("CA").isEmpty());
    EXPECT_EQ(Child<QLabel>(dialog, "Label16").text(), expiry);
    for (const QPoint& row : rows) {
        // Should a menu open after all, this closes it; otherwise the emission below would wait
        // for a click that never comes.
        QTimer::singleShot(0, [] {
            if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        });
        emit list.customContextMenuRequested(row);
        // On an empty list indexAt gives an invalid index whose row is -1, so OpenProduct has to
        // accept a number outside the list and do nothing.
        dialog.OpenProduct(list.indexAt(row).row());
    }
    EXPECT_EQ(dialog.Mode, ServicesMode::ManageMaps) << "nothing was opened";
}

TEST_F(ExchangeServiceTest, APageThatIsNoAccountDocumentIsNoLogin) {
    RememberAccount();
    service.Server.Route("/GetAccount.xml", [](const THttpRequest&) {
        // The status is 200, so only the content can tell that this is no account document.
        return THttpReply{200, "text/html", "<html><body>Sign in to the hotel network</body></html>"};
    });
    for (const ServicesMode mode : {ServicesMode::Exchange, ServicesMode::ManageMaps}) {
        TMarrowbyInfoDialog dialog(nullptr);
        dialog.Mode = mode;
        TDialogScript script;
        // The step runs only if the dialog is shown, so it also proves that the false login did
        // not close or skip it.
        script.Reject("MarrowbyInfoDialog", [](QDialog& shown) {
            EXPECT_EQ(Child<QTreeWidget>(shown, "ProductListView").topLevelItemCount(), 0);
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_TRUE(script.Finished()) << "the dialog stays for another login";
        EXPECT_TRUE(dialog.AccountEmail.isEmpty());
        EXPECT_TRUE(dialog.Products().empty());
    }
}

TEST_F(ExchangeServiceTest, SettingsClickedTwiceQuicklyStaysShownAndWrongAccountSlidesItAway) {
    RememberAccount();
    TMarrowbyInfoDialog dialog(nullptr);
    dialog.Mode = ServicesMode::ManageMaps;
    TDialogScript script;
    script.Handle("MarrowbyInfoDialog", [](QDialog& dialog) {
        auto& settings = Child<QLabel>(dialog, "Label17");
        auto& options = Child<QWidget>(dialog, "OptionsPanel");
        // Three activations come 100 ms apart, each soon after the slide started by the one
        // before. The wait of 1200 ms afterwards lets the last slide end before the panel is
        // judged.
        emit settings.linkActivated("go");
        QTest::qWait(100);
        emit settings.linkActivated("go");
        QTest::qWait(100);
        emit settings.linkActivated("go");
        QTest::qWait(1200);
        EXPECT_TRUE(options.isVisible()) << "the slide out was stopped by the slide back";
        Screenshot(dialog, "services_options");
        // Searched inside the options panel, because the link that slides the panel away belongs
        // to it.
        auto& wrong = Child<QLabel>(options, "Label18");
        EXPECT_TRUE(wrong.text().contains("Wrong Account?"));
        emit wrong.linkActivated("go");
        QTest::qWait(1200);
        EXPECT_FALSE(options.isVisible());
        dialog.reject();
    });
    dialog.Execute();
    EXPECT_TRUE(script.Finished());
}

// The maps panel, called while the options panel slides away, does not leave it half way over the login.
TEST_F(ExchangeServiceTest, ThePanelSlidingAwayWhenAnotherIsCalledGoesAllTheWay) {
    RememberAccount();
    TMarrowbyInfoDialog dialog(nullptr);
    dialog.Mode = ServicesMode::ManageMaps;
    TDialogScript script;
    script.Handle("MarrowbyInfoDialog", [](QDialog& dialog) {
        auto& options = Child<QWidget>(dialog, "OptionsPanel");
        emit Child<QLabel>(dialog, "Label17").linkActivated("go");
        QTest::qWait(1200);
        ASSERT_TRUE(options.isVisible());
        emit Child<QLabel>(options, "Label18").linkActivated("go");
        // Short enough that the options panel is still on its way out when the maps panel is
        // called.
        QTest::qWait(100);
        emit Child<QLabel>(dialog, "Label2").linkActivated("go");
        QTest::qWait(1200);
        EXPECT_TRUE(Child<QWidget>(dialog, "MapsPanel").isVisible());
        // Hidden, not merely moved aside: a slide stopped half way would leave the panel visible,
        // and its x in the message shows where.
        EXPECT_FALSE(options.isVisible()) << "stopped at " << options.x();
        dialog.reject();
    });
    dialog.Execute();
    EXPECT_TRUE(script.Finished());
}

// Asked for by the user, the dialog says why it does not open; an automatic offer goes quietly.
TEST_F(ExchangeServiceTest, TheServicesDialogGoesOfflineWhenTheServiceIsDown) {
    RememberAccount();
    service.Server.Stop();
    for (const ServicesMode mode : {ServicesMode::Exchange, ServicesMode::ManageMaps}) {
        TDialogScript script;
        script.Message("An error occurred while connecting to the Internet.");
        TMarrowbyInfoDialog dialog(nullptr);
        dialog.Mode = mode;
        EXPECT_FALSE(dialog.Execute());
        EXPECT_TRUE(dialog.Offline);
        EXPECT_TRUE(script.Finished()) << "nothing was said";
    }
    TDialogScript quiet;
    TMarrowbyInfoDialog offer(nullptr);
    offer.Mode = ServicesMode::MapAboutToOpen;
    offer.AutoShow = true;
    // An offer is made once per name, so each test takes a name of its own; one used before might
    // bring no offer.
    offer.MapSetName = "Offer Made Offline";
    offer.OfferMaps = [](const QString&) { return true; };
    offer.Execute();
    EXPECT_TRUE(offer.Offline);
    // This script was given no message to expect: with AutoShow the dialog goes offline without a
    // word, while the two modes above each report the failure.
    EXPECT_TRUE(quiet.Finished());
}

TEST_F(ExchangeServiceTest, TheAutomaticOfferIsMadeOncePerProductAndOnlyWhenWanted) {
    RememberAccount();
    {
        TMarrowbyInfoDialog dialog(nullptr);
        dialog.Mode = ServicesMode::MapAboutToOpen;
        dialog.AutoShow = true;
        dialog.MapSetName = "Coastal Charts Offer";
        int offers = 0;
        // The comma counts the call and then returns false, so the offer is declined. Execute
        // still returns true, both times, and the second run makes no new offer.
        dialog.OfferMaps = [&](const QString&) { return ++offers, false; };
        EXPECT_TRUE(dialog.Execute());
        EXPECT_TRUE(dialog.Execute());
        EXPECT_EQ(offers, 1);
    }
    {
        // The notice is the online maps' own: refused for good, it is not shown.
        SetMarrowbyNoticeWanted(false);
        TMarrowbyInfoDialog dialog(nullptr);
        dialog.Mode = ServicesMode::MapAboutToOpen;
        dialog.AutoShow = true;
        dialog.MapSetName = "Refused Offer";
        // Refusing the notice leaves Execute true, so the map can go on opening. The stored
        // setting below has another effect: there Execute returns false.
        EXPECT_TRUE(dialog.Execute());
    }
    // As the dialog's box "Do not display this window again" would store it.
    AppSettings("Quen-Link").WriteBool("Display Dialog", false);
    TMarrowbyInfoDialog dialog(nullptr);
    dialog.Mode = ServicesMode::MapAboutToOpen;
    dialog.AutoShow = true;
    dialog.MapSetName = "Another Offer";
    // Throws if it is ever called, so an unwanted offer fails the test at once and needs no
    // counter.
    dialog.OfferMaps = [](const QString&) -> bool { throw std::logic_error("offered"); };
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(ExchangeServiceTest, ClearingARememberBoxOfTheServicesDialogErasesItsValueAtOnce) {
    RememberAccount();
    TMarrowbyInfoDialog dialog(nullptr);
    // The account was remembered with both flags, so the boxes start checked and a click clears
    // them. Each box erases its own value only: the address outlives this click and goes with the
    // next one.
    Child<QCheckBox>(dialog, "RememberPasswordCheckBox").click();
    EXPECT_TRUE(AppSettings("Quen-Link").ReadString("Password").isEmpty());
    EXPECT_EQ(AppSettings("Quen-Link").ReadString("E-Mail Address"), service.Email);
    Child<QCheckBox>(dialog, "RememberEMailCheckBox").click();
    EXPECT_TRUE(AppSettings("Quen-Link").ReadString("E-Mail Address").isEmpty());
}

TEST_F(ExchangeServiceTest, AnOnlineMapAboutToOpenTakesItsLinksFromTheAccount) {
    RememberAccount();
    service.Products =
        "<product name=\"USA Topo Maps\" kind=\"Marrowby\" expiry=\"2027-03-01\"><link_document><![CDATA["
        "<marrowby><map code=\"US\" name=\"USA\"><links><source pattern=\"https://127.0.0.1/{z}/{x}/{y}\" "
        "encrypted=\"0\" expires=\"2027-06-30\"/></links></map></marrowby>]]></link_document></product>";
    TMarrowbyInfoDialog dialog(nullptr);
    dialog.Mode = ServicesMode::MapAboutToOpen;
    dialog.MapSetName = "USA Topo Map";
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(TMarrowbyLink::Instance().HasLinks("US"));
    // A map that the program has no links for cannot be prepared, and the caller learns it from
    // the false.
    EXPECT_FALSE(PrepareOnlineMapLink("Atlantis Topo Map"));

    TMarrowbySettings offline = LoadMarrowbySettings();
    offline.Offline = true;
    SaveMarrowbySettings(offline);
    // The answer to the offline question is remembered for the run, so it is forgotten here to
    // make sure that the question comes.
    TMarrowbyLink::Instance().SetOfflineConfirmed(false);
    TDialogScript script;
    // One answer is scripted for two calls: the first asks and is told No, the second has to go by
    // that answer without asking again. No keeps the offline mode, and the map is opened all the
    // same.
    script.Message("Off Line Mode", QMessageBox::No);
    EXPECT_TRUE(PrepareOnlineMapLink("German Topo Map"));
    EXPECT_TRUE(PrepareOnlineMapLink("German Topo Map"));
    EXPECT_TRUE(LoadMarrowbySettings().Offline);
}

TEST(ServicesProductList, SortsCataloguesApartFromAccountProductsByName) {
    const TProductRow catalogue{.Name = "b", .Catalogue = true};
    const TProductRow product{.Name = "A"};
    const TProductRow other{.Name = "c"};
    const struct {
        int Mode;
        bool CatalogueFirst;
        bool NameUp;
    } modes[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
    for (const auto& mode : modes) {
        EXPECT_EQ(ProductRowLess(catalogue, product, mode.Mode), mode.CatalogueFirst) << mode.Mode;
        EXPECT_EQ(ProductRowLess(product, other, mode.Mode), mode.NameUp) << mode.Mode;
    }
}

}  // namespace
