/*
 * Writes small and random databases to disk with the test writer, loads them, and compares what
 * the database returns with known values or with a plain scan over the places written. Loading
 * reads the file's structure; the places of a cell are read from the file later, when a group
 * first needs them, so the file has to stay in place while its database is used. Searches by name
 * or category hand over places that the caller owns, while collecting by box lends pointers to
 * places that the group keeps. The damage tests change bytes of a saved file either before loading
 * or between loading and collecting.
 */
#include "places/poi_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

#include "platform/files.h"
#include "support/places/poi_writer.h"

namespace {

// Three places in Kent lie close enough to share one cell, and "Ab" lies far off in another. The
// numbers after each location index the category lists and then the attribute values, with -1 for
// none: Abbey Road has "park" and "0123 456" and nothing for the last two attributes.
TTestPoiDatabase SmallDatabase() {
    TTestPoiDatabase database;
    database.Categories = {QStringList{"Marina", "Museum"}, QStringList{"Kent"}, QStringList{"Dover", "Deal"}};
    database.AttributeValues = {"park", "0123 456"};
    TTestPoiAttribute parking{"Parking", "Parking"};
    parking.ValueSwitch = "on";
    // The key is in capitals and the stored value is not, so a lookup that minded case would miss
    // it.
    parking.ValueLookup = {{"PARK", "Car park"}};
    database.Groups[0].Attributes = {parking, TTestPoiAttribute{"Phone", "Telephone"},
                                     TTestPoiAttribute{"Title", "", 0, true}, TTestPoiAttribute{"Kind", "", 1}};
    database.Pois = {
        {"Abbey Road", {51.1, 1.3}, {0, 0, 0}, {0, 1, -1, -1}},
        {"Abbey Road Marina", {51.2, 1.4}, {0, 0, 1}, {-1, 1, -1, -1}},
        {"A=B Quay", {51.3, 1.2}, {1, 0, 1}, {-1, -1, -1, -1}},
        {"Ab", {-33.9, 18.4}, {1, 0, 0}, {-1, -1, -1, -1}},
    };
    return database;
}

// A database goes on reading its file after loading. Two that are in use at once therefore need
// different names, or the second would overwrite the file under the first.
std::unique_ptr<TCvnPointsOfInterest> Load(const TTestPoiDatabase& database, const QString& name = "places.cpi") {
    auto loaded = std::make_unique<TCvnPointsOfInterest>();
    loaded->LoadFromFile(SaveTestPoiDatabase(database, name));
    return loaded;
}

QStringList Names(const std::vector<std::unique_ptr<TCvnPOI>>& pois) {
    QStringList names;
    for (const auto& poi : pois) names.append(poi->Name);
    return names;
}

QStringList Names(const std::vector<const TCvnPOI*>& pois) {
    QStringList names;
    for (const TCvnPOI* poi : pois) names.append(poi->Name);
    return names;
}

// For results whose order is not promised, such as places collected cell by cell.
QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

TEST(PoiDatabase, ReadsWhatWasWritten) {
    // The two cell encodings differ only in the file; everything read back has to be the same.
    for (const int encoding : {0, 1}) {
        TTestPoiDatabase written = SmallDatabase();
        written.CellEncoding = encoding;
        const auto database = Load(written);
        EXPECT_EQ(database->Title(), "Test Places");
        // Fields are numbered from 1 to 3 and the values within a field from 0. Numbers outside,
        // such as field 4 or value 2 of a field with two values, give an empty text and no error.
        EXPECT_EQ(database->GetFieldLabel(2), "Region");
        EXPECT_EQ(database->GetFieldLabel(4), "");
        EXPECT_EQ(database->GetCategoryText(1, 1), "Museum");
        EXPECT_EQ(database->GetCategoryText(1, 2), "");
        ASSERT_EQ(database->GroupCount(), 1);

        std::vector<const TCvnPOI*> all;
        // A box is north, west, south, east, so this one is the whole world.
        database->GetGroup(0)->CollectInBox({90, -180, -90, 180}, all);
        ASSERT_EQ(Sorted(Names(all)), Sorted({"Abbey Road", "Abbey Road Marina", "A=B Quay", "Ab"})) << encoding;
        const TCvnPOI& abbey = **std::find_if(all.begin(), all.end(), [](auto* p) { return p->Name == "Abbey Road"; });
        // Locations are stored as whole multiples of PoiCoordinateUnit, about 1.7e-7 degrees, so
        // they come back nearly but not exactly. The tolerance is about six units.
        EXPECT_NEAR(abbey.Location.Latitude, 51.1, 1e-6);
        EXPECT_NEAR(abbey.Location.Longitude, 1.3, 1e-6);
        EXPECT_EQ(abbey.GetCategory(1), "Marina");
        EXPECT_EQ(abbey.GetCategory(3), "Dover");
        EXPECT_EQ(abbey.GetCategory(0), "");
        // The display value goes through the attribute's lookup table, while GetAttributeValue
        // returns the text as stored.
        EXPECT_EQ(abbey.GetAttributeDisplayValue(0), "Car park");
        EXPECT_EQ(abbey.GetAttributeValue(0), "park");
        EXPECT_EQ(abbey.GetAttributeDisplayValue(1), "0123 456");
        EXPECT_EQ(abbey.GetAttributeDisplayValue(2), "");
        EXPECT_EQ(abbey.GetAttributeLabel(1), "Telephone");
        // Neither of the last two attributes has a label of its own. The one flagged in
        // SmallDatabase is called "Name", and the other falls back on the attribute's own name.
        EXPECT_EQ(abbey.GetAttributeLabel(2), "Name");
        EXPECT_EQ(abbey.GetAttributeLabel(3), "Kind");
        // GetCategory takes 3 as the third field, but the checked variant refuses the same number,
        // so the two cannot be exchanged without adjusting the argument.
        EXPECT_THROW(abbey.GetCategoryChecked(3), ECvnPOI);
    }
}

TEST(PoiDatabase, ReadsHeadersOfEveryAllowedForm) {
    struct Case {
        const char* Name;
        std::function<void(TTestPoiDatabase&)> Change;
    };
    // Version 9 passes with the old magic, although version 2 is already refused with the current
    // one. The header may also be shorter or longer than usual, so the groups have to be found by
    // the length it states.
    const Case cases[] = {
        {"old magic, any version", [](TTestPoiDatabase& d) { d.OldMagic = true, d.Version = 9; }},
        {"short header", [](TTestPoiDatabase& d) { d.HeaderLength = 70; }},
        {"long header", [](TTestPoiDatabase& d) { d.HeaderLength = 200; }},
        {"no name index", [](TTestPoiDatabase& d) { d.NameIndex = false; }},
        {"version 1 groups", [](TTestPoiDatabase& d) { d.Groups[0].Version = 1; }},
    };
    for (const Case& c : cases) {
        TTestPoiDatabase written = SmallDatabase();
        c.Change(written);
        const auto database = Load(written);
        EXPECT_EQ(database->Title(), "Test Places") << c.Name;
        // An empty string selects every value of its field, so all four places count. Two of them
        // have category 1, Museum, and must be found without the name index too.
        EXPECT_EQ(database->CountPois({""}, {""}, {""}), 4) << c.Name;
        EXPECT_EQ(Names(database->FindPois({"Museum"}, {""}, {""})).size(), 2) << c.Name;
    }
}

// Change alters the description before it is written, Damage the finished bytes. Each case leaves
// one of them empty.
TEST(PoiDatabase, RefusesDamagedFiles) {
    struct Case {
        const char* Name;
        std::function<void(TTestPoiDatabase&)> Change;
        std::function<void(QByteArray&)> Damage;
        const char* Message;
    };
    const Case cases[] = {
        {"one byte more", {}, [](QByteArray& b) { b.append('\0'); }, "Corrupt points of interest file."},
        {"newer version",
         [](TTestPoiDatabase& d) { d.Version = 2; },
         {},
         "File version too new.  Check for software updates."},
        {"negative version",
         [](TTestPoiDatabase& d) { d.Version = -1; },
         {},
         "File version too new.  Check for software updates."},
        {"group ends early",
         [](TTestPoiDatabase& d) { d.Groups[0].Padding = 4; },
         {},
         "Corrupt points of interest file."},
        {"foreign magic", {}, [](QByteArray& b) { b[0] = 'X'; }, "Unrecognized points of interest file."},
        {"cut short", {}, [](QByteArray& b) { b.truncate(12); }, "Error reading data from stream."},
    };
    for (const Case& c : cases) {
        TTestPoiDatabase written = SmallDatabase();
        // Calling an empty std::function throws, hence the test before each call.
        if (c.Change) c.Change(written);
        QByteArray bytes = WritePoiDatabase(written);
        if (c.Damage) c.Damage(bytes);
        const QString path = QDir::temp().filePath("damaged.cpi");
        SaveFile(path, bytes);
        TCvnPointsOfInterest database;
        try {
            database.LoadFromFile(path);
            // Reached only when the file loads without an error. An exception of another type is
            // not caught below and fails the test as well, so even a read past the end has to
            // arrive as ECvnPOI.
            ADD_FAILURE() << c.Name;
        } catch (const ECvnPOI& error) {
            EXPECT_EQ(error.Message(), c.Message) << c.Name;
        }
    }
}

// A title is wanted from files that may be gone or of another kind, so both give an empty text
// where LoadFromFile would throw.
TEST(PoiDatabase, GivesTheTitleWithoutLoading) {
    EXPECT_EQ(ReadPoiFileTitle(SaveTestPoiDatabase(SmallDatabase())), "Test Places");
    EXPECT_EQ(ReadPoiFileTitle(QDir::temp().filePath("missing.cpi")), "");
    const QString path = QDir::temp().filePath("foreign.cpi");
    SaveFile(path, "not a database at all, but long enough to have a header");
    EXPECT_EQ(ReadPoiFileTitle(path), "");
}

TEST(PoiDatabase, ReadsCoordinatesInItsOwnUnit) {
    TTestPoiDatabase written = SmallDatabase();
    written.Pois = {{"North", {89.99999, 0.1}, {0, 0, 0}, {}}};
    const auto database = Load(written);
    std::vector<const TCvnPOI*> pois;
    database->GetGroup(0)->CollectInBox({90, -180, -90, 180}, pois);
    ASSERT_EQ(pois.size(), 1u);
    // 536870912 units is just over 90 degrees: the unit is 360 / (2^31 - 1).
    EXPECT_DOUBLE_EQ(536870912 * PoiCoordinateUnit, 90.00000004190952);
    // The largest signed 32-bit integer is a full circle, so 180 degrees takes about half the
    // range.
    EXPECT_DOUBLE_EQ(2147483647 * PoiCoordinateUnit, 360);
    EXPECT_NEAR(pois[0]->Location.Latitude, 89.99999, 1e-6);
}

// The index groups names by a short key made from their first letters. A place is expected only if
// its key equals that of the search text and its name starts with the text, which is why a text
// shorter than the key finds no longer names.
TEST(PoiDatabase, FindsNamesAsAScanDoes) {
    const TTestPoiDatabase written = RandomPoiDatabase(4000, 52, -2, 50, 2);
    const auto database = Load(written);
    for (const QString text : {"Bak", "BAKer", "abb", "nor", "Rol", "Zzz", "x", "Mist", "Ab"}) {
        QStringList expected;
        for (const TTestPoi& poi : written.Pois) {
            if (PoiNameKey(poi.Name) == PoiNameKey(text) && poi.Name.toUpper().startsWith(text.toUpper())) {
                expected.append(poi.Name);
            }
        }
        // Results come in order of name without regard to case; the stable sort keeps places of
        // equal name in the order written.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(Names(database->SearchPoiNames(text)), expected) << text.toStdString();
    }
}

TEST(PoiDatabase, FindsNamesThatHoldTheSignOfTheOffset) {
    const auto database = Load(SmallDatabase());
    // An equals sign inside the name must not be taken for the one that precedes the offset in the
    // index.
    EXPECT_EQ(Names(database->SearchPoiNames("a=b")), QStringList{"A=B Quay"});
    EXPECT_EQ(Names(database->SearchPoiNames("abbey road")), (QStringList{"Abbey Road", "Abbey Road Marina"}));
    // Two letters make the key AB and a NUL: only the name of those two letters has it.
    EXPECT_EQ(Names(database->SearchPoiNames("ab")), QStringList{"Ab"});
    // A name whose first letters Windows-1252 has, and Latin-1 has not.
    TTestPoiDatabase croatian = SmallDatabase();
    croatian.Pois.push_back({"\u0160ibenik", {43.7, 15.9}, {0, 0, 0}, {-1, -1, -1, -1}});
    EXPECT_EQ(Names(Load(croatian, "croatia.cpi")->SearchPoiNames("\u0160ib")), QStringList{"\u0160ibenik"});
    // A record longer than the first read of a found place comes back whole, beside short ones.
    TTestPoiDatabase longer = SmallDatabase();
    const QString longName = "Abbey " + QString(400, u'x');
    longer.Pois.push_back({longName, {51.5, -0.2}, {0, 0, 0}, {-1, -1, -1, -1}});
    // The database is a temporary and is gone after this statement. The name and location read
    // below must therefore be held by the found places themselves.
    const auto found = Load(longer, "longer.cpi")->SearchPoiNames("abbey");
    EXPECT_EQ(Names(found), (QStringList{"Abbey Road", "Abbey Road Marina", longName}));
    EXPECT_NEAR(found.back()->Location.Latitude, 51.5, 1e-6);
    TTestPoiDatabase written = SmallDatabase();
    written.NameIndex = false;
    // Without an index the name search finds nothing; it does not fall back on reading all the
    // places.
    EXPECT_TRUE(Load(written)->SearchPoiNames("abbey").empty());
}

// A place has to match in all three fields. Within a field a single empty string stands for any
// value, several strings are alternatives compared without regard to case, and an empty list
// matches nothing.
TEST(PoiDatabase, FindsCategoriesAsAScanDoes) {
    const TTestPoiDatabase written = RandomPoiDatabase(3000, 10, 10, 0, 20, 7);
    const auto database = Load(written);
    const auto& values = written.Categories;
    struct Case {
        TPoiSelection Field1, Field2, Field3;
    };
    const Case cases[] = {
        {{""}, {""}, {""}},
        {{"Beach"}, {""}, {""}},
        {{"beach", "DOCK"}, {"North"}, {""}},
        {{""}, {"West", "East"}, {"Cork", "Ely", "Avon"}},
        {{"Camp"}, {"North"}, {"Bath"}},
        {{}, {""}, {""}},
        {{"Beach"}, {""}, {}},
        {{"Nowhere"}, {""}, {""}},
    };
    const auto matches = [](const TPoiSelection& selection, const QString& text) {
        return (selection.size() == 1 && selection[0].isEmpty()) || selection.contains(text, Qt::CaseInsensitive);
    };
    for (const Case& c : cases) {
        QStringList expected;
        // An empty list in any field rules out every place, so the scan is skipped and the
        // expected list stays empty.
        if (!c.Field1.isEmpty() && !c.Field2.isEmpty() && !c.Field3.isEmpty()) {
            for (const TTestPoi& poi : written.Pois) {
                if (matches(c.Field1, values[0][poi.Categories[0]]) &&
                    matches(c.Field2, values[1][poi.Categories[1]]) &&
                    matches(c.Field3, values[2][poi.Categories[2]])) {
                    expected.append(poi.Name);
                }
            }
        }
        const auto found = database->FindPois(c.Field1, c.Field2, c.Field3);
        EXPECT_EQ(Sorted(Names(found)), Sorted(expected)) << c.Field1.join(",").toStdString();
        EXPECT_EQ(database->CountPois(c.Field1, c.Field2, c.Field3), expected.size());
        // Found places come in the order of their records in the file, whichever category led to
        // them.
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
                                   [](const auto& a, const auto& b) { return a->RecordOffset < b->RecordOffset; }));
    }
}

