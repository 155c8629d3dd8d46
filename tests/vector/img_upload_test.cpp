/*
 * Runs the map upload window under a scripted user and checks which steps reach the component
 * loaded from the "doubles" folder. The fixture sets that component up through environment
 * variables, `Upload` scripts the dialog and opens the window, and `Calls` reads the steps back
 * from the log. A test therefore has to change a variable before the window runs. The tests
 * compare the result of `Execute`, the messages shown and the order of the logged steps.
 */
#include "vector/img/img_upload.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/component_library.h"
#include "support/dialog_script.h"
#include "support/test_support.h"
#include "vector/ui/img_upload_window.h"

namespace {

class ImgUpload : public testing::Test {
protected:
    // SENDG_FAIL is removed so that a test starts with no failing step. The two maps hold 8000
    // bytes together, well below the 100000 set here, so size plays no part until a test lowers
    // that value.
    void SetUp() override {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        log_ = HomePath("sendg.log");
        qputenv("SENDG_LOG", log_.toUtf8());
        qunsetenv("SENDG_FAIL");
        qputenv("SENDG_MEMORY", "100000");
        list_ = {{"First", WriteHomeFile("first.img", QByteArray(3000, 'x'))},
                 {"Second", WriteHomeFile("second.img", QByteArray(5000, 'y'))}};
    }
    void TearDown() override {
        qunsetenv("SENDG_LOG");
        qunsetenv("SENDG_FAIL");
        qunsetenv("SENDG_MEMORY");
    }

    // Keeps the first word of each non-empty log line, so "se_connect 0 /dev/ttyUSB3" counts as
    // "se_connect". A log that cannot be opened gives an empty list, the same as no calls.
    QStringList Calls() const {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList calls;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty()) calls << QString::fromUtf8(line).section(' ', 0, 0);
        }
        return calls;
    }
    /// Runs the window and presses OK; `messages` are those that the window is to show.
    bool Upload(bool eraseFirst, const QStringList& messages, std::optional<QString> mapSet = {}) {
        User.Handle("GarminMapUpload", [eraseFirst, mapSet](QDialog& dialog) {
            Child<QCheckBox>(dialog, "EraseFirstBox").setChecked(eraseFirst);
            if (mapSet) Child<QLineEdit>(dialog, "MapSetEdit").setText(*mapSet);
            dialog.accept();
            // Where the upload fails and the window stays open, closing it here lets `Execute`
            // return false.
            if (dialog.isVisible()) dialog.reject();
        });
        for (const QString& message : messages) User.Message(message);
        return TFormGarminMapUpload::Execute(nullptr, list_, "Region", "COM", "/dev/ttyUSB3");
    }

    QString log_;
    TGUploadList list_;
    TDialogScript User;
};

TEST(ImgUploadSizes, ShowsKilobytesBelowOneMegabyte) {
    EXPECT_EQ(UploadSizeText(1048576), "     1.0 MB");
    // One byte short of a megabyte is 1048575 / 1024 = 1023.999 KB, which rounds to 1024.0 but
    // keeps the smaller unit.
    EXPECT_EQ(UploadSizeText(1048575), "  1024.0 KB");
}

TEST_F(ImgUpload, SendsEveryTickedMapAndSaysSo) {
    EXPECT_TRUE(Upload(true, {"Please ensure", "IMG Map(s) Uploaded."}));
    // Erasing has a connection of its own: the port is closed and opened again before the first
    // map is added.
    EXPECT_EQ(Calls(), QStringList({"se_connect", "se_erase_memory", "se_disconnect", "se_connect", "se_add_file",
                                    "se_add_file", "se_upload", "se_disconnect"}));
    QFile file(log_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readLine().contains("se_connect 0 /dev/ttyUSB3")) << "the port's whole name, not its digits";
}

TEST_F(ImgUpload, ASecondOkDuringTheUploadStartsNoOther) {
    bool okWhileSending = true;
    User.Handle("GarminMapUpload", [&okWhileSending](QDialog& dialog) {
        Child<QCheckBox>(dialog, "EraseFirstBox").setChecked(false);
        auto* ok = Child<QDialogButtonBox>(dialog, "Buttons").button(QDialogButtonBox::Ok);
        // Runs while the upload lets the window's events through.
        QTimer::singleShot(0, &dialog, [&dialog, ok, &okWhileSending] {
            // Noted before the click, because a disabled button ignores `click()` and nothing else
            // would show why no second upload began.
            okWhileSending = ok->isEnabled();
            Screenshot(dialog, "img_upload_sending");
            ok->click();
        });
        ok->click();
        if (dialog.isVisible()) dialog.reject();
    });
    User.Message("IMG Map(s) Uploaded.");
    EXPECT_TRUE(TFormGarminMapUpload::Execute(nullptr, list_, "Region", "USB", {}));
    EXPECT_FALSE(okWhileSending);
    EXPECT_EQ(Calls().count("se_upload"), 1);
}

TEST_F(ImgUpload, AnEmptiedMapSetFieldKeepsTheGivenName) {
    for (const auto& [typed, sent] : {std::pair<QString, QString>{"", "Region"}, {"Alps", "Alps"}}) {
        // Without this, lines of the former pass would be counted too; two maps must give exactly
        // two se_add_file lines.
        QFile::remove(log_);
        EXPECT_TRUE(Upload(false, {"IMG Map(s) Uploaded."}, typed));
        QFile file(log_);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n').filter("se_add_file");
        ASSERT_EQ(lines.size(), 2) << typed.toStdString();
        for (const QString& line : lines) EXPECT_TRUE(line.endsWith(' ' + sent)) << line.toStdString();
    }
}

TEST_F(ImgUpload, StopsAtTheFirstFailedStep) {
    for (const char* failing : {"se_add_file", "se_erase_memory", "se_upload"}) {
        QFile::remove(log_);
        qputenv("SENDG_FAIL", failing);
        const bool erase = QByteArray(failing) == "se_erase_memory";
        EXPECT_FALSE(Upload(erase, {"Unknown Error."})) << failing;
        const QStringList calls = Calls();
        const QByteArray step(failing);
        EXPECT_EQ(calls.contains("se_upload"), step == "se_upload") << failing;
        // A failing se_add_file is not repeated for the second map, a failing erase comes before
        // any map, and se_upload is reached after both were added.
        EXPECT_EQ(calls.count("se_add_file"), step == "se_upload" ? 2 : step == "se_add_file" ? 1 : 0) << failing;
    }
}

TEST_F(ImgUpload, RefusesMapsThatDoNotFit) {
    // The maps take 3000 + 5000 = 8000 bytes, exactly this value, and are still to be refused
    // before the first is added.
    qputenv("SENDG_MEMORY", "8000");
    EXPECT_FALSE(Upload(false, {"too large"}));
    EXPECT_FALSE(Calls().contains("se_add_file"));
}

}  // namespace
