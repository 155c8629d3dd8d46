#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// One fuzz target a reader of outside bytes. A target hands the bytes to the reader the way the program does, goes on
// as a user would (its header, a tile, its record) and checks what comes out. A clean refusal is an ECorvane; any
// other exception, a crash, a leak or a broken `FuzzExpect` is a finding.
//
//     CVN_FUZZ_TARGET(bsb) {
//         TBSBMap map;
//         FuzzRefusable([&] { map.Open(FuzzFile(data, "chart.kap")); ExerciseMap(map); });
//     }
//
// Each target is its own libFuzzer program in the fuzz build, and all of them are linked into fuzz_tests, which
// replays the cases of tests/fuzz/cases/<name>/ in the other builds.

using TFuzzRun = void (*)(const QByteArray& data);
using TFuzzSeeds = QByteArrayList (*)();

struct TFuzzTarget {
    const char* Name;
    TFuzzRun Run;
    /// Inputs made by the tests' own fixtures, for a format that the samples lack or cover thinly. May be null.
    TFuzzSeeds Seeds = nullptr;
};

const std::vector<TFuzzTarget>& FuzzTargets();

struct TFuzzRegistration {
    TFuzzRegistration(const char* name, TFuzzRun run);
    TFuzzRegistration(const char* name, TFuzzSeeds seeds);
};

#define CVN_FUZZ_TARGET(name)                                                      \
    static void FuzzOne_##name(const QByteArray& data);                            \
    static const TFuzzRegistration fuzzRegistration_##name(#name, FuzzOne_##name); \
    static void FuzzOne_##name([[maybe_unused]] const QByteArray& data)

/// Gives the fixture seeds of the target of that name, in its file: `CVN_FUZZ_SEEDS(cx4) { return {...}; }`.
#define CVN_FUZZ_SEEDS(name)                                                  \
    static QByteArrayList FuzzSeeds_##name();                                 \
    static const TFuzzRegistration fuzzSeeds_##name(#name, FuzzSeeds_##name); \
    static QByteArrayList FuzzSeeds_##name()

/// Writes the bytes to `name` in a private folder and gives its path. The folder is emptied first, so that each
/// input sees only its own files.
QString FuzzFile(const QByteArray& data, const QString& name);
/// Writes one more file beside the last `FuzzFile`, for formats whose maps come with companions.
QString FuzzCompanion(const QByteArray& data, const QString& name);
/// Splits the input into `count` parts at the lines "--8<--", so that a target can feed several files. Missing parts
/// are empty.
QByteArrayList FuzzParts(const QByteArray& data, int count);

/// Answers every modal window at once, as a user who takes the offered choice would. For the whole run.
void AnswerEveryDialog();

/// Runs `work`; the reader may refuse the input with an ECorvane.
void FuzzRefusable(const std::function<void()>& work);
/// Ends the run with a report when a result is unsound.
void FuzzExpect(bool sound, const char* what);
