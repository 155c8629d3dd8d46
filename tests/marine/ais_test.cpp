/*
 * Feeds NMEA sentences to the AIS decoder and reads back what the vessel list, the dashboard and
 * option pages, the port and network input and the map layer make of them. Sample logs are checked
 * against tables of expected fields, and most other tests build their own sentences from a few
 * figures. The Ais fixture holds a manual clock and a TCvnNmeaVdm, AisInputs adds the receiver and
 * the input, and the map tests put a TAisLayer over traffic of their own. Silence, playback and
 * redialling are driven by advancing the clock, so the order of Advance and the checks matters.
 * Danger is judged against an own ship fix, so tests call UpdateOwnShip after reports or settings
 * change and before they look at it.
 */
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTreeView>
#include <QTreeWidget>

#include <set>

#include "core/geo/great_circle.h"
#include "core/text/nmea_fields.h"
#include "core/units/display_settings.h"
#include "gps/nmea/sentence.h"
#include "marine/ais/ais_input.h"
#include "marine/ais/ais_layer.h"
#include "marine/ais/ui/ais_dashboard.h"
#include "marine/ais/ui/ais_option_pages.h"
#include "marine/ais/ui/ais_receiver_page.h"
#include "marine/ais/vessel_columns.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "support/dialog_script.h"
#include "support/gps/nmea_receiver.h"
#include "support/mapview/map_view_test.h"
#include "support/marine/ais_sentences.h"
#include "support/marine/sample_table.h"
#include "support/sound_log.h"

using namespace std::chrono_literals;

