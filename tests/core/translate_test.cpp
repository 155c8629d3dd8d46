/*
 * Checks the lookup of program texts by key and language, with an edition's table laid over the
 * main one. The tests write a small tab-separated table to a file, load it, choose a language and
 * look keys up. Language and table outlast a single lookup, so the tests that change them end in
 * English with a missing file as the table.
 */
#include "core/translate.h"

#include "platform/errors.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

TEST(Translate, AnEditionOverridesTheMainTableAndEnglishFillsGaps) {
    SetEditionTranslationTable(
        WriteHomeFile("edition.tsv", "g00001\tFault\tFaute\tFehler\r\rA\tx\\\\ny\\t\\\t\t\nA\tlate\nEmpty\t"));
    SetLanguage(LanguageOfCode("de"));
    EXPECT_EQ(GetLanguageCode(), "DE");
    EXPECT_EQ(Translate("G00001"), "Fehler");
    // The German cell is empty, so the English one serves: two backslashes and an n become a line
    // break, other backslashes vanish. The later row with the same key is ignored.
    EXPECT_EQ(Translate("a"), "x\nyt");
    // An empty text in the table counts as found, so the fallback is not used; only an unknown key
    // takes it, or the key itself without one.
    EXPECT_EQ(Translate("Empty", "unused"), "");
    EXPECT_EQ(Translate("Unknown", "Fallback") + Translate("Unknown"), "FallbackUnknown");

    SetLanguage(Language::English);
    // A file that cannot be found clears the edition's texts, and the main table's "Error" shows
    // again.
    SetEditionTranslationTable(HomePath("missing.tsv"));
    EXPECT_EQ(Translate("g00001"), "Error");
}

TEST(Translate, EachLanguageTakesItsOwnColumn) {
    const QStringList codes = {"EN", "FR", "DE", "SV", "ES", "HU", "NO", "IT", "PT", "HR", "FI", "EL"};
    SetEditionTranslationTable(
        WriteHomeFile("edition.tsv", ("Waypoint\t" + codes.join(u'\t').toLower() + "\n").toUtf8()));
    // Each cell holds its own column's code, so a shifted column shows at once which language was
    // read instead.
    for (const QString& code : codes) {
        SetLanguage(LanguageOfCode(code));
        EXPECT_EQ(Translate("WAYPOINT", "unused"), code.toLower()) << code.toStdString();
    }
    SetLanguage(Language::English);
    SetEditionTranslationTable(HomePath("missing.tsv"));
}

TEST(Translate, AFailedTemporaryFileIsReportedInTheProgramsWords) {
    try {
        CreateTempFileName(HomePath("no such folder"));
        ADD_FAILURE() << "a file was made in a folder that is not there";
    } catch (const EFileError& error) {
        EXPECT_TRUE(error.Message().startsWith(Translate("G00730", "?") + ": ")) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains("no such folder"));
    }
}

TEST(Translate, AnEditionTableIsReadInItsOwnEncoding) {
    // German is the fourth cell, and an empty one gives English.
    const QString row = QString::fromUtf8("Lake\tLake\tLac \u00e0\tSee \u00e4\u03a3\r\nSea\tSea\tMer\t\n");
    const QString german = QString::fromUtf8("See \u00e4\u03a3");
    // The length counts 16-bit units, hence twice as many bytes. They are copied in memory order,
    // which fits the little-endian mark in front on a little-endian machine.
    const QByteArray utf16 = "\xff\xfe" + QByteArray(reinterpret_cast<const char*>(row.utf16()), row.size() * 2);
    const std::tuple<const char*, QByteArray, QString> tables[] = {
        {"UTF-8", row.toUtf8(), german},
        {"UTF-8 marked", "\xef\xbb\xbf" + row.toUtf8(), german},
        {"UTF-16 marked", utf16, german},
        {"ANSI", "Lake\tLake\tLac \xe0\tSee \xe4\r\nSea\tSea\tMer\t\n", QString::fromUtf8("See \u00e4")}};
    SetLanguage(Language::German);
    // In the ANSI table the bytes for the accented letters are not valid UTF-8, which tells the
    // two unmarked files apart.
    for (const auto& [name, bytes, expected] : tables) {
        SetEditionTranslationTable(WriteHomeFile("edition.tsv", bytes));
        EXPECT_EQ(Translate("LAKE"), expected) << name;
        EXPECT_EQ(Translate("sea", "unused"), "Sea") << name;
    }
    SetLanguage(Language::English);
    SetEditionTranslationTable(HomePath("missing.tsv"));
}
