/*
 * Checks map records both as bytes and as geometry: records are built in memory, written, read
 * back and compared, or damaged and expected to be refused. Sheet() gives a calibrated record with
 * a border, OldestRecord() writes an early layout field by field, and Read() turns bytes into a
 * fresh record. TAbsentEngine takes the place of a map whose conversions fail, which lets the
 * engine path run through RecordLoaders(). That registry is shared by the whole process, so the
 * test that fills it empties it again on the way out.
 */
#include <QScopeGuard>

#include "geodesy/datums/datum_registry.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/projection.h"
#include "maprecord/record_loaders.h"
#include "platform/byte_stream.h"
#include "support/test_support.h"

namespace {

/// Two kilometres square at two metres a pixel, on NAD27.
TCvnMapInfo Sheet() {
    TCvnMapInfo record;
    record.Name = "Sheet";
    record.FileName = "/maps/sheet.tif";
    record.Datum = GridDatum(GridDatumId::Nad27);
    record.SetProjection(TProjUTM({.Zone = 10}));
    const TProjUTM grid({.Zone = 10}, &record.Datum);
    for (const QPoint pixel : {QPoint(0, 0), QPoint(1000, 0), QPoint(1000, 1000), QPoint(0, 1000)}) {
        // Northing falls as pixel y grows, hence the minus: pixel (1000, 1000) lies at easting
        // 499,000 + 2000 = 501,000 and northing 5,300,000 - 2000 = 5,298,000. The sheet lies
        // astride the central meridian at easting 500,000, where grid north is true north.
        const TLatLong location = grid.XYToWgs84({499'000.0 + 2 * pixel.x(), 5'300'000.0 - 2 * pixel.y()});
        record.RefPoints.push_back({location.Latitude, location.Longitude, pixel.x(), pixel.y()});
        record.BorderPolygon.push_back({.X = pixel.x(), .Y = pixel.y()});
    }
    record.CalibrateFromRefPoints();
    return record;
}

TCvnMapInfo Read(const QByteArray& bytes) {
    TCvnMapInfo record;
    record.ReadRecord(bytes);
    return record;
}

TCvnMapFrame Frame(const QString& file, const QString& time = {}) {
    TCvnMapFrame frame;
    frame.FileName = file;
    frame.SetTimeText(time);
    return frame;
}

/// The sixteen fields that every full record has. The stored calibration takes degrees for pixels.
QByteArray OldestRecord(int projectionCode, std::uint32_t flags, double latitude = 10) {
    ByteWriter out;
    const auto block = [&out](const QByteArray& bytes) { out.I32(bytes.size()).Bytes(bytes); };
    out.Text32("Old").Text32("C:\\old.png").Text32("info").Text32("rights").Text32("42");
    out.F64(36000).I32(25000).U8(2).U64(7);
    block(TDatum().SaveToString());
    out.I32(projectionCode).I32(0).I32(97).U8(1);
    // Both groups of six are the identity, so pixel x is the longitude and y the latitude: {9, 21}
    // comes out at (21, 9).
    for (const double factor : {1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0}) out.F64(factor);
    out.I32(1).I32(3).I32(4).I32(3);
    // The three points say 100 pixels to a degree, which contradicts the factors above, so a test
    // can tell which of the two the reader used.
    out.F64(latitude).F64(20).I32(0).I32(0).F64(latitude).F64(21).I32(100).I32(0);
    out.F64(latitude - 1).F64(20).I32(0).I32(100);
    return out.U32(flags).Data();
}

struct TAbsentEngine : TMapEngine {
    QByteArray Stored;
    // The 3.6 shows rounding: the record gives this point's X as 4, where cutting off the fraction
    // would give 3.
    TRefPoint Corner{{1, 2}, {3.6, 4}};

    // Copies the state and the corner, so a copied record can move its border point without moving
    // the original's.
    std::unique_ptr<TMapEngine> Clone() const override { return std::make_unique<TAbsentEngine>(*this); }
    QByteArray SaveToString() const override { return Stored; }
    void Reopen() override {}
    TDoublePoint LatLonToPixel(const TLatLong&) const override { throw ECorvane("No disc"); }
    TLatLong PixelToLatLon(const TDoublePoint&) const override { throw ECorvane("No disc"); }
    bool ContainsLatLon(const TLatLong&) const override { throw ECorvane("No disc"); }
    bool PixelInBorder(const TDoublePoint&) const override { return true; }
    QPoint GetCenterPixel() const override { return {}; }
    int GetBorderPointCount() const override { return 1; }
    TRefPoint GetBorderRecord(int) const override { return Corner; }
    void SetBorderRecord(int, const TRefPoint& point) override { Corner = point; }
};

}  // namespace

TEST(MapRecord, AFullRecordComesBackWhole) {
    TCvnMapInfo sheet = Sheet();
    sheet.Name = "Κρήτη";
    sheet.SoundingsUnits = "FEET";
    sheet.SourceIndex = 3;
    sheet.SourceData = "SWISSMAP:7";
    sheet.SavedView = {{47.8, -123}, 24000, 5, 6};
    sheet.Sku = "A&B \"é\"";
    sheet.IndexUrl = "https://maps.example/?a=1&b=2";
    // The older frame goes in first but is expected at index 1 after reading, so frames stand
    // newest first.
    sheet.AddFrame(Frame("/χάρτες/old.png", "2020-01-01T00:00:00Z"));
    sheet.AddFrame(Frame("new.png", "2021-01-01T00:00:00Z"));

    const TCvnMapInfo read = Read(sheet.WriteRecord());
    EXPECT_EQ(read.WriteRecord(), sheet.WriteRecord());
    EXPECT_EQ(read.GetGuid(), sheet.GetGuid());
    EXPECT_EQ(read.Name, sheet.Name);
    EXPECT_EQ(read.Sku, sheet.Sku);
    EXPECT_EQ(read.SavedView, sheet.SavedView);
    ASSERT_EQ(read.Frames().size(), 2u);
    EXPECT_EQ(read.Frames()[1].FileName, "/χάρτες/old.png");
    EXPECT_NEAR(read.MetresPerPixel, 2, 0.01);
    for (const TRefPt& point : sheet.RefPoints)
        EXPECT_EQ(RoundToPixel(read.LatLonToPixel(point.Location())), point.Pixel());

    // Without a name the record takes that of its file, less folder and suffix: /maps/sheet.tif
    // gives "sheet".
    sheet.Name.clear();
    EXPECT_EQ(Read(sheet.WriteRecord()).Name, "sheet");
}

TEST(MapRecord, OlderRecordsEndEarlyAndVersionZeroIsFittedAnew) {
    // Bit 24 makes the top byte of the flags 1, and the stored factors are then used as they are.
    // Fields past the end of the bytes keep their defaults, such as -1 for the source index.
    const TCvnMapInfo kept = Read(OldestRecord(6, 1 << 24));
    EXPECT_EQ(kept.ChartNumber, "42");
    EXPECT_EQ(kept.Scale, 25000);
    EXPECT_FALSE(kept.ExtraFlag);
    EXPECT_EQ(kept.SourceIndex, -1);
    EXPECT_FALSE(kept.SavedView);
    EXPECT_EQ(kept.BorderPolygon.at(0).Pixel(), QPoint(3, 4));
    EXPECT_EQ(RoundToPixel(kept.LatLonToPixel({9, 21})), QPoint(21, 9));

    // With flags of 0 the stored factors are passed over and the points fitted: {9, 21} is one
    // degree south and one east of the first point, so it falls at (100, 100) and not at (21, 9).
    EXPECT_EQ(RoundToPixel(Read(OldestRecord(6, 0)).LatLonToPixel({9, 21})), QPoint(100, 100));
    EXPECT_TRUE(Read(OldestRecord(1, 1)).Projection()->CrossesDateLine);
    EXPECT_TRUE(Read(OldestRecord(30, 0, -80)).Projection()->Params().South);
}

TEST(MapRecord, ADamagedRecordIsRefusedAndChangesNothing) {
    TCvnMapInfo record = Sheet();
    const QByteArray before = record.WriteRecord();
    const QByteArray good = OldestRecord(6, 0);
    for (qsizetype size = 0; size < good.size(); ++size) EXPECT_THROW(record.ReadRecord(good.left(size)), ECorvane);
    for (const int code : {29, 38, 43}) EXPECT_THROW(record.ReadRecord(OldestRecord(code, 0)), ECorvane);
    // The replacement is as long as what it replaces, so the stored lengths still hold and it is
    // the text inside that is refused. The copy is needed because replace works in place.
    EXPECT_THROW(record.ReadRecord(QByteArray(before).replace("GUID=\"{", "GUID=\"x")), ECorvane);
    EXPECT_THROW(record.ReadRecord(QByteArray(before).replace("/>", "  ")), ECorvane);
    EXPECT_EQ(record.WriteRecord(), before);
}

TEST(MapRecord, AVectorRecordCarriesCellsOrSourceDataAndBounds) {
    TCvnMapInfo vector;
    vector.IsVectorMap = true;
    vector.FileName = "/enc/a.000";
    vector.InfoText = "info";
    vector.Bounds = {50, -10, 40, 5};
    for (const char* cell : {"a.000", "b.000", "A.000"}) vector.AddCellFile(cell);
    TCvnMapInfo read = Read(vector.WriteRecord());
    EXPECT_EQ(read.CellFiles(), QStringList({"a.000", "b.000"}));
    EXPECT_EQ(read.InfoText, "info");
    // {50, 5} is the north-east corner of the bounds, so the edges count as inside; 5.1 is just
    // past the eastern one.
    EXPECT_TRUE(read.ContainsLatLon({50, 5}));
    EXPECT_FALSE(read.ContainsLatLon({45, 5.1}));
    EXPECT_FALSE(read.IsEncCellMap());

    vector.SourceData = QByteArray("\0S57\0\xFF", 6);
    read = Read(vector.WriteRecord());
    EXPECT_EQ(read.SourceData, vector.SourceData);
    EXPECT_TRUE(read.IsEncCellMap());

    ByteWriter shortBlock;
    shortBlock.I32(0).I32(2).Text32("n").Text32("f").Text32("rights").Text32("");
    // The block announces 42 bytes, 33 + 1 + 8, so it ends after the northern bound and the others
    // keep their defaults. The frame element sits inside another element and must not count as a
    // frame of the map.
    shortBlock.I32(42).Fill(33).U8(1).F64(12.5).Text32("<CORVANEMAP SKU='7'><other><frame/></other></CORVANEMAP>");
    read = Read(shortBlock.Data());
    EXPECT_EQ(read.RightsNotice, "rights");
    EXPECT_EQ(read.Bounds, (TMapBounds{.North = 12.5}));
    EXPECT_EQ(read.Sku, "7");
    EXPECT_TRUE(read.Frames().empty());
}

TEST(MapRecord, FormatsLoadThroughTheRegistry) {
    const auto restore = qScopeGuard([] { RecordLoaders() = {}; });
    RecordLoaders().RestoreEngine = [](TCvnMapInfo& record, const QByteArray& stored) {
        auto engine = std::make_shared<TAbsentEngine>();
        engine->Stored = stored;
        record.Engine = engine;
    };
    const TCvnMapInfo engineMap = Read(ByteWriter().I32(0).I32(1).Text32("state").Data());
    EXPECT_EQ(Read(engineMap.WriteRecord()).Engine->SaveToString(), QByteArray("state"));
    // The engine throws here, and the record takes that for a position that is not on the map.
    EXPECT_FALSE(engineMap.ContainsLatLon({}));
    TCvnMapInfo edited = engineMap;
    edited.SetPolyPoint(0, {.X = 9});
    EXPECT_EQ(edited.GetPolyPoint(0)->X, 9);
    EXPECT_EQ(engineMap.GetPolyPoint(0)->X, 4);

    RecordLoaders().LoadKrenlowMap = [](TCvnMapInfo& record) { record.FileName = record.Name + ".MPR"; };
    EXPECT_EQ(Read(ByteWriter().I32(0).I32(3).Text32("Alps").Data()).FileName, "Alps.MPR");

    RecordLoaders().ReloadChart = [](TCvnMapInfo& record) { record.RefPoints.push_back({}); };
    TCvnMapInfo chart = Sheet();
    chart.FileName = "chart.KAP";
    chart.ReloadCalibration();
    EXPECT_EQ(chart.RefPoints.size(), 1u);

    RecordLoaders().Files.Add({".tif"}, [](const QString&) { return std::nullopt; });
    RecordLoaders().Files.Add({".tif"}, [](const QString&) { return Sheet(); });
    EXPECT_TRUE(LoadMapRecord("a.TIF"));
    EXPECT_FALSE(LoadMapRecord("a.png"));
}

TEST(MapRecord, TellsWhichFilesOpen) {
    const auto canOpen = [](const QString& path) {
        TCvnMapInfo record;
        record.FileName = path;
        return record.CanOpenMapFile();
    };
    const auto exported = [](const QString& inner) {
        TCvnMapInfo sheet = Sheet();
        sheet.FileName = inner;
        const QByteArray bytes = sheet.WriteRecord();
        // The layout of an export: the image, here 9 bytes, then a 0, the record's length, the
        // record, and as last word the offset of that 0.
        return WriteHomeFile("a.cx3", ByteWriter().Fill(9).I32(0).I32(bytes.size()).Bytes(bytes).I32(9).Data());
    };
    EXPECT_TRUE(canOpen("a.KAP"));
    EXPECT_FALSE(canOpen("a.txt"));
    EXPECT_TRUE(canOpen(HomePath("missing.cx3")));
    EXPECT_TRUE(canOpen(exported("Export.TIF")));
    EXPECT_FALSE(canOpen(exported("a.kap")));
    for (const char* bytes : {"", "no trailer"}) EXPECT_FALSE(canOpen(WriteHomeFile("b.cx3", bytes)));
}

TEST(MapRecord, AnExportTrailerIsReadOnlyWhenItHoldsTogether) {
    const QByteArray bytes = Sheet().WriteRecord();
    const auto trailer = [&bytes](std::int32_t type, std::int32_t length, std::int32_t offset) {
        // Filled with x and not with zeros, so that a word read from within the image is not
        // mistaken for the 0 that precedes a record.
        return ByteWriter().Fill(9, 'x').I32(type).I32(length).Bytes(bytes).I32(offset).Data();
    };
    EXPECT_EQ(ReadExportRecord(WriteHomeFile("good.cx3", trailer(0, bytes.size(), 9))).Name, Sheet().Name);
    const QByteArray damaged[] = {
        trailer(1, bytes.size(), 9),           // the word at the offset is not 0
        trailer(0, bytes.size(), 5),           // the offset points into the image
        trailer(0, bytes.size() + 100, 9),     // the record runs past the end
        trailer(0, -1, 9),                     // a negative length
        trailer(0, bytes.size(), -1),          // an offset beyond any file
        trailer(0, bytes.size(), 0x7fffffff),  // an offset past the end
        trailer(0, 0, 9),                      // no record at all
        "xy",                                  // shorter than its last word
    };
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        EXPECT_THAT([&] { ReadExportRecord(WriteHomeFile("bad.cx3", damaged[i])); },
                    ThrowsMessage<EBadData>(testing::StrEq("Invalid Export File.")))
            << "case " << i;
    }
}

TEST(MapRecord, FindsAWrongFlattening) {
    TCvnMapInfo sheet = Sheet();
    sheet.Datum = *DatumRegistry().Search("1927").at(0);
    EXPECT_FALSE(sheet.HasDatumDeltaFError());
    sheet.Datum.SetDeltaF(sheet.Datum.GetDeltaF() * 10'000);
    EXPECT_TRUE(sheet.HasDatumDeltaFError());
    // The flattening is still wrong, but with the axis difference 500 off as well it is no longer
    // reported, so the check looks at the axis too.
    sheet.Datum.SetDeltaA(sheet.Datum.GetDeltaA() + 500);
    EXPECT_FALSE(sheet.HasDatumDeltaFError());
}

TEST(MapRecord, DeletingAFrameRemovesOnlyFilesOfTheHistoryFolder) {
    const QString own = WriteHomeFile("maps/History/1/radar.png", "x");
    const QString letter = WriteHomeFile("letter.txt", "x");
    // Leads from inside the history folder back to the home folder, so a path through it looks
    // like one of the folder's own files.
    QFile::link(HomePath(), HomePath("maps/History/link"));
    TCvnMapInfo record;
    record.FileName = HomePath("maps/radar.png");
    for (const QString& file :
         {own, letter, HomePath("maps/History/../../letter.txt"), HomePath("maps/History/link/letter.txt")}) {
        record.AddFrame(Frame(file));
        record.DeleteFrame(0);
    }
    EXPECT_TRUE(record.Frames().empty());
    EXPECT_FALSE(QFile::exists(HomePath("maps/History/1")));
    EXPECT_TRUE(QFile::exists(letter));
}

TEST(MapRecord, ReadsAHistoryLine) {
    TCvnMapFrameData line;
    line.ParseHistoryRecord("a,b,2020-01-01T06:00:00+06:00,day/radar.png");
    line.SetBaseUrl("no scheme");
    line.SetBaseUrl("https://maps.example");
    EXPECT_EQ(line.DownloadUrl, "https://maps.example/day/radar.png");
    EXPECT_EQ(line.FileName, "radar.png");
    // Six in the morning at +06:00 is midnight in UTC, so the offset has to be taken off.
    EXPECT_DOUBLE_EQ(line.UtcTime, ToDateTime(QDate(2020, 1, 1)));
    for (const char* bad : {"a,b,c", "a,b,never,d"}) EXPECT_THROW(line.ParseHistoryRecord(bad), ECorvane);

    // A whole address stays whole, whether the base comes before the line or after it.
    TCvnMapFrameData elsewhere;
    elsewhere.SetBaseUrl("https://maps.example");
    elsewhere.ParseHistoryRecord("a,b,2020-01-01T06:00:00Z,https://mirror.example/day/radar.png");
    EXPECT_EQ(elsewhere.DownloadUrl, "https://mirror.example/day/radar.png");
    elsewhere.SetBaseUrl("https://maps.example");
    EXPECT_EQ(elsewhere.DownloadUrl, "https://mirror.example/day/radar.png");
    EXPECT_EQ(elsewhere.FileName, "radar.png");
}

TEST(MapGeometry, ConversionsFollowRotationAndOffset) {
    TCvnMapInfo sheet = Sheet();
    const TLatLong corner = sheet.RefPoints[1].Location();
    EXPECT_NEAR(sheet.NorthAngleAt(500, 500), 0, 0.01);

    // A quarter turn clockwise of an image 1000 wide and 500 high: image point (x, y) is shown at
    // (500 - y, x). The centre (500, 250) goes to (250, 500) and the top right corner (1000, 0) to
    // (500, 1000).
    sheet.SetRotation(1000, 500, 90);
    EXPECT_EQ(sheet.ImageToDisplayPoint({500, 250}), QPoint(250, 500));
    EXPECT_EQ(RoundToPixel(sheet.LatLonToPixel(corner)), QPoint(500, 1000));
    EXPECT_NEAR(sheet.NorthAngleAt(250, 500), 90, 0.01);
    // Turned back, this is image point (500, 500 + 200), or (500, 700). It lies below the 500 rows
    // given to the rotation, but the border reaches down to 1000 and decides.
    EXPECT_TRUE(sheet.ContainsPixel(-200, 500));

    // The offset counts in image pixels, before the turn: the corner moves from (1000, 0) to
    // (1100, 0) and is then shown at (500, 1100).
    sheet.PixelOffset = {100, 0};
    EXPECT_EQ(RoundToPixel(sheet.LatLonToPixel(corner)), QPoint(500, 1100));
    EXPECT_NEAR(sheet.PixelToLatLon({500, 1100}).Longitude, corner.Longitude, 1e-6);
}

TEST(MapGeometry, TheBorderDecidesWhatIsOnTheMap) {
    TCvnMapInfo sheet = Sheet();
    EXPECT_TRUE(sheet.ContainsLatLon(sheet.PixelToLatLon({990, 10})));
    EXPECT_FALSE(sheet.ContainsLatLon(sheet.PixelToLatLon({1010, 10})));
    EXPECT_FALSE(TCvnMapInfo().ContainsLatLon({}));

    // A square with a notch from below, whose tip is level with the points tried.
    sheet.BorderPolygon.clear();
    for (const QPoint point : {QPoint(-100, -100), {0, -100}, {0, 0}, {-40, 0}, {-50, -50}, {-60, 0}, {-100, 0}}) {
        sheet.BorderPolygon.push_back({.X = point.x(), .Y = point.y()});
    }
    // The first two lie level with the notch's tip, where a line drawn sideways meets two edges in
    // one corner; counting that corner once would turn inside into outside. The last two lie on
    // the border itself, which belongs to the map.
    for (const QPoint in : {QPoint(-20, -50), {-80, -50}, {-50, -100}, {-20, 0}})
        EXPECT_TRUE(sheet.ContainsPixel(in.x(), in.y()));
    for (const QPoint out : {QPoint(50, -50), {-50, -10}, {-50, 0}, {50, -100}})
        EXPECT_FALSE(sheet.ContainsPixel(out.x(), out.y()));
    // The middle of the border's extent, -100 to 0 each way; the mean of its seven points would
    // lie higher in y, near -36.
    EXPECT_EQ(sheet.GetCenterPixel(), QPoint(-50, -50));
}
