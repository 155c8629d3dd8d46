#include "charts/cards/ui/card_copy.h"

#include <QDir>
#include <QDirIterator>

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

bool RunCopy(QWidget* parent, const QString& cardRoot, const QString& cacheFolder) {
    TCvnCopyDirDialog copy(parent, Translate("SEL05050", "Building Cache"));
    copy.SourceFolder = cardRoot;
    copy.DestFolder = cacheFolder;
    copy.Recursive = true;
    copy.ShowFileCount = true;
    copy.StartText = Translate("SEL05080", "Preparing to build cache.");
    // A file in the cache came there whole, as the copies come into place only once all of them are written.
    copy.OnFileExists = [](const QString&) { return false; };
    copy.OnError = [](const QString& message) {
        return ShowMessageBox(message, MessageKind::Error, QMessageBox::Retry | QMessageBox::Cancel) ==
               QMessageBox::Retry;
    };
    return copy.Execute();
}

}  // namespace

bool CopyChartCard(QWidget* parent, const QString& cardRoot, const QString& cacheFolder) {
    bool copied = false;
    ReportErrors([&] {
        QDir().mkpath(cacheFolder);
        copied = RunCopy(parent, cardRoot, cacheFolder);
    });
    // The copies that were not put in place are gone with the dialog; the folders made for them go too, so that the
    // next card put in is not taken for one that has a cache already.
    if (!copied) RemoveEmptyFolders(cacheFolder);
    return copied;
}
