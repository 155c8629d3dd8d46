#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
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

/// The resident memory that one input adds at its peak, counted from when it is made. No hostile file may cost more
/// than 300 MB; under a sanitizer its own bookkeeping would count, so there it is not measured.
class TPeakGrowth {
public:
    TPeakGrowth() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // Writing 5 starts the peak again from what is resident now.
        QFile peak("/proc/self/clear_refs");
        measured_ = peak.open(QIODevice::WriteOnly) && peak.write("5") == 1;
        peak.close();
        start_ = StatusKilobytes("VmHWM:");
#endif
    }

    /// In megabytes; 0 where it cannot be measured.
    qint64 Megabytes() const {
        return measured_ ? (StatusKilobytes("VmHWM:") - start_) >> 10 : 0;
    }

private:
    static qint64 StatusKilobytes(const QByteArray& label) {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(label)) return line.mid(label.size()).trimmed().split(' ').value(0).toLongLong();
        }
        return 0;
    }

    bool measured_ = false;
    qint64 start_ = 0;
};

constexpr qint64 LargestPeakGrowthInMegabytes = 300;

/// Runs one input, and fails when it costs more memory than a small file may.
void Replay(const TFuzzTarget& target, const QByteArray& input, const QString& name) {
    const TPeakGrowth peak;
    QElapsedTimer clock;
    clock.start();
    target.Run(input);
    std::fprintf(stderr, "  %lld MB more at the peak, %.2f s\n", static_cast<long long>(peak.Megabytes()),
                 clock.elapsed() / 1000.0);
    EXPECT_LE(peak.Megabytes(), LargestPeakGrowthInMegabytes) << qPrintable(name);
}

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
        Replay(GetParam(), seeds[i], "fixture seed " + QString::number(i));
    }
    for (const QFileInfo& input : cases) {
        std::fprintf(stderr, "Replaying %s\n", qPrintable(input.filePath()));
        QFile file(input.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(input.filePath());
        Replay(GetParam(), file.readAll(), input.fileName());
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzCases, testing::ValuesIn(FuzzTargets()),
                         [](const testing::TestParamInfo<TFuzzTarget>& target) { return target.param.Name; });

}  // namespace
