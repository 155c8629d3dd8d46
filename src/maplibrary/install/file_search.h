#pragma once

#include <QObject>
#include <QStringList>

#include <optional>
#include <semaphore>
#include <set>
#include <stop_token>

#include "core/translate.h"
#include "platform/worker.h"

/// Walks folder trees in the background for files of given extensions, exact names or name endings. The matches of
/// a folder are handed over, as one batch, before any of its sub-folders is entered. Links that lead back into a
/// folder already walked, hidden entries and folders that cannot be read are passed over.
class TFindFilesThread : public QObject {
    Q_OBJECT
public:
    explicit TFindFilesThread(QObject* parent = nullptr);
    ~TFindFilesThread() override;

    // Only before the search starts; each throws while it runs.

    /// A folder that does not exist is ignored. A whole volume is walked without entering the volumes mounted in
    /// it, such as the system's own below "/"; those that are wanted are roots of their own.
    void AddFolder(const QString& folder, bool wholeVolume = false);
    /// With its dot, as ".KAP".
    void AddExtension(const QString& extension);
    void AddFileName(const QString& name);
    /// A name ending such as ".ZIP.S63", matched only against longer names.
    void AddFileSuffix(const QString& suffix);

    const QStringList& Folders() const { return folders_; }
    /// Nothing is searched without an extension.
    void Start();
    /// Takes effect at the next folder; the folder being listed is still reported.
    void Stop();
    bool IsRunning() const { return worker_.IsRunning(); }
    /// Every root folder was walked.
    bool Completed() const { return completed_; }

    /// Whether a file of this name is one that the search looks for.
    bool Matches(const QString& fileName) const;

signals:
    void FolderChanged(const QString& folder);
    /// Position and range.
    void Progress(int position, int maximum);
    void FilesFound(const QStringList& paths);
    void Finished(bool completed);

private:
    void CheckNotRunning(const TText& message) const;
    void Search(const std::stop_token& stop);
    void ScanFolder(const QString& folder, int depth, const std::stop_token& stop);
    bool LeavesVolume(const QString& folder) const;
    /// Hands a batch to the owner's thread and waits until it was taken, so that a stop is heard at once.
    void HandOver(const QStringList& found, const std::stop_token& stop);

    QStringList folders_;
    std::vector<bool> wholeVolumes_;
    /// The device of the root in hand, when it is a whole volume.
    std::optional<unsigned long> device_;
    QStringList extensions_;
    QStringList fileNames_;
    QStringList suffixes_;
    bool completed_ = false;
    // Of the worker only.
    int progress_ = 0;
    int progressMax_ = 0;
    std::set<QString> visited_;
    std::counting_semaphore<> taken_{0};
    TWorker worker_;
};
