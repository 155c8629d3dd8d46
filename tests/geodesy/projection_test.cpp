/*
 * Pins down the numbers, stored bytes and zone choices of the map projections. A projection is set
 * up from parameters, converts between latitude and longitude and plane coordinates, and goes
 * through its string, record and XML forms; results are compared with fixed values or with a
 * second projection built another way. Automatic grids carry state: a forward conversion picks the
 * zone that later inverse conversions use, so the order of calls matters in those tests. Exact
 * equality is asked where both sides should do the same arithmetic, a small tolerance where a
 * conversion is undone.
 */
#include <QXmlStreamWriter>

#include "geodesy/datums/display_datums.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/shared_grids.h"
#include "geodesy/projections/zones.h"
#include "platform/byte_stream.h"
#include "support/test_support.h"

namespace {

const TDatum& Nad27() {
    return GridDatum(GridDatumId::Nad27);
}

QString XmlOf(const TProjection& projection) {
    QString text;
    QXmlStreamWriter xml(&text);
    // WriteXml adds attributes to the element that is open, so one must be started before it is
    // called.
    xml.writeStartElement("p");
    projection.WriteXml(xml);
    xml.writeEndElement();
    return text;
}

TEST(Projection, EveryTypeConvertsAlikeAfterStorageAndInEitherOrderOfSetUp) {
    // The fields all differ from each other and from zero, so that one stored in another's place,
    // or lost, can show up in the coordinates.
    const TProjectionParams params{40, 10, 33, 45, 0.9996, 1000, 2000, 3, 'T', true};
    const TLatLong at{47, 12};
    int types = 0;
    // A type is stored as one byte, so this tries all the codes there can be, and those that are
    // no type must be refused.
    for (int code = 0; code < 256; ++code) {
        if (!IsProjectionType(code)) {
            EXPECT_THROW(ProjectionFromString(QByteArray(1, code)), ECorvane);
            continue;
        }
        SCOPED_TRACE(code);
        ++types;
        const auto type = static_cast<ProjectionType>(code);
        TProjection original(type);
        original.SetParams(params);
        original.SetDatum(Nad27());
        TProjection fromRecord(type);
        // Here the datum comes before the parameters and above after them; both orders must
        // convert alike.
        fromRecord.SetDatum(Nad27());
        ASSERT_EQ(original.SaveToRecord().size(), ProjectionRecordSize);
        fromRecord.LoadFromRecord(original.SaveToRecord());
        EXPECT_EQ(fromRecord.Wgs84ToXY(at), original.Wgs84ToXY(at));
        // Nothing sets a datum on this one, so the string itself has to bring NAD 27 along, unlike
        // the record, whose reader was given it by hand.
        EXPECT_EQ(ProjectionFromString(original.SaveToString())->Wgs84ToXY(at), original.Wgs84ToXY(at));
    }
    // A new projection type has to be counted here.
    EXPECT_EQ(types, 42);
}

TEST(Projection, StoredLayouts) {
    const TProjUTM utm({.CentralMeridian = 5, .Zone = 17, .Row = 'T', .South = true});
    // After the type code come the zone as a little-endian 32-bit number (17 is 0x11), the row
    // letter (T is 0x54) and the southern flag. The central meridian of 5 is not stored.
    EXPECT_EQ(utm.SaveToString(), QByteArray::fromHex("00 11000000 54 01"));
    // The record is 65 bytes long, with the zone at offset 60 and the row at 64. It has no place
    // for the southern flag.
    EXPECT_EQ(utm.SaveToRecord(), QByteArray(56, 0) + QByteArray::fromHex("ffffffff 11000000 54"));
    EXPECT_FALSE(ProjectionFromString(utm.SaveToString())->HasDatum());
    // The third and fourth parameters are stored ahead of the first two, so the order in the file
    // is not that of the struct.
    EXPECT_EQ(TProjAlbers({1, 2, 3, 4}).GetParams(), ByteWriter().F64(3).F64(4).F64(1).F64(2).Data());
    // The record has its own number for this zone, -2 for 4, whereas the unknown 9 further down is
    // written as it is.
    EXPECT_EQ(ByteReader(TProjFrenchNTF({.Zone = 4}).SaveToRecord()).Seek(60).I32(), -2);
    // A code outside the zones is kept, changes nothing and has no name.
    const TProjFrenchNTF french({.Zone = 4});
    const TProjection stray = french.With({.Zone = 9});
    EXPECT_EQ(stray.GetParams(), "\x09");
    EXPECT_EQ(stray.LatLonToXY({46, 2}), french.LatLonToXY({46, 2}));
    // Zone 4 gives the same coordinates as zone 1, and the stray projection keeps them because it
    // was derived from zone 4.
    EXPECT_EQ(stray.LatLonToXY({46, 2}), TProjFrenchNTF({.Zone = 1}).LatLonToXY({46, 2}));
    EXPECT_FALSE(XmlOf(stray).contains("zone="));
    EXPECT_TRUE(XmlOf(french).contains(R"(zone="II ETENDU")"));
    EXPECT_EQ(ByteReader(stray.SaveToRecord()).Seek(60).I32(), 9);
    EXPECT_EQ(TProjMichelin().SaveToString(), "\x1A");
    // Empty parameters do not wipe out the origin that is built into this projection.
    EXPECT_EQ(TProjMichelin().With({}).Params().LatitudeOfOrigin, 48.86);
    EXPECT_TRUE(TProjCan().GetParams().isEmpty());
    EXPECT_THROW(ProjectionFromString({}), EBadData);
    EXPECT_THROW(ProjectionFromString(utm.SaveToString().chopped(1)), EBadData);
    // With no datum set, WGS 84 is written with zero shifts.
    EXPECT_EQ(XmlOf(utm), R"x(<p name="Universal Transverse Mercator (UTM)" zone="17" row="T" south="True">)x"
                          R"x(<datum name="WGS84" method="shift" delta_lat="0" delta_lon="0"/></p>)x");
    // 129 is a second code for Mercator, which has to keep its name.
    EXPECT_EQ(GetProjectionName(ProjectionType{129}), "Mercator");
    // The plain name stays in ASCII; only the display name has the German letters.
    EXPECT_EQ(GetProjectionName(ProjectionType::GaussKruger), "Gauss Kruger");
    EXPECT_EQ(GetProjectionDisplayName(ProjectionType::GaussKruger), "Gauß Krüger");
    EXPECT_EQ(GetProjectionDisplayName(ProjectionType::ArcSeconds), "Arc Seconds");
}

TEST(Projection, DateLineAndOffsetSurviveCloning) {
    TProjEquidistantCylindrical degrees;
    degrees.LongitudeOffset = 10;
    // 175 + 10 = 185, which wraps to -175.
    EXPECT_EQ(degrees.Clone()->LatLonToXY({0, 175}).X, -175);
    degrees.CrossesDateLine = true;
    const auto clone = degrees.Clone();
    // Across the date line the range is continuous: -170 + 10 = -160, and adding 360 gives 200.
    // The way back takes off the offset to get 190, which the default call wraps to -170 and the
    // call with false leaves alone.
    EXPECT_EQ(clone->LatLonToXY({0, -170}).X, 200);
    EXPECT_EQ(clone->XYToLatLon({200, 0}, false).Longitude, 190);
    EXPECT_EQ(clone->XYToLatLon({200, 0}).Longitude, -170);
    EXPECT_EQ(clone->GetCentralMeridian(), 180);
    // Arc seconds wrap even when false is passed.
    EXPECT_EQ(TProjArcSeconds().XYToLatLon({190 * 3600, 0}, false).Longitude, -170);
}

TEST(Projection, AutomaticZonesFollowThePositionAndStayForTheInverse) {
    struct TCase {
        TProjection Automatic;
        TLatLong At;
        TProjection Fixed;
    };
    // The automatic Gauss-Krüger zone lies on 3° × (whole degrees div 3 + 1) with the easting of zone 0.
    const auto gaussKrugerOn = [](double meridian) {
        return TProjTM({.CentralMeridian = meridian, .ScaleFactor = 1, .FalseEasting = 2'500'000});
    };
    // For Gauss-Krüger the division drops the fraction towards zero: 10.2 gives 10 div 3 + 1 = 4
    // and so 12°, -1 gives 0 + 1 and so 3°, and -3.5 gives -1 + 1 and so 0°. Zones of 0 and below
    // are automatic there as well. UTM must take zone 32 at 60° north, 5° east, where the plain
    // six-degree rule gives 31. Argentine longitudes beyond the outer zones go to the nearest one,
    // as -50 does to zone 7.
    for (TCase test : {TCase{TProjUTM(), {-1, 9}, TProjUTM({.Zone = 32, .South = true})},
                       TCase{TProjUTM(), {60, 5}, TProjUTM({.Zone = 32})},
                       TCase{TProjCan(), {45, -75.5}, TProjCan({.Zone = 9})},
                       TCase{TProjCan(), {48, -80.2}, TProjCan({.Zone = 12})},
                       TCase{TProjCan(), {46, -80.2}, TProjCan({.Zone = 10})},
                       TCase{TProjCan(), {46.5, -80.5}, TProjCan({.Zone = 10})},
                       TCase{TProjCan(), {46.5, -81.8}, TProjCan({.Zone = 12})},
                       TCase{TProjCan(), {45.8, -81.8}, TProjCan({.Zone = 11})},
                       TCase{TProjArgentine(), {-40, -74}, TProjArgentine({.Zone = 1})},
                       TCase{TProjArgentine(), {-40, -72}, TProjArgentine({.Zone = 1})},
                       TCase{TProjArgentine(), {-27, -52}, TProjArgentine({.Zone = 7})},
                       TCase{TProjArgentine({.Zone = 0}), {-27, -50}, TProjArgentine({.Zone = 7})},
                       TCase{TProjGaussKruger(), {50, 1}, gaussKrugerOn(3)},
                       TCase{TProjGaussKruger(), {50, -1}, gaussKrugerOn(3)},
                       TCase{TProjGaussKruger(), {50, -3.5}, gaussKrugerOn(0)},
                       TCase{TProjGaussKruger(), {50, 5.9}, TProjGaussKruger({.Zone = 2})},
                       TCase{TProjGaussKruger({.Zone = 0}), {50, 10.2}, gaussKrugerOn(12)},
                       TCase{TProjGaussKruger({.Zone = 0}), {50, 8.9}, gaussKrugerOn(9)},
                       TCase{TProjGaussKruger({.Zone = -2}), {50, 9.1}, gaussKrugerOn(12)},
                       TCase{TProjGaussKruger(), {50, 10.6}, gaussKrugerOn(12)}}) {
        const TDoublePoint point = test.Automatic.LatLonToXY(test.At);
        EXPECT_EQ(point, test.Fixed.LatLonToXY(test.At));
        // The zone chosen stays for the inverse conversions that follow, in this projection alone.
        TProjection copy = test.Automatic;
        // The copy moves to another zone, which must leave the original's untouched.
        copy.LatLonToXY({10, -120});
        EXPECT_NEAR(test.Automatic.XYToLatLon(point).Longitude, test.At.Longitude, 1e-7);
        EXPECT_NEAR(test.Automatic.XYToLatLon(point).Latitude, test.At.Latitude, 1e-7);
        // A zone reference names the zone whatever is projected.
        test.Automatic.SetZoneReference(test.At);
        // Without the reference, a UTM grid would change to zone 11 here and the point would read
        // back in the wrong place.
        test.Automatic.LatLonToXY({10, -120});
        EXPECT_NEAR(test.Automatic.XYToLatLon(point).Latitude, test.At.Latitude, 1e-7);
        EXPECT_NEAR(test.Automatic.XYToLatLon(point).Longitude, test.At.Longitude, 1e-7);
    }
    // The zone that the grid's text names goes by bands of its own, in which it is also shown and read; the automatic
    // zone keeps the bands by which maps were calibrated in it.
    EXPECT_EQ(MtmZoneFromLatLon({46.5, -80.5}), 12);
    EXPECT_EQ(MtmZoneFromLatLon({48, -80.2}), 10);
    EXPECT_EQ(MtmZoneFromLatLon({46.5, -80.2}), 10);
}

TEST(Projection, ACanadianPositionOutsideTheZonesKeepsTheMeridianBefore) {
    const TProjTM greenwich({.ScaleFactor = 0.9999, .FalseEasting = 304'800});
    TProjCan fresh;
    // No zone lies at 40° west, and a new grid has chosen none before, so it stays on Greenwich.
    EXPECT_EQ(fresh.LatLonToXY({10, -40}), greenwich.LatLonToXY({10, -40}));
    EXPECT_EQ(fresh.XYToLatLon({304'800, 0}).Longitude, 0);

    TProjCan canada({.Zone = 0});
    EXPECT_NEAR(canada.XYToLatLon({304'800, 0}).Longitude, -45, 1e-9) << "zone 0 until a zone is chosen";
    const TDoublePoint ottawa = canada.LatLonToXY({45.4, -75.7});
    // Ottawa has put the grid in zone 9, and the position outside the zones neither fails nor
    // changes that.
    EXPECT_EQ(canada.LatLonToXY({10, -40}), TProjCan({.Zone = 9}).LatLonToXY({10, -40}));
    EXPECT_NEAR(canada.XYToLatLon(ottawa).Longitude, -75.7, 1e-7);
}

TEST(Projection, NewGridsBeforeTheirZoneIsGiven) {
    const TLatLong at{60, 2};
    const TProjTM greenwich({.ScaleFactor = 1, .FalseEasting = 500'000});
    const TDoublePoint inner = greenwich.LatLonToXY(at);
    const TDoublePoint kkj = TProjFinnKKJ().LatLonToXY(at);
    // The KKJ easting is the plain transverse Mercator one put through a linear correction that
    // mixes in some of the northing; the inverse has to undo it.
    EXPECT_NEAR(kkj.X, 4.3933e-06 * inner.Y + 1.0000007515 * (inner.X) + 95.6691, 1e-6);
    EXPECT_EQ(TProjSoviet().LatLonToXY(at), greenwich.LatLonToXY(at));
    EXPECT_NEAR(TProjFinnKKJ().XYToLatLon(kkj).Longitude, 2, 1e-7);
    // Once given, zone 0 is the formula's.
    EXPECT_EQ(TProjSoviet({.Zone = 0}).LatLonToXY(at),
              TProjTM({.CentralMeridian = -3, .ScaleFactor = 1, .FalseEasting = 500'000}).LatLonToXY(at));
    EXPECT_EQ(TProjFinnKKJ({.Zone = 3}).LatLonToXY({60, 27}), TProjFinnYKJ().LatLonToXY({60, 27}));
    // A new Argentine grid reads in zone 1, one given zone 0 on 75° west.
    EXPECT_NEAR(TProjArgentine().XYToLatLon({1'500'000, 5'000'000}).Longitude, -72, 1e-9);
    // Meridian and easting both step with the zone: zone 0 has -75° and 500 000, zone 1 has -72°
    // and 1 500 000.
    EXPECT_NEAR(TProjArgentine({.Zone = 0}).XYToLatLon({500'000, 5'000'000}).Longitude, -75, 1e-9);
    // A Gauss-Krüger grid new or in zone 0 reads on 0° with easting 2 500 000; zone 3 on 9° with 3 500 000.
    for (const TProjection& german :
         {TProjGaussKruger(), TProjGaussKruger({.Zone = 0}), TProjGaussKruger({.Zone = -1})})
        EXPECT_NEAR(german.XYToLatLon({2'500'000, 5'000'000}).Longitude, 0, 1e-9);
    EXPECT_NEAR(TProjGaussKruger({.Zone = 3}).XYToLatLon({3'500'000, 5'000'000}).Longitude, 9, 1e-9);
    // After a forward conversion the zone that it chose reads.
    TProjGaussKruger german({.Zone = 0});
    german.LatLonToXY({50, 10.2});
    EXPECT_NEAR(german.XYToLatLon({2'500'000, 5'000'000}).Longitude, 12, 1e-9);
    TProjArgentine argentine({.Zone = 0});
    // West of the zones the first one is taken, and it then replaces the -75° of zone 0 for
    // reading.
    EXPECT_EQ(argentine.LatLonToXY({-40, -80}), TProjArgentine({.Zone = 1}).LatLonToXY({-40, -80}));
    EXPECT_NEAR(argentine.XYToLatLon({1'500'000, 5'000'000}).Longitude, -72, 1e-9);
}

TEST(Projection, NationalLambertGridsWrapTheLongitude) {
    const TProjLambertNC caledonia;
    const TDoublePoint past = caledonia.LatLonToXY({-21.5, 179});
    // Two more degree steps past 179° come to about 181°, which must read as about -179. The range
    // is loose because the steps on a cone are not quite equal.
    const TDoublePoint beyond{past.X + 2 * (past.X - caledonia.LatLonToXY({-21.5, 178}).X), past.Y};
    // The wrap is expected although false is passed.
    const double longitude = caledonia.XYToLatLon(beyond, false).Longitude;
    EXPECT_GE(longitude, -180);
    EXPECT_LT(longitude, -178);
}

TEST(Projection, PolesCentresAndHorizons) {
    // The formula runs to infinity at the poles; a huge finite number stands in for it, with the
    // sign of the hemisphere.
    EXPECT_EQ(TProjMercator_Sphere().LatLonToXY({90, 0}).Y, 6378137.0 * 9999999);
    EXPECT_EQ(TProjMercator_Sphere().LatLonToXY({-90, 0}).Y, -6378137.0 * 9999999);
    // At the pole the meridians meet, so the easting is the central one whatever the longitude.
    EXPECT_EQ(TProjUTM({.Zone = 1}).LatLonToXY({90, 50}).X, 500'000);
    const TProjGnomonic gnomonic({.LatitudeOfOrigin = 80, .CentralMeridian = 7});
    // The centre must come back exactly, with no division by its zero distance.
    EXPECT_EQ(gnomonic.XYToLatLon({0, 0}), (TLatLong{80, 7}));
    // From 80° to -10° on the same meridian is 90°, which puts the point on the horizon, where
    // this projection has no image.
    EXPECT_THROW(gnomonic.LatLonToXY({-10, 7}), EProjError);
    EXPECT_EQ(TProjWagnerIV({.CentralMeridian = 5}).XYToLatLon({1, 2}), (TLatLong{90, 5}));
    EXPECT_NEAR(TProjUPS().XYToLatLon(TProjUPS().LatLonToXY({-85, 10})).Latitude, 85, 1e-9);
    // The grid's origin is nominally at 41° south; the series used leaves a tiny remainder, and
    // the tight limit keeps it as it is.
    EXPECT_NEAR(TProjNZ().XYToLatLon({2'510'000, 6'023'150}).Latitude, -40.99999996359712, 1e-12);
    // Not-a-number input has to raise an error and not turn into a position.
    EXPECT_THROW(TProjKrovak().XYToLatLon({std::nan(""), 0}), EProjError);
    EXPECT_THROW(TProjPolyconic().XYToLatLon({std::nan(""), 1}), EProjError);
}

TEST(Projection, ZoneNumbers) {
    // At 60° north, 5° belongs to the widened zone 32, but at 64° the widening has ended and it is
    // 31 again. Above 84° the plain rule holds, so 7° is in 32. Longitude 180 would compute as 61
    // and is kept in 60.
    const std::pair<TLatLong, int> utm[] = {{{60, 5}, 32}, {{60, 2}, 31},    {{78, 15}, 33}, {{84, 40}, 37},
                                            {{85, 7}, 32}, {{0, -179.9}, 1}, {{0, 180}, 60}, {{64, 5}, 31}};
    for (const auto& [at, zone] : utm) EXPECT_EQ(UtmZoneFromLatLon(at), zone) << at.Latitude << ' ' << at.Longitude;
    const std::pair<TLatLong, int> mtm[] = {{{45, -75}, 9},  {{45, -70}, 7}, {{47, -83}, 13},
                                            {{45, -83}, 11}, {{47, -53}, 1}, {{60, -142.5}, 32}};
    for (const auto& [at, zone] : mtm) EXPECT_EQ(MtmZoneFromLatLon(at), zone) << at.Longitude;
    // Asking for the zone outright fails outside the zones, while TProjCan keeps its meridian and
    // converts.
    EXPECT_THROW(MtmZoneFromLatLon({45, -84.5}), ECorvaneConvert);
    EXPECT_EQ(NtfZoneFromLat({49, 0}), 0);
    EXPECT_EQ(NtfZoneFromLat({44, 0}), 2);
}

TEST(Projection, TheUsersUtmFollowsTheChosenDatum) {
    // The user's projection is shared by the whole program, so this holds only if no datum has
    // been chosen before the test starts.
    EXPECT_FALSE(UtmUserProjection().HasDatum());
    SetUserUtmDatum(&Nad27());
    EXPECT_EQ(UtmUserProjection().Wgs84ToXY({40, -75}), UtmNad27Projection().Wgs84ToXY({40, -75}));
}

}  // namespace
