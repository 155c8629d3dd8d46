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
    xml.writeStartElement("p");
    projection.WriteXml(xml);
    xml.writeEndElement();
    return text;
}

TEST(Projection, EveryTypeConvertsAlikeAfterStorageAndInEitherOrderOfSetUp) {
    const TProjectionParams params{40, 10, 33, 45, 0.9996, 1000, 2000, 3, 'T', true};
    const TLatLong at{47, 12};
    int types = 0;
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
        fromRecord.SetDatum(Nad27());
        ASSERT_EQ(original.SaveToRecord().size(), ProjectionRecordSize);
        fromRecord.LoadFromRecord(original.SaveToRecord());
        EXPECT_EQ(fromRecord.Wgs84ToXY(at), original.Wgs84ToXY(at));
        EXPECT_EQ(ProjectionFromString(original.SaveToString())->Wgs84ToXY(at), original.Wgs84ToXY(at));
    }
    EXPECT_EQ(types, 42);
}

TEST(Projection, StoredLayouts) {
    const TProjUTM utm({.CentralMeridian = 5, .Zone = 17, .Row = 'T', .South = true});
    EXPECT_EQ(utm.SaveToString(), QByteArray::fromHex("00 11000000 54 01"));
    EXPECT_EQ(utm.SaveToRecord(), QByteArray(56, 0) + QByteArray::fromHex("ffffffff 11000000 54"));
    EXPECT_FALSE(ProjectionFromString(utm.SaveToString())->HasDatum());
    EXPECT_EQ(TProjAlbers({1, 2, 3, 4}).GetParams(), ByteWriter().F64(3).F64(4).F64(1).F64(2).Data());
    EXPECT_EQ(ByteReader(TProjFrenchNTF({.Zone = 4}).SaveToRecord()).Seek(60).I32(), -2);
    EXPECT_EQ(TProjFrenchNTF({.Zone = 4}).With({.Zone = 9}).GetParams(), "\4");
    EXPECT_EQ(TProjMichelin().SaveToString(), "\x1A");
    EXPECT_EQ(TProjMichelin().With({}).Params().LatitudeOfOrigin, 48.86);
    EXPECT_TRUE(TProjCan().GetParams().isEmpty());
    EXPECT_THROW(ProjectionFromString({}), EBadData);
    EXPECT_THROW(ProjectionFromString(utm.SaveToString().chopped(1)), EBadData);
    EXPECT_EQ(XmlOf(utm), R"x(<p name="Universal Transverse Mercator (UTM)" zone="17" row="T" south="True">)x"
                          R"x(<datum name="WGS84" method="shift" delta_lat="0" delta_lon="0"/></p>)x");
    EXPECT_EQ(GetProjectionName(ProjectionType{129}), "Mercator");
    EXPECT_EQ(GetProjectionName(ProjectionType::GaussKruger), "Gauss Kruger");
    EXPECT_EQ(GetProjectionDisplayName(ProjectionType::GaussKruger), "Gauß Krüger");
    EXPECT_EQ(GetProjectionDisplayName(ProjectionType::ArcSeconds), "Arc Seconds");
}

TEST(Projection, DateLineAndOffsetSurviveCloning) {
    TProjEquidistantCylindrical degrees;
    degrees.LongitudeOffset = 10;
    EXPECT_EQ(degrees.Clone()->LatLonToXY({0, 175}).X, -175);
    degrees.CrossesDateLine = true;
    const auto clone = degrees.Clone();
    EXPECT_EQ(clone->LatLonToXY({0, -170}).X, 200);
    EXPECT_EQ(clone->XYToLatLon({200, 0}, false).Longitude, 190);
    EXPECT_EQ(clone->XYToLatLon({200, 0}).Longitude, -170);
    EXPECT_EQ(clone->GetCentralMeridian(), 180);
    EXPECT_EQ(TProjArcSeconds().XYToLatLon({190 * 3600, 0}, false).Longitude, -170);
}

