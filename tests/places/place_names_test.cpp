/*
 * Exercises the place-name code from single coordinates up to a searchable list. Lines of text go
 * through the record parsers directly, or are packed by WriteCloFile or ImportPlaceNames into a
 * block file that TCloReader and TPlaceNames read back from the temporary folder. The region and
 * country tables are shared by the whole process: InitRegionNames has to run before they are read
 * or used as a value map. Language and default locale are process-wide too, so a test that changes
 * one puts it back before it ends.
 */
#include "places/place_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QtEndian>

#include "core/translate.h"
#include "places/ui/place_names_window.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/user_folders.h"

namespace {

// Calls that leave the name at its default overwrite one another's file, so a reader over an
// earlier file should be finished with before the next call. The name is joined on without a
// separator, which the folder string therefore has to bring itself.
QString Save(const QByteArray& bytes, const QString& name = "names.clo") {
    const QString path = GetTempFolder() + name;
    SaveFile(path, bytes);
    return path;
}

// The last two digits are seconds, the two before them minutes and the rest degrees: 1003000 is
// 100 degrees 30 minutes, or 100.5. Four digits are too few and eight too many; both give -361, a
// value outside every real longitude, while a character that is no digit throws.
TEST(PlaceNames, ReadsPackedDegrees) {
    EXPECT_EQ(ParseCloDms("1234"), -361);
    EXPECT_DOUBLE_EQ(ParseCloDms("1003000"), 100.5);
    EXPECT_DOUBLE_EQ(ParseCloDms("453000"), 45.5);
    EXPECT_EQ(ParseCloDms("12345678"), -361);
    EXPECT_THROW(ParseCloDms("45x000"), EBadData);
}

TEST(PlaceNames, ReadsEachLineForm) {
    QStringList form0(22);
    form0[1] = "Ottawa";
    form0[2] = "OTTAWA";
    form0[13] = "PPLC";
    // 45 degrees, 15 minutes and 30 seconds are 45 + 15/60 + 30/3600 = 45.2583. The longitude in
    // the next line counts west as positive in this form, so 75.5 comes out as -75.5.
    form0[16] = "451530";
    form0[17] = "0753000";
    form0[20] = "capital";
    const TCloRec zero = ParseCloTabRecord(form0.join('\t'));
    EXPECT_EQ(zero.Name, "Ottawa");
    EXPECT_EQ(zero.Code, "PPLC");
    EXPECT_EQ(zero.Comment, "capital");
    EXPECT_NEAR(zero.Latitude, 45.258333333, 1e-9);
    EXPECT_DOUBLE_EQ(zero.Longitude, -75.5);
    // A latitude that cannot be read does not throw in this form. The record is still returned,
    // with -91, just outside the valid range, as its mark.
    form0[16] = "north";
    EXPECT_EQ(ParseCloTabRecord(form0.join('\t')).Latitude, -91);

    // This form takes the markup off the name and keeps the sign of both coordinates as written,
    // so 1003000 stays east.
    const TCloRec one = ParseCloRecordForm1("1\t2\t<b>Lake</b>\tLAKE\tLK\t-453000\t1003000\t");
    EXPECT_EQ(one.Name, "Lake");
    EXPECT_EQ(one.Code, "LK");
    EXPECT_DOUBLE_EQ(one.Latitude, -45.5);
    EXPECT_DOUBLE_EQ(one.Longitude, 100.5);
    EXPECT_EQ(one.FormFlag, 1);

    // Coordinates are plain decimal degrees here. Only the name is filled in, so the search name
    // BATH has to be made from it in capitals.
    QStringList form2(16);
    form2[2] = "Bath";
    form2[4] = "PPL";
    form2[13] = "51.38";
    form2[14] = "-2.36";
    const TCloRec two = ParseCloRecordForm2(form2.join('\t'));
    EXPECT_EQ(two.SearchName, "BATH");
    EXPECT_DOUBLE_EQ(two.Longitude, -2.36);

    // Column numbers count from 1. Degrees, minutes and hemisphere are joined from three columns,
    // 42 + 30/60 with a small s giving -42.5, and the packed western longitude 1473000 becomes
    // -147.5. The code WY is replaced by its entry in the value map.
    TCloColumns columns;
    columns.Separator = ';';
    columns.Numbers[TCloColumns::Name] = 1;
    columns.Numbers[TCloColumns::LatDegrees] = 2;
    columns.Numbers[TCloColumns::LatMinutes] = 3;
    columns.Numbers[TCloColumns::LatHemisphere] = 4;
    columns.Numbers[TCloColumns::LonPackedWest] = 5;
    columns.Numbers[TCloColumns::Code] = 6;
    InitRegionNames();
    columns.ValueMap = UsRegionNames();
    const TCloRec separated = ParseCloSeparatedRecord("Hobart;42;30;s;1473000;WY", columns);
    EXPECT_DOUBLE_EQ(separated.Latitude, -42.5);
    EXPECT_DOUBLE_EQ(separated.Longitude, -147.5);
    EXPECT_EQ(separated.SearchName, "HOBART");
    EXPECT_EQ(separated.Code, "WYOMING");
    // The word stands where degrees are expected and the later columns are missing. A separated
    // record like this is refused outright, not returned with a marked coordinate.
    EXPECT_THROW(ParseCloSeparatedRecord("Hobart;south", columns), EBadData);
}

// German writes a decimal comma, so parsing that followed the default locale would accept 10,13
// and refuse 10.13. One bad coordinate marks both: the latitude 54.32 is readable, yet the pair
// comes back as -91 and -181.
TEST(PlaceNames, NumbersHaveADecimalPointWhateverTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QStringList form2(16);
    form2[2] = "Kiel";
    form2[13] = "54.32";
    form2[14] = "10,13";
    const TCloRec kiel = ParseCloRecordForm2(form2.join('\t'));
    EXPECT_EQ(std::pair(kiel.Latitude, kiel.Longitude), std::pair(-91.0, -181.0));
    form2[14] = "10.13";
    EXPECT_DOUBLE_EQ(ParseCloRecordForm2(form2.join('\t')).Longitude, 10.13);
    TCloColumns columns;
    columns.Numbers[TCloColumns::LatDegrees] = 1;
    EXPECT_THROW(ParseCloSeparatedRecord("54,5", columns), EBadData);
    // Confirms that the German locale was still in force during the parsing above; without that
    // the test would prove nothing.
    EXPECT_EQ(QLocale().decimalPoint(), ",");
    QLocale::setDefault(before);
}

// Either line-end character ends a line, and empty lines are dropped. A block holds at most 256
// lines, so the 44 beyond that in the last case are left out.
TEST(PlaceNames, SplitsBlocksIntoLines) {
    EXPECT_EQ(SplitCloBlock("a\r\nb\r\n\r\nc"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SplitCloBlock("a\rb\n"), (QStringList{"a", "b"}));
    QByteArray many;
    for (int i = 0; i < 300; ++i) many += QByteArray::number(i) + "\n";
    EXPECT_EQ(SplitCloBlock(many).size(), 256);
}

// 600 lines fill blocks of 256, 256 and 88, so records 255 and 256 lie on either side of a block
// border.
TEST(PlaceNames, ReadsRecordsByNumberAcrossBlocks) {
    QStringList lines;
    for (int i = 0; i < 600; ++i)
        lines.append(QString("1\t2\tPlace %1\tPLACE %1\tPPL\t%2\t100\t").arg(i).arg(i + 10000));
    TCloReader reader(Save(WriteCloFile(1, lines)));
    EXPECT_EQ(reader.BlockCount(), 3);
    EXPECT_EQ(reader.RecordCount(), 600);
    EXPECT_EQ(reader.GetRecord(255).Name, "Place 255");
    EXPECT_EQ(reader.GetRecord(256).Name, "Place 256");
    EXPECT_EQ(reader.GetRecord(599).RecordNumber, 599);
    // Returns the text of the error, or "read" if there was none, so that the two kinds of bad
    // number can be told apart.
    const auto failure = [&](qint32 number) {
        try {
            reader.GetRecord(number);
        } catch (const ECloError& error) {
            return std::string(error.what());
        }
        return std::string("read");
    };
    // 600 / 256 is block 2, which exists but has only 88 records, so the record number is at
    // fault. 768 / 256 is block 3, which does not exist, so the block is.
    EXPECT_EQ(failure(600), "Invalid Record Number");
    EXPECT_EQ(failure(768), "Invalid Block Number");
    EXPECT_EQ(failure(-1), "Invalid Block Number");
    // The failed requests must leave the reader usable.
    EXPECT_EQ(reader.GetRecord(599).Name, "Place 599");
    EXPECT_THROW(reader.LoadBlock(3), ECloError);
    EXPECT_THROW(TCloReader(Save("not a place-name file", "foreign.clo")), ECloError);
}

TEST(PlaceNames, KeepsAnIndexInBlocks) {
    TPlaceIndex index;
    // Record repeats the position and File runs 0, 1, 2, so an entry fetched from the wrong place
    // shows. Finish comes after the last Append and before the first lookup.
    for (int i = 0; i < 5000; ++i) index.Append({i % 3, i});
    index.Finish();
    EXPECT_EQ(index.Count(), 5000);
    EXPECT_EQ(index.GetFeatureIndexEntry(4096).Record, 4096);
    EXPECT_EQ(index.GetFeatureIndexEntry(4095).File, 4095 % 3);
    EXPECT_EQ(index.GetFeatureIndexEntry(0).Record, 0);
    EXPECT_EQ(index.GetFeatureIndexEntry(4999).Record, 4999);
    EXPECT_THROW(index.GetFeatureIndexEntry(5000), ECloError);
    EXPECT_THROW(index.GetFeatureIndexEntry(-1), ECloError);
}

TEST(PlaceNames, FindsImportedPlacesByName) {
    const QString text = GetTempFolder() + "harbours.txt";
    // The columns are name, latitude, longitude, then code and comment, which may be left out as
    // for Deal.
    SaveFile(text, "Dover\t51.12\t1.31\tHBR\tferries\nDeal\t51.22\t1.40\nDunkerque\t51.05\t2.37\tPRT\n");
    const QString clo = GetTempFolder() + "harbours.clo";
    ImportPlaceNames(text, clo);
    TPlaceNames names;
    names.AddFile(clo);
    // A search matches the start of the name and ignores case: "d" finds all three, "DE" only
    // Deal.
    names.Search("d");
    EXPECT_EQ(names.rowCount(), 3);
    names.Search("DE");
    ASSERT_EQ(names.rowCount(), 1);
    EXPECT_EQ(names.GetPlaceRecord(0).Name, "Deal");
    names.Search("dover");
    ASSERT_EQ(names.rowCount(), 1);
    const TCloRec dover = names.GetPlaceRecord(0);
    EXPECT_DOUBLE_EQ(dover.Latitude, 51.12);
    EXPECT_EQ(dover.Comment, "ferries");
    // Column 1 shows the designation in words for the code HBR, not the code itself.
    EXPECT_EQ(names.data(names.index(0, 1), Qt::DisplayRole).toString(), "harbor(s)");
    EXPECT_THROW(names.GetPlaceRecord(1), ECloError);

    // The files are remembered.
    TPlaceNames again;
    // The first object is still alive, so the list of files was stored while it was in use and not
    // by its destructor.
    EXPECT_EQ(again.Files(), QStringList{clo});

    SaveFile(text, "Dover\tnorth\t1.31\n");
    EXPECT_THROW(ImportPlaceNames(text, GetTempFolder() + "bad.clo"), EBadData);
}

TEST(PlaceNames, RegionNamesAreBuiltInTheLanguageOfTheStartAndKept) {
    SetLanguage(Language::German);
    InitRegionNames();
    // The language changes back before the tables are read, so German entries here show that the
    // names were fixed when InitRegionNames ran. They change only at its next call.
    SetLanguage(Language::English);
    EXPECT_EQ(CanadianRegionNames().back(), "NT=Nordwest-Territorien");
    EXPECT_TRUE(CountryNames().contains("GM=DEUTSCHLAND"));
    InitRegionNames();
    EXPECT_EQ(CanadianRegionNames().back(), "NT=North West Territories");
}

TEST(PlaceNames, ASeparatedFileNamesARegionTableOrKeepsItsOwnMap) {
    InitRegionNames();
    TCloColumns columns;
    columns.Separator = ';';
    columns.Numbers[TCloColumns::Name] = 1;
    columns.Numbers[TCloColumns::Code] = 2;
    // Sends one line through a file and back. The columns are captured by reference, so each call
    // uses the table or map set last.
    const auto codeOf = [&](const QString& line) {
        return TCloReader(Save(WriteCloFile(CloSeparatedType, {line}, columns))).GetRecord(0).Code;
    };
    const std::tuple<TCloRegionTable, const char*, const char*> tables[] = {
        {TCloRegionTable::CanadianProvinces, "Yellowknife;NT", "North West Territories"},
        {TCloRegionTable::UsStates, "Cheyenne;WY", "WYOMING"},
        {TCloRegionTable::Countries, "Kiel;GM", "GERMANY"},
        {TCloRegionTable::Countries, "Nowhere;QQ", "QQ"},
    };
    // A code that the chosen table lacks, such as QQ, is kept as it stands.
    for (const auto& [table, line, code] : tables) {
        columns.RegionTable = table;
        EXPECT_EQ(codeOf(line), code) << line;
    }
    columns.RegionTable = TCloRegionTable::None;
    columns.ValueMap = {"HBR=harbour", "PRT=port"};
    EXPECT_EQ(codeOf("Dover;PRT"), "port");

    // A count below the last table is no place-name file.
    QByteArray bytes = WriteCloFile(CloSeparatedType, {"Kiel;GM"}, columns);
    // The count follows 16 bytes, two block offsets of 4 bytes, one more byte and one byte for
    // each column. FC FF FF FF is -4 as a little-endian 32-bit integer.
    const qsizetype count = 16 + 2 * 4 + 1 + TCloColumns::Count;
    bytes.replace(count, 4, QByteArray("\xFC\xFF\xFF\xFF", 4));
    EXPECT_THROW(TCloReader(Save(bytes, "damaged.clo")), ECloError);
}

TEST(PlaceNames, NamesRegions) {
    InitRegionNames();
    EXPECT_EQ(CanadianRegionNames().size(), 12);
    EXPECT_EQ(CanadianRegionNames().front(), "NF=Newfoundland");
    EXPECT_EQ(UsRegionNames().size(), 59);
    EXPECT_EQ(UsRegionNames().back(), "WY=WYOMING");
}

TEST(PlaceNames, NamesCountriesByTheirFipsCodes) {
    InitRegionNames();
    const QStringList& countries = CountryNames();
    // Several of these differ from the ISO 3166 codes, where GM is Gambia and not Germany.
    for (const char* known : {"AC=ANTIGUA AND BARBUDA", "AL=ALBANIA", "US=UNITED STATES", "UF=UNDERSEA FEATURES",
                              "VC=SAINT VINCENT AND THE GRENADINES", "GM=GERMANY", "EI=IRELAND", "RS=RUSSIA",
                              "SF=SOUTH AFRICA", "WA=NAMIBIA", "IV=COTE D'IVOIRE", "ZI=ZIMBABWE"}) {
        EXPECT_TRUE(countries.contains(known)) << known;
    }
    // The table is the value map of a code column, so each code names one country.
    QSet<QString> codes;
    for (const QString& entry : countries) {
        const QString code = entry.section('=', 0, 0);
        EXPECT_EQ(code.size(), 2) << entry.toStdString();
        EXPECT_FALSE(codes.contains(code)) << entry.toStdString();
        codes.insert(code);
    }
    // A lower bound, so that entries can be added without touching the test.
    EXPECT_GE(countries.size(), 267);
}

// Case is ignored, and the whole code has to match: ZZZZZ is known, while one more Z gives an
// empty text, as any unknown code does here.
TEST(PlaceNames, ExplainsFeatureDesignations) {
    const std::pair<const char*, const char*> cases[] = {
        {"ADM1", "first-order administrative division"},
        {"airp", "airport"},
        {"BCH", "beach"},
        {"PPLA2", "seat of a second-order administrative division"},
        {"RDST", "roadstead"},
        {"RDSU", "ridges"},
        {"SMU", "seamount"},
        {"WLL", "well"},
        {"ZZZZZ", "master source holdings list"},
        {"XYZQ", ""},
        {"", ""},
        {"ZZZZZZ", ""},
    };
    for (const auto& [code, english] : cases) EXPECT_EQ(FeatureDesignation(code), english) << code;
}

}  // namespace

namespace {

// A block that cannot be read ends the search with its error; the grid is told of the rows found before it, and shows
// no row that was not found.
TEST(PlaceNames, ASearchEndedByADamagedBlockShowsWhatItFoundBeforeIt) {
    QStringList lines;
    for (int i = 0; i < 600; ++i) lines.append(QString("1\t2\tPort %1\tPORT %1\tPPL\t%2\t100\t").arg(i).arg(i + 10000));
    QByteArray file = WriteCloFile(1, lines);
    // The second block's compressed bytes, spoilt; the block table follows the file's 16 first bytes.
    const auto blockAt = [&](int block) { return qFromLittleEndian<quint32>(file.constData() + 16 + 4 * block); };
    // Inverts the bytes of block 1 except the first and last 8. File length and block table stay
    // as they were, so the file still opens and the fault appears only when the search reaches
    // that block.
    for (quint32 at = blockAt(1) + 8; at < blockAt(2) - 8; ++at) file[at] = char(~file[at]);
    TPlaceNames names;
    names.AddFile(Save(file, "damaged.clo"));
    QSignalSpy resets(&names, &QAbstractItemModel::modelReset);
    EXPECT_ANY_THROW(names.Search("port"));
    // The model must be reset even though Search leaves by an exception, or a view would go on
    // showing rows from before. The 256 rows are those of the intact first block.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(names.rowCount(), 256);
    EXPECT_EQ(names.GetPlaceRecord(255).Name, "Port 255");
    EXPECT_THROW(names.GetPlaceRecord(256), ECloError);
}

}  // namespace
