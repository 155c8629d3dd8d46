/*
 * Feeds one vessel through a simulated serial receiver, sets an own position that puts it in
 * danger, and compares the TCPA text of its map label with the TCPA cell of the vessel list.
 */
#include <QComboBox>
#include <QTreeView>

#include "gps/gps_receiver.h"
#include "marine/ais/ais_layer.h"
#include "marine/ais/nmea_vdm.h"
#include "marine/ais/vessel_columns.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"
#include "support/marine/ais_sentences.h"
#include "support/pty_peer.h"

TEST_F(Journey, ADangerousVesselsTcpaReadsTheSameOnTheMapAndInTheList) {
    auto& view = App().Get<TCvnMap>();
    auto& traffic = App().Get<TCvnNmeaVdm>();
    Run("WorldMap");
    view.CenterOn({47.28, -122.44});
    view.SetVectorScale(50'000);
    TPtyPeer receiver;
    User.Accept("CommSettingsDlg",
                [&](QDialog& dialog) { dialog.findChild<QComboBox*>()->setCurrentText(receiver.PortName()); });
    Run("AisPort");
    receiver.Send(AisSentence({7, {47.2903, -122.45}, 12, 135, 135}).c_str());
    // The sentence arrives through the port some time after the send, so the test waits for the
    // vessel before relying on it.
    ASSERT_TRUE(WaitUntil([&] { return traffic.FindVessel(7); }));
    App().Get<TGpsReceiver>().Simulate({47.28, -122.44}, 60, 11);
    Settle();
    ASSERT_TRUE(traffic.FindVessel(7)->Danger);
    QString onMap;
    for (const TAisLabel& label : App().Get<TAisLayer>().Labels()) {
        // Keeps what follows the first "TCPA=" up to the end of that line, so "TCPA=05:12\nX"
        // gives "05:12". Without such a label the text stays empty, which the last check has to
        // reject itself, since endsWith accepts an empty string.
        if (label.Mmsi == 7) onMap = label.Text.section("TCPA=", 1).section('\n', 0, 0).trimmed();
    }
    const auto& list = Child<QTreeView>(Window(), "VesselList");
    ASSERT_EQ(list.model()->rowCount(), 1);
    const QString listed = list.model()->index(0, static_cast<int>(VesselColumn::Tcpa)).data().toString();
    // The list writes hours, the label only minutes and seconds under an hour.
    EXPECT_TRUE(!onMap.isEmpty() && listed.endsWith(onMap)) << qPrintable(onMap) << " on the map, " << qPrintable(listed)
                                                            << " listed";
}