TEST(PoiDatabase, CollectsTheCellsOfABoxAsAScanDoes) {
    const TTestPoiDatabase written = RandomPoiDatabase(3000, 10, -5, -10, 5, 3);
    for (const int encoding : {0, 1}) {
        TTestPoiDatabase copy = written;
        copy.CellEncoding = encoding;
        const auto database = Load(copy);
        TCvnPoiGroup& group = *database->GetGroup(0);
        // The last runs from 2 degrees east the long way round to 3 degrees west, across 180 degrees.
        const TLatLongBox boxes[] = {
            {1, -1, -1, 1}, {0.5, 0.5, 0, 1}, {9.9, -4.2, 3.3, 0.7}, {30, 20, 25, 25}, {5, 2, -5, -3}};
        // The data lie between 10 degrees north and 10 south, so the fourth box, from 25 to 30
        // north, has to come out empty.
        for (const TLatLongBox& box : boxes) {
            std::vector<const TCvnPOI*> collected;
            group.CollectInBox(box, collected);
            QStringList inBox;
            for (const TCvnPOI* poi : collected) {
                // Collecting works by whole cells and may return places just outside the box. They
                // are filtered out before the comparison, but CountInBox below counts them, as it
                // has to equal the unfiltered list.
                if (PointInLatLongBox(poi->Location, box)) inBox.append(poi->Name);
            }
            QStringList expected;
            for (const TTestPoi& poi : copy.Pois) {
                if (PointInLatLongBox(poi.Location, box)) expected.append(poi.Name);
            }
            EXPECT_EQ(Sorted(inBox), Sorted(expected)) << box.North << " " << box.West;
            EXPECT_EQ(group.CountInBox(box), static_cast<qint64>(collected.size()));
        }
    }
}

