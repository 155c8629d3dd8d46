#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "fuzz/fuzz_target.h"

// An input that makes a reader reserve gigabytes is a fault even where the machine would grant them: the replay fails
// on it as the fuzzer does.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=1024:allocator_may_return_null=0";
}
#endif

namespace {

/// Without the sanitizer, a limit of the address space to a little above what the program maps already.
class TAllocationCap {
public:
    TAllocationCap() {
#if !defined(__SANITIZE_ADDRESS__)
        constexpr rlim_t Headroom = rlim_t{2} << 30;
        getrlimit(RLIMIT_AS, &before_);
        rlimit capped = before_;
        capped.rlim_cur = std::min(before_.rlim_max, MappedBytes() + Headroom);
        setrlimit(RLIMIT_AS, &capped);
#endif
    }
    ~TAllocationCap() {
#if !defined(__SANITIZE_ADDRESS__)
        setrlimit(RLIMIT_AS, &before_);
#endif
    }
    TAllocationCap(const TAllocationCap&) = delete;
    TAllocationCap& operator=(const TAllocationCap&) = delete;

private:
    static rlim_t MappedBytes() {
        QFile status("/proc/self/statm");
        if (!status.open(QIODevice::ReadOnly)) return 0;
        return status.readAll().split(' ').value(0).toULongLong() * sysconf(_SC_PAGESIZE);
    }

    rlimit before_{};
};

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
    const TAllocationCap cap;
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
