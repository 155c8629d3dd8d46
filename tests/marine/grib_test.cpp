#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include "marine/grib/barbs.h"
#include "marine/grib/contours.h"
#include "marine/grib/forecast_player.h"
#include "marine/grib/grib_layer.h"
#include "marine/grib/grib_request.h"
#include "marine/grib/grib_settings.h"
#include "marine/grib/ui/forecast_strip.h"
#include "marine/grib/ui/grib_options.h"
#include "marine/grib/ui/grib_panel.h"
#include "platform/byte_stream.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "support/marine/sample_table.h"

using namespace std::chrono_literals;
using enum WeatherType;
using testing::ElementsAre;

namespace {

const TDateTime Reference = ToDateTime(QDate(2024, 6, 1));

/// A grid of three columns and two rows, whose stored steps are "not given". Its reference value is 1.
struct TMessage {
    int Parameter = 7;
    std::vector<std::uint32_t> Values{0, 1, 2, 3, 4, 5};
    int Scanning = 0x40;
    int Bits = 8;
    int DataFlags = 0;
    std::array<int, 4> UnitP1P2Range{1, 0, 0, 0};
    std::array<int, 2> Millidegrees{0, 2000};
    int Padding = 0;
    std::array<int, 2> ColumnsRows{3, 2};

