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
    DissociateFileKind(weather);
    EXPECT_EQ(AssociatedProgram(caches), "corvane45-loc.desktop");
    EXPECT_EQ(AssociatedProgram(weather), "b.desktop");
    EXPECT_THAT(ReadWholeFile(HomePath(".local/share/mime/globs2")).toStdString(), testing::HasSubstr("xml-loc:*.loc"));

    RemoveFileAssociations();
    EXPECT_EQ(ReadWholeFile(list), theirs);
    EXPECT_TRUE(FindFiles(HomePath(".local/share/applications"), "*").isEmpty());
}
