/*
 * Registers the program with the desktop as the handler of file kinds. For each kind it writes a
 * desktop entry, a MIME description and a line in the user's list of default programs, all tied
 * together by one name made from the extension. Removal finds them again by the prefix of that
 * name. The list is read anew for each operation and written back whole.
 */
#include "platform/file_associations.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "platform/user_folders.h"

namespace {

// Removal knows the program's files and lines by this prefix alone, so files written under another
// prefix would stay behind.
const QString NamePrefix = "corvane45-";
const QString DefaultsSection = "[Default Applications]";

QString EntriesFolder() {
    return GetAppDataFolder() + "applications/";
}

QString MimeFolder() {
    return GetAppDataFolder() + "mime/";
}

QString NameOf(const TFileKind& kind) {
    return NamePrefix + kind.Extension.sliced(1).toLower();
}

/// The user's choices of program. Lines that are not ours are kept as they stand.
class TMimeApps {
public:
    TMimeApps() {
        if (QFile::exists(path_)) lines_ = SplitLines(QString::fromUtf8(ReadWholeFile(path_)));
    }

    QString DefaultFor(const QString& mimeType) const {
        // Without a line for the type the index is -1, for which `value` gives an empty string. Of
        // several programs in a line the first counts.
        return lines_.value(LineOf(mimeType)).section('=', 1).section(';', 0, 0);
    }

    void SetDefault(const QString& mimeType, const QString& entry) {
        if (const auto line = LineOf(mimeType); line >= 0) lines_.removeAt(line);
        // A missing section is added at the end, so the lookup of its heading below always
        // succeeds.
        if (!lines_.contains(DefaultsSection)) lines_ << DefaultsSection;
        lines_.insert(lines_.indexOf(DefaultsSection) + 1, mimeType + '=' + entry + ';');
        Save();
    }

    void RemoveEntries(const QString& namePrefix) {
        const auto isOurs = [&](const QString& line) {
            // A line that names a second program as well is not ours alone and stays.
            return line.section('=', 1).startsWith(namePrefix) && line.count(".desktop") == 1;
        };
        if (lines_.removeIf(isOurs) > 0) Save();
    }

private:
    qsizetype LineOf(const QString& mimeType) const {
        const qsizetype section = lines_.indexOf(DefaultsSection);
        for (qsizetype line = section + 1; section >= 0 && line < lines_.size(); ++line) {
            if (lines_[line].startsWith('[')) break;
            // The equals sign keeps a type from matching a longer one that begins with it.
            if (lines_[line].startsWith(mimeType + '=')) return line;
        }
        return -1;
    }

    void Save() const { SaveFile(path_, (lines_.join('\n') + '\n').toUtf8()); }

    QString path_ = GetConfigFolder() + "mimeapps.list";
    QStringList lines_;
};

/// The key's own quoting, and then that of every value of a desktop entry.
QString QuotedForExec(QString path) {
    static const QRegularExpression reserved(R"((["`$\\]))");
    // The order matters: the second step doubles the backslashes that the first put in. The path
    // /a$b becomes "/a\\$b" in the file, and a percent sign is doubled because a single one starts
    // a field code.
    return '"' + path.replace(reserved, R"(\\1)").replace('\\', R"(\\)").replace('%', "%%") + '"';
}

/// Gives whether the file had to be written.
bool SaveIfDifferent(const QString& path, const QString& text) {
    // Leaving an equal file alone also spares the caller a rebuild of the MIME database.
    if (QFile::exists(path) && ReadWholeFile(path) == text.toUtf8()) return false;
    SaveFile(path, text.toUtf8());
    return true;
}

void UpdateMimeDatabase() {
    if (const QString tool = QStandardPaths::findExecutable("update-mime-database"); !tool.isEmpty()) {
        QProcess update;
        update.start(tool, {MimeFolder()});
        update.waitForFinished();
    }
}

void RemoveAssociations(const QString& namePrefix, bool keepDescriptions = false) {
    // The choices go first: if saving them throws, the entries that they name are still there.
    TMimeApps().RemoveEntries(namePrefix);
    for (const QString& entry : FindFiles(EntriesFolder(), namePrefix + "*desktop")) QFile::remove(entry);
    if (keepDescriptions) return;
    const QStringList descriptions = FindFiles(MimeFolder() + "packages", namePrefix + "*xml");
    for (const QString& description : descriptions) QFile::remove(description);
    if (!descriptions.isEmpty()) UpdateMimeDatabase();
}

}  // namespace

void AssociateFileKind(const TFileKind& kind) {
    const QString entry = NameOf(kind) + ".desktop";
    SaveIfDifferent(
        EntriesFolder() + entry,
        QString("[Desktop Entry]\nType=Application\nName=Corvane\nExec=%1 %F\nMimeType=%2;\nNoDisplay=true\n")
            .arg(QuotedForExec(QCoreApplication::applicationFilePath()), kind.MimeType));
    // All values go in with one `arg` call, so a percent sign within one is not taken for a
    // placeholder. The description is free text and must be escaped for XML.
    const QString description = QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="%1"><comment>%2</comment><glob pattern="*%3"/></mime-type>
</mime-info>
)")
                                    .arg(kind.MimeType, kind.Description.toHtmlEscaped(), kind.Extension.toLower());
    if (SaveIfDifferent(MimeFolder() + "packages/" + NameOf(kind) + ".xml", description)) UpdateMimeDatabase();
    // Comes last, so that the entry exists before the list names it.
    if (TMimeApps choices; choices.DefaultFor(kind.MimeType) != entry) choices.SetDefault(kind.MimeType, entry);
}

void DissociateFileKind(const TFileKind& kind) {
    // The files of the kind are known to the desktop by the description that the program wrote: a program that the
    // user chose for them since needs it still.
    const QString chosen = TMimeApps().DefaultFor(kind.MimeType);
    // The dot closes the name: without it, giving up .gp would also remove the files for .gpx. The
    // choice has to be read before this call, which may delete its line.
    RemoveAssociations(NameOf(kind) + '.', !chosen.isEmpty() && !chosen.startsWith(NamePrefix));
}

void RemoveFileAssociations() {
    RemoveAssociations(NamePrefix);
}

QString AssociatedProgram(const TFileKind& kind) {
    return TMimeApps().DefaultFor(kind.MimeType);
}
