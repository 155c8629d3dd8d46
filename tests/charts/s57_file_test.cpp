/*
 * Builds ISO 8211 records and S-57 cells byte by byte and checks that they survive writing and
 * reading, that malformed ones are refused, and that updates change a cell correctly. TS57Builder
 * produces both cells and updates, the latter when its Update number is set. A built cell starts
 * with two records of general data, so those added by a test begin at index 2. Several tests hold
 * a fast path against a plain one, such as a large load against one record by record, or a run of
 * updates against single ones.
 */
#include <deque>

#include "support/charts/s57_builder.h"
#include "support/test_support.h"

using enum S57Attr;
using testing::ElementsAre;
using testing::ThrowsMessage;

namespace {

TIso8211Record ReadRecord(const QByteArray& bytes) {
    ByteReader in(bytes);
    TIso8211Record record;
    record.ReadFromStream(in);
    return record;
}

/// The first record of its own of a cell, after an update of one record.
TIso8211Record Updated(std::vector<TIso8211Field> base, std::vector<TIso8211Field> update) {
    // The base cell stands at update 0, so the update must be number 1 to follow it without a gap.
    TS57File cell = TS57Builder().Add(base).File();
    cell.ApplyUpdate(TS57Builder{.Update = 1}.Add(update).File());
    return cell.Records.at(2);
}

}  // namespace

