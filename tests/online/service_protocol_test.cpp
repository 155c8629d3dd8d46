/*
 * Checks the text side of the service protocol and the keeping of the login. Requests are built as
 * form lines, and replies are read from small XML documents into status, catalogue and account
 * values. The login tests go through the settings and a secret store: most use TKeptSecrets, while
 * one starts a private D-Bus session with a real keyring. That keyring changes the environment of
 * the process and stays until it ends.
 */
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <csignal>

#include "core/tools/file_tools.h"
#include "online/service/quenlink_protocol.h"
#include "online/service/remembered_login.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "support/online/kept_secrets.h"
#include "support/test_support.h"

using testing::HasSubstr;

namespace {

// The readers accept only documents with this root element; tests that leave the wrapper out
// expect nothing to be read.
QByteArray Status(const QByteArray& inner) {
    return "<?xml version=\"1.0\"?><quen-link>" + inner + "</quen-link>";
}

// Folds the three outcomes of CheckStatus into one number: 0 when it passes, the code when it
// throws an error and the negative code when it throws a notice. A 491 thus gives -491, while a
// 299 gives 299.
int CodeOfCheck(int code) {
    try {
        CheckStatus("PutData.xml", {code, "Denied"});
    } catch (const EQuenlinkNotice& notice) {
        return -notice.Code;
    } catch (const EQuenlink& error) {
        EXPECT_EQ(error.Message(), QString("PutData.xml: %1 - Denied").arg(code));
        return code;
    }
    return 0;
}

TEST(QuenlinkProtocol, EncodesFormLinesKeepingOnlyTheFirstEquals) {
    // The text up to the first equals sign stays as it is. After it a space becomes a plus, and so
    // a real plus and any further equals sign must be escaped.
    EXPECT_EQ(EncodeFormLine("filename=a b+c=d&e"), "filename=a+b%2Bc%3Dd%26e");
    EXPECT_EQ(EncodeFormLine("x=!$'(),-._*%"), "x=!$'(),-._%2A%25");
    // Encoding works on bytes and not on characters: the single byte E9 gives %E9, where the UTF-8
    // form of that letter would give two escapes.
    EXPECT_EQ(EncodeFormLine(QByteArray("d=\xE9\x01", 4)), "d=%E9%01");
    QByteArrayList lines{"a=1 2", "b=3=4"};
    EncodeFormLines(lines);
    EXPECT_EQ(lines, (QByteArrayList{"a=1+2", "b=3%3D4"}));
}

TEST(QuenlinkProtocol, BuildsUploadLinesInOrderWithOptionalFields) {
    TQuenlinkServer server{.AppId = 5000, .ApiKey = "key", .Email = "me@x", .Password = "pw"};
    const QByteArrayList blank = UploadRequest(
        server, "<gpx/>", "a.gpx", {.MimeType = GpxMimeType, .Description = "   ", .ShareOnFacebook = true});
    // The lines are reached by index below, and QList does not allow an index past its end, so a
    // short list has to stop the test here.
    ASSERT_GE(blank.size(), 9);
    EXPECT_EQ(blank[0], "email=me@x");
    EXPECT_EQ(blank[3], "app_id=5000");
    EXPECT_EQ(blank.mid(5, 4),
              (QByteArrayList{"replace=Yes", "mimetype=application/gpx+xml", "filename=a.gpx", "data=<gpx/>"}));
    // A description of blanks counts as none: neither its own line nor the comment for the shared
    // post is sent.
    EXPECT_EQ(blank.mid(9), QByteArrayList{"facebook=1"});

    const QByteArrayList described = UploadRequest(
        server, "x", "b.kmz", {.MimeType = KmzMimeType, .Description = " Trip ", .ShareOnFacebook = true});
    // The trimmed description is sent twice, once for the file and once as the comment of the
    // post.
    EXPECT_EQ(described.mid(9), (QByteArrayList{"description=Trip", "facebook=1", "facebook_comment=Trip"}));
    EXPECT_EQ(MimeTypeForName("Trip.KMZ"), KmzMimeType);
    EXPECT_EQ(MimeTypeForName("Trip.gpx"), GpxMimeType);
}

TEST(QuenlinkProtocol, ReadsStatusDocuments) {
    // Of several errors the last one gives the message. A code that is no number reads as 0 but
    // keeps its text, while two status elements, a foreign root or broken XML read as no status at
    // all, which is the same as success.
    const struct {
        QByteArray Reply;
        int Code;
        QString Message;
    } cases[] = {
        {Status("<status status-code=\"404\"><error>A</error><error> B </error></status>"), 404, "B"},
        {Status("<status status-code=\"403\"> Denied </status>"), 403, "Denied"},
        {Status("<status status-code=\"x1\">Odd</status>"), 0, "Odd"},
        {Status("<status status-code=\"500\"/><status status-code=\"501\"/>"), 0, ""},
        {Status("<catalog/>"), 0, ""},
        {"<other><status status-code=\"500\">No</status></other>", 0, ""},
        {"not xml at all", 0, ""},
        {"", 0, ""},
    };
    for (const auto& item : cases) {
        const TQuenlinkStatus status = ReadStatus(item.Reply);
        EXPECT_EQ(status.Code, item.Code) << item.Reply.toStdString();
        EXPECT_EQ(status.Message, item.Message) << item.Reply.toStdString();
    }
}

TEST(QuenlinkProtocol, ChecksStatusCodesOfFileAndAccountRequests) {
    EXPECT_EQ(CodeOfCheck(0), 0);
    EXPECT_EQ(CodeOfCheck(298), 0);
    // The limit lies between 298 and 299: codes up to the first pass, except for those that are
    // told as notices.
    EXPECT_EQ(CodeOfCheck(299), 299);
    EXPECT_EQ(CodeOfCheck(491), -491);
    EXPECT_EQ(CodeOfCheck(492), -492);
    EXPECT_EQ(CodeOfCheck(808), -808);
    // Accounts have a limit of their own: 300 still passes here, though CheckStatus would refuse a
    // lower code. The message also lacks the name of a document.
    EXPECT_NO_THROW(CheckAccountStatus({300, "x"}));
    try {
        CheckAccountStatus({301, "Bad login"});
        ADD_FAILURE() << "301 passed";
    } catch (const EQuenlink& error) {
        EXPECT_EQ(error.Message(), "301 Bad login");
    }
}

TEST(QuenlinkProtocol, ReadsCatalogueShapes) {
    // An empty list and no list differ: "none" says that the user has no files, while a reply
    // without a clear catalogue gives no value.
    const auto none = ReadCatalogue(Status("<none/>"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(ReadCatalogue(Status("<none/><catalog/>")));
    EXPECT_FALSE(ReadCatalogue(Status("<status status-code=\"0\"/>")));
    EXPECT_FALSE(ReadCatalogue("<catalog/>"));

    // The first description is broken by a line end inside its base64 text, and its type is in
    // capitals; both have to be accepted. The unknown element between the files is skipped, so two
    // files are counted.
    const auto listed = ReadCatalogue(
        Status("<catalog><file filename=\"Trip.gpx\" size=\"1200\" mimetype=\"TEXT/GPX\" date=\"2026-05-01T10:00:00Z\" "
               "access=\"private\">VHJp\r\ncA==</file><other/><file filename=\"a.jpg\" mimetype=\"image/jpeg\"/>"
               "</catalog>"));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2);
    EXPECT_EQ((*listed)[0].FileName, "Trip.gpx");
    EXPECT_EQ((*listed)[0].Access, "private");
    EXPECT_EQ(DecodeBase64Text((*listed)[0].Description), "Trip");
    EXPECT_TRUE(IsListedMimeType((*listed)[0].MimeType));
    EXPECT_FALSE(IsListedMimeType((*listed)[1].MimeType));
    EXPECT_THROW(DecodeBase64Text(u"##"), EBadData);
}

TEST(QuenlinkProtocol, ReadsAccountsWithTheirProducts) {
    // The link document is XML inside CDATA, so it has to arrive as plain text with its markup
    // whole. The empty account at the end still counts as one, without a user.
    const auto accounts = ReadAccountDocument(
        Status("<account><user block_size=\"4096\" account_expiry=\"2027-01-31T00:00:00Z\" storage_used=\"12\" "
               "storage_allowed=\"1000\" transfer_used=\"3\" transfer_allowed=\"50\"><fullname> Ann Lee </fullname>"
               "<email>ann@x</email></user><product name=\"USA Topo Maps\" kind=\"Marrowby\" expiry=\"2027-01-31\">"
               "<link_document><![CDATA[<links code=\"US\"/>]]></link_document></product></account><account/>"));
    ASSERT_TRUE(accounts);
    ASSERT_EQ(accounts->size(), 2);
    const TQuenlinkAccount& first = accounts->front();
    ASSERT_TRUE(first.User);
    EXPECT_EQ(first.User->FullName, "Ann Lee");
    EXPECT_EQ(first.User->BlockSize, 4096);
    ASSERT_EQ(first.Products.size(), 1);
    EXPECT_EQ(first.Products[0].MapSet, "USA Topo Maps");
    EXPECT_EQ(first.Products[0].LinkDocument, "<links code=\"US\"/>");
    EXPECT_FALSE(ReadAccountDocument("<other/>"));

    // The number counts blocks: 12 blocks of 4096 bytes are 49152 bytes. Text that is not wholly a
    // number comes back trimmed but otherwise unchanged.
    EXPECT_EQ(FormatBlockSize(" 12 ", 4096), FormatByteSize(49152));
    EXPECT_EQ(FormatBlockSize(" unlimited ", 4096), "unlimited");
    EXPECT_EQ(FormatBlockSize("12x", 4096), "12x");
}

TEST(QuenlinkProtocol, KeepsAddressesAndHostNames) {
    Settings(R"(Software\Corvane)").WriteString("Quen-Link Server", "https://example.test:8443/api");
    EXPECT_EQ(GetQuenlinkBaseUrl(), "https://example.test:8443/api/");
    Settings(R"(Software\Corvane)").WriteString("Quen-Link Server", "");
    // An empty address stays empty and does not turn into a lone slash, so that it can still be
    // told apart as not set.
    EXPECT_EQ(GetQuenlinkBaseUrl(), "");

    TQuenlinkServer server;
    server.SetBaseUrl("https://example.test:8443/api");
    EXPECT_EQ(server.BaseUrl, "https://example.test:8443/api/");
    // The host name keeps its port and loses scheme and path. It is also found when the address
    // has no scheme, as below.
    EXPECT_EQ(server.GetHostName(), "example.test:8443");
    server.SetBaseUrl("plain.host/path");
    EXPECT_EQ(server.GetHostName(), "plain.host");
    EXPECT_EQ(DeviceId(), DeviceId());
    EXPECT_EQ(DeviceId().size(), 32);
}

TEST(QuenlinkLogin, RemembersWhatTheFlagsAllowAndThePasswordOnlyInTheSecretStore) {
    TKeptSecrets secrets;
    EXPECT_FALSE(LoadRememberedLogin().RememberEmail);
    // This one flag stands for both of the newer ones: with it set, e-mail address and password
    // both count as remembered.
    AppSettings("Quen-Link").WriteBool("Remember", true);
    EXPECT_EQ(StoreLogin("ann@x", "pw"), "");
    TRememberedLogin both = LoadRememberedLogin();
    EXPECT_TRUE(both.RememberEmail && both.RememberPassword);
    EXPECT_EQ(both.Email, "ann@x");
    EXPECT_EQ(both.Password, "pw");
    EXPECT_TRUE(AppSettings("Quen-Link").ReadString("Password").isEmpty());

    // With the third argument set, switching the password off leaves the stored one alone; the
    // next call without it erases the password.
    SetRememberLogin(true, false, true);
    EXPECT_FALSE(secrets.IsEmpty());
    SetRememberLogin(true, false);
    EXPECT_TRUE(secrets.IsEmpty());
    EXPECT_EQ(AppSettings("Quen-Link").ReadString("E-Mail Address"), "ann@x");
    SetRememberLogin(false, false);
    EXPECT_TRUE(AppSettings("Quen-Link").ReadString("E-Mail Address").isEmpty());
}

/// Starts a session bus of the process's own with the desktop's keyring on it, unlocked, as a desktop session has
/// them; their files lie in the test's HOME. Both stay until the process ends, and end with it: the bus connection of
/// the secret store's library ends the process when its bus goes.
bool StartPrivateKeyring() {
    QDir().mkpath(HomePath(".run"));
    // The runtime directory is to be open to its owner alone, which the XDG specification asks of
    // it.
    QFile::setPermissions(HomePath(".run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", HomePath(".run"));
    const auto start = [&](const QString& program, const QStringList& arguments) {
        // Never destroyed, which would end the bus; their children end with this process.
        static auto* const kept = new std::vector<QProcess*>;
        auto* process = kept->emplace_back(new QProcess);
        process->setProcessEnvironment(environment);
        // Runs in the child between fork and exec. The new session detaches it from the terminal,
        // and the death signal makes the kernel end it when its parent goes, even after a crash.
        process->setChildProcessModifier([] {
            setsid();
            prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
        process->start(program, arguments);
        return process->waitForStarted() ? process : nullptr;
    };
    QProcess* bus = start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    // The bus prints its address once it listens, so waiting for that line also waits until the
    // bus can be used.
    if (!bus || !bus->waitForReadyRead(10'000)) return false;
    const QByteArray address = bus->readLine().trimmed();
    // Set twice because two readers need it: this process, whose secret library looks in its own
    // environment, and the keyring, which gets the copy made earlier.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(address));
    QProcess* keyring = start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring) return false;
    keyring->write("keyring password");
    // The daemon reads the password up to the end of its input, so it would go on waiting if the
    // channel stayed open.
    keyring->closeWriteChannel();
    // The login keyring is made, unlocked, from the password.
    return WaitUntil([] { return QFile::exists(HomePath(".local/share/keyrings/login.keyring")); });
}

TEST(QuenlinkLogin, TheDesktopsSecretStoreKeepsThePasswordAndNoFileOfTheProgramHoldsIt) {
    ASSERT_TRUE(StartPrivateKeyring()) << "dbus-daemon and gnome-keyring-daemon are needed";
    SetRememberLogin(true, true);
    ASSERT_EQ(StoreLogin("ann@x", "pw-kept"), "");
    EXPECT_EQ(LoadRememberedLogin().Password, "pw-kept");
    // Settings may still be held in memory; without this the search below could pass merely
    // because nothing had been written yet.
    Settings::Flush();
    QDirIterator files(GetConfigFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        EXPECT_FALSE(ReadWholeFile(files.next()).contains("pw-kept")) << files.filePath().toStdString();
    // Clearing the box has to erase the password for good: ticking it again must not bring the old
    // one back.
    SetRememberLogin(true, false);
    SetRememberLogin(true, true, true);
    EXPECT_EQ(LoadRememberedLogin().Password, "") << "a cleared box erased it from the store";
}

TEST(QuenlinkLogin, ThePasswordThatOlderVersionsEncipheredIsForgottenWithItsKeyFile) {
    TKeptSecrets secrets;
    SetRememberLogin(true, true);
    AppSettings("Quen-Link").WriteString("Password", "0123456789ABCDEF");
    const QString key = WriteHomeFile(".config/Corvane/quenlink.key", QByteArray(32, 'k'));
    // Makes sure that the helper wrote to the very path the program uses, or the missing file at
    // the end would prove nothing.
    ASSERT_EQ(key, GetConfigFolder() + "Corvane/quenlink.key");
    // Loading does the clearing itself: it gives no password, empties the old setting and deletes
    // the key file, without trying to use either.
    EXPECT_EQ(LoadRememberedLogin().Password, "");
    EXPECT_TRUE(AppSettings("Quen-Link").ReadString("Password").isEmpty());
    EXPECT_FALSE(QFile::exists(key));
}

}  // namespace