    QByteArray Bytes() const {
        ByteWriter out(ByteOrder::Big);
        const int dataSize = 11 + Values.size() * Bits / 8 + Padding;
        out.Bytes("GRIB").U24(8 + 28 + 32 + dataSize + 4).U8(1);
        out.U24(28).Fill(4).U8(0x80).U8(Parameter).U24(0).U8(24).U8(6).U8(1).U16(0);
        for (const int octet : UnitP1P2Range) out.U8(octet);
        out.Fill(3).U8(21).Fill(3);
        out.U24(32)
            .Fill(3)
            .U16(ColumnsRows[0])
            .U16(ColumnsRows[1])
            .U24(0)
            .U24(Millidegrees[0])
            .U8(0)
            .U24(1000)
            .U24(Millidegrees[1]);
        out.U32(0xFFFFFFFF).U8(Scanning).Fill(4);
        out.U24(dataSize).U8(DataFlags).U16(0).U32(0x41100000).U8(Bits);
        for (const std::uint32_t value : Values) {
            for (int shift = Bits - 8; shift >= 0; shift -= 8) out.U8(value >> shift);
        }
        return out.Fill(Padding).Bytes("7777").Data();
    }
};

std::vector<TCvnGRIBRecord> Read(const QByteArray& file) {
    return ReadGribRecords(file, [](int) { return true; });
}

TCvnGRIBRecord Read(const TMessage& message) {
    return Read(message.Bytes()).at(0);
}

/// Three columns and two rows, a degree apart.
TCvnGRIBRecord Record(int parameter, std::vector<float> cells, double west = 0, double days = 0) {
    return {parameter, 0, Reference, Reference + days, {{2, 3, 0, west, 1, 1}, std::move(cells)}};
}

TCvnGRIBRecord Constant(int parameter, float value, double days = 0) {
    return Record(parameter, std::vector(6, value), 0, days);
}

TEST(GribSamples, EveryRecordGivesItsExpectedValues) {
    REQUIRE_SAMPLES();
    for (const QString name : {"currents_atlantic_20230215", "gfs_north_atlantic_20230312", "gfs_pacific_20171016",
                               "gfs_west_med_20130311"}) {
        const auto records = Read(ReadWholeFile(SamplePath("grib/" + name + ".grb")));
        const auto rows = ReadSampleTable("grib/" + name + ".expected.csv");
        ASSERT_EQ(records.size(), rows.size());
        for (std::size_t index = 0; index < rows.size(); ++index) {
            SCOPED_TRACE(name.toStdString() + " " + std::to_string(index));
            const auto number = [&](const QString& column) { return rows[index][column].toDouble(); };
            const TGribGrid& grid = records[index].Grid;
            const QDateTime valid = ToQDateTime(records[index].ValidTime);
            EXPECT_EQ(records[index].Parameter, number("indicatorOfParameter"));
            EXPECT_EQ(valid.toString("yyyyMMdd").toInt(), number("validityDate"));
            EXPECT_EQ(valid.toString("HHmm").toInt(), number("validityTime"));
            EXPECT_EQ(std::ranges::count_if(grid.Cells, [](float cell) { return std::isnan(cell); }),
                      number("numberOfMissing"));
            const double tolerance = 1e-6 * std::max(std::abs(number("max")), std::abs(number("min")));
            EXPECT_NEAR(grid.Range()->first, number("min"), tolerance);
            EXPECT_NEAR(grid.Range()->second, number("max"), tolerance);
            for (const QString point : {"1", "2", "3"}) {
                // The expected longitudes are rounded, so the position is moved onto the grid.
                const double east = std::fmod(number("lon" + point) - grid.Shape.West + 720, 360);
                const double column = east / grid.Shape.LongitudeStep;
                ASSERT_NEAR(column, Round(column), 0.002);
                const auto value =
                    grid.ValueAt({number("lat" + point), std::remainder(grid.Shape.Longitude(Round(column)), 360)});
                EXPECT_NEAR(value.value_or(1e9), number("value" + point), tolerance);
            }
        }
    }
}

TEST(GribRecord, ValuesAreUnpackedAndPlacedByAllScanningBits) {
    EXPECT_THAT(Read({.Scanning = 0x00}).Grid.Cells, ElementsAre(4, 5, 6, 1, 2, 3));
    EXPECT_THAT(Read({.Scanning = 0x60}).Grid.Cells, ElementsAre(1, 3, 5, 2, 4, 6));
    const TGribGrid westward = Read({.Scanning = 0xC0, .Millidegrees{2000, 0}}).Grid;
    EXPECT_THAT(westward.Cells, ElementsAre(3, 2, 1, 6, 5, 4));
    EXPECT_EQ(westward.Shape, (TGridShape{2, 3, 0, 0, 1, 1}));
    EXPECT_THAT(Read({.Bits = 0}).Grid.Cells, ElementsAre(1, 1, 1, 1, 1, 1));
    const TGribGrid wide = Read({.Values{0x80000000, 0x10000}, .Bits = 32}).Grid;
    EXPECT_THAT(wide.Range().value(), testing::Pair(65537, 2147483648.0F));
    EXPECT_TRUE(std::isnan(wide.GetCell(1, 2)));
}

TEST(GribRecord, GridsWrapRoundTheEarth) {
    const auto valueAt = [](int first, int last, double longitude) {
        return Read({.Millidegrees{first, last}}).Grid.ValueAt({0, longitude}).value_or(-1);
    };
    EXPECT_NEAR(valueAt(200'100, 200'300, -159.8), 2, 1e-5);
    EXPECT_NEAR(valueAt(179'000, 181'000, -179.5), 2.5, 1e-5);
    EXPECT_NEAR(valueAt(359'000, 1000, 0.5), 2.5, 1e-5);
    EXPECT_NEAR(valueAt(0, 240'000, -60), 2, 1e-5);
    EXPECT_EQ(valueAt(179'000, 181'000, -178.9), -1);
    EXPECT_EQ(valueAt(1000, 1000, 1), -1);
}

TEST(GribRecord, TheValidTimeFollowsUnitAndRange) {
    const std::pair<std::array<int, 4>, double> cases[] = {
        {{1, 6, 0, 0}, 6},  {{1, 1, 44, 10}, 300}, {{1, 0, 12, 4}, 12},  {{1, 6, 12, 3}, 6},       {{1, 6, 12, 7}, 0},
        {{10, 2, 0, 0}, 6}, {{12, 2, 0, 0}, 24},   {{13, 2, 0, 0}, 0.5}, {{254, 180, 0, 0}, 0.05}, {{2, 2, 0, 0}, 48}};
    for (const auto& [octets, hours] : cases) {
        EXPECT_NEAR((Read({.UnitP1P2Range = octets}).ValidTime - Reference) * 24, hours, 1e-6);
    }
}

TEST(GribRecord, MessagesAreFoundAmongOtherBytesAndBadOnesRefused) {
    const QByteArray plain = TMessage().Bytes();
    const QByteArray withoutLength = QByteArray(plain).replace(4, 3, QByteArray(3, 0));
    EXPECT_EQ(Read("Subject: GRIB request\r\n" + QByteArray(300, ' ') + 'G' + plain + withoutLength + plain).size(),
              3U);
    EXPECT_EQ(Read(TMessage{.Padding = 1 << 23}.Bytes() + plain).size(), 2U);
    for (int size = 0; size < plain.size(); ++size) EXPECT_GE(Read(plain + plain.first(size)).size(), 1U);
    // A message that the end of the file cuts is left out, not read with its last cells missing, and is named once its
    // product section is whole.
    for (int size = 8; size < plain.size(); ++size) {
        std::optional<TGribCut> cut;
        EXPECT_EQ(ReadGribRecords(
                      plain + plain.first(size), [](int) { return true; }, &cut)
                      .size(),
                  1U)
            << size;
        ASSERT_TRUE(cut) << size;
        EXPECT_EQ(cut->Parameter, size >= 8 + 28 ? std::optional(7) : cut->Parameter) << size;
    }
    std::optional<TGribCut> whole;
    ReadGribRecords(
        plain + plain, [](int) { return true; }, &whole);
    EXPECT_FALSE(whole);

    EXPECT_THROW(Read({.DataFlags = 0x40}), ECorvane);
    const std::pair<int, QByteArray> damage[] = {{7, "\x02"}, {21, "\x0D"}, {41, "\x03"}, {42, "\x7F\xFF\x7F\xFF"}};
    for (const auto& [at, bytes] : damage)
        EXPECT_THROW(Read(QByteArray(plain).replace(at, bytes.size(), bytes)), ECorvane) << at;
}

TEST(GribRecord, AConstantFieldOverAHugeGridIsRefused) {
    // A field of one value takes no bytes of data, whatever its grid.
    const TMessage quarterDegree{.Values{}, .Bits = 0, .ColumnsRows{1440, 721}};
    EXPECT_EQ(Read(quarterDegree).Grid.Cells.size(), 1440U * 721);
    const QByteArray huge = TMessage{.Values{}, .Bits = 0, .ColumnsRows{16384, 16384}}.Bytes();
    EXPECT_LT(huge.size(), 100);
    EXPECT_THAT([&] { Read(huge); }, testing::ThrowsMessage<ECorvane>(testing::HasSubstr("too large")));
}

TEST(GribSet, FieldsAreConvertedPairedAndInterpolated) {
    const TCvnGRIB weather({Constant(1, 90'000), Constant(2, 101'325), Constant(11, 300), Constant(33, 9),
                            Constant(33, 3, 1), Record(34, {4, 4, TGribGrid::Missing, 4, 4, 4}, 0, 1),
                            Record(107, {350, 10, 10, 350, 10, 10})});
    const auto value = [&](WeatherType type, double longitude = 0, double days = 0) {
        return weather.GetValue(type, {0, longitude}, Reference + days).value_or(-1);
    };
    EXPECT_NEAR(value(Pressure), 1013.25, 1e-3);
    EXPECT_NEAR(value(Temperature), 26.85, 1e-3);
    EXPECT_NEAR(value(WindDirection), 216.87, 0.01);
    EXPECT_NEAR(value(WindSpeed), 9.72, 0.01);
    EXPECT_EQ(value(WindSpeed, 2), -1);
    EXPECT_EQ(value(WindSpeed, 0, 2), -1);
    EXPECT_NEAR(value(PrimaryWaveDirection, 0.75), 5, 1e-3);
}

TEST(GribContours, LevelsAreBoundedAndMissingCellsLeftOut) {
    EXPECT_THAT(ContourLevels(1002.3, 1020, 4), ElementsAre(1006, 1010, 1014, 1018));
    EXPECT_THAT(ContourLevels(-3.7, 0, 2), ElementsAre(-1));
    for (const double interval : {0.0, -1.0, 1e-9}) EXPECT_TRUE(ContourLevels(1000, 1020, interval).empty());
    double length = 0;
    for (const QLineF& piece : TraceContours(Record(7, {10, 18, TGribGrid::Missing, 10, 18, 30}).Grid, 6)) {
        EXPECT_NEAR(piece.x1(), 0.75, 1e-9);
        length += piece.length();
    }
    EXPECT_NEAR(length, 1, 1e-9);
}

/// One grid point at (0, 0), whose rows are a degree apart.
TCvnGRIBRecord OnePoint(int parameter, float value, double days = 0) {
    return {parameter, 0, Reference, Reference + days, {{1, 1, 0, 0, 1, 1}, {value}}};
}

/// The stored speed nearest below `knots`, so that a speed on a boundary stays on it.
float MetresASecond(double knots) {
    auto stored = static_cast<float>(knots / KnotsPerMetreASecond);
    while (stored * KnotsPerMetreASecond > knots) stored = std::nextafter(stored, 0.0F);
    return stored;
}

/// 200 pixels a degree, north up, with the position (0, 0) at (100, 250): symbols 160 pixels long.
const TMapProjection NorthUp(GeographicPlane(), {200, 0, 0, -200, 100, 250}, QRectF(0, 0, 300, 300));
constexpr QPoint GridPoint{100, 250};
constexpr double Staff = 160;

QImage Symbols(std::vector<TCvnGRIBRecord> records, WeatherType type, std::optional<QPen> pen = {},
               bool colorByValue = false, const TMapProjection& projection = NorthUp, double days = 0) {
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    DrawBarbs(painter, projection, TCvnGRIB(std::move(records)), type, Reference + days, pen, colorByValue);
    return image;
}

bool InkNear(const QImage& image, QPointF at) {
    const QPoint centre = at.toPoint();
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (image.valid(centre + QPoint(dx, dy)) && qAlpha(image.pixel(centre + QPoint(dx, dy))) > 0) return true;
        }
    }
    return false;
}

/// From the tip of a northerly's staff down: P for a pennant that begins at the slot, then F for a full barb there,
/// H for a half barb, or a dot.
std::string Feathers(const QImage& barb) {
    std::string marks;
    for (int slot = 0; slot < 7; ++slot) {
        const double y = GridPoint.y() - Staff * (18 - 2 * slot) / 18;
        if (InkNear(barb, {GridPoint.x() + 0.3 * Staff, y + Staff / 18})) marks += 'P';
        if (InkNear(barb, QPointF(GridPoint.x() + 0.25 * Staff, y))) {
            marks += 'F';
        } else {
            marks += InkNear(barb, QPointF(GridPoint.x() + 0.1 * Staff, y)) ? 'H' : '.';
        }
    }
    return marks;
}

TEST(GribBarbs, AWindBarbSplitsTheSpeedIntoPennantsAndBarbsFromTheTip) {
    const std::pair<double, const char*> cases[] = {
        {7, "H......"},     {8, "F......"},      {47.5, "FFFFH.."}, {48, "P......."}, {65, "P..FH..."},
        {110, "P.P..F..."}, {155, "P.P.P..H.."}, {3, "H......"},    {2.6, "H......"},
    };
    for (const auto& [knots, marks] : cases) {
        const QImage barb = Symbols({OnePoint(31, 0), OnePoint(32, MetresASecond(knots))}, WindSpeed);
        EXPECT_EQ(Feathers(barb), marks) << knots;
        // The staff is eight tenths of the rows' spacing, and the pen is an opaque red one.
        EXPECT_EQ(barb.pixel(GridPoint - QPoint(0, 158)), qRgb(255, 0, 0)) << knots;
        EXPECT_FALSE(InkNear(barb, GridPoint - QPointF(0, Staff + 3))) << knots;
    }
    // A pennant is outlined, and its apex lies beside the middle of its two slots.
    const QImage pennant = Symbols({OnePoint(31, 0), OnePoint(32, MetresASecond(50))}, WindSpeed);
    EXPECT_FALSE(InkNear(pennant, GridPoint + QPointF(0.12 * Staff, -Staff * 17 / 18)));
    EXPECT_TRUE(InkNear(pennant, GridPoint + QPointF(0.3 * Staff, -Staff * 17 / 18)));

    // Two knots: a staff of a sixth and a circle of a third of its length about the point.
    const QImage calm = Symbols({OnePoint(31, 0), OnePoint(32, MetresASecond(2))}, WindSpeed);
    EXPECT_TRUE(InkNear(calm, GridPoint - QPointF(0, Staff / 6 - 3)));
    EXPECT_TRUE(InkNear(calm, GridPoint + QPointF(Staff / 6, 0)));
    EXPECT_TRUE(InkNear(calm, GridPoint + QPointF(0, Staff / 6)));
    EXPECT_FALSE(InkNear(calm, GridPoint - QPointF(0, Staff / 6 + 10)));
}

TEST(GribBarbs, ArrowsHaveTheirHeadAtTheGridPointAndCalmCircles) {
    // A current from the east: the tail points east, and the head's strokes a sixth long, 30 degrees either side.
    const QImage current = Symbols({OnePoint(47, 90), OnePoint(48, 1)}, CurrentDirection);
    EXPECT_TRUE(InkNear(current, GridPoint + QPointF(Staff - 2, 0)));
    for (const double side : {-1, 1}) {
        EXPECT_TRUE(InkNear(current, GridPoint + QPointF(std::sqrt(0.75), side * 0.5) * Staff / 6 * 0.9));
    }
    EXPECT_FALSE(InkNear(current, GridPoint + QPointF(-5, 0)));
    EXPECT_FALSE(InkNear(current, GridPoint + QPointF(Staff + 3, 0)));
    const QImage slack = Symbols({OnePoint(47, 90), OnePoint(48, 0.1F)}, CurrentSpeed);
    EXPECT_TRUE(InkNear(slack, GridPoint + QPointF(-Staff / 6, 0)));
    EXPECT_FALSE(InkNear(slack, GridPoint + QPointF(Staff / 2, 0)));

    // Waves go by the height of wind and swell waves, and draw nothing without a height at or after the time.
    const std::vector waves{OnePoint(107, 0), OnePoint(107, 0, 1), OnePoint(100, 2)};
    EXPECT_TRUE(InkNear(Symbols(waves, PrimaryWaveDirection), GridPoint - QPointF(0, Staff / 2)));
    EXPECT_EQ(Symbols(waves, PrimaryWaveDirection, {}, false, NorthUp, 1), Symbols({}, WindSpeed));
    EXPECT_EQ(Symbols(waves, WaveHeight), Symbols({}, WindSpeed));
    EXPECT_EQ(Symbols({OnePoint(31, TGribGrid::Missing), OnePoint(32, 10)}, WindSpeed), Symbols({}, WindSpeed));
}

TEST(GribBarbs, EveryGridPointGetsASymbolHoweverDense) {
    // Rows and columns 20 pixels apart: symbols 16 pixels long, drawn column by column with none left out.
    TCvnGRIBRecord directions{31, 0, Reference, Reference, {{5, 5, 0, 0, 0.1, 0.1}, std::vector(25, 0.0F)}};
    TCvnGRIBRecord speeds = directions;
    speeds.Parameter = 32;
    std::ranges::fill(speeds.Grid.Cells, MetresASecond(20));
    const QImage barbs = Symbols({directions, speeds}, WindSpeed);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            const QPointF point = GridPoint + QPointF(20 * column, -20 * row);
            EXPECT_TRUE(InkNear(barbs, point - QPointF(0, 14))) << row << " " << column;
            EXPECT_TRUE(InkNear(barbs, point + QPointF(0.25 * 16, -16))) << row << " " << column;
        }
    }
}

TEST(GribBarbs, ColoursFollowTheRampAndKeepThePensAlpha) {
    // Between 0 and 256 the step is 256 less the value; each band once, and its ends. Halves round to even.
    const std::pair<double, QRgb> ramp[] = {
        {256, qRgb(255, 0, 0)},  {231, qRgb(255, 82, 0)}, {192, qRgb(255, 209, 0)}, {156, qRgb(185, 221, 0)},
        {126, qRgb(62, 177, 0)}, {96, qRgb(0, 161, 40)},  {66, qRgb(0, 184, 145)},  {46, qRgb(0, 196, 215)},
        {16, qRgb(0, 162, 255)}, {0, qRgb(0, 128, 255)},  {-5, qRgb(0, 128, 255)},  {300, qRgb(255, 0, 0)},
    };
    for (const auto& [value, color] : ramp) EXPECT_EQ(MagnitudeToRGB(value, 256, 0), color) << value;
    EXPECT_EQ(MagnitudeToRGB(2.5, 40, 2.5), qRgb(0, 128, 255));
    EXPECT_EQ(MagnitudeToRGB(40, 40, 2.5), qRgb(255, 0, 0));
    EXPECT_EQ(MagnitudeColor(77, 90, 40, 2.5), qRgba(255, 0, 0, 77));

    // A translucent pen of another colour: the gale is red at the pen's alpha, even where its strokes cross.
    const QImage gale = Symbols({OnePoint(31, 0), OnePoint(32, MetresASecond(45))}, WindSpeed,
                                QPen(QColor(0, 255, 0, 128), 1, Qt::SolidLine, Qt::FlatCap), true);
    const QRgb staff = gale.pixel(GridPoint - QPoint(0, 40));
    EXPECT_EQ(std::tuple(qAlpha(staff), qRed(staff), qGreen(staff)), std::tuple(128, 255, 0));
    int darkest = 0;
    for (int y = 0; y < gale.height(); ++y) {
        for (int x = 0; x < gale.width(); ++x) darkest = std::max(darkest, qAlpha(gale.pixel(x, y)));
    }
    EXPECT_EQ(darkest, 128);
    // Calm is coloured as the least wind on the ramp.
    const QImage calm = Symbols({OnePoint(31, 0), OnePoint(32, MetresASecond(2))}, WindSpeed,
                                QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap), true);
    EXPECT_EQ(calm.pixel(GridPoint - QPoint(0, 20)), qRgb(0, 128, 255));
}

