/*
 * Runs UpdatePacks against a test server and checks which frames a chart pack gains, keeps or
 * loses. SetUp routes a history CSV and a zip; a test then fills history, builds a pack with
 * Pack() and passes it on, mostly through Run(), which collects what MapUpdated reports. The CSV
 * handler reads history at each request, so a test can change it between two runs. Time is the
 * constant Now, so the dates in the lines alone decide what is recent.
 */
#include <QDir>
#include <QFile>

#include "core/time/iso8601.h"
#include "online/service/products/pack_update.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "support/online/exchange_service.h"
#include "support/test_support.h"

namespace {

// The week before this starts on 21 December at noon: a line of the 20th falls outside it, one of
// the 22nd inside.
const TDateTime Now = TryParseIso8601(u"2026-12-28T12:00:00Z").value().Time;

class PackUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        TZipWriter archive;
        archive.Add("Bay.png", "new picture");
        update_ = archive.ToBytes();
        // One route answers for each folder below updates/, so "old", "b" and "20261222" all yield
        // the same zip.
        service.Server.Route("/packs/bay/updates/", [this](const THttpRequest&) {
            return THttpReply{200, "application/zip", update_};
        });
        service.Server.Route("/packs/bay/history.csv", [this](const THttpRequest&) {
            return THttpReply{200, "text/csv", history.toUtf8()};
        });
    }

    TCvnMapInfo Pack() const {
        TCvnMapInfo pack;
        pack.Name = "Bay";
        pack.FileName = WriteHomeFile("charts/Bay.png", "old picture");
        pack.IndexUrl = service.BaseUrl() + "packs/bay/INDEX.XML";
        pack.DownloadUrl = service.BaseUrl() + "packs/bay/Bay.zip";
        pack.Sku = "TD-FENWOLD-1";
        return pack;
    }

    // The last column is an address relative to the pack's own, which the routes in SetUp rely on.
    static QString Line(const QString& time, const QString& folder = "20261222") {
        return "Bay,Update," + time + ",updates/" + folder + "/Bay.zip\n";
    }

    /// The packs as the update leaves them, by index.
    std::map<int, TCvnMapInfo> Run(const TCvnMapInfo& pack, std::vector<QString>* statuses = nullptr) {
        // A pack that the update leaves alone gets no entry, so an empty map means that nothing
        // changed.
        std::map<int, TCvnMapInfo> updated;
        TPackUpdateEvents events;
        events.MapUpdated = [&](int index, const TCvnMapInfo& map) { updated[index] = map; };
        events.Progress = [&](const QString& status, int, int) {
            if (statuses) statuses->push_back(status);
        };
        UpdatePacks({pack}, events, {}, Now);
        return updated;
    }

    TExchangeService service;
    QString history;
    QByteArray update_;
};

TEST_F(PackUpdateTest, FetchesTheUpdatesOfTheLastWeekAsFramesNewestFirst) {
    history = Line("2026-12-20T10:00:00Z", "old") + Line("2026-12-22T10:00:00Z") + Line("2026-12-23T10:00:00Z", "b");
    std::vector<QString> statuses;
    const auto updated = Run(Pack(), &statuses);
    ASSERT_EQ(updated.count(0), 1);
    const auto& frames = updated.at(0).Frames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].TimeText(), "2026-12-23T10:00:00Z");
    EXPECT_EQ(ReadWholeFile(frames[1].FileName), "new picture");
    // The folder is named by the digits of the update's time: 2026-12-22T10:00:00Z gives
    // 20261222100000.
    EXPECT_TRUE(frames[1].FileName.contains("History/20261222100000/Bay.png"));
    EXPECT_NE(std::ranges::find(statuses, "Downloading Update 2 of 2"), statuses.end());

    TCvnMapInfo ignored = Pack();
    // Without its last letter the address ends in INDEX.XM, and no history address is derived from
    // it.
    ignored.IndexUrl.chop(1);
    EXPECT_TRUE(PackHistoryAddress(ignored).isEmpty());
}

TEST_F(PackUpdateTest, FramesAreComparedInUtcWhateverTheirOffset) {
    history = Line("2026-12-25T08:00:00Z");
    TCvnMapInfo pack = Pack();
    TCvnMapFrame listed;
    listed.FileName = WriteHomeFile("charts/History/20261225080000/Bay.png", "kept");
    // 10:00 at +02:00 is 08:00 UTC, the time of the listed line, though the texts differ.
    listed.SetTimeText("2026-12-25T10:00:00+02:00");
    pack.AddFrame(listed);
    const auto updated = Run(pack);
    // Neither deleted nor fetched again.
    EXPECT_TRUE(updated.empty());
    EXPECT_TRUE(QFile::exists(listed.FileName));
}

TEST_F(PackUpdateTest, AFrameNoLongerListedIsDeletedUnlessALineCannotBeRead) {
    TCvnMapInfo pack = Pack();
    TCvnMapFrame gone;
    gone.FileName = WriteHomeFile("charts/History/20261201000000/Bay.png", "gone");
    gone.SetTimeText("2026-12-01T00:00:00Z");
    pack.AddFrame(gone);

    // The readable line is older than a week, so nothing is downloaded and only the deletion is at
    // stake.
    history = Line("2026-12-02T00:00:00Z") + "a broken line\n";
    EXPECT_TRUE(Run(pack).empty());
    EXPECT_TRUE(QFile::exists(gone.FileName));

    history = Line("2026-12-02T00:00:00Z");
    const auto updated = Run(pack);
    ASSERT_EQ(updated.count(0), 1);
    EXPECT_TRUE(updated.at(0).Frames().empty());
    EXPECT_FALSE(QFile::exists(gone.FileName));
}

TEST_F(PackUpdateTest, ACancelKeepsTheUpdatesAlreadyDownloaded) {
    history = Line("2026-12-22T10:00:00Z") + Line("2026-12-23T10:00:00Z", "b");
    std::stop_source cancel;
    std::map<int, TCvnMapInfo> updated;
    TPackUpdateEvents events;
    events.MapUpdated = [&](int index, const TCvnMapInfo& map) { updated[index] = map; };
    events.Progress = [&](const QString& status, int, int) {
        // The stop comes as the second download is announced, when the first is complete.
        if (status == "Downloading Update 2 of 2") cancel.request_stop();
    };
    UpdatePacks({Pack()}, events, cancel.get_token(), Now);
    ASSERT_EQ(updated.count(0), 1);
    ASSERT_EQ(updated.at(0).Frames().size(), 1);
    EXPECT_EQ(ReadWholeFile(updated.at(0).Frames()[0].FileName), "new picture");
}

}  // namespace
