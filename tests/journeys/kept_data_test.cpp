#include <QFile>

#include "places/poi_lookup.h"
#include "platform/files.h"
#include "support/app/journey.h"
#include "support/places/poi_loads.h"
#include "support/places/poi_writer.h"

namespace {

using KeptData = Journey;

TEST_F(KeptData, APlacesFileThatIsMissingOrUnreadableAtOneStartComesBackWithItsPlotModeAtTheNext) {
    TTestPoiDatabase database;
    database.Title = "Harbours";
    database.Categories = {QStringList{"Any"}, QStringList{"Any"}, QStringList{"Any"}};
    database.Pois = {{.Name = "Harbour Office", .Location = {47.05, 8.05}, .Categories = {0, 0, 0}}};
    const QString path = SaveTestPoiDatabase(database, "harbours.cpi");
    const QByteArray bytes = ReadWholeFile(path);
    Run("PoiLookup");
    User.File(path);
    Press(Child<QWidget>(Window(), "PoiLookupWindow"), "OpenPlacesButton");
    WaitForPoiLoads(App().Get<TPoiLookup>());
    App().Get<TPoiLookup>().SetPlotMode(0, TPoiPlotMode::All);

    // A drive that is not mounted, a file that is no database for a moment, one cut short.
    for (const QByteArray& meanwhile : {QByteArray(), QByteArray("not a places file"), bytes.left(200)}) {
        SCOPED_TRACE(meanwhile.toStdString());
        meanwhile.isNull() ? void(QFile::remove(path)) : SaveFile(path, meanwhile);
        Restart();
        WaitForPoiLoads(App().Get<TPoiLookup>());
        EXPECT_EQ(App().Get<TPoiLookup>().DatabaseCount(), 0);
        SaveFile(path, bytes);
        Restart();
        auto& lookup = App().Get<TPoiLookup>();
        WaitForPoiLoads(lookup);
        ASSERT_EQ(lookup.DatabaseCount(), 1);
        EXPECT_EQ(lookup.PlotMode(0), TPoiPlotMode::All);
    }

    // The user's own removal is what drops it.
    App().Get<TPoiLookup>().RemoveDatabase(0);
    Restart();
    WaitForPoiLoads(App().Get<TPoiLookup>());
    EXPECT_EQ(App().Get<TPoiLookup>().DatabaseCount(), 0);
}

}  // namespace