TEST(GribBarbs, AGridBeyond180DegreesIsDrawnWestOfIt) {
    // Columns at 189 and 190 degrees: the second at -170, which this view centres on.
    TCvnGRIBRecord directions{31, 0, Reference, Reference, {{1, 2, 0, 189, 1, 1}, {0, 0}}};
    TCvnGRIBRecord speeds{32, 0, Reference, Reference, {{1, 2, 0, 189, 1, 1}, {10, 10}}};
    const TMapProjection aroundMinus170(GeographicPlane(), {200, 0, 0, -200, 100 + 200 * 170, 250},
                                        QRectF(0, 0, 300, 300));
    const QImage barb = Symbols({directions, speeds}, WindDirection, {}, false, aroundMinus170);
    EXPECT_TRUE(InkNear(barb, GridPoint - QPointF(0, Staff / 2)));
}

/// 100 pixels a degree, with east at the top and the position (0, `longitude`) at (200, 200); on the world map
/// that repeats round the globe when `world` is set.
QImage PaintTurned(std::vector<TCvnGRIBRecord> records, double longitude, bool world = false) {
    TCvnGribData layer;
    layer.SetWeather(TCvnGRIB(std::move(records)));
    layer.SetTime(Reference);
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    const TMapProjection map(GeographicPlane(), {0, -100, -100, 0, 200, 200 + 100 * longitude},
                             QRectF(120, 120, 160, 160));
    layer.Paint(painter, world ? map.RoundTheGlobe() : map);
    return image;
}

