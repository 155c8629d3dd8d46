#include <QMessageBox>

#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "platform/files.h"
#include "support/app/journey.h"

TEST_F(Journey, AGpxFileCutShortImportsWhatCameBeforeTheCut) {
    const QByteArray whole = ReadWholeFile(SamplePath("gpx/run.gpx"));
    const qsizetype cut = whole.indexOf("<trkpt", whole.size() / 2) + 20;
    User.Files({WriteHomeFile("cut.gpx", whole.left(cut))}).Message("The file is cut short: it ends inside an element");
    Run("ImportData");
    EXPECT_TRUE(User.Finished());
    delete Window().findChild<QMessageBox*>("ImportReport");
    auto& library = App().Get<TTrackLibrary>();
    const auto tracks = library.AllItems(&library.FolderOfPath(R"(\Tracks\GPX Import)"));
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]->Count(), whole.left(cut).count("</trkpt>"));
}