TEST(PoiDatabase, ACellThatCouldNotBeReadIsReadAgainByTheNextCollection) {
    const auto database = Load(SmallDatabase());
    const QString path = database->FileName();
    const QByteArray whole = ReadWholeFile(path);
    // The name of the cell's second record runs past the cell's data.
    const qsizetype name = whole.indexOf(QByteArray("\x11\0\0\0Abbey Road Marina", 21));
    ASSERT_GT(name, 0);
    QByteArray damaged = whole;
    // FF FF 00 00 is a length of 65535. Four bytes replace four, so the file keeps its size and
    // all its offsets stay right.
    damaged.replace(name, 4, QByteArray("\xff\xff\0\0", 4));
    SaveFile(path, damaged);
    const TLatLongBox kent{52, 1, 51, 2};
    std::vector<const TCvnPOI*> pois;
    EXPECT_ANY_THROW(database->GetGroup(0)->CollectInBox(kent, pois));
    // Whole again, as a copy that was still being written: the cell is read, not taken as empty or as its first place.
    SaveFile(path, whole);
    // The failed call may have added places before it threw, and CollectInBox appends to what is
    // there.
    pois.clear();
    database->GetGroup(0)->CollectInBox(kent, pois);
    EXPECT_EQ(Sorted(Names(pois)), Sorted({"Abbey Road", "Abbey Road Marina", "A=B Quay"}));
}