TEST(GribLayer, DrawsOnAPartOfATurnedMapAndBeyond180Degrees) {
    // A westerly of 58 knots points west, down the turned map, in the red of the ramp and in the part painted only.
    const QImage westerly = PaintTurned({Constant(33, 30), Constant(34, 0)}, 0);
    EXPECT_EQ(westerly.pixel(200, 240), qRgb(255, 0, 0));
    EXPECT_EQ(westerly.pixel(180, 200), 0U);
    EXPECT_EQ(westerly.pixel(200, 290), 0U);
    // Waves of 5 m are as a speed of 9.7: orange on the ramp to 12.2.
    const QImage waves = PaintTurned({Constant(100, 5), Constant(107, 270)}, 0);
    const QRgb fiveMetres = MagnitudeToRGB(5 * 3600.0 / 1852, 12.2, 0.3);
    EXPECT_EQ(waves.pixel(200, 240), fiveMetres);
    // The staff runs down from the head, whose strokes are a sixth of it, 30 degrees either side.
    const auto alongStroke = [&](double pixels) {
        return InkNear(waves, QPointF(200 + pixels / 2, 200 + pixels * std::sqrt(0.75)));
    };
    EXPECT_TRUE(alongStroke(10));
    EXPECT_FALSE(alongStroke(18));
    const QImage isobar = PaintTurned({Record(2, {1e5, 1e5, 101'000, 1e5, 1e5, 101'000}, 179)}, -179.5);
    EXPECT_EQ(isobar.pixel(170, 200), qRgb(0, 0, 0));
    // The world map centred east of 180 degrees shows the isobar where its view crosses them.
    const QImage across = PaintTurned({Record(2, {1e5, 1e5, 101'000, 1e5, 1e5, 101'000}, 179)}, 180.5, true);
    EXPECT_EQ(across.pixel(170, 200), qRgb(0, 0, 0));
}

