/*
 * Walks the chosen folder trees on a worker thread and reports matching files in batches through
 * signals. The lists of roots, extensions, names and suffixes are filled first, since the adders
 * throw while the worker runs and the walk reads those lists without a lock. Start gives Search to
 * the worker, Search takes the roots in order, and ScanFolder recurses, posting its signals
 * through worker_. After a batch the walk waits on taken_ until the batch has been emitted or a
 * stop is asked for.
 */
#include "maplibrary/install/file_search.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include "core/translate.h"
#include "platform/errors.h"
#include "platform/paths.h"

TFindFilesThread::TFindFilesThread(QObject* parent) : QObject(parent) {}

TFindFilesThread::~TFindFilesThread() {
    // Comes before any member is destroyed, as the walk reads the lists and waits on taken_.
    worker_.Stop();
}

void TFindFilesThread::CheckNotRunning(const TText& message) const {
    if (worker_.IsRunning()) throw ECorvane(Translate(message));
}

void TFindFilesThread::AddFolder(const QString& folder, bool wholeVolume) {
    CheckNotRunning(TText{"Search.FoldersRunning", "Folders can only be added while the thread is suspended"});
    if (!QFileInfo(folder).isDir()) return;
    // The trailing slash lets ScanFolder join folder and name by plain concatenation. Both lists
    // grow together, because Search reads them with one index.
    folders_ << WithTrailingSlash(QDir::cleanPath(folder));
    wholeVolumes_.push_back(wholeVolume);
}

namespace {

std::optional<unsigned long> DeviceOf(const QString& folder) {
    struct stat status {};
    if (stat(QFile::encodeName(folder).constData(), &status) != 0) return std::nullopt;
    return static_cast<unsigned long>(status.st_dev);
}

}  // namespace

bool TFindFilesThread::LeavesVolume(const QString& folder) const {
    // An empty device_ cuts nothing off. In a whole-volume walk a folder whose stat fails has no
    // device, which differs from device_, so it is passed over.
    return device_ && DeviceOf(folder) != device_;
}

void TFindFilesThread::AddExtension(const QString& extension) {
    CheckNotRunning(
        TText{"Search.ExtensionsRunning", "File Extensions can only be added while the thread is suspended"});
    extensions_ << extension;
}

void TFindFilesThread::AddFileName(const QString& name) {
    CheckNotRunning(TText{"Search.NamesRunning", "File Names can only be added while the thread is suspended"});
    fileNames_ << name;
}

void TFindFilesThread::AddFileSuffix(const QString& suffix) {
    CheckNotRunning(TText{"Search.SuffixesRunning", "File Suffixes can only be added while the thread is suspended"});
    suffixes_ << suffix;
}

bool TFindFilesThread::Matches(const QString& name) const {
    if (name.isEmpty() || name.startsWith('.')) return false;
    const QString extension = ExtensionOf(name);
    if (!extension.isEmpty() && extensions_.contains(extension, Qt::CaseInsensitive)) return true;
    if (fileNames_.contains(name, Qt::CaseInsensitive)) return true;
    return std::ranges::any_of(suffixes_, [&](const QString& suffix) {
        return suffix.size() < name.size() && name.endsWith(suffix, Qt::CaseInsensitive);
    });
}

void TFindFilesThread::Start() {
    CheckNotRunning(TText{"Search.Running", "The search is already running"});
    completed_ = false;
    worker_.Start([this](std::stop_token stop) { Search(stop); },
                  [this](const QString&) { emit Finished(completed_); });
}

void TFindFilesThread::Stop() {
    worker_.RequestStop();
}

void TFindFilesThread::Search(const std::stop_token& stop) {
    // completed_ is still false here, so Finished reports an incomplete search.
    if (extensions_.isEmpty() || folders_.isEmpty()) return;
    visited_.clear();
    // Ten units for a root: with three roots the range is 30 and the second starts at 10.
    progressMax_ = 10 * int(folders_.size());
    for (int i = 0; i < folders_.size(); ++i) {
        if (stop.stop_requested()) return;
        progress_ = 10 * i;
        device_ = wholeVolumes_[i] ? DeviceOf(folders_[i]) : std::nullopt;
        ScanFolder(folders_[i], 0, stop);
    }
    if (!stop.stop_requested()) completed_ = true;
}

void TFindFilesThread::ScanFolder(const QString& folder, int depth, const std::stop_token& stop) {
    if (stop.stop_requested()) return;
    // A link that leads back up would otherwise be walked for ever.
    const QString real = QFileInfo(folder).canonicalFilePath();
    // visited_ spans all roots, so a root lying inside an earlier one is not walked twice.
    if (real.isEmpty() || !visited_.insert(real).second) return;
    if (depth <= 1) worker_.Post([this, p = progress_, m = progressMax_] { emit Progress(p, m); });
    worker_.Post([this, folder] { emit FolderChanged(folder); });

    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QStringList found;
    QStringList subfolders;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.isEmpty() || name.startsWith('.')) continue;
        if (entry.isDir()) {
            if (!LeavesVolume(folder + name)) subfolders << name;
        } else if (Matches(name)) {
            found << folder + name;
        }
    }
    if (!found.isEmpty()) HandOver(found, stop);
    for (int i = 0; i < subfolders.size(); ++i) {
        // The integer division finds the root's own base again: in the second root, sub-folder 3
        // of 4 gives 10 + 30 / 4 = 17.
        if (depth == 0) progress_ = (progress_ / 10) * 10 + (i * 10) / int(subfolders.size());
        ScanFolder(folder + subfolders[i] + '/', depth + 1, stop);
    }
}

void TFindFilesThread::HandOver(const QStringList& found, const std::stop_token& stop) {
    worker_.Post([this, found] {
        emit FilesFound(found);
        taken_.release();
    });
    // Waiting in short slices keeps the worker from hanging when the owner's thread is itself
    // waiting for it and cannot run the posted call.
    while (!taken_.try_acquire_for(std::chrono::milliseconds(50))) {
        if (stop.stop_requested()) return;
    }
}
