#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

#include "platform/files.h"
#include "platform/worker.h"

class QLabel;
class QProgressBar;
class QPushButton;

/// The time-left text of a copy. A rise of exactly one step (5 seconds, or 1 minute) keeps the text shown, so that an
/// estimate wavering between two values does not flicker.
class TTimeLeftText {
public:
    /// The text for an estimate in seconds, or nothing when the text shown stays.
    std::optional<QString> Next(qint64 seconds);

private:
    qint64 lastSeconds_ = -1;
    qint64 lastMinutes_ = -1;
};

/// Copies a folder's files, with its sub-folders when asked, on a worker, showing the file in hand and the time
/// left, with Cancel. The free space is checked first. Files that lead out of the source folder through a link are
/// not copied, and no file is copied onto itself. Each file comes into place as soon as it is copied, by way of a
/// temporary file and a rename, so that a copy cancelled, failed or cut short keeps the files done before it, and the
/// file in hand holds what it held before.
class TCvnCopyDirDialog : public QDialog {
    Q_OBJECT
public:
    explicit TCvnCopyDirDialog(QWidget* parent, const QString& title = {});
    ~TCvnCopyDirDialog() override;

    QString SourceFolder;
    QString DestFolder;
    bool Recursive = true;
    bool ShowFileCount = false;
    /// What the window says while the files are listed and measured; empty for "Preparing to copy files.".
    QString StartText;
    /// Asked when there is not enough space and when a file fails; true retries. Without it nothing is retried.
    std::function<bool(const QString& message)> OnError;
    /// Asked for each file that is already there; true replaces it. Without it every file is replaced.
    std::function<bool(const QString& path)> OnFileExists;

    /// True when every file was copied or skipped at the caller's wish; otherwise `ErrorText` says why. Throws when
    /// a folder is not there.
    bool Execute();
    const QString& ErrorText() const { return errorText_; }
    /// The copied files, relative to the source folder.
    const QStringList& Files() const { return files_; }

private:
    void ShowPreparing();
    /// Lists the files to copy and gives the room that they need: all their bytes, less those of the files that they
    /// replace.
    qint64 ListFiles();
    /// Whether the files fit, once the user has made room where asked; else `ErrorText` says why not.
    bool HaveRoom(qint64 required);
    void CopyFrom(int first);
    void ShowProgress(int index, qint64 done);
    void Failed(int index, const QString& message);
    void reject() override;
    /// The copy starts once the window is up, as what shows it expects.
    void showEvent(QShowEvent* event) override;

    QStringList files_;
    std::vector<qint64> sizes_;
    qint64 total_ = 0;
    QString errorText_;
    QElapsedTimer clock_;
    TTimeLeftText timeLeft_;
    QLabel* fileLabel_;
    QLabel* timeLabel_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    std::atomic<bool> cancelled_ = false;
    /// While the files are listed the window shows, without copying yet.
    bool preparing_ = false;
    TWorker worker_;
};
