/*
 * Holds the packaging files for the desktop and the program to the same list of file types. Two
 * helpers read the types and globs from the MIME package and the MimeType line from the desktop
 * entry; the tests compare them with the program's file openers, the shared MIME database and the
 * file kinds in the code. The last test ties the application's desktop file name and window icon
 * to the same package.
 */
#include <QFile>
#include <QMimeDatabase>
#include <QXmlStreamReader>

#include "app/file_kinds.h"
#include "exchange/geocaching/geocaching.h"
#include "support/app/journey.h"

namespace {

/// The globs of each file kind that the package describes, by MIME type.
std::map<QString, QStringList> PackagedFileKinds() {
    QFile file(CVN_PACKAGING_FOLDER "/corvane45.xml");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::map<QString, QStringList> kinds;
    QString type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        // A glob belongs to the mime-type element opened last, so that type is kept for the globs
        // that follow it.
        if (xml.name() == u"mime-type") type = xml.attributes().value("type").toString();
        if (xml.name() == u"glob") kinds[type] << xml.attributes().value("pattern").toString();
    }
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    return kinds;
}

QStringList DesktopEntryMimeTypes() {
    QFile file(CVN_PACKAGING_FOLDER "/corvane45.desktop");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Cuts off the nine characters of "MimeType=" and drops the empty part after a closing
        // semicolon: "MimeType=a/b;c/d;" gives a/b and c/d.
        if (line.startsWith("MimeType=")) return QString(line.mid(9)).split(';', Qt::SkipEmptyParts);
    }
    return {};
}

}  // namespace

TEST_F(Journey, EveryFileKindThatThePackageRegistersOpensInTheProgram) {
    const auto kinds = PackagedFileKinds();
    ASSERT_FALSE(kinds.empty());
    for (const auto& [type, globs] : kinds) {
        EXPECT_FALSE(globs.isEmpty()) << qPrintable(type);
        for (const QString& glob : globs) {
            // The star is dropped and the rest put in capitals, so "*.loc" is looked up as
            // "chart.LOC": the openers must ignore case.
            EXPECT_NE(App().FileOpeners.Find("chart" + glob.sliced(1).toUpper()), nullptr) << qPrintable(glob);
        }
    }
}

TEST_F(Journey, TheDesktopEntryOffersTheProgramForEveryKindItNamesAndTheOnesItRegistersItself) {
    const auto kinds = PackagedFileKinds();
    const QStringList offered = DesktopEntryMimeTypes();
    for (const auto& [type, globs] : kinds) EXPECT_TRUE(offered.contains(type)) << qPrintable(type);
    // A kind that the package leaves to the shared MIME database must be one that it knows.
    for (const QString& type : offered) {
        EXPECT_TRUE(kinds.contains(type) || QMimeDatabase().mimeTypeForName(type).isValid()) << qPrintable(type);
        // A type that the database does not know has no globs, so this loop passes over it.
        for (const QString& glob : QMimeDatabase().mimeTypeForName(type).globPatterns()) {
            EXPECT_NE(App().FileOpeners.Find("data" + glob.sliced(1)), nullptr) << qPrintable(glob);
        }
    }
    // What the program itself associates, on request, must be what the package describes.
    for (const TFileKind* kind : {&BikeTrackFiles, &GribFiles, &Geocaching::LocFiles}) {
        ASSERT_TRUE(kinds.contains(kind->MimeType)) << qPrintable(kind->MimeType);
        EXPECT_TRUE(kinds.at(kind->MimeType).contains('*' + kind->Extension.toLower())) << qPrintable(kind->Extension);
    }
}

TEST_F(Journey, TheWindowsNameTheDesktopEntryAndCarryItsIcon) {
    EXPECT_TRUE(QFile::exists(CVN_PACKAGING_FOLDER "/" + QGuiApplication::desktopFileName() + ".desktop"));
    EXPECT_FALSE(Window().windowIcon().pixmap(48).isNull());
}
