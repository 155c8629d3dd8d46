/*
 * Gives the program GPX text that stops in the middle of an element and checks what each way in
 * does with it. The import only reads, so it keeps the complete part and reports the cut. The two
 * exchanges write their list back over the source, so they must refuse the file and leave the
 * source byte for byte as it was.
 */
#include <QMessageBox>
#include <QTreeWidget>

#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "online/service/remembered_login.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "support/app/journey.h"
#include "support/online/exchange_service.h"
#include "support/online/kept_secrets.h"

TEST_F(Journey, AGpxFileCutShortImportsWhatCameBeforeTheCut) {
    const QByteArray whole = ReadWholeFile(SamplePath("gpx/run.gpx"));
    // Searching from the middle of the file leaves complete points before the cut, which falls 20
    // bytes after the start of a track point.
    const qsizetype cut = whole.indexOf("<trkpt", whole.size() / 2) + 20;
    User.Files({WriteHomeFile("cut.gpx", whole.left(cut))}).Message("The file is cut short: it ends inside an element");
    Run("ImportData");
    EXPECT_TRUE(User.Finished());
    delete Window().findChild<QMessageBox*>("ImportReport");
    auto& library = App().Get<TTrackLibrary>();
    const auto tracks = library.AllItems(&library.FolderOfPath(R"(\Tracks\GPX Import)"));
    ASSERT_EQ(tracks.size(), 1u);
    // The point that was cut has no closing tag, so it is not counted.
    EXPECT_EQ(tracks[0]->Count(), whole.left(cut).count("</trkpt>"));
}

namespace {

QByteArray CutShortGpx() {
    // Two complete waypoints come before the break, so a reader that overlooked the cut would have
    // something to show.
    return R"(<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="45.75" lon="14.33"><name>Izvir</name></wpt>
 <wpt lat="45.76" lon="14.34"><name>Most</name></wpt>
 <trk><name>Walk</name><trkseg><trkpt lat="45.75" lon="14.33"/><trkpt lat=)";
}

}  // namespace

// The exchange window saves its list back over the file it opened: a file cut short is refused there, and stays.
TEST_F(Journey, TheGpxExchangeRefusesAFileCutShortAndLeavesItAsItWas) {
    const QString path = WriteHomeFile("cut.gpx", CutShortGpx());
    User.File(path).Message("The document ends");
    Run("GpxExchange");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(ReadWholeFile(path), CutShortGpx());
}

class CutShortOnline : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        Settings(R"(Software\Corvane)").WriteString("Quen-Link Server", service.BaseUrl());
        SetRememberLogin(true, true);
        // An empty text means that the login was stored; otherwise the journey does not start.
        ASSERT_EQ(StoreLogin(service.Email, service.Password), "");
    }

    TKeptSecrets secrets;
    TExchangeService service;
};

// The online exchange uploads its list in place of the file: one that comes cut short is not taken.
TEST_F(CutShortOnline, TheOnlineExchangeRefusesAFileCutShort) {
    service.AddFile("Walk.gpx", CutShortGpx(), "application/gpx+xml");
    User.Handle("QuenlinkDialog",
                [](QDialog& dialog) {
                    auto& list = Child<QTreeWidget>(dialog, "ListView");
                    ASSERT_EQ(list.topLevelItemCount(), 1);
                    list.setCurrentItem(list.topLevelItem(0));
                    dialog.accept();
                })
        .Message("The document ends");
    Run("QuenlinkExchange");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(service.Files().value("Walk.gpx"), CutShortGpx());
}
