/*
 * Gives tests the path of an elevation sample and the heights expected of it, which are kept for
 * the samples together in one JSON file.
 */
#include "support/elevation/elevation_samples.h"

#include "platform/archive.h"
#include "platform/files.h"
#include "support/test_support.h"

QString ElevationSample(const QString& name) {
    const QString path = SamplePath("elevation/" + name);
    if (!name.endsWith(".zip", Qt::CaseInsensitive)) return path;
    const TZipReader zip = TZipReader::Open(path);
    // Only the first entry is unpacked, so a zipped sample must have its data file there.
    const TZipEntry& entry = zip.Entries().front();
    return WriteHomeFile("unpacked/" + entry.Name, zip.Read(entry, 64 << 20));
}

std::vector<TExpectedPost> ExpectedPosts(const QString& sample) {
    std::vector<TExpectedPost> posts;
    // A sample without an entry gives an empty list, not an error.
    const QJsonObject expected = ReadSampleJson("elevation/expected.json").object()[sample].toObject();
    for (const QJsonValue& value : expected["posts"].toArray()) {
        const QJsonObject post = value.toObject();
        const QJsonArray position = post["wgs84"].toArray();
        posts.push_back({{position[0].toDouble(), position[1].toDouble()}, post["height"].toDouble()});
    }
    return posts;
}
