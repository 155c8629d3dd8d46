/*
 * Checks that claiming and giving up file kinds changes only this program's own entries in the
 * desktop's files under the home folder. Each test writes or edits mimeapps.list as another party
 * would, calls the association functions, and then reads the list, the launchers and the MIME
 * tables back.
 */
#include "platform/file_associations.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "support/test_support.h"

TEST(FileAssociations, LeaveOtherProgramsClaimsAlone) {
    const TFileKind caches{".LOC", "application/xml-loc", "Caches & more"};
    const TFileKind weather{".GRB", "application/x-grib", "Weather"};
    const QByteArray theirs =
        "[Added Associations]\napplication/xml-loc=a.desktop;\n[Default Applications]\n"
        "application/x-grib=b.desktop;\n";
    const QString list = WriteHomeFile(".config/mimeapps.list", theirs);

    AssociateFileKind(caches);
    // Weather was not claimed here and its default is b.desktop, so giving it up must change
    // nothing.
    DissociateFileKind(weather);
    EXPECT_EQ(AssociatedProgram(caches), "corvane45-loc.desktop");
    EXPECT_EQ(AssociatedProgram(weather), "b.desktop");
    EXPECT_THAT(ReadWholeFile(HomePath(".local/share/mime/globs2")).toStdString(), testing::HasSubstr("xml-loc:*.loc"));

    RemoveFileAssociations();
    // The whole file is compared, so the added associations and the defaults of others must both
    // come back byte for byte.
    EXPECT_EQ(ReadWholeFile(list), theirs);
    EXPECT_TRUE(FindFiles(HomePath(".local/share/applications"), "*").isEmpty());
}

TEST(FileAssociations, GivingUpAKindThatTheUserGaveToAnotherProgramLeavesItKnown) {
    const TFileKind caches{".LOC", "application/xml-loc", "Caches & more"};
    const QString globs = HomePath(".local/share/mime/globs2");
    AssociateFileKind(caches);
    // The user then picks another program for these files.
    const QString list = HomePath(".config/mimeapps.list");
    // This replaces the whole list, so no claim of this program is left in it when the kind is
    // given up.
    WriteHomeFile(".config/mimeapps.list", "[Default Applications]\napplication/xml-loc=other.desktop;\n");
    DissociateFileKind(caches);
    EXPECT_EQ(AssociatedProgram(caches), "other.desktop");
    EXPECT_TRUE(FindFiles(HomePath(".local/share/applications"), "corvane45-*").isEmpty());
    EXPECT_THAT(ReadWholeFile(globs).toStdString(), testing::HasSubstr("xml-loc:*.loc"));
    // Where the program was still the choice, the kind goes with it.
    AssociateFileKind(caches);
    DissociateFileKind(caches);
    EXPECT_EQ(AssociatedProgram(caches), "");
    EXPECT_TRUE(FindFiles(HomePath(".local/share/mime/packages"), "corvane45-*").isEmpty());
}
