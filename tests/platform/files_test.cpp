/*
 * Checks saving, batch saving, copying, bounded reading, unpacking and archives where they can go
 * wrong: a killed process, a full disk, a cancelled copy, cut streams and archives that claim
 * false sizes. Besides the error thrown, the tests look at what is left on disk, since a failed
 * save must leave the old file whole and no temporary file beside it. Files are made under the
 * test's home folder, and TFullDisk makes writes past a limit fail for as long as it is in scope.
 */
#include "platform/files.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QStorageInfo>

#include <csignal>
#include <random>

#include "platform/archive.h"
#include "platform/compression.h"
#include "platform/paths.h"
#include "support/claimed_sizes.h"
#include "support/test_support.h"

TEST(SaveFile, AKillAtAnyMomentLeavesOneWholeVersion) {
    // The versions differ in both length and letter, so a cut file or a mix of the two equals
    // neither.
    const QByteArray versions[] = {QByteArray(300'000, 'a'), QByteArray(200'000, 'b')};
    const QStringList paths{WriteHomeFile("library", versions[0]), WriteHomeFile("maps/one", versions[0]),
                            WriteHomeFile("maps/two", versions[0])};
    // One file alone, and the two others in batches.
    const std::function<void(const QByteArray&)> savers[] = {
        [&](const QByteArray& version) { SaveFile(paths[0], version); },
        [&](const QByteArray& version) {
            TSaveBatch batch;
            for (const QString& path : paths.sliced(1)) batch.Save(path, [&](QIODevice& out) { out.write(version); });
            batch.Commit();
        }};
    std::minstd_rand random;
    for (const auto& save : savers) {
        for (int round = 0; round < 40; ++round) {
            const pid_t saver = fork();
            // fork returns 0 in the child, which saves in this endless loop until it is killed; in
            // the parent the condition fails at once. Starting at turn 1 makes the first save
            // write version b over the a that was there at the start.
            for (int turn = 1; saver == 0; ++turn) save(versions[turn % 2]);
            // A wait of 0 to 20 ms lets the kill fall at different points of a save.
            usleep(random() % 20'000);
            kill(saver, SIGKILL);
            // Waiting until the child is gone makes sure that nothing still writes while the files
            // are read, and leaves no zombie process behind.
            waitpid(saver, nullptr, 0);
            for (const QString& path : paths) {
                const QByteArray left = ReadWholeFile(path);
                // Each file is judged alone: a kill during a commit may leave one file of the
                // batch new and the other old.
                ASSERT_TRUE(left == versions[0] || left == versions[1]) << left.size() << " bytes";
            }
        }
    }
}

TEST(SaveBatch, PutsItsFilesInPlaceOnlyAtTheCommitAndDropsWhatFailed) {
    const QString kept = WriteHomeFile("pack/kept", "old");
    const QString added = HomePath("pack/maps/added");
    const QString failed = HomePath("pack/failed");
    {
        // This batch goes out of scope without a commit, so its text must not reach the file.
        TSaveBatch abandoned;
        abandoned.Save(kept, [](QIODevice& out) { out.write("never"); });
    }
    TSaveBatch batch;
    batch.Save(kept, [](QIODevice& out) { out.write("new"); });
    batch.Save(added, [](QIODevice& out) { out.write("added"); });
    // An error from the writer passes through Save, and the batch must stay usable for the files
    // it already holds.
    EXPECT_THROW(batch.Save(failed, [](QIODevice&) { throw EFileError("the writer gave up"); }), EFileError);
    {
        const TFullDisk full(10);
        // 20 bytes go past the limit of 10, which the system reports as EFBIG; its text must be in
        // the message.
        EXPECT_THAT([&] { batch.Save(failed, [](QIODevice& out) { out.write(QByteArray(20, 'x')); }); },
                    testing::ThrowsMessage<EFileError>(testing::HasSubstr(qt_error_string(EFBIG).toStdString())));
    }
    EXPECT_EQ(ReadWholeFile(kept), "old");
    EXPECT_FALSE(QFile::exists(added));
    batch.Commit();
    EXPECT_EQ(ReadWholeFile(kept), "new");
    EXPECT_EQ(ReadWholeFile(added), "added");
    // The list is exact, so it also proves that neither failed save left a file.
    EXPECT_THAT(FindFiles(HomePath("pack"), "*", Search::Recursive), testing::UnorderedElementsAre(kept, added))
        << "no temporary file is left";
}

// A batch replaces a file as a single save does: its permissions stay, and a link goes on naming the new contents.
TEST(SaveBatch, AFileReplacedKeepsItsPermissionsAndALinkItsTarget) {
    const QString shared = WriteHomeFile("set/marks.shp", "old");
    // Write permission for the group is a bit that a newly created file commonly lacks, so it
    // would be lost if the replacement did not take over the old permissions.
    QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    const QString target = WriteHomeFile("elsewhere/marks.dbf", "old table");
    const QString link = HomePath("set/marks.dbf");
    ASSERT_TRUE(QFile::link(target, link));
    TSaveBatch batch;
    batch.Save(shared, [](QIODevice& out) { out.write("new"); });
    batch.Save(link, [](QIODevice& out) { out.write("new table"); });
    batch.Commit();
    EXPECT_EQ(ReadWholeFile(shared), "new");
    // Masking with both bits checks that the group keeps its right to write and that others have
    // not gained one.
    EXPECT_EQ(QFile::permissions(shared) & (QFile::WriteGroup | QFile::WriteOther), QFile::WriteGroup);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadWholeFile(target), "new table");
}

