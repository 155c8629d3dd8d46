// The libFuzzer side of a fuzz program: the frame that the program's readers expect, then one target.

#include <QApplication>

#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "platform/files.h"
#include "support/environment.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps a reference to the count of arguments. The application lives as long as the process: torn down by an
    // exit handler it would find the font and picture caches that Qt made after it already gone.
    static int count = *argc;
    static QApplication* const application = new QApplication(count, *argv);
    (void)application;
    UseEmptyHome();
    AnswerEveryDialog();
    if (FuzzTargets().size() != 1) qFatal("A fuzz program holds exactly one target");
    const TFuzzTarget& target = FuzzTargets().front();
    if (const QString folder = qEnvironmentVariable("CVN_FUZZ_SEEDS"); !folder.isEmpty()) {
        const QByteArrayList seeds = target.Seeds ? target.Seeds() : QByteArrayList{};
        for (qsizetype i = 0; i < seeds.size(); ++i) SaveFile(folder + "/fixture-" + QString::number(i), seeds[i]);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzTargets().front().Run(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
