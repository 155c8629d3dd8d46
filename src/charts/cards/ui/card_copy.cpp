#include "charts/cards/ui/card_copy.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

#include "core/translate.h"
#include "core/ui/copy_folder_dialog.h"
#include "core/ui/message_box.h"

namespace {

/// What a copy that did not get through left of the folders, deepest first; a folder that holds a file stays.
void RemoveEmptyFolders(const QString& top) {
    QStringList folders;
    for (QDirIterator it(top, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
         it.hasNext();) {
        folders << it.next();
    }
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders) QDir().rmdir(folder);
    QDir().rmdir(top);
}

/// Gives whether all of the card got there, and the files that it set out to copy, none of which were there before.
bool RunCopy(QWidget* parent, const QString& cardRoot, const QString& cacheFolder, QStringList& listed) {
    TCvnCopyDirDialog copy(parent, Translate("SEL05050", "Building Cache"));
    copy.SourceFolder = cardRoot;
    copy.DestFolder = cacheFolder;
    copy.Recursive = true;
    copy.ShowFileCount = true;
    copy.StartText = Translate("SEL05080", "Preparing to build cache.");
    // A file in the cache came there whole, as each copy is written beside it first and then renamed into place.
    copy.OnFileExists = [](const QString&) { return false; };
    copy.OnError = [](const QString& message) {
        return ShowMessageBox(message, MessageKind::Error, QMessageBox::Retry | QMessageBox::Cancel) ==
               QMessageBox::Retry;
    };
    const bool copied = copy.Execute();
    listed = copy.Files();
    return copied;
}

}  // namespace

bool CopyChartCard(QWidget* parent, const QString& cardRoot, const QString& cacheFolder) {
    bool copied = false;
    QStringList listed;
    ReportErrors([&] {
        QDir().mkpath(cacheFolder);
        copied = RunCopy(parent, cardRoot, cacheFolder, listed);
    });
    if (copied) return true;
    // The copies not yet in place went with the window. Those that a failure part way through putting them in place
    // left, and the folders made for them, go too: the next time, a chart of the card is not taken for one of a whole
    // copy, nor the card for one that has a copy already.
    for (const QString& file : listed) QFile::remove(QDir(cacheFolder).filePath(file));
    RemoveEmptyFolders(cacheFolder);
    return false;
}