TEST(SaveFile, AFailureIsReportedAndKeepsTheOldFile) {
    const QString path = WriteHomeFile("data/library", "old");
    // The user is told the system's reason, whether the write stopped short or wrote nothing.
    const QString tooLarge = qt_error_string(EFBIG);
    // The writers pass the limit of 10 in different ways: in one small or one large write, in two
    // writes of 8 that fit singly but make 16, and with a seek back after the excess. In that last
    // case the good write of the head must not hide the earlier failure.
    const std::pair<std::function<void(QIODevice&)>, QString> writers[] = {
        {[](QIODevice& out) { out.write(QByteArray(20, 'x')); }, tooLarge},
        {[](QIODevice& out) { out.write(QByteArray(100'000, 'x')); }, tooLarge},
        {[](QIODevice& out) {
             out.write(QByteArray(8, 'x'));
             out.write(QByteArray(8, 'y'));
         },
         tooLarge},
        {[](QIODevice& out) {
             out.write(QByteArray(20, 'x'));
             out.seek(0);
             out.write("head");
         },
         tooLarge},
        {[](QIODevice&) { throw EFileError("the writer gave up"); }, "the writer gave up"},
    };
    for (const auto& [write, reason] : writers) {
        // The limit is set anew for each writer and lifted before the next, so it does not touch
        // the checks after the loop.
        const TFullDisk full(10);
        try {
            SaveFile(path, write);
            ADD_FAILURE() << "a save over the limit succeeded";
        } catch (const EFileError& error) {
            EXPECT_TRUE(error.Message().contains(reason)) << error.Message().toStdString();
        }
    }
    // The source is written before the limit applies, since its 20 bytes would not fit under it.
    const QString source = WriteHomeFile("big", QByteArray(20, 'z'));
    {
        const TFullDisk full(10);
        try {
            CopyFileSafely(source, HomePath("data/copy"));
            ADD_FAILURE() << "a copy over the limit succeeded";
        } catch (const EFileError& error) {
            EXPECT_TRUE(error.Message().contains(tooLarge)) << error.Message().toStdString();
        }
    }
    EXPECT_EQ(ReadWholeFile(path), "old");
    // Only the old library may be in the folder: no started copy and no temporary file.
    EXPECT_EQ(FindFiles(HomePath("data"), "*"), QStringList{path});
}

TEST(SaveFile, ManySmallWritesASeekBackAndALargeWriteLandInTheirOrder) {
    QByteArray expected;
    const QString path = HomePath("data/pieces");
    SaveFile(path, [&](QIODevice& out) {
        // Numbers 0 to 199,999 with their commas make 1,288,890 bytes in tiny writes, and the same
        // pieces are gathered in memory for comparison.
        for (int i = 0; i < 200'000; ++i) {
            const QByteArray piece = QByteArray::number(i) + ',';
            out.write(piece);
            expected += piece;
        }
        EXPECT_EQ(out.size(), expected.size()) << "what is held counts";
        const QByteArray large(300'000, 'L');
        out.write(large);
        expected += large;
        out.seek(0);
        out.write("HEAD");
        // HEAD takes the place of the first four bytes, "0,1,", so the length stays the same.
        expected.replace(0, 4, "HEAD");
        // Without this seek the tail would land at offset 4, right after HEAD.
        out.seek(expected.size());
        out.write("tail");
        expected += "tail";
    });
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST(SaveFile, ACopyStoppedPartWayLeavesTheOldFile) {
    constexpr qint64 Piece = 1 << 20;
    const QString source = WriteHomeFile("chart.kap", QByteArray(2 * Piece + 5, 'n'));
    const QString target = WriteHomeFile("copy/chart.kap", "old");
    std::vector<qint64> heard;
    // The callback returns whether to go on. The first report is 1,048,576, which is not below
    // Piece, so the copy stops after one piece.
    EXPECT_THROW(CopyFileSafely(source, target, [&](qint64 copied) { return heard.emplace_back(copied) < Piece; }),
                 ECancelled);
    EXPECT_EQ(heard, std::vector<qint64>({Piece}));
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(FindFiles(HomePath("copy"), "*"), QStringList{target}) << "no piece of the copy is left";

    heard.clear();
    CopyFileSafely(source, target, [&](qint64 copied) { return heard.emplace_back(copied) > 0; });
    // The reports are running totals, one for each full piece and one for the last 5 bytes.
    EXPECT_EQ(heard, std::vector<qint64>({Piece, 2 * Piece, 2 * Piece + 5}));
    EXPECT_EQ(ReadWholeFile(target).size(), 2 * Piece + 5);
}

TEST(InputFile, ChecksARangeBeforeItAllocates) {
    const TInputFile file(WriteHomeFile("ten", "0123456789"));
    EXPECT_EQ(file.ReadAt(7, 3), "789");
    // ReadUpTo cuts the request to the two bytes that are left, while ReadAt refuses a range that
    // is not wholly in the file.
    EXPECT_EQ(file.ReadUpTo(8, INT64_MAX), "89");
    EXPECT_THROW(file.ReadAt(8, 3), EBadData);
    // 1 + INT64_MAX does not fit a signed 64-bit number, so this is where a check that adds offset
    // and length would overflow.
    EXPECT_THROW(file.ReadAt(1, INT64_MAX), EBadData);
    EXPECT_THROW(file.ReadAt(-1, 1), EBadData);
    // /dev/zero has no end, so reading until the data stops would use up the memory.
    EXPECT_THROW(ReadWholeFile("/dev/zero"), EFileError);
}

TEST(Compression, RefusesCutAndOversizedStreams) {
    const QByteArray plain = QByteArray("chart ").repeated(50'000);
    const std::pair<QByteArray, std::function<QByteArray(QByteArrayView, qsizetype)>> codecs[] = {
        {Deflate(plain), [](auto packed, auto limit) { return Inflate(packed, limit); }},
        {RunTool("gzip", {}, plain), [](auto packed, auto limit) { return Inflate(packed, limit, DeflateWrap::Gzip); }},
        {Bzip2Pack(plain), Bzip2Unpack},
    };
    for (const auto& [packed, unpack] : codecs) {
        // The limit equals the plain size of 300,000 bytes, which is still allowed, and bytes
        // after the end of the stream are ignored. One byte less in the limit, or five bytes cut
        // from the stream, is an error and not a shorter result.
        EXPECT_EQ(unpack(packed + "trailing", plain.size()), plain);
        EXPECT_THROW(unpack(packed, plain.size() - 1), EBadData);
        EXPECT_THROW(unpack(packed.chopped(5), plain.size()), EBadData);
    }
}

TEST(Archive, ExtractsNothingOutsideItsFolder) {
    TZipWriter writer;
    writer.Add("../escape", "x");
    writer.AddFile("files/φωτο.jpg", WriteHomeFile("photo", "pixels"));
    writer.Save(HomePath("pack.zip"));

    const TZipReader archive = TZipReader::Open(HomePath("pack.zip"));
    // The member that would leave the folder is skipped and its name returned, while the others
    // are still unpacked.
    EXPECT_EQ(archive.ExtractAll(HomePath("out")), QStringList{"../escape"});
    EXPECT_FALSE(QFile::exists(HomePath("escape")));
    EXPECT_EQ(ReadWholeFile(HomePath("out/files/φωτο.jpg")), "pixels");
    // Find takes backslashes and another case for the same name. The limit of 3 is below the 6
    // bytes of "pixels", so reading fails.
    EXPECT_THROW(archive.Read(archive.Find("FILES\\φωτο.JPG").value(), 3), EBadData);
    // The end record of a ZIP without a comment is 22 bytes, so cutting 30 removes it and part of
    // the directory before it.
    EXPECT_THROW(TZipReader::FromBytes(writer.ToBytes().chopped(30)), EBadData);
    EXPECT_TRUE(TZipReader::FromBytes(TZipWriter().ToBytes()).Entries().empty());
}

TEST(Archive, RefusesByNameAMemberThatClaimsMoreThanItsKindCanBe) {
    const TZipReader archive = TZipReader::FromBytes(ArchiveClaiming({{"doc.kml", 1u << 30}, {"small.kml", 1000}}));
    // doc.kml claims 1 << 30 bytes, four times Largest, so it is refused by its claim; small.kml
    // claims 1000, well under Plain, and passes the check.
    const TMemberLimit text{.Plain = 1 << 20, .Ratio = 50, .Largest = 256 << 20};
    EXPECT_THAT([&] { archive.Read(archive.Entries().at(0), text); },
                testing::ThrowsMessage<EBadData>(
                    "\"doc.kml\" in \"The data\" unpacks to 1024.0 MB from 0.0 KB; it is damaged or too large, and "
                    "was not unpacked."));
    EXPECT_THAT([&] { archive.Read(archive.Entries().at(0)); },
                testing::ThrowsMessage<EBadData>(testing::HasSubstr("damaged")));
    EXPECT_NO_THROW(archive.Check(archive.Entries().at(1), text));
}

TEST(Archive, AsksBeforeUnpackingFarMoreThanItsSizeAndNeverFillsTheDisk) {
    // The claims are 3072 MB and 1 MB, which gives the 3073.0 MB in the messages, while the
    // archive itself has only a few hundred bytes.
    const QString large = WriteHomeFile("large.zip", ArchiveClaiming({{"a.bil", 3u << 30}, {"b.bil", 1u << 20}}));
    const TZipReader archive = TZipReader::Open(large);
    const QString folder = HomePath("out");
    QStringList questions;
    const auto answer = [&](bool yes) {
        return [&questions, yes](const QString& question) {
            questions << question;
            return yes;
        };
    };
    // With nobody to ask, the large claim is refused outright; with a question, a no counts as
    // cancelling.
    EXPECT_THAT([&] { archive.ExtractAll(folder); },
                testing::ThrowsMessage<EBadData>(testing::StartsWith(
                    '"' + large.toStdString() + "\" unpacks to 3073.0 MB from 0.2 KB, far more than an archive")));
    EXPECT_THROW(archive.ExtractAll(folder, answer(false)), ECancelled);
    // This must stop the test on failure, because questions[0] is read next.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              '"' + large + "\" unpacks to 3073.0 MB from 0.2 KB. Write all of it into \"" + folder + "\"?");
    EXPECT_FALSE(QFile::exists(folder + "/a.bil"));
    // Said yes to, it still unpacks only what is there.
    EXPECT_THROW(archive.ExtractAll(folder, answer(true)), EBadData);
    EXPECT_EQ(questions.size(), 2);

    const qint64 free = QStorageInfo(HomePath()).bytesAvailable();
    std::vector<std::pair<QString, quint32>> members;
    // Members of 4,026,531,840 bytes are added until their sum is more than the free space. With
    // 10,000,000,000 bytes free, the loop runs at 0, 4,026,531,840 and 8,053,063,680, and three
    // members claim 12,079,595,520.
    for (qint64 claimed = 0; claimed <= free; claimed += 0xF000'0000)
        members.emplace_back(QString::number(claimed), 0xF000'0000);
    const TZipReader full = TZipReader::Open(WriteHomeFile("full.zip", ArchiveClaiming(members)));
    EXPECT_THAT([&] { full.ExtractAll(folder, answer(true)); },
                testing::ThrowsMessage<EBadData>(testing::HasSubstr("MB are free in \"" + folder.toStdString())));
    EXPECT_THROW(full.Extract(full.Entries().at(0), HomePath("one")), EBadData);
    // The count is still 2, so the free space was checked before any question was put.
    EXPECT_EQ(questions.size(), 2) << "a disk that cannot hold it is not asked about";
}
