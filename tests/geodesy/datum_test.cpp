/*
 * Sends datums through their stored bytes and loads registries from a user's text file and from a
 * binary container. Damaged input has to be refused without a trace in the object that was loading
 * it, so the tests look at that object again afterwards. Reloaded makes the round trip for a
 * datum, and PlainContainer wraps records in a valid header, which lets a test spoil a known good
 * container.
 */
#include "core/crypto/crc.h"
#include "geodesy/datums/datum_registry.h"
#include "geodesy/datums/grid_datums.h"
#include "platform/byte_stream.h"
#include "support/test_support.h"

namespace {

TDatum Reloaded(const TDatum& datum) {
    TDatum loaded;
    loaded.LoadFromString(datum.SaveToString());
    return loaded;
}

// The checksum covers the records and not the 8 bytes of header before them.
QByteArray PlainContainer(const QByteArray& records) {
    return ByteWriter().Bytes("C3").U16(0).U32(Crc32(records)).Bytes(records).Data();
}

TEST(Datum, EachKindSurvivesStorage) {
    TDatum shift;
    shift.Name = "Île";
    shift.SetLatLonShift({0.5, -2});
    // The shift is subtracted, 10 - 0.5 and 179 + 2, and the longitude is not wrapped at 180.
    EXPECT_EQ(shift.ToWGS84({10, 179}), (TLatLong{9.5, 181}));
    const TDatum onlyTurned = TDatum::SevenParameter("Turned", 0, 0, {}, {0, 0, 1}, 0);
    for (const TDatum& datum : {TDatum(), shift, GridDatum(GridDatumId::Wgs72), CreateOsgb36Datum(), onlyTurned}) {
        EXPECT_TRUE(Reloaded(datum) == datum) << datum.Name.toStdString();
    }
    // A turn of one arc second about the Z axis moves a point on the equator by 1/3600 of a degree
    // in longitude.
    EXPECT_NEAR(Reloaded(onlyTurned).ToWGS84({0, 0}).Longitude, 1 / 3600.0, 1e-12);
    EXPECT_EQ(TDatum::ThreeParameter("A", 1, 2, {3, 4, 5}).SaveToString(),
              ByteWriter().I32(1).Bytes("A").I32(0).I32(1).F64(1).F64(2).F64(3).F64(4).F64(5).Data());
}

TEST(Datum, DamagedBytesAreRefusedAndChangeNothing) {
    const QByteArray whole = CreateOsgb36Datum().SaveToString();
    TDatum datum = GridDatum(GridDatumId::Wgs72);
    // A byte too many is refused as firmly as one too few.
    for (const QByteArray& bytes :
         {QByteArray(), whole.left(6), whole.chopped(1), whole + 'x', QByteArray(40, '\xFF')}) {
        EXPECT_THROW(datum.LoadFromString(bytes), EBadData);
    }
    // A load that fails part way must not leave half of the new datum behind.
    EXPECT_TRUE(datum == GridDatum(GridDatumId::Wgs72));
}

// The name is kept while the datum equals WGS84; with a shift of 1 m the copy is renamed.
TEST(Datum, AChangedWgs84IsUnknown) {
    EXPECT_EQ(TDatum::ThreeParameter("wgs84", 0, 0, {}).GetName(), "wgs84");
    const TDatum datum = TDatum::ThreeParameter("wgs84", 0, 0, {1, 0, 0});
    TDatum copy;
    copy.Assign(datum);
    EXPECT_EQ(copy.Name, "Unknown");
    // Very close to the pole the position comes back as given; at 89.99 the shift is applied.
    EXPECT_EQ(copy.ToWGS84({89.995, 5}), (TLatLong{89.995, 5}));
    EXPECT_NE(copy.ToWGS84({89.99, 5}), (TLatLong{89.99, 5}));
}

TEST(DatumRegistry, FindsByNameAndChartCode) {
    const TDatumRegistry& registry = DatumRegistry();
    // Case and blanks do not matter in a name, and shortened forms are found too.
    for (const char* name :
         {"NORTHAMERICAN1927(MEANCONUS)", "north american 1927 (western us)", "Adindan (Mean)", "Australia AGD84",
          "Ireland 1965", "Israel New ITM", "RT90 7 Parameter (Sweden)", "WGS 84"}) {
        EXPECT_TRUE(registry.FindDatum(name)) << name;
    }
    EXPECT_FALSE(registry.FindDatum(""));
    const auto byCode = [&](const char* code) {
        // The code is four bytes read as one big-endian number. For a code of three letters the
        // fourth byte is the zero that ends the literal, and the explicit length also keeps the
        // leading zero of the last case.
        const TDatum* datum = registry.FindByChartCode(ByteReader(QByteArray(code, 4), ByteOrder::Big).U32());
        return datum ? datum->Name : "none";
    };
    EXPECT_EQ(byCode("WGE"), "WGS84");
    EXPECT_EQ(byCode("nas"), "North American 1927 (Mean Con US)");
    EXPECT_EQ(byCode("EURG"), "European 1950 (England, Channel)");
    EXPECT_EQ(byCode("ZYX"), "none");
    EXPECT_EQ(byCode("\0WGE"), "none");
    const TDatum& tokyo = *registry.FindDatum("Tokyo (Mean)");
    EXPECT_NEAR(tokyo.GetDeltaA(), 739.845, 1e-6);
    EXPECT_NEAR(tokyo.GetDeltaF(), 0.10037483e-4, 1e-12);
    EXPECT_EQ(tokyo.GetDeltaY(), 507);
}

TEST(DatumRegistry, TakesTheGoodLinesOfTheUsersFile) {
    // The line ends are mixed on purpose. A good line has 7 fields, or 11 with rotations and
    // scale; Bad has 9, and Worse ends in a letter.
    const auto registry = TDatumRegistry::Load(WriteHomeFile(
        "User.CD",
        "# A,B,1,2,3,4,5\r\n\r\n Mine,Intl,-251,-0.14192702,1,2,3\rBad,x,1,2,3,4,5,6,7\nWorse,x,1,2,3,4,z\n"
        "Seven,x,0,0,1,2,3,0.1,0.2,0.3,4"));
    const TDatumGroup& user = registry.Groups().back();
    EXPECT_EQ(user.Name, "User");
    ASSERT_EQ(user.Datums.size(), 2);
    EXPECT_EQ(registry.FindDatum("mine"), &user.Datums[0]);
    // The flattening column is in units of 1e-4, WGS84 minus the datum: 0.0033528107 +
    // 0.0000141927 = 0.0033670034, which is 1/297.
    EXPECT_NEAR(1 / user.Datums[0].Ellipsoid().Flattening, 297, 1e-6);
    EXPECT_DOUBLE_EQ(user.Datums[1].GetRotationZ(), 0.3);
    EXPECT_DOUBLE_EQ(user.Datums[1].GetScalePpm(), 4);
}

TEST(DatumRegistry, ReadsAContainerAndRefusesADamagedOne) {
    ByteWriter records;
    // Stray comes before any group and has no place to go, and the record of kind 9 is passed over
    // by its name.
    records.U8(1).ZeroEndedText("Stray").Fill(40).U8(0).ZeroEndedText("misc").U8(9).ZeroEndedText("skipped");
    records.U8(2).ZeroEndedText("Kept").Fill(64).F64(2).U8(0);
    const QByteArray container = PlainContainer(records.Data());
    TDatumRegistry registry;
    for (const QByteArray& bad : {container.mid(1), container.left(6), container.chopped(1)}) {
        EXPECT_THROW(registry.LoadDatumStream(bad), EBadData);
    }
    // The same registry is used after the refusals, so one group also shows that they added
    // nothing.
    registry.LoadDatumStream(container);
    ASSERT_EQ(registry.Groups().size(), 1);
    ASSERT_EQ(registry.Groups()[0].Datums.size(), 1);
    EXPECT_DOUBLE_EQ(registry.FindDatum("Kept")->GetScalePpm(), 2);
}

}  // namespace