// Zoomed out on 180 degrees, the view shows Greenwich twice: an isobar across it is drawn short at both, and not
// across the world between them.
TEST(GribLayer, AnIsobarAcrossGreenwichStaysWhereItIsOnTheWholeWorld) {
    TCvnGribData layer;
    // Rows at 0 and -1 degrees, columns at -1, 0 and 1: one isobar at -0.5 from -1 to 1 degrees.
    layer.SetWeather(TCvnGRIB({Record(2, {1e5, 1e5, 1e5, 101'000, 101'000, 101'000}, -1)}));
    layer.SetTime(Reference);
    QImage image(600, 200, QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    // A pixel a degree, north up, 180 degrees in the middle: the view runs from 120 W round to 120 E.
    const TMapProjection world(GeographicPlane(), {1, 0, 0, -1, 120, 100}, QRectF(0, 0, 600, 200));
    layer.Paint(painter, world.RoundTheGlobe());
    painter.end();
    std::vector<int> inked;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 98; y <= 103; ++y) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                inked.push_back(x);
                break;
            }
        }
    }
    ASSERT_FALSE(inked.empty());
    for (const int x : inked) EXPECT_TRUE(std::abs(x - 120) <= 2 || std::abs(x - 480) <= 2) << x;
    EXPECT_TRUE(std::ranges::any_of(inked, [](int x) { return std::abs(x - 120) <= 2; }));
    EXPECT_TRUE(std::ranges::any_of(inked, [](int x) { return std::abs(x - 480) <= 2; }));
}

// A current is read by its set: worked out from a northward flow, its direction is 0; given by the file, as it is.
TEST(GribLayer, ACurrentIsReadByItsSetWhetherWorkedOutOrGiven) {
    for (const auto& [records, shown] :
         {std::pair{std::vector{Constant(49, 0), Constant(50, 1)}, QString("Current Direction:0.00 ° true")},
          std::pair{std::vector{Constant(47, 30)}, QString("Current Direction:30.00 ° true")}}) {
        TCvnGribData layer;
        layer.SetWeather(TCvnGRIB(records));
        layer.SetTime(Reference);
        layer.SetBarbField(CurrentDirection);
        QStringList readings;
        for (const auto& [name, value] : layer.GetInfoText({0.5, 1}).Readings) readings << name + value;
        EXPECT_TRUE(readings.contains(shown)) << readings.join(" | ").toStdString();
    }
}

TEST(GribLayer, ValuesAtAPositionNameTheChosenFieldsAndJoinTheOthersOfInterestOnOneLine) {
    TCvnGribData layer;
    EXPECT_EQ(layer.GetInfoText({0, 0}).Extra, "") << "no forecast is open";
    // Pressure, geopotential height, a wind from 216.87 degrees at 5 m/s, water at 15 degrees, and rain.
    layer.SetWeather(TCvnGRIB({Constant(2, 101'325), Constant(7, 5500), Constant(33, 3), Constant(34, 4),
                               Constant(80, 288.15), Constant(140, 1)}));
    layer.SetTime(Reference);
    const auto shown = [&](const TLatLong& at) {
        QStringList readings;
        const TWeatherInfo info = layer.GetInfoText(at);
        for (const auto& [name, value] : info.Readings) readings << name + value;
        return std::pair(readings.join(' '), info.Extra);
    };
    const QString windDirection = "Wind Direction: 216.87 ° true/";
    const QString others = "Water Temperature: 15.00 C/Rain Contamination: Yes";
    const QString all = "Geopotential Height: 5500.00 Gpm/" + windDirection + others;
    const struct {
        std::optional<WeatherType> Contours, Barbs;
        QString Readings, Extra;
    } cases[] = {
        {Pressure, WindSpeed, "Pressure:1013.25 mbar Wind Speed:9.72 knots", all},
        {Pressure, WindDirection, "Pressure:1013.25 mbar Wind Direction:216.87 ° true",
         "Geopotential Height: 5500.00 Gpm/" + others},
        {WaterTemperature, std::nullopt, "Water Temperature:15.00 C", all},
        {WindSpeed, WindSpeed, "Wind Speed:9.72 knots", all},
    };
    for (const auto& [contours, barbs, readings, extra] : cases) {
        layer.SetContourField(contours);
        layer.SetBarbField(barbs);
        EXPECT_EQ(shown({0.5, 1}), std::pair(readings, extra));
    }
    layer.SetContourField(Pressure);
    layer.SetBarbField(WindSpeed);
    EXPECT_EQ(layer.GetValueText({0.5, 1}), "Pressure: 1013.25 mbar\nWind Speed: 9.72 knots\n" + all);
    EXPECT_EQ(shown({40, 40}),
              std::pair(QString("Pressure:*** Wind Speed:***"),
                        QString("Geopotential Height: ***/Wind Direction: ***/Water Temperature: ***/Rain "
                                "Contamination: ***")));

    // Without a field of interest beside the chosen ones the line is stars, which the cursor's text leaves out.
    layer.SetWeather(TCvnGRIB({Constant(2, 101'325)}));
    layer.SetTime(Reference);
    EXPECT_EQ(shown({40, 40}), std::pair(QString("Pressure:***"), QString("***")));
    EXPECT_EQ(layer.GetValueText({0.5, 1}), "Pressure: 1013.25 mbar");
}

/// The compass direction in which the ink of one symbol points: from the middle of its ink to `head`, north up.
double InkBearing(const QImage& image, QPointF head) {
    QPointF sum;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) continue;
            sum += QPointF(x + 0.5, y + 0.5);
            ++count;
        }
    }
    const QPointF toHead = head - sum / std::max(count, 1);
    return std::fmod(std::atan2(toHead.x(), -toHead.y()) * 180 / M_PI + 360, 360);
}

TEST(GribPanel, TheCurrentIsReadAsItsSetTheWayItsArrowPoints) {
    REQUIRE_SAMPLES();
    const QString file = SamplePath("grib/currents_atlantic_20230215.grb");
    const auto records = Read(ReadWholeFile(file));
    const auto first = [&](int parameter) {
        std::optional<TCvnGRIBRecord> earliest;
        for (const TCvnGRIBRecord& record : records) {
            if (record.Parameter == parameter && (!earliest || record.ValidTime < earliest->ValidTime))
                earliest = record;
        }
        return earliest.value();
    };
    const TCvnGRIBRecord east = first(49);
    const TCvnGRIBRecord north = first(50);
    ASSERT_EQ(east.ValidTime, north.ValidTime);
    const TGridShape& shape = east.Grid.Shape;
    TCvnGribData layer;
    TGribInfoFrame panel(layer);
    panel.OpenGribFile(file);
    layer.SetContourField(CurrentSpeed);
    layer.SetBarbField(CurrentDirection);
    layer.SetTime(east.ValidTime);

    // Grid points off Cape Hatteras, in the Gulf Stream.
    for (const TLatLong& near : {TLatLong{34.72, -74.54}, TLatLong{34.22, -74.05}}) {
        const int row = Round((near.Latitude - shape.South) / shape.LatitudeStep);
        const int column = Round(std::fmod(near.Longitude - shape.West + 720, 360) / shape.LongitudeStep);
        const TLatLong at{shape.Latitude(row), std::remainder(shape.Longitude(column), 360)};
        const double u = east.Grid.GetCell(row, column);
        const double v = north.Grid.GetCell(row, column);
        ASSERT_GT(std::hypot(u, v), 0.2);
        const double set = std::fmod(std::atan2(u, v) * 180 / M_PI + 360, 360);
        SCOPED_TRACE(Format("%.3f %.3f: u %.3f, v %.3f, set %.1f", at.Latitude, at.Longitude, u, v, set).toStdString());

        panel.UpdateValueLabels(at);
        const QStringList names = panel.findChild<QLabel*>("NamesLabel")->text().split('\n');
        const QStringList values = panel.findChild<QLabel*>("ValuesLabel")->text().split('\n');
        ASSERT_EQ(names, QStringList({"Current Speed:", "Current Direction:"}));
        EXPECT_TRUE(values[1].endsWith(" ° true"));
        EXPECT_NEAR(values[1].section(' ', 0, 0).toDouble(), set, 0.1);
        EXPECT_NEAR(values[0].section(' ', 0, 0).toDouble(), std::hypot(u, v) * 3600 / 1852, 0.01);
        EXPECT_EQ(layer.GetValueText(at).section('\n', 1, 1), names[1] + ' ' + values[1]);

        // The arrow drawn at that point alone, about 100 pixels long, goes the same way.
        std::vector<TCvnGRIBRecord> alone{east, north};
        for (TCvnGRIBRecord& record : alone) {
            const float cell = record.Grid.GetCell(row, column);
            std::ranges::fill(record.Grid.Cells, TGribGrid::Missing);
            record.Grid.Cells[static_cast<std::size_t>(row) * shape.Columns + column] = cell;
        }
        const double scale = 100 / (0.8 * shape.LatitudeStep);
        const QPointF head(150, 150);
        const TMapProjection projection(
            GeographicPlane(), {scale, 0, 0, -scale, head.x() - scale * at.Longitude, head.y() + scale * at.Latitude},
            QRectF(0, 0, 300, 300));
        QImage arrow(300, 300, QImage::Format_ARGB32);
        arrow.fill(0);
        QPainter painter(&arrow);
        DrawBarbs(painter, projection, TCvnGRIB(std::move(alone)), CurrentDirection, east.ValidTime, {}, false);
        painter.end();
        EXPECT_NEAR(std::remainder(InkBearing(arrow, head) - set, 360), 0, 2);
    }
}

TEST(GribPanel, EachValueBesideTheChosenFieldsHasALineOfItsOwnWithItsUnit) {
    REQUIRE_SAMPLES();
    TCvnGribData layer;
    TGribInfoFrame panel(layer);
    panel.OpenGribFile(SamplePath("grib/gfs_north_atlantic_20230312.grb"));
    const TLatLong at{36.69, -75.90};
    panel.UpdateValueLabels(at);
    const QStringList lines = panel.findChild<QLabel*>("LabelExt")->text().replace(QChar::Nbsp, ' ').split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QStringList expected{"Geopotential Height: %.2f Gpm", "Wind Direction: %.2f ° true"};
    const WeatherType types[] = {GeopotentialHeight, WindDirection};
    for (int line = 0; line < 2; ++line) {
        EXPECT_EQ(lines[line], Format(expected[line], layer.Weather().GetValue(types[line], at, layer.Time()).value()));
    }
    EXPECT_EQ(layer.GetInfoText(at).Extra, lines.join('/'));
}

TEST(GribOptions, AChangeOfTheDisplayKeepsTheBackgroundSwitchThatNothingDrawsBy) {
    TCvnGribData layer;
    TGribOptions options(layer, nullptr);
    const Settings contours = GribSettings("Contours");
    contours.DeleteValue("ColorBack");
    for (const auto& [stored, kept] : {std::pair<QString, QString>{"", "1"}, {"0", "0"}}) {
        if (!stored.isEmpty()) contours.WriteString("ColorBack", stored);
        options.findChild<QCheckBox*>("BarbColorValueBox")->toggle();
        EXPECT_EQ(contours.Find("ColorBack"), kept);
    }
}

TEST(ForecastPlayer, HoldsTheLastStepOrStopsThere) {
    TManualClock clock;
    TForecastPlayer player;
    player.SetSteps({1, 2, 3});
    player.Play();
    for (const int expected : {0, 1, 2, 2, 2, 2, 0, 1}) {
        EXPECT_EQ(player.Index(), expected);
        clock.Advance(1s);
    }
    player.Loop = false;
    clock.Advance(9s);
    EXPECT_EQ(std::pair(player.Index(), player.State()), std::pair(2, PlayState::Stopped));
    EXPECT_EQ(RelativeTimeText(NowUtc() + 1.25), "1 days, 6 hours");
    EXPECT_EQ(RelativeTimeText(NowUtc() - 5 / 24.0), "5 hours ago");
}

TEST(ForecastStrip, ManyStepsShareNinePixelMarkersAndAClickPausesOnOne) {
    TManualClock clock;
    TForecastPlayer player;
    std::vector<TDateTime> steps(120);
    std::iota(steps.begin(), steps.end(), Reference);
    player.SetSteps(steps);
    TForecastStrip strip(player, nullptr);
    strip.resize(300, strip.height());
    player.Play();
    // 33 markers of 9 pixels: the eleventh stands for step 120 x 10 / 33.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(10 * 9 + 4, strip.height() / 2));
    EXPECT_EQ(std::pair(player.Index(), player.State()), std::pair(36, PlayState::Paused));

    // Few steps: a marker each, no wider than the strip is high, and a click beside them shows nothing else.
    player.SetSteps({Reference, Reference + 0.25, Reference + 0.5});
    player.ShowFrame(0);
    const int high = strip.height();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(2 * high + high / 2, high / 2));
    EXPECT_EQ(player.Index(), 2);
    player.ShowFrame(1);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(3 * high + 4, high / 2));
    EXPECT_EQ(player.Index(), 1) << "beside the markers";
}

TEST(GribRequest, TheBodyFollowsTheType) {
    const auto body = [](int type, int every, int days) {
        return GribRequestBody(GribRequestTypes()[type], {-4, 50, -10, type == 0 ? 5 : 0}, 0.5, every, days);
    };
    EXPECT_EQ(body(0, 12, 2), "grib:4S,50N,10W,5E|0.5,0.5|12,24,36,48|PRMSL,WIND,RAIN");
    EXPECT_EQ(body(5, 5, 1), "ww3:4S,50N,10W,0W|1.00,1.25|5,10,15,20,25|HTSGW,DIRPW,PERPW");
    EXPECT_EQ(body(6, 0, 0), "qscat:4S,50N,10W,0W|0.50,0.50|");
}

}  // namespace