TEST(PoiDatabase, ACellThatStaysDamagedFailsOnceAndLeavesOutOnlyItsOwnPlaces) {
    const auto database = Load(SmallDatabase());
    const QString path = database->FileName();
    QByteArray damaged = ReadWholeFile(path);
    const qsizetype name = damaged.indexOf(QByteArray("\x11\0\0\0Abbey Road Marina", 21));
    ASSERT_GT(name, 0);
    SaveFile(path, damaged.replace(name, 4, QByteArray("\xff\xff\0\0", 4)));
    const TLatLongBox world{90, -180, -90, 180};
    std::vector<const TCvnPOI*> pois;
    EXPECT_ANY_THROW(database->GetGroup(0)->CollectInBox(world, pois));
    // All three Kent places share the damaged cell, so only the distant one is left. The error is
    // thrown after the other cells have been gathered, not at the first fault.
    EXPECT_EQ(Names(pois), QStringList{"Ab"}) << "the cell after the damaged one is still collected";
    // The file is as it was: the damaged cell is not read again, and costs no more failures.
    for (int frame = 1; frame < 3; ++frame) {
        pois.clear();
        EXPECT_NO_THROW(database->GetGroup(0)->CollectInBox(world, pois)) << frame;
        EXPECT_EQ(Names(pois), QStringList{"Ab"}) << frame;
    }
}

TEST(PoiDatabase, ExtractsTheAttachmentIntoItsOwnFolder) {
    TTestPoiDatabase written = SmallDatabase();
    // Both the entry in the archive and the stored name carry folders, with either kind of slash
    // and a step upwards. Only the last part, front.jpg, may decide where the file is written.
    written.Pois[0].Attachment = TestZip("..\\pictures/front.jpg", "picture bytes");
    written.Pois[0].AttachmentName = "C:\\shop\\front.jpg";
    const auto database = Load(written);
    const auto found = database->SearchPoiNames("abbey road");
    ASSERT_EQ(found.size(), 2u);
    const QString path = found[0]->GetAttachmentFileName();
    EXPECT_EQ(QFileInfo(path).fileName(), "front.jpg");
    // QFileInfo gives the folder itself only when its path ends in a separator, and otherwise the
    // parent. The comparison relies on that ending.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(PoiAttachmentFolder()).absolutePath());
    EXPECT_EQ(ReadWholeFile(path), "picture bytes");
    // Neither the group nor other users may read the extracted files.
    EXPECT_EQ(QFile::permissions(PoiAttachmentFolder()) & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_EQ(found[1]->GetAttachmentFileName(), "");
}

}  // namespace
