#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fuzz/fuzz_target.h"

namespace {

class FuzzCases : public testing::TestWithParam<TFuzzTarget> {
protected:
    void SetUp() override { AnswerEveryDialog(); }
};

// Each case is an input that once crashed, hung or leaked in the reader; the fixture seeds are replayed with them.
// The target itself checks the result.
TEST_P(FuzzCases, AreRefusedOrReadSoundly) {
    const QDir folder(QStringLiteral(CVN_FUZZ_CASES "/") + GetParam().Name);
    const QFileInfoList cases = folder.entryInfoList(QDir::Files, QDir::Name);
    const QByteArrayList seeds = GetParam().Seeds ? GetParam().Seeds() : QByteArrayList{};
    if (cases.isEmpty() && seeds.isEmpty()) GTEST_SKIP() << "No cases for " << GetParam().Name;
    for (qsizetype i = 0; i < seeds.size(); ++i) {
        std::fprintf(stderr, "Replaying fixture seed %lld\n", static_cast<long long>(i));
        GetParam().Run(seeds[i]);
    }
    for (const QFileInfo& input : cases) {
        std::fprintf(stderr, "Replaying %s\n", qPrintable(input.filePath()));
        QFile file(input.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(input.filePath());
        GetParam().Run(file.readAll());
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzCases, testing::ValuesIn(FuzzTargets()),
                         [](const testing::TestParamInfo<TFuzzTarget>& target) { return target.param.Name; });

}  // namespace