namespace {

using TRow = QMap<QString, QString>;

// The tables hold positions as whole ten-thousandths of a minute, 600,000 to a degree: latitude
// 52.5 must give 31500000. Rounding first lets whole numbers be compared.
void ExpectPosition(const TLatLong& position, const TRow& row) {
    EXPECT_EQ(Round(position.Latitude * 600'000), row["lat"].toInt());
    EXPECT_EQ(Round(position.Longitude * 600'000), row["lon"].toInt());
}

// Turns the decoded values back into the raw units of the table. An absent value is given the raw
// number that stands for "not available", so a decoder that keeps such a number as a real reading
// fails here.
void ExpectReport(const TAisNavPoint& point, const TRow& row) {
    ExpectPosition(point.Position, row);
    // Speed is held in km/h and the table has tenths of a knot, 0.1852 km/h each: 18.52 km/h gives
    // 100. An absent speed must match 1023.
    EXPECT_EQ(point.Speed ? Round(*point.Speed / 0.1852) : 1023, row["speed"].toInt());
    // The table may hold any raw number from 3600 up for an unknown course. The cap brings them
    // all to 3600, which is what an absent course gives here.
    EXPECT_EQ(Round(point.Course.value_or(360) * 10), std::min(row["course"].toInt(), 3600));
    // An absent heading counts as 361, and larger raw numbers are capped to that, so a raw 511
    // matches a missing heading while 360 is still compared as it stands.
    EXPECT_EQ(point.Heading.value_or(361), std::min(row["heading"].toInt(), 361));
    // The fallback serves rows without a status column: such reports must come out as 15.
    EXPECT_EQ(point.Status, row.value("status", "15").toInt());
    const int turn = row.value("turn", "-128").toInt();
    // Raw turns of 127 either way and the -128 for "no information" give no rate in degrees a
    // minute, so the optional must be empty for them.
    EXPECT_EQ(point.RateOfTurn.has_value(), std::abs(turn) < 127);
    if (point.RateOfTurn) {
        // The raw value is 4.733 times the square root of the rate, with the sign of the turn.
        // Multiplying by the absolute value squares it and keeps that sign: -20 gives -400 / 22.4,
        // about -17.9 degrees a minute.
        EXPECT_NEAR(*point.RateOfTurn, turn * std::abs(turn) / (4.733 * 4.733), 1e-9);
    }
}

void ExpectReport(const TBaseStationReport& report, const TRow& row) {
    ExpectPosition(report.Position, row);
    // A base station without a clock sends a time that is no real date. Such a timestamp does not
    // parse, and both sides are then compared as empty texts.
    const bool hasTime = QDateTime::fromString(row["timestamp"], Qt::ISODate).isValid();
    EXPECT_EQ(report.Utc ? ToQDateTime(report.Utc).toString(Qt::ISODate) : "", hasTime ? row["timestamp"] : "");
}

/// The yardstick ends a text at its first fill character.
void ExpectText(const QString& text, QString expected) {
    // The decoded text may run on past the expected one, so the beginning alone is compared, and
    // an empty expected text matches whatever was decoded. The parameter is taken by value because
    // replace changes it in place.
    EXPECT_THAT(text.toStdString(), testing::StartsWith(expected.replace('\'', ' ').trimmed().toStdString()));
}

// Static data comes in pieces: one part of a type 24 message carries the name and the other the
// particulars, and voyage data belongs to type 5. Each group is checked when the report holds it.
void ExpectReport(const TStaticReport& report, const TRow& row) {
    if (report.Name) ExpectText(*report.Name, row["shipname"]);
    if (const auto& ship = report.Particulars) {
        ExpectText(ship->CallSign, row["callsign"]);
        const auto [bow, stern, port, starboard] = ship->Dimensions;
        // Looking up a missing column would give 0 for each dimension, so the figures are compared
        // just where the row has them.
        if (row.contains("to_bow")) {
            EXPECT_THAT((std::array{ship->ShipType, bow, stern, port, starboard}),
                        testing::ElementsAre(row["shiptype"].toInt(), row["to_bow"].toInt(), row["to_stern"].toInt(),
                                             row["to_port"].toInt(), row["to_starboard"].toInt()));
        }
    }
    if (const auto& voyage = report.Voyage) {
        const auto [month, day, hour, minute] = voyage->Eta;
        // The table writes the arrival time as month-dayThour:minuteZ without a year, so month 5,
        // day 15, hour 14, minute 0 must read 05-15T14:00Z.
        EXPECT_EQ(QString::asprintf("%02d-%02dT%02d:%02dZ", month, day, hour, minute), row["eta"]);
        EXPECT_EQ(voyage->ImoNumber, row["imo"].toInt());
        // Draught is compared in tenths, the table's unit: 12.2 must match 122.
        EXPECT_EQ(Round(voyage->Draught * 10), row["draught"].toInt());
        ExpectText(voyage->Destination, row["destination"]);
    }
}

// Reads each log line by line and walks its table in step: the n-th message decoded must agree
// with the n-th row kept. One message too many or too few therefore shows up as a mismatch from
// there on.
TEST(AisSamples, EveryMessageOfAKnownTypeGivesTheExpectedFields) {
    REQUIRE_SAMPLES();
    for (const QString log : {"sample.aivdm", "ais-nmea.log", "nais400-merrimac.log", "san_francisco_bay.nmea"}) {
        auto rows = ReadSampleTable("ais/" + log.section('.', 0, 0) + ".expected.csv");
        // Rows of other message types have to go first, since rows are matched by their place
        // alone and one extra row would shift all that follow.
        std::erase_if(rows,
                      [](const TRow& row) { return !QList{1, 2, 3, 4, 5, 18, 24}.contains(row["type"].toInt()); });
        TAisSentenceReader reader;
        std::size_t next = 0;
        for (const QByteArray& line : ReadWholeFile(SamplePath("ais/" + log)).split('\n')) {
            const auto message = reader.Read(line.trimmed().toStdString());
            // A line may rightly give nothing, as the first part of a longer message does. It must
            // not use up a row.
            if (!message) continue;
            SCOPED_TRACE(log.toStdString() + ": " + line.toStdString());
            // Stops before the index runs past the table when the reader gives more messages than
            // there are rows.
            ASSERT_LT(next, rows.size());
            const TRow& row = rows[next++];
            // A differing type or MMSI means that log and table are out of step. The assertion
            // ends the test there, as comparing further fields would only add noise.
            ASSERT_EQ(std::pair(message->Type, message->Mmsi), std::pair(row["type"].toInt(), row["mmsi"].toInt()));
            // The type held by the variant picks the matching ExpectReport overload, so a new
            // report type needs an overload before this compiles.
            std::visit([&](const auto& report) { ExpectReport(report, row); }, message->Report);
        }
        // Catches messages missing at the end of the log, which no comparison inside the loop
        // would notice.
        EXPECT_EQ(next, rows.size());
    }
}

// Members are built in the order they are declared and destroyed in reverse, so the manual clock
// is in place before Traffic exists and stays until Traffic is gone.
class Ais : public testing::Test {
protected:
    // Encodes the report as a sentence and sends it through the decoder, so values pass through
    // the rounding and the "not available" numbers of the real format.
    void Hear(const TAisReport& report) { Traffic.ProcessText(AisSentence(report)); }
    // Changes a copy of the current settings and puts it back whole, which leaves all settings
    // untouched that the caller does not name.
    void Set(const std::function<void(TAisSettings&)>& change) {
        TAisSettings settings = Traffic.GetSettings();
        change(settings);
        Traffic.SetSettings(settings);
    }
    // FindVessel gives null for a vessel that is not listed, and this dereferences it unchecked.
    // Call it only for a vessel known to be listed.
    const TNmeaVdmVessel& Vessel(int mmsi) { return *Traffic.FindVessel(mmsi); }

    TManualClock Clock;
    TCvnNmeaVdm Traffic;
};

namespace {

std::string Checked(const char* text) {
    return AppendNmeaChecksum(QByteArrayView(text)).toStdString();
}

/// The static and voyage data of vessel 351759000, in two parts.
const std::string StaticHead = Checked("!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0");
// After the tag stand the number of parts, the number of this part, the sequence id, the channel,
// the payload and its fill bits. Both parts carry id 1 and channel A, which is what ties them
// together.
const std::string StaticTail = Checked("!AIVDM,2,2,1,A,88888888880,2");

}  // namespace

// Parts belong together when id and channel agree. Strays that arrive between the two halves must
// neither complete the message nor push out the half that is held.
TEST_F(Ais, OnlyMatchingFragmentsAreJoined) {
    const auto part = Checked;
    const auto& head = StaticHead;
    const auto& tail = StaticTail;
    const auto otherId = part("!AIVDM,2,2,2,A,11111111110,2");
    const auto otherChannel = part("!AIVDM,2,2,1,B,11111111110,2");
    std::string damaged = AisSentence({1, {1, 1}});
    // One bit is flipped after the checksum was worked out, so the sum no longer fits and the
    // sentence must be dropped.
    damaged[20] ^= 1;
    // None of the three may list a vessel: a second part without its first, a damaged sentence,
    // and a payload of six characters. Those six hold 36 bits, while type, repeat count and MMSI
    // take 6 + 2 + 30 = 38.
    Traffic.ProcessText(tail + damaged + part("!AIVDM,1,1,,A,13mqS8,0"));
    EXPECT_EQ(Traffic.GetVesselCount(), 0);

    // Feeding single characters proves that an unfinished sentence is kept between calls. The
    // whole sentence of vessel 1 in the middle must be decoded without disturbing the head that
    // waits for its tail.
    for (const char c : head + otherId + otherChannel + AisSentence({1, {1, 1}}) + tail) Traffic.ProcessText({&c, 1});
    ASSERT_EQ(Traffic.GetVesselCount(), 2);
    EXPECT_EQ(Vessel(351759000).Voyage.Destination, "NEW YORK");
    EXPECT_EQ(GetColumnText(Vessel(351759000), VesselColumn::Eta), "05/15/14:00");
    EXPECT_EQ(GetColumnText(Vessel(351759000), VesselColumn::ShipType), "Cargo Ship");
    // This vessel has sent static data but no position, so it counts as known and is not shown.
    EXPECT_FALSE(Traffic.IsShown(Vessel(351759000)));
}

TEST(AisFragments, APartThatComesAgainReplacesTheOneHeld) {
    // A position report of 28 characters sent in two parts: the first seven carry the type and the MMSI.
    const auto halves = [](int mmsi, const char* id) {
        // Field 5 of a sentence is the payload: tag, parts, part number, id and channel come
        // before it.
        const std::string whole(TNmeaFields(AisSentence({mmsi, {52.5, 4.25}}))[5]);
        const auto part = [&](int number, std::string_view payload) {
            const QByteArray text = QByteArray("!AIVDM,2,") + QByteArray::number(number) + ',' + id + ",A," +
                                    QByteArray(payload.data(), payload.size()) + ",0";
            return AppendNmeaChecksum(QByteArrayView(text)).toStdString();
        };
        // Seven characters make 42 bits, enough for the 38 that end with the MMSI, while the
        // latitude lies in the rest. The MMSI decoded thus tells which first part was used, and
        // the latitude that the second was joined to it.
        return std::pair(part(1, std::string_view(whole).substr(0, 7)), part(2, std::string_view(whole).substr(7)));
    };
    const auto [first, second] = halves(211000001, "5");
    const auto [repeated, secondAgain] = halves(211000002, "5");
    const auto [otherFirst, otherSecond] = halves(211000003, "6");
    const std::string single = AisSentence({211000004, {52.5, 4.25}});
    // A repeated first part replaces the one held, so 1-1-2 gives the later MMSI. A completed
    // message leaves nothing behind, so the extra second part in 1-2-2 gives nothing, and a second
    // part that comes too early is not kept for later. Whole sentences and parts under another id
    // do not disturb what is held.
    const struct {
        const char* Order;
        std::vector<std::string> Sentences;
        std::vector<int> Decoded;
    } cases[] = {
        {"1-1-2", {first, repeated, second}, {211000002}},
        {"1-2-2", {first, second, secondAgain}, {211000001}},
        {"2-1-2", {second, first, second}, {211000001}},
        {"1-single-2", {first, single, second}, {211000004, 211000001}},
        {"1-other 1-2-other 2", {first, otherFirst, second, otherSecond}, {211000001, 211000003}},
    };
    for (const auto& [order, sentences, decoded] : cases) {
        SCOPED_TRACE(order);
        // Each case gets a new reader, or a part left over from one order could complete a message
        // in the next.
        TAisSentenceReader reader;
        std::vector<int> got;
        for (const std::string& sentence : sentences) {
            const auto message = reader.Read(QByteArray::fromStdString(sentence).trimmed().toStdString());
            if (!message) continue;
            got.push_back(message->Mmsi);
            EXPECT_NEAR(std::get<TAisNavPoint>(message->Report).Position.Latitude, 52.5, 1e-6);
        }
        EXPECT_EQ(got, decoded);
    }
}

TEST_F(Ais, VesselsAreReckonedUntilLostAndThenRemoved) {
    Set([](auto& settings) { settings.DeadReckoning = true; });
    const TLatLong start{50, -4};
    // Twenty equal reports are sent to show that the history stops at 15.
    for (int i = 0; i < 20; ++i) Hear({1, start, 10, 90});
    // 102.3 knots is sent as 1023 tenths, the number for "no speed", so this vessel has nothing to
    // be reckoned by.
    Hear({2, start, 102.3, 90});
    // A course of 360 is sent as 3600 tenths, the number for "no course", so this vessel stays put
    // as well. As class B it also shows neither status nor rate of turn, although a turn of 0 was
    // asked for.
    Hear({.Mmsi = 3, .Position = start, .Knots = 10, .Course = 360, .Turn = 0, .ClassB = true});
    EXPECT_EQ(Vessel(1).History().size(), 15U);
    EXPECT_EQ(GetColumnText(Vessel(3), VesselColumn::Status), "-");
    EXPECT_EQ(GetColumnText(Vessel(3), VesselColumn::RateOfTurn), "-");
    const auto moved = [&](int mmsi) {
        return SolveGeodesic(start, Traffic.PositionOf(Vessel(mmsi), NowUtc())).Distance;
    };
    Clock.Advance(4min);
    // 10 knots are 18,520 metres an hour, so four minutes carry vessel 1 on by about 1,235 metres.
    EXPECT_NEAR(moved(1), 18520 * 4 / 60.0, 0.5);
    // Distances cannot be negative, so a sum of zero means that neither vessel moved.
    EXPECT_EQ(moved(2) + moved(3), 0);
    Clock.Advance(2min);
    // After six silent minutes the vessel counts as lost and is put back at its last report.
    EXPECT_EQ(moved(1), 0);

    Set([](auto& settings) { settings.ExcludeVesselClassB = true; });
    ASSERT_TRUE(Traffic.FindVessel(3)) << "kept";
    EXPECT_FALSE(Traffic.IsShown(Vessel(3))) << "and hidden";
    EXPECT_TRUE(TAisSettings::Load().ExcludeVesselClassB);
    EXPECT_EQ(TAisSettings::Load().PathPredictPen.Color, 0xFFFF0000);
    // Vessel 2 reports anew at six minutes. Five minutes later it is 5 minutes old while the
    // others have been silent for 11, so it alone outlives the removal.
    Hear({2, start});
    Clock.Advance(5min);
    EXPECT_TRUE(Traffic.RemoveStaleVessels());
    EXPECT_EQ(Traffic.FindVessel(1), nullptr);
    EXPECT_EQ(Traffic.GetVesselCount(), 1);
}

TEST_F(Ais, SilentVesselsLeaveAsTheListRefreshesAndNotBefore) {
    Hear({1, {50, -4}});
    Hear({2, {50.1, -4}});
    Traffic.SelectVessel(1);
    // This vessel is known from static data alone and has no position report whose age could count
    // against it.
    Traffic.ProcessText(StaticHead + StaticTail);
    Clock.Advance(11min);
    EXPECT_EQ(Traffic.GetVesselCount(), 3) << "the decoder keeps them until the list refreshes";

    // Each object is handed the ones before it, so this order also makes the frame go first when
    // the test ends.
    TCvnCommPool pool;
    TGpsReceiver receiver(pool);
    TAisInput input(Traffic, pool, receiver);
    TAISDashFrame frame(Traffic, input);
    Hear({2, {50.1, -4}});
    // Vessel 1 has been silent for 11 minutes and goes once the dashboard is there to refresh, and
    // the selection that pointed to it is cleared with it.
    EXPECT_EQ(Traffic.FindVessel(1), nullptr);
    EXPECT_FALSE(Traffic.SelectedMmsi());
    EXPECT_TRUE(Traffic.FindVessel(2));
    EXPECT_TRUE(Traffic.FindVessel(351759000)) << "a vessel known only from static data stays";

    // The status line tells each sentence as it comes, though the list waits for its refresh.
    Traffic.ProcessText(StaticHead);
    // The head alone completes no message and changes no vessel, yet the label must already show
    // it.
    EXPECT_EQ(Child<QLabel>(frame, "LastMessageLabel").text(),
              "Last AIS Msg " + QString::fromStdString(StaticHead).trimmed());
}

// The vessel lies 0.0005 degrees of longitude from the point exactly opposite the own ship.
// Iterative solutions of the geodesic may fail to converge there, so the update must not throw and
// must still give about half the way round the earth.
TEST_F(Ais, AVesselOnTheFarSideOfTheEarthIsRangedWithoutFault) {
    const TLatLong own{37.7, -122.7};
    Hear({1, {-37.7, 57.3005}, 10, 90});
    EXPECT_NO_THROW(Traffic.UpdateOwnShip(TOwnShipFix{own, 10, 0}));
    ASSERT_TRUE(Vessel(1).Encounter);
    EXPECT_NEAR(Vessel(1).Encounter->Range, 20'000'000, 50'000);
    EXPECT_FALSE(Vessel(1).Danger);
}

TEST_F(Ais, OnlyAListedVesselIsSelectedAndEachChoiceIsAnnounced) {
    Hear({1, {50, -4}});
    QSignalSpy selected(&Traffic, &TCvnNmeaVdm::OnVesselSelected);
    Traffic.SelectVessel(1);
    // Choosing the same vessel again is announced again, hence two signals for one vessel.
    Traffic.SelectVessel(1);
    EXPECT_EQ(selected.count(), 2);
    EXPECT_EQ(Traffic.SelectedMmsi(), 1);
    // No vessel 7 is listed: the selection is cleared, and the count of signals stays at 2.
    Traffic.SelectVessel(7);
    EXPECT_EQ(selected.count(), 2);
    EXPECT_FALSE(Traffic.SelectedMmsi());
}

TEST_F(Ais, TheOptionPagesShowTheUsersUnitsAndGovernTheirControls) {
    QWidget owner;
    TAisOptionPages pages(Traffic, owner);
    pages.MakeOptionsPage();
    pages.MakeDisplayPage();
    DistanceUnits.Set(TUnitSystem::Nautical);
    // The unit is set after the pages are made, so loading has to rewrite the numbers together
    // with their unit texts.
    pages.LoadOptionControls();
    // Finds a control by its object name. The casts that follow are unchecked, so name and widget
    // type must both fit the page.
    const auto field = [&](const char* name) { return owner.findChild<QWidget*>(name); };
    EXPECT_EQ(static_cast<QDoubleSpinBox*>(field("DCPAToShowDangerousEdit"))->text(), "0.49 (nm)");
    EXPECT_EQ(static_cast<QDoubleSpinBox*>(field("StationarySpeedEdit"))->text(), "0.5 (kt)");

    // Turning the prediction off must reach the settings at once and also disable the controls
    // that have a meaning only while it is on.
    static_cast<QCheckBox*>(field("PredictionChkBox"))->click();
    EXPECT_FALSE(Traffic.GetSettings().PlotFuture);
    for (const char* governed : {"FutureDisplayTimeEdit", "MaxScaleToDrawPredictionEdit", "ROT_PredictionCheckBox"}) {
        EXPECT_FALSE(field(governed)->isEnabled()) << governed;
    }

    Hear({.Mmsi = 1, .Position = {50, -4}, .ClassB = true});
    // The second report gives the vessel a history of two, so the check at the end can tell a
    // vessel that was kept from one removed and listed anew.
    Hear({.Mmsi = 1, .Position = {50.01, -4}, .ClassB = true});
    static_cast<QCheckBox*>(field("ExcludeClassBCheckBox"))->click();
    EXPECT_TRUE(Traffic.GetSettings().ExcludeVesselClassB);
    ASSERT_EQ(Traffic.GetVesselCount(), 1);
    EXPECT_FALSE(Traffic.IsShown(Vessel(1)));
    static_cast<QCheckBox*>(field("ExcludeClassBCheckBox"))->click();
    EXPECT_TRUE(Traffic.IsShown(Vessel(1))) << "either way the vessel stays, with its history";
    EXPECT_EQ(Vessel(1).History().size(), 2U);
}

TEST(AisColumns, ShipTypesFollowTheTableAndCodesBeyondItShowNothing) {
    // Codes up to 99 lie within the table, and those without a name there give a dash. Codes past
    // it or below zero give an empty text. In the named cases with cargo the last digit picks the
    // letter: 61 is type A and 24 is type D.
    const std::pair<int, const char*> cases[] = {
        {0, "-"},
        {19, "-"},
        {20, "WIG"},
        {24, "WIG carrying HS of type D"},
        {33, "Vessel for UW operarations"},
        {59, "Ship (Mob 83)"},
        {61, "Passenger Ship carrying HS of type A"},
        {89, "Tanker"},
        {90, "-"},
        {99, "-"},
        {100, ""},
        {255, ""},
        {-1, ""},
    };
    for (const auto& [code, text] : cases) {
        TNmeaVdmVessel vessel(1);
        vessel.Particulars.ShipType = code;
        EXPECT_EQ(GetColumnText(vessel, VesselColumn::ShipType), text) << code;
    }
}

TEST(AisSearch, TheWindowGoesByTheViewGrownByTheDrawingsMargin) {
    // 400 x 200 pixels of a thousandth of a degree, upright and turned a quarter so that latitude runs across.
    constexpr double Degree = 0.001;
    const QRectF viewport(0, 0, 400, 200);
    // Both transforms put 50 north, 4 west at the middle of the view, (200, 100). Upright,
    // latitude runs down the height and a pixel is 0.001 degrees. Turned, latitude runs across:
    // with 100 pixels added on each side the view is 600 by 400, so 0.6 degrees over 400 pixels of
    // height gives 0.0015.
    const struct {
        const char* View;
        QTransform PlaneToDevice;
        double DegreesPerPixel;
    } cases[] = {
        {"upright", QTransform(1 / Degree, 0, 0, -1 / Degree, 4 / Degree + 200, 50 / Degree + 100), Degree},
        {"turned", QTransform(0, 1 / Degree, 1 / Degree, 0, -50 / Degree + 200, 4 / Degree + 100), 600 * Degree / 400},
    };
    for (const auto& [view, planeToDevice, degreesPerPixel] : cases) {
        const TMapProjection projection(GeographicPlane(), planeToDevice, viewport);
        EXPECT_NEAR(SearchDegreesPerPixel(projection), degreesPerPixel, 1e-9) << view;
    }
}

TEST_F(Ais, ACrossingRaisesTheAlarm) {
    TSoundLog sounds;
    // Class B is hidden on purpose: vessel 1 is class B and must be shown all the same once it is
    // dangerous.
    Set([](auto& settings) { settings.AudibleAlertCPA = settings.ExcludeVesselClassB = true; });
    const TOwnShipFix own{{37.7, -122.7}, 6 * 1.852, 0};
    const TLatLong other{37.725, -122.65};
    // Vessel 1 starts about 2.4 miles east and 1.5 north of the own ship. It closes at 12 knots
    // westward and 6 southward relative to it, so they are nearest after about 12.5 minutes, some
    // 0.28 miles apart.
    Hear({.Mmsi = 1, .Position = other, .Knots = 12, .Course = 270, .ClassB = true});
    // Vessel 2 draws away to the northeast, and vessel 3 keeps the own ship's course and speed, so
    // its distance stays the same. Neither has a closest approach ahead.
    Hear({2, other, 12, 45});
    Hear({3, other, 6, 0});
    EXPECT_FALSE(Traffic.IsShown(Vessel(1)));
    // The fix is given twice at the same moment: the sound log below must still hold a single
    // alarm.
    Traffic.UpdateOwnShip(own);
    Traffic.UpdateOwnShip(own);

    // Sails both second by second, and keeps the least distance.
    std::pair closest{1e9, 0};
    for (int second = 0; second < 1800; ++second) {
        // Metres run since the start for each knot of speed; multiplied by 6 or 12 it gives the
        // way of either ship.
        const double metresAKnot = second * 1852.0 / 3600;
        const TGcResult gap = SolveGeodesic(RhumbLineDestination(own.Position, 6 * metresAKnot, 0),
                                            RhumbLineDestination(other, 12 * metresAKnot, 270));
        // Pairs compare by distance first and then by second, so the minimum carries along the
        // time at which it occurred.
        closest = std::min(closest, std::pair(gap.Distance, second));
    }
    ASSERT_TRUE(Vessel(1).Danger);
    EXPECT_NEAR(Vessel(1).Danger->Distance, closest.first, 3);
    EXPECT_NEAR(Vessel(1).Danger->Minutes * 60, closest.second, 2);
    EXPECT_THAT(VesselLabel(Vessel(1)).toStdString(), testing::StartsWith("1 (B)\nTCPA=12:"));
    EXPECT_TRUE(Traffic.IsShown(Vessel(1)));
    EXPECT_FALSE(Vessel(2).Encounter->Cpa);
    EXPECT_FALSE(Vessel(3).Encounter->Cpa);
    // A vessel with a closest approach sorts ahead of one without.
    EXPECT_LT(CompareColumn(Vessel(1), Vessel(2), VesselColumn::Cpa, NowUtc()), 0);
    EXPECT_EQ(sounds.Played, QStringList{"alarm"});

    // The approach is more than 12 minutes off, so a limit of 10 ends the danger at the next
    // update.
    Set([](auto& settings) { settings.MinsForTCPA = 10; });
    Traffic.UpdateOwnShip(own);
    EXPECT_FALSE(Vessel(1).Danger);
    // Without an own ship there is nothing to measure from, and the range column falls back to a
    // dash.
    Traffic.UpdateOwnShip(std::nullopt);
    EXPECT_EQ(GetColumnText(Vessel(1), VesselColumn::Range), "-");
}

TEST_F(Ais, AVesselThatFallsSilentOnACollisionCourseIsReckonedOnAndStaysDangerous) {
    // It heads west at 12 knots from 12 minutes east of an own ship lying still; the drawing keeps its report.
    const TOwnShipFix own{{37.7, -122.7}, 0, 0};
    // Twelve minutes are a fifth of an hour, so at 12 knots the start is 2.4 miles away, or
    // 4,444.8 metres.
    Hear({1, RhumbLineDestination(own.Position, 12 * 1852.0 / 5, 90), 12, 270});
    // The minutes left are 12 less the silence: after 4:59 they are 7:01. Two cases lie a second
    // to either side of five minutes, so a jump in the reckoning there would show.
    const struct {
        std::chrono::seconds Silent;
        double Minutes;
    } cases[] = {
        {0s, 12}, {4min + 59s, 7 + 1 / 60.0}, {5min + 1s, 7 - 1 / 60.0}, {6min, 6}, {9min + 59s, 2 + 1 / 60.0}};
    std::chrono::seconds silent{};
    for (const auto& [at, minutes] : cases) {
        // The cases give the silence since the report, but the clock moves by steps. The exchange
        // stores the new time and returns the old one, so going from 4:59 to 5:01 advances by two
        // seconds.
        Clock.Advance(at - std::exchange(silent, at));
        Traffic.UpdateOwnShip(own);
        SCOPED_TRACE(at.count());
        ASSERT_TRUE(Vessel(1).Danger);
        EXPECT_NEAR(Vessel(1).Danger->Minutes, minutes, 0.01);
        EXPECT_LT(Vessel(1).Danger->Distance, 50);
        EXPECT_NEAR(Vessel(1).Encounter->Range, 12 * 1852.0 / 5, 1) << "ranged at its report";
    }
}

TEST_F(Ais, TheSelectedVesselPageEmptiesWhenItsVesselLeavesTheList) {
    Set([](auto& settings) { settings.ExcludeVesselClassB = true; });
    TCvnCommPool pool;
    TGpsReceiver receiver(pool);
    TAisInput input(Traffic, pool, receiver);
    TAISDashFrame frame(Traffic, input);
    const TOwnShipFix own{{37.7, -122.7}, 6 * 1.852, 0};
    // The same crossing as in the alarm test: danger alone keeps this class B vessel on the list
    // while its class is hidden.
    Hear({.Mmsi = 1, .Position = {37.725, -122.65}, .Knots = 12, .Course = 270, .ClassB = true});
    Traffic.UpdateOwnShip(own);
    Traffic.UpdateOwnShip(own);
    ASSERT_TRUE(Traffic.IsShown(Vessel(1))) << "while it is dangerous";
    Traffic.SelectVessel(1);
    frame.RefreshVesselList();
    const auto shownTexts = [&frame] {
        QStringList texts;
        // Gathers the filled detail boxes by their numbered object names, so an empty list means
        // that the whole page is blank.
        for (const QLineEdit* edit : frame.findChildren<QLineEdit*>(QRegularExpression("^Detail\\d+Edit$")))
            if (!edit->text().isEmpty()) texts << edit->text();
        return texts;
    };
    EXPECT_TRUE(shownTexts().contains("1"));
    auto& lastPoints = Child<QTreeWidget>(frame, "LastPntsListView");
    EXPECT_EQ(lastPoints.topLevelItemCount(), 1);

    // The approach is about 12.5 minutes away. With a limit of 10 the vessel is no longer
    // dangerous, so it is hidden as class B and the page has to let go of it.
    Set([](auto& settings) { settings.MinsForTCPA = 10; });
    Traffic.UpdateOwnShip(own);
    ASSERT_FALSE(Traffic.IsShown(Vessel(1)));
    frame.RefreshVesselList();
    EXPECT_EQ(shownTexts(), QStringList());
    EXPECT_EQ(lastPoints.topLevelItemCount(), 0);
}

TEST_F(Ais, ThePredictionBendsWithTheRateOfTurn) {
    // 24 km/h are 100 metres in 15 seconds, and 13 points make 12 such steps, or three minutes. At
    // 10 degrees a minute each step turns by 2.5 degrees, so the last one bears 12 x 2.5 = 30.
    const QPolygonF track = PredictedTrack({.Speed = 24, .Course = 0, .Heading = {}, .RateOfTurn = 10}, {});
    ASSERT_EQ(track.size(), 13);
    EXPECT_NEAR(QLineF(track[0], track[1]).length(), 100, 1e-9);
    // With x to the east and y to the north, the arguments in this order give the angle from
    // north, clockwise as a course is counted.
    EXPECT_NEAR(RadToDeg(std::atan2(track[12].x() - track[11].x(), track[12].y() - track[11].y())), 30, 1e-9);
}

TEST_F(Ais, FilesPlayAtTheirPace) {
    int deliveries = 0;
    TAisPlayback playback([&](const QByteArray& text) {
        ++deliveries;
        Traffic.ProcessText(text.toStdString());
    });
    ByteWriter recording;
    // Each record is a time in days followed by its sentence, one second after the record before
    // it.
    for (int i = 0; i < 4; ++i) recording.F64(45000 + i / SecondsPerDay).Text32(AisSentence({i + 1, {1, 1}}).c_str());
    // Five bytes cut from the end leave the fourth record incomplete, so three can be played.
    playback.Open(WriteHomeFile("log.cal", recording.Data().chopped(5)));
    // The first record comes at once and the next two a second apart; the fourth round finds
    // nothing more.
    for (const int expected : {1, 2, 3, 3}) {
        EXPECT_EQ(Traffic.GetVesselCount(), expected);
        Clock.Advance(1s);
    }
    EXPECT_EQ(deliveries, 3);
    Clock.Advance(1min);
    EXPECT_EQ(deliveries, 3) << "the recording ends where it was cut short";

    // In a text log the sentence may stand inside other text, here after a time and between
    // quotes.
    const QByteArray quoted = "12:00 \"" + QByteArray(AisSentence({5, {1, 1}}).c_str()).trimmed() + "\",x\n";
    playback.Open(WriteHomeFile("log.txt", "noise\n" + quoted + AisSentence({6, {1, 1}}).c_str()));
    // A plain text file plays a line each half second, beginning at once. The noise line uses up
    // the first turn, so vessel 5 joins the three already listed after 500 ms and vessel 6 after a
    // full second.
    Clock.Advance(500ms);
    EXPECT_EQ(Traffic.GetVesselCount(), 4);
    Clock.Advance(500ms);
    EXPECT_EQ(Traffic.GetVesselCount(), 5);
}

/// The input of a dashboard, with the receiver that it shares the ports with.
class AisInputs : public Ais {
protected:
    // Pool must be built before Receiver and both before Input, which are given them; Traffic
    // belongs to the base class and is ready before all three.
    TCvnCommPool Pool;
    TGpsReceiver Receiver{Pool};
    TAisInput Input{Traffic, Pool, Receiver};
};

TEST_F(AisInputs, TestFilesOfPlainPositionsPlayAndAFileOfNeitherKindIsRefusedAfterEndingWhatPlayed) {
    TAisReceiverPage page(Traffic, Input, nullptr);
    // Lets plain positions heard on the AIS input set the receiver's fix, which the latitudes
    // below are read from.
    GpsUseAisLocation.Set(true);
    // Lays down the answers to the dialogs before pressing the button and then checks that each
    // was used. A refused file must bring one message more.
    const auto open = [&](const QString& file, bool refused = false) {
        TDialogScript user;
        user.Message("open a disk file to test").File(file);
        if (refused) user.Message(file + " holds no AIS message that can be decoded");
        Press(page, "OpenTestFile");
        EXPECT_TRUE(user.Finished());
    };
    const auto at = [](int latitude) {
        return Sentence(FormatInvariant("$GPGLL,%d00.0,N,01000.0,E,120000,A", latitude).toLatin1());
    };
    const auto latitude = [&] { return Receiver.Fix().Location.Latitude; };

    // The first line plays as the file opens and the others half a second apart, so latitude 11 is
    // reached after 500 ms.
    open(WriteHomeFile("own.txt", at(10) + at(11) + at(12)));
    Clock.Advance(500ms);
    EXPECT_EQ(latitude(), 11);
    Clock.Advance(500ms);
    EXPECT_EQ(latitude(), 12);
    // The timed form goes by its own stamps: the second record is one second later, so the fix
    // waits a full second for it.
    open(WriteHomeFile("own.cal",
                       ByteWriter().F64(45000).Text32(at(20)).F64(45000 + 1 / SecondsPerDay).Text32(at(21)).Data()));
    EXPECT_EQ(latitude(), 20);
    Clock.Advance(1s);
    EXPECT_EQ(latitude(), 21);

    QByteArray traffic;
    for (int mmsi = 1; mmsi <= 4; ++mmsi) traffic += AisSentence({mmsi, {1, 1}}).c_str();
    open(WriteHomeFile("traffic.txt", traffic));
    // Both lines begin like sentences but hold neither a full position nor a message. The file is
    // refused, and it still ends the traffic file, so none of those four vessels is listed two
    // seconds later.
    open(WriteHomeFile("noise.txt", "$GPGLL,1000.0,N\r\n!AIVDM\r\n"), true);
    Clock.Advance(2s);
    EXPECT_EQ(Traffic.GetVesselCount(), 0);
}

TEST_F(AisInputs, AStoredPortThatCannotBeOpenedGivesWayToNoPortAndTheReceiverPageSaysWhy) {
    const QString stored = HomePath("absent") + ",4800,N,8,1,N";
    // Names a device that does not exist, in the stored form of port, speed and line settings.
    AisPortSettings.Set(stored);
    Input.Open();
    TAisReceiverPage page(Traffic, Input, nullptr);
    const auto& port = Child<QLabel>(page, "CommConfigLabel");
    const auto& status = Child<QLabel>(page, "PortStatusLabel");
    EXPECT_EQ(port.text(), "None,57600,N,8,1,N");
    EXPECT_EQ(status.text(), HomePath("absent") + " is not attached.");
    // Giving way to no port must not overwrite the stored choice.
    EXPECT_EQ(AisPortSettings.Get(), stored);
    Screenshot(page, "ais_port_given_up");

    TPtyPeer peer;
    // The page is not told to refresh, so its labels have to follow the change of port by
    // themselves.
    Input.SetPortSettings({peer.PortName(), 38400});
    EXPECT_EQ(port.text(), peer.PortName() + ",38400,N,8,1,N");
    EXPECT_EQ(status.text(), peer.PortName() + " is open at 38400 baud.");
}

TEST_F(AisInputs, TheNetworkClientCallsAgainAndOwnReportsBecomeTheFix) {
    GpsUseAisLocation.Set(true);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    Input.SetHost("127.0.0.1", server.serverPort());
    EXPECT_EQ(Input.HostStatusText(), "Calling 127.0.0.1...");
    // Each round takes one call, sends two sentences and hangs up. The second round can begin only
    // if the client dials again by itself.
    for (const int mmsi : {1, 2}) {
        ASSERT_TRUE(WaitUntil([&] { return server.hasPendingConnections(); }));
        QTcpSocket& line = *server.nextPendingConnection();
        ASSERT_TRUE(WaitUntil([&] { return Input.HostStatusText() == "Connected to 127.0.0.1."; }));
        line.write(AisSentence({mmsi, {50.01, -4}}).c_str());
        // An AIVDO sentence reports the own ship. It must become the fix and not a vessel, so the
        // count below stays at 1 and then 2, without number 9.
        line.write(AisSentence({.Mmsi = 9, .Position = {50, -4}, .Address = "AIVDO"}).c_str());
        line.disconnectFromHost();
        ASSERT_TRUE(WaitUntil([&] { return Input.HostStatusText().endsWith("closed the connection. Trying again."); }));
        EXPECT_EQ(Traffic.GetVesselCount(), mmsi);
        // The wait before the next call runs on the manual clock, so it has to be moved on for the
        // second round to come.
        Clock.Advance(5s);
    }
    // Vessel 1 is 0.01 degrees of latitude north of the own ship, about 1,112 metres. A range can
    // exist only because the own report was taken as the fix.
    EXPECT_NEAR(Vessel(1).Encounter.value().Range, 1112, 1);
}

TEST_F(AisInputs, APortWithPlainPositionsIsOfferedToASilentReceiver) {
    TPtyPeer peer;
    Input.SetPortSettings({peer.PortName(), 38400});
    // The receiver has to have been silent for a while before another port is offered to it.
    Clock.Advance(11s);
    GpsAutoDetect.Set(true);
    const auto offered = [&] { return GpsPortSettings.Get().startsWith(peer.PortName() + ",38400"); };
    // Too short to be a sentence, however its sum comes out.
    peer.Send(QByteArray("$*00\r\n") + AisSentence({1, {1, 1}}).c_str());
    // The vessel came after the short line in the same data, so once it is listed that line has
    // been read too, and the check that nothing was offered means something.
    ASSERT_TRUE(WaitUntil([&] { return Traffic.GetVesselCount() == 1; }));
    EXPECT_FALSE(offered());

    // With receiving off, AIS messages list no vessel, but the plain position on the same port
    // must still be noticed.
    Input.ReceiveData = false;
    peer.Send(AisSentence({2, {1, 1}}).c_str() + Sentence("$GPGLL,5000.00,N,00400.00,W,120000,A"));
    ASSERT_TRUE(WaitUntil(offered, 5s));
    EXPECT_EQ(Traffic.GetVesselCount(), 1);
}

TEST_F(MapViewTest, AVesselIsColouredByItsStateAndPointsAlongItsCourseOnATurnedMap) {
    TManualClock clock;
    TCvnNmeaVdm traffic;
    TAisLayer layer(traffic);
    View.Layers().Add(layer);
    // Turned by 90 degrees, east is up. A vessel on course 90 must therefore point to the top of
    // the view, with marks 30 pixels above it and bare sea to its right.
    View.SetOrientation(CVN_OTHER_UP, 90);
    traffic.ProcessText(AisSentence({1, At(80.5, 200), 10, 90, 90}));
    const QPoint inside(82, 205);
    // Green must clearly outweigh red while the vessel is heard; after six silent minutes the
    // order is reversed.
    EXPECT_GT(qGreen(Pixel(inside)), qRed(Pixel(inside)) + 50);
    EXPECT_NE(Pixel({80, 170}), TTestMap::SeaColor);
    EXPECT_EQ(Pixel({110, 200}), TTestMap::SeaColor);
    clock.Advance(6min);
    EXPECT_GT(qRed(Pixel(inside)), qGreen(Pixel(inside)) + 20);
    // Latitude 91 and longitude 181 stand for "no position", so the marks must leave the map.
    traffic.ProcessText(AisSentence({1, {91, 181}, 10, 90, 90}));
    EXPECT_EQ(Pixel({80, 170}), TTestMap::SeaColor);
}

TEST_F(MapViewTest, HidingNonThreatClassBFiltersTheListAndTheMapAtOnceAndKeepsEveryVesselAndItsAlarm) {
    TManualClock clock;
    TSoundLog sounds;
    TCvnNmeaVdm traffic;
    TAisSettings settings = traffic.GetSettings();
    settings.AudibleAlertCPA = true;
    traffic.SetSettings(settings);
    TAisLayer layer(traffic);
    View.Layers().Add(layer);
    TCvnCommPool pool;
    TGpsReceiver receiver(pool);
    TAisInput input(traffic, pool, receiver);
    TAISDashFrame frame(traffic, input);
    // Taken before any vessel is heard, as the background that later pictures are compared with.
    const QImage empty = View.grab().toImage();

    // The own ship heads north at 6 knots; class B vessel 1 comes head on, class B vessel 2 lies still astern and
    // class A vessel 3 lies still abeam.
    const QPoint own(200, 260), threat(200, 140), astern(90, 290), abeam(320, 260);
    traffic.ProcessText(
        AisSentence({.Mmsi = 1, .Position = At(threat.x(), threat.y()), .Knots = 10, .Course = 180, .ClassB = true}));
    traffic.ProcessText(AisSentence({.Mmsi = 2, .Position = At(astern.x(), astern.y()), .ClassB = true}));
    traffic.ProcessText(AisSentence({3, At(abeam.x(), abeam.y())}));
    // The own ship steers straight for vessel 1, 120 pixels ahead of it on the view.
    const TOwnShipFix fix{At(own.x(), own.y()), 6 * 1.852, 0};
    traffic.UpdateOwnShip(fix);
    ASSERT_TRUE(traffic.FindVessel(1)->Danger);
    ASSERT_FALSE(traffic.FindVessel(2)->Danger);
    ASSERT_EQ(sounds.Played.size(), 1);

    const auto& list = Child<QTreeView>(frame, "VesselList");
    const auto listed = [&] {
        std::vector<int> mmsis;
        // Reads the rows of the view's own model, so vessels that the filter hides are left out.
        // Sorting afterwards makes the result independent of the list's order.
        for (int row = 0; row < list.model()->rowCount(); ++row)
            mmsis.push_back(list.model()->index(row, int(VesselColumn::Mmsi)).data().toInt());
        std::ranges::sort(mmsis);
        return mmsis;
    };
    // Whether the map shows anything within a few pixels of each vessel, where its label does not reach.
    const auto drawn = [&] {
        const QImage now = View.grab().toImage();
        std::vector<int> mmsis;
        for (const auto& [mmsi, at] : {std::pair(1, threat), std::pair(2, astern), std::pair(3, abeam)}) {
            int differing = 0;
            for (int y = at.y() - 5; y <= at.y() + 5; ++y) {
                for (int x = at.x() - 5; x <= at.x() + 5; ++x) differing += now.pixel(x, y) != empty.pixel(x, y);
            }
            // The square holds 11 x 11 = 121 pixels, and more than ten must differ from the bare
            // map before a vessel counts as drawn.
            if (differing > 10) mmsis.push_back(mmsi);
        }
        return mmsis;
    };
    auto& hide = Child<QCheckBox>(frame, "ExcludeClassBCheckBox");
    EXPECT_EQ(listed(), (std::vector{1, 2, 3}));
    EXPECT_EQ(drawn(), (std::vector{1, 2, 3}));
    for (const bool hiding : {true, false}) {
        // The box starts unticked, so the first click hides class B and the second shows it again.
        hide.click();
        ASSERT_EQ(traffic.GetSettings().ExcludeVesselClassB, hiding);
        ASSERT_EQ(traffic.GetVesselCount(), 3) << "no vessel is removed " << hiding;
        EXPECT_EQ(traffic.FindVessel(2)->History().size(), 1U) << hiding;
        const std::vector<int> shown = hiding ? std::vector{1, 3} : std::vector{1, 2, 3};
        EXPECT_EQ(listed(), shown) << "the dangerous class B vessel stays listed " << hiding;
        EXPECT_EQ(drawn(), shown) << "and drawn " << hiding;
        // Without time passing, a further update does not sound again. Three seconds are enough
        // for the alarm to repeat, so each round adds one, whether class B is hidden or not.
        clock.Advance(3s);
        traffic.UpdateOwnShip(fix);
        EXPECT_EQ(sounds.Played.size(), hiding ? 2 : 3) << "and its alarm sounds on " << hiding;
    }
}

TEST_F(MapViewTest, EveryVesselsLabelIsDrawnAlsoWhereItCoversAnother) {
    TManualClock clock;
    TCvnNmeaVdm traffic;
    TAisLayer layer(traffic);
    View.Layers().Add(layer);
    View.SetVectorScale(50'000);
    const QPointF first(200, 100);
    traffic.ProcessText(AisSentence({123456789, At(first.x(), first.y())}));
    const QImage alone = View.grab().toImage();
    // A second vessel six pixels east: its label, under it, covers most of the first one's.
    traffic.ProcessText(AisSentence({987654321, At(first.x() + 6, first.y())}));
    const QImage both = View.grab().toImage();
    int differing = 0;
    // Compares just the band from 16 to 29 pixels below the first vessel, where the labels lie.
    for (int y = int(first.y()) + 16; y < int(first.y()) + 30; ++y) {
        for (int x = int(first.x()) - 60; x < int(first.x()) + 70; ++x)
            differing += alone.pixel(x, y) != both.pixel(x, y);
    }
    EXPECT_GT(differing, 40) << "the second label is drawn";
}

TEST_F(MapViewTest, AVesselHemmedInByDangerousOnesIsLabelledClearOfTheirFigures) {
    TManualClock clock;
    TCvnNmeaVdm traffic;
    TAisLayer layer(traffic);
    View.Layers().Add(layer);
    View.resize(800, 600);
    View.SetVectorScale(50'000);
    // The own ship heads north at 6 knots into a block of vessels that lie still, close together, so that the labels
    // of their figures take all the room round the vessels among them, which keep pace with the own ship.
    std::vector<int> dangerous, ordinary;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Dangerous vessels get numbers from 100 and ordinary ones from 200, three to a row,
            // so the two groups cannot share an MMSI.
            dangerous.push_back(100 + 3 * row + column);
            traffic.ProcessText(AisSentence({dangerous.back(), At(370 + 30 * column, 200 + 45 * row), 0, 0}));
            // The ordinary vessels stand between two columns of dangerous ones, so three columns
            // leave room for two of them in each row.
            if (column == 2) continue;
            ordinary.push_back(200 + 3 * row + column);
            traffic.ProcessText(AisSentence({ordinary.back(), At(385 + 30 * column, 222 + 45 * row), 6, 0}));
        }
    }
    // Must follow all the reports, since the danger of each vessel is judged against this fix.
    traffic.UpdateOwnShip(TOwnShipFix{At(400, 560), 6 * 1.852, 0});
    for (const int mmsi : dangerous) ASSERT_TRUE(traffic.FindVessel(mmsi)->Danger) << mmsi;
    for (const int mmsi : ordinary) ASSERT_FALSE(traffic.FindVessel(mmsi)->Danger) << mmsi;
    Screenshot(View, "ais_crowded_labels");

    std::set<int> labelled;
    for (const TAisLabel& label : layer.Labels()) {
        labelled.insert(label.Mmsi);
        EXPECT_TRUE(View.rect().contains(label.Box.toRect())) << label.Mmsi << " is off the view";
        for (const TAisLabel& other : layer.Labels()) {
            if (&other == &label) continue;
            // A dangerous vessel's label may not be touched at all. Ordinary labels may overlap,
            // but none may lie wholly under another.
            EXPECT_FALSE(label.Dangerous && other.Box.intersects(label.Box))
                << other.Mmsi << " covers the figures of " << label.Mmsi;
            EXPECT_FALSE(other.Box.contains(label.Box)) << other.Mmsi << " hides " << label.Mmsi;
        }
    }
    std::set<int> all(dangerous.begin(), dangerous.end());
    all.insert(ordinary.begin(), ordinary.end());
    EXPECT_EQ(labelled, all);
}

/// A vessel whose marks come near the edge of the view is drawn stroke by stroke, one further in is stamped from a
/// picture of all its marks: both must give the same pixels.
TEST_F(MapViewTest, AStampedVesselLooksAsOneDrawnDirectly) {
    TManualClock clock;
    TCvnNmeaVdm traffic;
    TAisLayer layer(traffic);
    View.Layers().Add(layer);
    // Fifteen reports fill the history, so the trail is among the marks compared; the vessel ends
    // near x = 16.3, close to the left edge.
    for (int step = 0; step < 15; ++step) traffic.ProcessText(AisSentence({1, At(2.3 + step, 40.6), 12, 80, 80}));
    const TLatLong position = traffic.Vessels().front()->GetLastNavPoint().Position;
    const QImage direct = View.grab().toImage();
    const QPointF before = PointOf(position);
    // Along a parallel the pixels of the test map move evenly.
    Map().PanBy({-60, 0});
    const QPointF moved = PointOf(position) - before;
    const QPoint shift = moved.toPoint();
    // The two pictures can be compared pixel by pixel only if the pan moved the vessel by a whole
    // number of pixels, as a fraction would change the smoothing of its edges.
    ASSERT_LT((moved - shift).manhattanLength(), 1e-6);
    ASSERT_GT(shift.x(), 40);
    const QImage stamped = View.grab().toImage();
    int marked = 0;
    int most = 0;
    for (int y = 20; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const QRgb one = direct.pixel(x, y);
            const QRgb other = stamped.pixel(QPoint(x, y) + shift);
            // Counts pixels that are not sea, so that two empty pictures cannot pass as equal.
            marked += one != TTestMap::SeaColor;
            most = std::max({most, std::abs(qRed(one) - qRed(other)), std::abs(qGreen(one) - qGreen(other)),
                             std::abs(qBlue(one) - qBlue(other))});
        }
    }
    EXPECT_GT(marked, 100);
    // Allows each colour channel to differ by 2 of 255, for the rounding when a picture is blended
    // instead of its strokes.
    EXPECT_LE(most, 2);
}

/// A vessel that is in the same state on the same view is stamped from its last picture, or drawn again by its last
/// strokes at the edge of the view: every change must show, and as a new layer draws it.
TEST_F(MapViewTest, AVesselStampedAgainShowsEachChange) {
    TManualClock clock;
    TCvnNmeaVdm traffic;
    TAisLayer layer(traffic);
    View.Layers().Add(layer);
    traffic.ProcessText(AisSentence({1, At(200, 150), 12, 80, 80}));
    traffic.ProcessText(AisSentence({2, At(120, 100), 12, 200, 200}));
    traffic.ProcessText(AisSentence({3, At(2, 220), 12, 300, 300}));
    // Swaps in a layer that has no earlier pictures to reuse and takes its image as the standard.
    // The fresh layer is removed before it is destroyed, so the view is not left holding it, and
    // the tested layer returns with whatever it had kept.
    const auto drawnAfresh = [&] {
        View.Layers().Remove(layer);
        TAisLayer fresh(traffic);
        View.Layers().Add(fresh);
        const QImage image = View.grab().toImage();
        View.Layers().Remove(fresh);
        View.Layers().Add(layer);
        return image;
    };
    // The changes build on each other: the same traffic, view and layer go through all of them in
    // this order, so each starts from the state that the one before it left.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a report",
         [&] {
             traffic.ProcessText(AisSentence({1, At(210, 150), 12, 80, 80}));
         }},
        {"a report at the edge",
         [&] {
             traffic.ProcessText(AisSentence({3, At(3, 235), 12, 300, 300}));
         }},
        {"a selection", [&] { traffic.SelectVessel(2); }},
        {"a selection at the edge", [&] { traffic.SelectVessel(3); }},
        {"a danger", [&] { traffic.UpdateOwnShip(TOwnShipFix{traffic.FindVessel(1)->GetLastNavPoint().Position}); }},
        {"a lost signal", [&] { clock.Advance(6min); }},
        {"a pan",
         [&] {
             Map().PanBy({-30, 10});
         }},
    };
    QImage before = View.grab().toImage();
    for (const auto& [name, change] : changes) {
        // Grabs the view again with nothing changed: the repeated drawing must equal the picture
        // before it.
        ASSERT_EQ(View.grab().toImage(), before) << name;
        change();
        const QImage after = View.grab().toImage();
        EXPECT_NE(after, before) << name;
        // Differing from the picture before is not enough: a mark left over from the old state
        // would differ too, so the result must also equal what a new layer draws.
        EXPECT_EQ(after, drawnAfresh()) << name;
        before = after;
    }
}

}  // namespace