TEST(Projection, AutomaticZonesFollowThePositionAndKeepNoState) {
    struct TCase {
        TProjection Automatic;
        TLatLong At;
        TProjectionParams Fixed;
    };
    for (TCase test :
         {TCase{TProjUTM(), {-1, 9}, {.Zone = 32, .South = true}}, TCase{TProjUTM(), {60, 5}, {.Zone = 32}},
          TCase{TProjCan(), {45, -75.5}, {.Zone = 9}}, TCase{TProjCan(), {48, -80.2}, {.Zone = 12}},
          TCase{TProjCan(), {46, -80.2}, {.Zone = 10}}, TCase{TProjCan(), {46.5, -81.8}, {.Zone = 12}},
          TCase{TProjCan(), {45.8, -81.8}, {.Zone = 11}}, TCase{TProjArgentine(), {-40, -74}, {.Zone = 1}},
          TCase{TProjArgentine(), {-27, -52}, {.Zone = 7}}, TCase{TProjGaussKruger(), {50, 5.9}, {.Zone = 2}},
          TCase{TProjGaussKruger(), {50, 10.2}, {.Zone = 3}}, TCase{TProjGaussKruger(), {50, 9.1}, {.Zone = 3}},
          TCase{TProjGaussKruger(), {50, 10.6}, {.Zone = 4}}}) {
        const TDoublePoint point = test.Automatic.LatLonToXY(test.At);
        EXPECT_EQ(point, test.Automatic.With(test.Fixed).LatLonToXY(test.At));
        test.Automatic.SetZoneReference(test.At);
        test.Automatic.LatLonToXY({10, -120});
        EXPECT_NEAR(test.Automatic.XYToLatLon(point).Latitude, test.At.Latitude, 1e-7);
        EXPECT_NEAR(test.Automatic.XYToLatLon(point).Longitude, test.At.Longitude, 1e-7);
    }
}

TEST(Projection, PolesCentresAndHorizons) {
    EXPECT_EQ(TProjMercator_Sphere().LatLonToXY({90, 0}).Y, 6378137.0 * 9999999);
    EXPECT_EQ(TProjMercator_Sphere().LatLonToXY({-90, 0}).Y, -6378137.0 * 9999999);
    EXPECT_EQ(TProjUTM({.Zone = 1}).LatLonToXY({90, 50}).X, 500'000);
    const TProjGnomonic gnomonic({.LatitudeOfOrigin = 80, .CentralMeridian = 7});
    EXPECT_EQ(gnomonic.XYToLatLon({0, 0}), (TLatLong{80, 7}));
    EXPECT_THROW(gnomonic.LatLonToXY({-10, 7}), EProjError);
    EXPECT_EQ(TProjWagnerIV({.CentralMeridian = 5}).XYToLatLon({1, 2}), (TLatLong{90, 5}));
    EXPECT_NEAR(TProjUPS().XYToLatLon(TProjUPS().LatLonToXY({-85, 10})).Latitude, 85, 1e-9);
    EXPECT_NEAR(TProjNZ().XYToLatLon({2'510'000, 6'023'150}).Latitude, -40.99999996359712, 1e-12);
    EXPECT_THROW(TProjKrovak().XYToLatLon({std::nan(""), 0}), EProjError);
    EXPECT_THROW(TProjPolyconic().XYToLatLon({std::nan(""), 1}), EProjError);
}

TEST(Projection, ZoneNumbers) {
    const std::pair<TLatLong, int> utm[] = {{{60, 5}, 32}, {{60, 2}, 31},    {{78, 15}, 33}, {{84, 40}, 37},
                                            {{85, 7}, 32}, {{0, -179.9}, 1}, {{0, 180}, 60}, {{64, 5}, 31}};
    for (const auto& [at, zone] : utm) EXPECT_EQ(UtmZoneFromLatLon(at), zone) << at.Latitude << ' ' << at.Longitude;
    const std::pair<TLatLong, int> mtm[] = {{{45, -75}, 9},  {{45, -70}, 7}, {{47, -83}, 13},
                                            {{45, -83}, 11}, {{47, -53}, 1}, {{60, -142.5}, 32}};
    for (const auto& [at, zone] : mtm) EXPECT_EQ(MtmZoneFromLatLon(at), zone) << at.Longitude;
    EXPECT_THROW(MtmZoneFromLatLon({45, -84.5}), ECorvaneConvert);
    EXPECT_EQ(NtfZoneFromLat({49, 0}), 0);
    EXPECT_EQ(NtfZoneFromLat({44, 0}), 2);
}

TEST(Projection, TheUsersUtmFollowsTheChosenDatum) {
    EXPECT_FALSE(UtmUserProjection().HasDatum());
    SetUserUtmDatum(&Nad27());
    EXPECT_EQ(UtmUserProjection().Wgs84ToXY({40, -75}), UtmNad27Projection().Wgs84ToXY({40, -75}));
}

}  // namespace