TEST(Iso8211, LaysRecordsOutAndReadsEveryKindOfCount) {
    TIso8211Record record;
    // The writer sets just part of the leader; spaces in the rest make the bytes below
    // predictable.
    record.Leader.fill(' ');
    record.AddField("0001", "ab\x1E");
    QByteArray bytes;
    record.WriteToStream(bytes);
    // The leader takes 24 bytes, the single entry six (tag 0001, length 3, position 0) and the
    // directory's terminator one, which gives the base address 31. Three bytes of data bring the
    // record to 34.
    EXPECT_EQ(bytes, QByteArray("00034       00031   11 4000130\036ab\036"));
    // Octal 042 is 34, the same length as a binary number: with B the highest byte comes first,
    // with b on the next line the lowest.
    EXPECT_EQ(ReadRecord(QByteArray("\0\0\0\042B", 5) + bytes.mid(5)).Fields, record.Fields);
    EXPECT_EQ(ReadRecord(QByteArray("\042\0\0\0b", 5) + bytes.mid(5)).Fields, record.Fields);
    EXPECT_THAT([&] { ReadRecord("0003x" + bytes.mid(5)); },
                ThrowsMessage<EIso8211>(testing::StrEq("Invalid byte count field")));
    EXPECT_THAT([&] { ReadRecord(bytes.chopped(1)); }, ThrowsMessage<EIso8211>(testing::StrEq("Short read")));
    // Moves the field's position from 0 to 1, so its three bytes would end one past the record.
    EXPECT_THROW(ReadRecord(QByteArray(bytes).replace("000130", "000131")), EIso8211);

    // The length no longer fits the leader's five digits, so zeros stand there and the reader has
    // to find the end of the record from its directory.
    record.AddField("SG2D", std::string(120'000, 'x'));
    bytes.clear();
    record.WriteToStream(bytes);
    EXPECT_TRUE(bytes.startsWith("00000"));
    EXPECT_EQ(ReadRecord(bytes).Fields, record.Fields);
}

TEST(Iso8211, RefusesARecordWhoseDirectoryOutgrowsTheBaseAddress) {
    // Entries of ten characters: the base address is 25 + 10 per field, five digits at most.
    TIso8211Record record;
    record.Leader.fill(' ');
    record.Fields = std::vector<TIso8211Field>(9997, {TFieldTag("ATTF"), TFieldBytes("x\x1E")});
    QByteArray bytes;
    record.WriteToStream(bytes);
    EXPECT_EQ(bytes.mid(12, 5), "99995");
    EXPECT_EQ(ReadRecord(bytes).Fields, record.Fields);

    // One more entry would put the base address at 25 + 99,980 = 100,005, six digits where the
    // leader has room for five.
    record.AddField("ATTF", "x\x1E");
    QByteArray refused("before");
    EXPECT_THAT([&] { record.WriteToStream(refused); },
                ThrowsMessage<EIso8211>(testing::StrEq("Record directory too long")));
    // The length has to be checked before anything is appended, or the caller would be left with
    // part of a record.
    EXPECT_EQ(refused, "before") << "nothing half written";
}

TEST(Iso8211, ReadsTheDirectoryWhateverTheWidthsOfItsNumbers) {
    // With their terminators the fields are 3, 13 and 4 bytes long and start at 0, 3 and 16. No
    // number exceeds two digits, so the narrowest widths tried below can still hold them.
    TIso8211Record expected;
    expected.AddField("0001", "ab\x1E");
    expected.AddField("FRID", std::string(12, 'x') + "\x1E");
    expected.AddField("FOID", "xyz\x1E");
    // Right-aligned in its width, led by zeros or spaces.
    const auto number = [](std::size_t value, std::size_t width, char lead) {
        // The min keeps the unsigned subtraction from wrapping when the digits are wider than the
        // field.
        const std::string digits = std::to_string(value);
        return std::string(width - std::min(width, digits.size()), lead) + digits;
    };
    // The entry and the number within it where `stray` replaces a character, if any.
    const auto record = [&](std::size_t lengthWidth, std::size_t positionWidth, char lead, std::string_view stray = {},
                            std::size_t strayAt = 0) {
        std::string directory;
        std::size_t position = 0;
        for (const TIso8211Field& field : expected.Fields) {
            directory += std::string(std::string_view(field.Tag)) + number(field.Data.size(), lengthWidth, lead) +
                         number(position, positionWidth, lead);
            position += field.Data.size();
        }
        // Done before the terminator is added, so positions count within the entries alone. An
        // empty stray replaces nothing and leaves a sound directory.
        directory.replace(strayAt, stray.size(), stray);
        directory += FieldTerminator;
        const std::size_t base = Iso8211LeaderSize + directory.size();
        // Each width is a single digit in the leader, which is why the widths tried end at 9.
        std::string bytes = number(base + position, 5, '0') + " D     " + number(base, 5, '0') + "   " +
                            char('0' + lengthWidth) + char('0' + positionWidth) + " 4" + directory;
        for (const TIso8211Field& field : expected.Fields) bytes += std::string_view(field.Data);
        return QByteArray::fromStdString(bytes);
    };
    for (const auto& [lengthWidth, positionWidth] :
         {std::pair(2, 2), {2, 3}, {3, 2}, {4, 5}, {5, 6}, {6, 7}, {7, 2}, {9, 9}}) {
        for (const char lead : {'0', ' '}) {
            EXPECT_EQ(ReadRecord(record(lengthWidth, positionWidth, lead)).Fields, expected.Fields)
                << lengthWidth << " " << positionWidth << " '" << lead << "'";
        }
        // In the length of the second field, and in the place of the third, which the directory's last bytes give.
        const std::size_t entrySize = 4 + lengthWidth + positionWidth;
        // For widths of 2 an entry has 8 characters, so these are offset 12, where the 13 of the
        // second length begins, and offset 23, the last digit of the third position. A blank may
        // lead a number but not follow a digit, so "1 " must be refused as well as "x".
        for (const std::size_t strayAt : {entrySize + 4 + lengthWidth - 2, 3 * entrySize - 1}) {
            for (const std::string_view stray : {"x", "1 "}) {
                // Only one character is left at the last digit; a stray of two would lengthen the
                // directory instead of damaging a number.
                if (strayAt + stray.size() > 3 * entrySize) continue;
                EXPECT_THAT([&] { ReadRecord(record(lengthWidth, positionWidth, '0', stray, strayAt)); },
                            ThrowsMessage<EIso8211>(testing::StrEq("Invalid number in a record header")))
                    << lengthWidth << " " << positionWidth << " " << stray << " at " << strayAt;
            }
        }
    }
}

TEST(Iso8211, ExpandsFormatControls) {
    const auto formats = [](const std::string& controls) {
        TIso8211DDR ddr;
        // The name, the labels and the format controls are parted by octal 037, and octal 036 ends
        // the field. The format controls are what varies between the calls.
        ddr.AddField("TEST", "name\037*A!B!C!D!E!F\037" + controls + "\036");
        QStringList texts;
        for (const TIso8211Variable& variable : ddr.GetVariables("TEST"))
            texts += variable.Name + "=" + variable.Format;
        return texts.join(' ');
    };
    // Repeat counts are unrolled, brackets included, into nine formats: A(2), b11 twice, then b12
    // and b14 three times. Six labels take the first six, and the rest go unused.
    EXPECT_EQ(formats("(A(2),2b11,3(b12,b14))"), "*A=A(2) B=b11 C=b11 D=b12 E=b14 F=b12");
    // Three formats for six labels: the last three keep an empty format instead of causing an
    // error.
    EXPECT_EQ(formats("((b11,b12),A)"), "*A=b11 B=b12 C=A D= E= F=");
    EXPECT_THROW(formats("(?)"), EIso8211);
}

TEST(Iso8211, FieldsKeepTheirBytesAfterTheFileAndWhatItWasReadFrom) {
    TS57Builder builder;
    // Enough records to be read on several cores.
    for (int id = 1; id <= 33'000; ++id) builder.Add({FeatureId(id), Attributes({{OBJNAM, QString::number(id)}})});
    const QByteArray bytes = builder.Bytes();
    std::vector<TIso8211DR> kept;
    {
        std::string source(bytes.constData(), bytes.size());
        TIso8211 file;
        // fromRawData copies nothing, so the loader is handed memory that belongs to source.
        file.LoadFromStream(QByteArray::fromRawData(source.data(), source.size()));
        kept = file.Records;
        // Overwriting the bytes before they are freed makes a field that still points at them fail
        // the comparison for certain, where freed memory might happen to hold the old text.
        source.assign(source.size(), '\0');
    }
    TIso8211 fresh;
    fresh.LoadFromStream(bytes);
    ASSERT_EQ(kept.size(), fresh.Records.size());
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].Fields, fresh.Records[i].Fields) << i;

    // A change of a field leaves the copies that shared its bytes as they were.
    TIso8211DR changed = kept.back();
    // Skips the two bytes of the attribute's code and replaces the five digits of 33000, the name
    // in the last record. The terminators after it stay in place.
    changed.FindField("ATTF")->Data.replace(2, 5, "Pier");
    EXPECT_EQ(kept.back().Fields, fresh.Records.back().Fields);
    EXPECT_EQ(TS57Feature::ReadAttributes(changed, S57Encoding::Latin1),
              (std::vector<TS57Attribute>{{OBJNAM, "Pier"}}));
}

TEST(Iso8211, AnAbortedLoadKeepsWhatCameBeforeAndAFailedOneNothing) {
    const QByteArray bytes = TS57Builder().Bytes();
    TIso8211 file;
    file.LoadFromStream(bytes);
    // The file still holds the records of the successful load above; the failure must clear those
    // too, along with the DDR.
    EXPECT_THROW(file.LoadFromStream(bytes.chopped(3)), EIso8211);
    EXPECT_TRUE(file.Records.empty() && file.DDR.Fields.empty());
    // Stopping from the callback is no error: the load returns normally and keeps one record,
    // whereas the truncated bytes above make it throw and keep none.
    file.OnProgress = [](qint64, qint64, const TIso8211Record& record, bool& abort) {
        abort = record.FindField("DSPM");
    };
    file.LoadFromStream(bytes);
    EXPECT_EQ(file.Records.size(), 1);
}

// Records of a few bytes each whose leaders claim a directory of 99,974 entries, far past their own end: the room
// for the fields of all of them would be some 70 GB. The first of them is refused, and nothing is set aside for
// what they claim.
TEST(Iso8211, RecordsThatClaimMoreFieldsThanTheirLengthHoldSetNothingAsideForThem) {
    constexpr int Claiming = 30'000;
    QByteArray bytes = TS57Builder().Bytes();
    // The last leader digits give entries of one byte: 1 for the length, none for position or tag.
    // A base address of 99,999 less the leader's 24 bytes and a terminator then claims 99,974
    // entries in a record of 26 bytes.
    for (int i = 0; i < Claiming; ++i) bytes += QByteArray("00026 D     99999   1000\x1E\x1E");
    TIso8211 file;
    EXPECT_THROW(file.LoadFromStream(bytes), EIso8211);
}

TEST(Iso8211, ALargeFileReadsAsItDoesRecordByRecord) {
    TS57Builder builder;
    for (int id = 1; id <= 33'000; ++id) builder.Add({FeatureId(id), Attributes({{COLOUR, QString::number(id)}})});
    const QByteArray sound = builder.Bytes();
    // Where each record begins, from the lengths in their leaders.
    std::vector<qsizetype> starts;
    // The first length belongs to the DDR, which is skipped, so index 0 is the first data record.
    // Reading the lengths as decimal text works because these records are far too short to need
    // the other forms.
    for (qsizetype at = sound.left(5).toInt(); at < sound.size(); at += sound.mid(at, 5).toInt()) starts.push_back(at);
    const auto corrupt = [&](QByteArray bytes, int record, qsizetype offset, char character) {
        bytes[starts.at(record) + offset] = character;
        return bytes;
    };
    // A field length that is no number, and a field that reaches beyond its record.
    const QByteArray early = corrupt(sound, 1100, 28, 'x');
    const QByteArray late = corrupt(corrupt(early, 2500, 28, '9'), 2500, 29, '9');
    const auto load = [](const QByteArray& bytes, bool recordByRecord) {
        TIso8211 file;
        // Setting OnProgress, even to a handler that does nothing, is how the load record by
        // record is requested.
        if (recordByRecord) file.OnProgress = [](qint64, qint64, const TIso8211Record&, bool&) {};
        try {
            file.LoadFromStream(bytes);
        } catch (const EIso8211& error) {
            EXPECT_TRUE(file.Records.empty() && file.DDR.Fields.empty());
            return std::pair(QByteArray(), std::string(error.what()));
        }
        // Success yields the written records and no message, failure the reverse, so comparing the
        // pairs covers both the data and the error text.
        return std::pair(file.WriteRecords(), std::string());
    };
    for (const QByteArray& bytes : {sound, early, late, corrupt(sound, 2500, 28, 'x'), sound.chopped(1)}) {
        EXPECT_EQ(load(bytes, false), load(bytes, true));
    }
    EXPECT_EQ(load(sound, false).first, sound);
    // With two damaged records the error reported must be that of the earlier one, number 1,100,
    // whichever is come upon first when the work is shared out.
    EXPECT_EQ(load(late, false).second, "Invalid number in a record header");
}

TEST(S57Feature, AttributeValuesEndAtEitherTerminatorOrWithTheirField) {
    using namespace std::string_view_literals;
    // Each entry starts with a two-byte code, lowest byte first, so 74 00 is OBJNAM. The sv suffix
    // matters, as a plain C string would end at the zero byte. A code followed by a terminator
    // gives an empty value; a code at the very end of the data gives no attribute.
    const struct {
        std::string_view Data;
        std::vector<TS57Attribute> Attributes;
    } cases[] = {
        {"\x74\x00Pier\x1F\x75\x00\x1F\x1E"sv, {{OBJNAM, "Pier"}, {static_cast<S57Attr>(0x75), ""}}},
        {"\x74\x00"
         "ab\x1E\x75\x00x\x1F"sv,
         {{OBJNAM, "ab"}, {static_cast<S57Attr>(0x75), "x"}}},
        {"\x74\x00Pi"sv, {{OBJNAM, "Pi"}}},
        {"\x74\x00"sv, {}},
        {"\x74\x00\xE9t\xE9\x1F"sv, {{OBJNAM, QString::fromLatin1("\xE9t\xE9")}}},
        // Values of up to ten characters are held in place, longer ones apart.
        {"\x74\x00Harbour ab\x1F\x75\x00Harbour abc\x1F"sv,
         {{OBJNAM, "Harbour ab"}, {static_cast<S57Attr>(0x75), "Harbour abc"}}},
        {"\x74\x00Inner harbour, south\xE9 basin\x1E"sv,
         {{OBJNAM, QString::fromLatin1("Inner harbour, south\xE9 basin")}}},
    };
    for (const auto& [data, attributes] : cases) {
        EXPECT_EQ(DecodeAttributes(data, S57Encoding::Latin1), attributes)
            << QByteArray(data.data(), data.size()).toHex().toStdString();
    }
}

TEST(S57Update, ACellReadFromItsFileKeepsEveryByteOnceItsFileAndItsUpdateAreGone) {
    // The cell's fields show the bytes of its file, copied or mapped; those of the record that the update inserted,
    // the bytes of the update. Both files are deleted, and the records moved and copied, before any is read.
    for (const TIso8211::TAccess access : {TIso8211::TAccess::Copied, TIso8211::TAccess::Mapped}) {
        SCOPED_TRACE(static_cast<int>(access));
        const QString cellPath = TS57Builder()
                                     .Add({FeatureId(1), Attributes({{OBJNAM, "Old name"}})})
                                     .Add({VectorId(S57Edge, 5), Coordinates({1, 1, 2, 2})})
                                     .Write("XX5TEST1.000");
        const QString updatePath =
            TS57Builder{.Update = 1}
                .Add({FeatureId(1, S57Modify), Attributes({{OBJNAM, "A longer new name"}})})
                .Add({VectorId(S57Edge, 5, S57Modify), ArrayControl("SGCC", S57Insert, 2, 1), Coordinates({9, 9})})
                .Add({FeatureId(2), Attributes({{COLOUR, "3"}, {INFORM, "Inserted by the update"}})})
                .Write("XX5TEST1.001");
        std::vector<TIso8211DR> records;
        {
            TS57File cell;
            cell.LoadFromFile(cellPath, access);
            cell.ApplyNewerUpdateFiles({updatePath});
            ASSERT_EQ(cell.Info.UpdateNumber, 1);
            // Moved out so that the records outlive the cell, which is destroyed at the end of
            // this block.
            records = std::move(cell.Records);
        }
        ASSERT_TRUE(QFile::remove(cellPath) && QFile::remove(updatePath));
        // Asking for more than the capacity forces a new allocation, and so moves every record.
        // The copies made next must stand alone once the originals are cleared.
        records.reserve(records.capacity() + 1);
        const std::vector<TIso8211DR> copies = records;
        records.clear();
        ASSERT_EQ(copies.size(), 5u);
        EXPECT_EQ(TS57Feature::ReadAttributes(copies[2], S57Encoding::Latin1),
                  (std::vector<TS57Attribute>{{OBJNAM, "A longer new name"}}));
        // The point was inserted at place 2, so 9, 9 lands between the two that the cell had.
        EXPECT_EQ(*copies[3].FindField("SG2D"), Coordinates({1, 1, 9, 9, 2, 2}));
        EXPECT_EQ(TS57Feature::ReadAttributes(copies[4], S57Encoding::Latin1),
                  (std::vector<TS57Attribute>{{COLOUR, "3"}, {INFORM, "Inserted by the update"}}));
    }
}

TEST(S57Update, ChangesElementsOfArrays) {
    const auto edge = [](int instruction, int index, int count) {
        // The star copies the field into the lambda's result; a reference into the temporary
        // record that Updated returns would dangle.
        return *Updated({VectorId(S57Edge, 1), Coordinates({1, 1, 2, 2, 3, 3})},
                        {VectorId(S57Edge, 1, S57Modify), ArrayControl("SGCC", instruction, index, count),
                         Coordinates({9, 9})})
                    .FindField("SG2D");
    };
    // Places count from 1 and an insert goes before the place named. Place 4 in an array of three
    // therefore appends, as the next line checks.
    EXPECT_EQ(edge(S57Insert, 1, 1), Coordinates({9, 9, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(edge(S57Insert, 4, 1), Coordinates({1, 1, 2, 2, 3, 3, 9, 9}));
    EXPECT_EQ(edge(S57Delete, 2, 2), Coordinates({1, 1}));
    EXPECT_EQ(edge(S57Modify, 2, 1), Coordinates({1, 1, 9, 9, 3, 3}));
    // An unknown instruction, a deletion of two points from the third of three, and a place of 0
    // must all be refused rather than cut down to fit.
    EXPECT_THROW(edge(4, 1, 1), ES57File);
    EXPECT_THROW(edge(S57Delete, 3, 2), ES57File);
    EXPECT_THROW(edge(S57Insert, 0, 1), ES57File);
}

namespace {

/// The changes of `update` to edge `id`, which holds `points`: each inserts, deletes or modifies a point where
/// `place` says, counted from 0 among the points that the changes before it left (modifications half the edge away
/// from it), and `points` follows them.
void ChangeEdge(TS57Builder& update, int id, std::deque<std::pair<int, int>>& points, int changes,
                const std::function<int(int change)>& place) {
    // Of ten changes eight insert, one deletes and one modifies, so the array grows by seven. Each
    // change is made to the deque as well, which ends up as the expected result. Inserted points
    // read k, -k and modified ones -k, k, so a mix-up of the two would show.
    for (int k = 1; k <= changes; ++k) {
        const int size = static_cast<int>(points.size());
        // The remainder by size + 1 allows the place behind the last point, where an insert
        // appends. A deletion must be held to size - 1, and a modification wraps round: with three
        // points and at = 3 it goes to (3 + 1) % 3 = 1.
        const int at = place(k) % (size + 1);
        if (k % 10 == 0 && size > 0) {
            const int modified = (at + size / 2) % size;
            update.Add({VectorId(S57Edge, id, S57Modify), ArrayControl("SGCC", S57Modify, modified + 1, 1),
                        Coordinates({-k, k})});
            points[modified] = {-k, k};
        } else if (k % 10 == 5 && size > 0) {
            const int deleted = std::min(at, size - 1);
            update.Add({VectorId(S57Edge, id, S57Modify), ArrayControl("SGCC", S57Delete, deleted + 1, 1)});
            points.erase(points.begin() + deleted);
        } else {
            update.Add(
                {VectorId(S57Edge, id, S57Modify), ArrayControl("SGCC", S57Insert, at + 1, 1), Coordinates({k, -k})});
            points.insert(points.begin() + at, {k, -k});
        }
    }
}

TIso8211Field CoordinatesOf(const std::deque<std::pair<int, int>>& points) {
    ByteWriter out;
    // Pairs are written as 32-bit numbers, latitude first, the order in which ChangeEdge passes
    // them to Coordinates.
    for (const auto& [latitude, longitude] : points) out.I32(latitude).I32(longitude);
    return S57Field("SG2D", out);
}

}  // namespace

// Each change to an array copied the whole field: 40,000 one-point inserts into one edge took 0.64 s, and a file four
// times as large ten. Held against as many inserts spread one to an edge, the bound holds under the sanitizers.
TEST(S57Update, ManyChangesToOneArrayApplyInTheirOrderInTimeToTheirNumber) {
    constexpr int Changes = 80'000;
    TS57Builder base;
    TS57Builder update{.Update = 1};
    // Edge 1 takes most changes: inserts and deletes at either end, modifications in the middle. Edge 2 takes fewer,
    // scattered all over it.
    std::deque<std::pair<int, int>> many{{0, 0}};
    std::deque<std::pair<int, int>> scattered{{0, 0}, {1, 1}};
    base.Add({VectorId(S57Edge, 1), CoordinatesOf(many)});
    base.Add({VectorId(S57Edge, 2), CoordinatesOf(scattered)});
    // The size is read afresh for each change, because ChangeEdge alters the deque between calls.
    // Odd changes thus go to the current end and even ones to the front.
    ChangeEdge(update, 1, many, Changes, [&](int k) { return k % 2 == 0 ? 0 : static_cast<int>(many.size()); });
    // Multiplying by 7919 scatters successive places over the array. The largest product, 3,000
    // times 7919, is under 24 million and fits an int.
    ChangeEdge(update, 2, scattered, 3'000, [](int k) { return k * 7919; });
    // Edited and then deleted, or inserted and then edited, by the same file.
    base.Add({VectorId(S57Edge, 3), Coordinates({1, 1})});
    update.Add({VectorId(S57Edge, 3, S57Modify), ArrayControl("SGCC", S57Insert, 1, 1), Coordinates({2, 2})});
    update.Add({VectorId(S57Edge, 3, S57Delete)});
    update.Add({VectorId(S57Edge, 4), Coordinates({3, 3})});
    update.Add({VectorId(S57Edge, 4, S57Modify), ArrayControl("SGCC", S57Insert, 2, 1), Coordinates({4, 4})});

    TS57Builder spreadBase;
    TS57Builder spread{.Update = 1};
    // The yardstick: as many changes as edge 1 receives, but one to an edge, so no array grows
    // beyond two points.
    for (int id = 1; id <= Changes; ++id) {
        spreadBase.Add({VectorId(S57Edge, id), Coordinates({0, 0})});
        spread.Add({VectorId(S57Edge, id, S57Modify), ArrayControl("SGCC", S57Insert, 1, 1), Coordinates({id, id})});
    }
    const auto applied = [](const TS57Builder& cellBuilder, const TS57Builder& updateBuilder,
                            std::chrono::steady_clock::duration& took) {
        TS57File cell = cellBuilder.File();
        // Both files are built before the clock starts, so the time covers ApplyUpdate alone.
        const TS57File changes = updateBuilder.File();
        const auto start = std::chrono::steady_clock::now();
        cell.ApplyUpdate(changes);
        took = std::chrono::steady_clock::now() - start;
        return cell;
    };
    std::chrono::steady_clock::duration spreadTime, oneTime;
    applied(spreadBase, spread, spreadTime);
    const TS57File cell = applied(base, update, oneTime);
    // The limit is relative to a run on the same machine, so slow hardware or instrumentation
    // affects both sides. The fixed 200 ms keeps a very short yardstick from making the limit too
    // tight.
    EXPECT_LT(oneTime, 10 * spreadTime + std::chrono::milliseconds(200));
    // Two general records and edges 1, 2 and 4. Edge 3 is gone although the same update edited it
    // first, and edge 4 comes last because the update inserted it.
    ASSERT_EQ(cell.Records.size(), 5u);
    EXPECT_EQ(*cell.Records[2].FindField("SG2D"), CoordinatesOf(many));
    EXPECT_EQ(*cell.Records[3].FindField("SG2D"), CoordinatesOf(scattered));
    EXPECT_EQ(*cell.Records[4].FindField("SG2D"), Coordinates({3, 3, 4, 4}));
}

TEST(S57Update, AddsFieldsThatTheTargetLacks) {
    // An edge without coordinates counts as an empty array, so an insert at place 1 creates the
    // field.
    EXPECT_EQ(Updated({VectorId(S57Edge, 1)},
                      {VectorId(S57Edge, 1, S57Modify), ArrayControl("SGCC", S57Insert, 1, 1), Coordinates({9, 9})})
                  .Fields.back(),
              Coordinates({9, 9}));
    const TIso8211Field pointers = SpatialPointers(S57Edge, {7});
    EXPECT_EQ(Updated({FeatureId(1)}, {FeatureId(1, S57Modify), ArrayControl("FSPC", S57Insert, 1, 1), pointers})
                  .Fields.back(),
              pointers);
    EXPECT_EQ(Updated({FeatureId(1)}, {FeatureId(1, S57Modify), Attributes({{COLOUR, "3"}})}).Fields.back(),
              Attributes({{COLOUR, "3"}}));
    // The value 7F deletes an attribute. With nothing to delete, the update must not leave an
    // empty ATTF behind.
    EXPECT_FALSE(Updated({FeatureId(1)}, {FeatureId(1, S57Modify), Attributes({{COLOUR, "\x7F"}})}).FindField("ATTF"));
}

TEST(S57Update, MergesAttributesEntryByEntry) {
    // The code of CATHLK is the byte of a unit terminator, and so is one half of the Cyrillic letter.
    const TIso8211Record merged =
        Updated({FeatureId(1), Attributes({{CATHLK, "1"}, {COLOUR, "3"}, {OBJNAM, "A"}}),
                 NationalAttributes({{NOBJNM, "Порт"}, {NINFOM, "x"}})},
                {FeatureId(1, S57Modify), Attributes({{COLOUR, "\x7F"}, {HEIGHT, "4"}, {OBJNAM, "B"}}),
                 NationalAttributes({{NINFOM, "\x7F"}, {NTXTDS, "é"}})});
    // Replaced values keep their place and new ones go to the end of their own field, so OBJNAM
    // comes before HEIGHT although the update names HEIGHT first. COLOUR and NINFOM are gone,
    // deleted by 7F.
    const std::vector<TS57Attribute> expected{
        {CATHLK, "1"}, {OBJNAM, "B"}, {HEIGHT, "4"}, {NOBJNM, "Порт"}, {NTXTDS, "é"}};
    EXPECT_EQ(TS57Feature::Read(merged, S57Encoding::Ucs2)->Attributes, expected);
}

TEST(S57Update, ChecksThatItFitsAndRenumbers) {
    TS57File cell = TS57Builder().Add({FeatureId(1)}).Add({FeatureId(2)}).File();
    const TS57File gap =
        TS57Builder{.Update = 12, .Name = "XX5TEST1.012"}.Add({FeatureId(1, S57Delete)}).Add({FeatureId(3)}).File();
    // Without a list for messages a gap in the numbers is an error. With one, further down, it is
    // merely noted and the update is applied, which takes the cell from 0 to 12.
    EXPECT_THROW(cell.ApplyUpdate(gap), ES57File);
    QStringList messages;
    // The name differs from the cell's in case alone, and that is enough for the update to be
    // refused.
    cell.ApplyUpdate(TS57Builder{.Update = 1, .Name = "xx5test1.001"}.File(), &messages);
    cell.ApplyUpdate(TS57Builder{.Update = 1, .Edition = 2}.File(), &messages);
    // Checked before the gap is applied: the two updates refused above must not have advanced the
    // number.
    EXPECT_EQ(cell.Info.UpdateNumber, 0);
    cell.ApplyUpdate(gap, &messages);
    EXPECT_THAT(messages, ElementsAre(": This patch does not apply to the base chart.",
                                      ": This patch does not apply to the edition of the base chart.",
                                      ": An earlier patch has not been applied."));
    // Once saved and read again, the records are numbered without gaps. Feature 1 was deleted, so
    // after the two general records feature 2 is number 3 and feature 3 is number 4.
    cell.LoadFromStream(cell.SaveToStream());
    EXPECT_EQ(cell.Info.UpdateNumber, 12);
    EXPECT_EQ(cell.Info.IssueDate, "20240202");
    EXPECT_THAT(cell.Records.back().Fields, ElementsAre(S57Field("0001", ByteWriter().U16(4)), FeatureId(3)));
    // Inserting a record that exists already is an error, and so is modifying one that the same
    // update has just deleted.
    EXPECT_THROW(cell.ApplyUpdate(TS57Builder{.Update = 13}.Add({FeatureId(2)}).File()), ES57File);
    EXPECT_THROW(cell.ApplyUpdate(
                     TS57Builder{.Update = 13}.Add({FeatureId(2, S57Delete)}).Add({FeatureId(2, S57Modify)}).File()),
                 ES57File);
}

TEST(S57Update, AppliesARunOfUpdateFilesAsOneAfterTheOther) {
    const TS57Builder base = TS57Builder().Add({FeatureId(1)}).Add({FeatureId(2)}).Add({FeatureId(3)});
    // The order matters. Feature 4 is inserted and then deleted, and feature 1 deleted and then
    // inserted again, each across two files. The file of edition 2 is refused, so the cell stays
    // at 2 and the last file, also number 3, still applies. The second file numbered 1 is no
    // longer newer and is passed over.
    const QStringList updates{
        TS57Builder{.Update = 1}.Add({FeatureId(1, S57Delete)}).Add({FeatureId(4)}).Write("XX5TEST1.001"),
        TS57Builder{.Update = 2}
            .Add({FeatureId(4, S57Delete)})
            .Add({FeatureId(2, S57Modify), Attributes({{COLOUR, "3"}})})
            .Add({FeatureId(1)})
            .Write("XX5TEST1.002"),
        TS57Builder{.Update = 3, .Edition = 2}.Add({FeatureId(5)}).Write("other/XX5TEST1.003"),
        TS57Builder{.Update = 1}.Add({FeatureId(6)}).Write("old/XX5TEST1.001"),
        TS57Builder{.Update = 3}.Add({FeatureId(3, S57Delete)}).Add({FeatureId(7)}).Write("XX5TEST1.003"),
    };
    TS57File together = base.File();
    QStringList togetherMessages;
    together.ApplyNewerUpdateFiles(updates, &togetherMessages);
    TS57File inTurn = base.File();
    QStringList inTurnMessages;
    for (const QString& update : updates) {
        // Repeats by hand the choice that ApplyNewerUpdateFiles makes. The number is compared anew
        // for each file, since every applied update raises it.
        if (TS57Info::LoadFromFile(update).UpdateNumber > inTurn.Info.UpdateNumber) {
            inTurn.ApplyUpdateFile(update, &inTurnMessages);
        }
    }
    EXPECT_EQ(together.Info.UpdateNumber, 3);
    EXPECT_EQ(together.Records.size(), inTurn.Records.size());
    // Comparing the saved bytes also covers the order of the records and the general data, which
    // equal counts alone would not.
    EXPECT_EQ(together.SaveToStream(), inTurn.SaveToStream());
    EXPECT_EQ(togetherMessages, inTurnMessages);
    // The refused file is named without its folder, and the outdated one leaves no message.
    EXPECT_THAT(togetherMessages,
                ElementsAre("XX5TEST1.003: This patch does not apply to the edition of the base chart."));
}
