#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/files.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

namespace {

/// The benchmark of that name in a report of the library's JSON format.
QJsonObject BenchmarkNamed(const QJsonDocument& report, const QString& name) {
    for (const QJsonValue benchmark : report["benchmarks"].toArray()) {
        if (benchmark["name"].toString() == name) return benchmark.toObject();
    }
    return {};
}

// Each benchmark runs in a process of its own, and the report of them all is still one document of the library's.
TEST(BenchReport, TheFormatAndTheOutputFileAreTheLibrarys) {
    const QString out = HomePath("report.json");
    const QByteArray printed =
        RunTool(GetExecutableFolder() + "bench_core",
                {"--benchmark_filter=^Colour/NightFrame", "--benchmark_min_time=0.01", "--benchmark_format=json",
                 "--benchmark_out=" + out, "--benchmark_out_format=json"});
    for (const QByteArray& bytes : {printed, ReadWholeFile(out)}) {
        QJsonParseError error;
        const QJsonDocument report = QJsonDocument::fromJson(bytes, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << bytes.left(300).toStdString();
        EXPECT_TRUE(report["context"].isObject());
        const QJsonObject night = BenchmarkNamed(report, "Colour/NightFrame/real_time");
        EXPECT_EQ(night["time_unit"], "ms");
        EXPECT_GT(night["real_time"].toDouble(), 0);
        EXPECT_GT(night["B"].toDouble(), 0);
        EXPECT_GT(night["peak_mb"].toDouble(), 10);
        // Each reference is its own unit, and the fastest of the run is 1.
        EXPECT_DOUBLE_EQ(BenchmarkNamed(report, "Blit")["B"].toDouble(), 1);
        EXPECT_DOUBLE_EQ(BenchmarkNamed(report, "Kernel")["K"].toDouble(), 1);
        EXPECT_FALSE(night.contains("K"));
    }
}

}  // namespace
