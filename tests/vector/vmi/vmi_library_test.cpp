#include "vector/vmi/vmi_library.h"

#include <QCoreApplication>
#include <QLibrary>

#include "core/translate.h"
#include "platform/component_library.h"
#include "support/test_support.h"
#include "support/vector/gmf_fixtures.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;
using testing::ThrowsMessage;

template <class Result>
Result AskDouble(const QString& component, const char* entry) {
    QLibrary library(QCoreApplication::applicationDirPath() + "/doubles/lib" + component + ".so");
    auto* function = reinterpret_cast<Result (*)()>(library.resolve(entry));
    return function ? function() : Result{};
}

TEST(VmiLibrary, AcceptsVersionsFromOneNineNineFifteen) {
    const struct {
        std::uint64_t Version;
        bool Accepted;
    } cases[] = {
        {0x000100090009000Eull, false}, {0x000100090009000Full, true}, {0x0001000A00000000ull, true},
        {0x0001000800630063ull, false}, {0x0002000000000000ull, true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAcceptedVmiVersion(c.Version), c.Accepted) << std::hex << c.Version;
}

TEST(VmiLibrary, ErrorTexts) {
    EXPECT_EQ(VmiErrorText(203), "203 - Could Not Open File");
    EXPECT_EQ(VmiErrorText(204), "204 - File Is Already In Use");
    EXPECT_EQ(VmiErrorText(108), "108 - Unknown Error");
    EXPECT_EQ(VmiErrorText(0), "0 - No Error");
}

TEST(VmiLibrary, MissingLibraryIsNamedAndTriedAgain) {
    TVmiLibrary library("vmi_that_is_not_there");
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THAT([&] { library.BeginSession(); },
                    ThrowsMessage<EVmi>((QCoreApplication::applicationDirPath() +
                                         "/plugins/libvmi_that_is_not_there.so:\n\nVMI support library not found.")
                                            .toStdString()));
        EXPECT_FALSE(library.IsLoaded());
    }
}

TEST(VmiLibrary, SaysWhyItRefusesALibraryInTheUsersLanguage) {
    UseVmiDoubles();
    SetLanguage(LanguageOfCode("DE"));
    // A file that is there but is no library for this system.
    AddComponentFolder(HomePath());
    WriteHomeFile("libvmi_damaged.so", "not a library");
    EXPECT_THAT([] { TVmiLibrary("vmi_damaged").BeginSession(); },
                ThrowsMessage<EVmi>(AllOf(StartsWith("VMI/GMF-Unterstützungsbibliothek nicht gefunden.\n\n"),
                                          HasSubstr(HomePath("libvmi_damaged.so").toStdString()))));
    EXPECT_THAT([] { TVmiLibrary("vmi_early").BeginSession(); },
                ThrowsMessage<EVmi>("Ungültige Version der VMI-Unterstützungsbibliothek."));
    SetLanguage(Language::English);
}

TEST(VmiLibrary, RefusedLibrariesAreUnloadedWithoutInit) {
    UseVmiDoubles();
    const struct {
        const char* Component;
        const char* Message;
    } cases[] = {
        {"vmi_early", "Invalid VMI Support Library Version."},
        {"vmi_without_roads", "Error opening VMI/GMF support library."},
    };
    for (const auto& c : cases) {
        TVmiLibrary library(c.Component);
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_THAT([&] { library.BeginSession(); }, ThrowsMessage<EVmi>(c.Message)) << c.Component;
            EXPECT_FALSE(library.IsLoaded());
        }
        EXPECT_EQ(AskDouble<int>(c.Component, "vmiDoubleInitCount"), 0) << c.Component;
    }
}

TEST(VmiLibrary, InitOnceAndAbsentOptionalEntriesRaiseTheirOwnText) {
    UseVmiDoubles();
    TVmiLibrary library("vmi_sessionless");
    const int before = AskDouble<int>("vmi_sessionless", "vmiDoubleInitCount");
    library.BeginSession();
    for (int attempt = 0; attempt < 3; ++attempt) {
        VmiPixelRect rect{};
        EXPECT_THAT([&] { library.RmiGetImageRect(1, rect); },
                    ThrowsMessage<EVmi>("RmiGetImageRect : Error opening VMI DLL"));
    }
    EXPECT_EQ(AskDouble<int>("vmi_sessionless", "vmiDoubleInitCount"), before + 1);
}

TEST(VmiLibrary, SharesIniFilesAndOpensOthersEachTime) {
    UseVmiDoubles();
    const QString ini = WriteGmfMap("chart.ini");
    const QString gmf = WriteGmfMap("streets.gmf");
    TVmiLibrary sessionless("vmi_sessionless");
    for (const char* component : {"vmi", "vmi_sessionless"}) {
        // The program's own binding of "vmi" must not be unloaded under it by a second one.
        TVmiLibrary& library = QString(component) == "vmi" ? VmiLibrary() : sessionless;
        const int session = library.BeginSession();
        const int opensBefore = AskDouble<int>(component, "vmiDoubleEngineOpens");
        VmiWorldRect extent{};
        const int first = library.OpenFile(session, ini, {}, &extent);
        ASSERT_NE(first, 0) << component;
        EXPECT_EQ(extent.North, 51);
        EXPECT_EQ(library.OpenFile(session, ini, {}, &extent), first);
        EXPECT_FALSE(library.CloseFile(session, first));
        EXPECT_TRUE(library.CloseFile(session, first));
        EXPECT_FALSE(library.CloseFile(session, first));
        const int a = library.OpenFile(session, gmf, {}, &extent);
        const int b = library.OpenFile(session, gmf, {}, &extent);
        EXPECT_NE(a, b);
        EXPECT_EQ(AskDouble<int>(component, "vmiDoubleEngineOpens") - opensBefore, 3) << component;
        library.CloseFile(session, a);
        library.CloseFile(session, b);
        library.EndSession(session);
    }
}

TEST(VmiLibrary, EmptySearchTextsGoAsNull) {
    UseVmiDoubles();
    TVmiLibrary& library = VmiLibrary();
    const int search = library.SeOpenFile(WriteHomeFile("roads.seb", "road\tA\tB\tC\t12345\tMarkt\t1\t2\n"));
    ASSERT_NE(search, 0);
    EXPECT_EQ(library.SeFindRoad(search, "Markt", "", "C", "", ""), "A\nB\nC\n12345\nMarkt\n1\n2\n");
    EXPECT_EQ(AskDouble<int>("vmi", "vmiDoubleNullTexts"), 3);
    EXPECT_EQ(library.SeFindRoad(search, "Markt", "1*", "C", "", ""), "A\nB\nC\n12345\nMarkt\n1\n2\n");
    EXPECT_EQ(AskDouble<int>("vmi", "vmiDoubleNullTexts"), 2);
    library.SeCloseFile(search);
}

}  // namespace
