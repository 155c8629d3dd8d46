/*
 * Feeds arbitrary bytes to the ZIP reader and the stream unpackers, and checks that output stays
 * within its limit and extraction within its folder. Malformed input may be refused, and separate
 * refusable blocks let the remaining steps run after one refusal.
 */
#include <QDir>
#include <QFileInfo>

#include "fuzz/fuzz_target.h"
#include "platform/archive.h"
#include "platform/compression.h"

namespace {

// One mebibyte, 1,048,576 bytes, caps what a small but highly packed input can grow to.
constexpr qsizetype Limit = 1 << 20;

}  // namespace

// ZIP archives as data packs and KMZ files come, every entry read and extracted into a folder of its own, and the
// packed streams (zlib, raw deflate, gzip, bzip2) that files carry inside.
CVN_FUZZ_TARGET(archive) {
    FuzzRefusable([&] {
        const TZipReader zip = TZipReader::FromBytes(data);
        for (const TZipEntry& entry : zip.Entries()) {
            FuzzRefusable([&] { FuzzExpect(zip.Read(entry, Limit).size() <= Limit, "an entry keeps to its limit"); });
            // Only a match is required, since two entries may share a name.
            FuzzExpect(zip.Find(entry.Name).has_value(), "each entry is found by its name");
        }
        // The empty archive.zip is made to obtain a folder, so it also appears in the listing
        // below.
        const QString folder = QFileInfo(FuzzFile({}, "archive.zip")).absolutePath() + "/out";
        QDir().mkpath(folder);
        FuzzRefusable([&] {
            zip.ExtractAll(folder);
            // An entry such as "../outside.txt" written as named would appear here as a third
            // item.
            const QStringList beside = QDir(folder + "/..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            FuzzExpect(beside == QStringList{"archive.zip", "out"}, "nothing is extracted outside its folder");
        });
    });
    for (const DeflateWrap wrap : {DeflateWrap::Zlib, DeflateWrap::Raw, DeflateWrap::Gzip}) {
        FuzzRefusable([&] { FuzzExpect(Inflate(data, Limit, wrap).size() <= Limit, "inflating keeps to its limit"); });
    }
    FuzzRefusable([&] {
        qsizetype used = 0;
        InflatePrefix(data, Limit, &used);
        FuzzExpect(used >= 0 && used <= data.size(), "a stream ends inside its bytes");
    });
    FuzzRefusable([&] { FuzzExpect(Bzip2Unpack(data, Limit).size() <= Limit, "unpacking keeps to its limit"); });
}

CVN_FUZZ_SEEDS(archive) {
    const QByteArray text = "A line of text that packs well. A line of text that packs well.\n";
    TZipWriter zip;
    zip.Add("doc.kml", text);
    zip.Add("files/photo.jpg", QByteArray(300, 'x'));
    // This name points out of the target folder, so the seeds reach the extraction check from the
    // start.
    zip.Add("../outside.txt", text);
    return {zip.ToBytes(), Deflate(text), Deflate(text, 6, DeflateWrap::Raw), Deflate(text, 6, DeflateWrap::Gzip),
            Bzip2Pack(text)};
}
