/*
 * Copies the files of one folder into another while a window shows the progress and the time left.
 * Execute checks both folders, lists the files with their sizes, compares what they need with the
 * free space and then opens the window, whose show event starts CopyFrom on a worker. The worker
 * touches no widget itself but posts progress, failure and success back to the window, where
 * Failed may start CopyFrom again at the same file. Cancelling just sets a flag that the worker
 * reads between files and during each; the window closes once the worker has answered.
 */
#include "maplibrary/install/ui/copy_folder_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QVBoxLayout>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

// Both paths are resolved through symbolic links first, so a link inside the folder that leads out
// of it does not count, nor does one that leads nowhere. The slash after the folder keeps
// "/maps/ab" from passing as part of "/maps/a".
bool IsInside(const QString& path, const QString& folder) {
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString top = QFileInfo(folder).canonicalFilePath();
    return !real.isEmpty() && real.startsWith(WithTrailingSlash(top));
}

}  // namespace

std::optional<QString> TTimeLeftText::Next(qint64 seconds) {
    // Rounds up to the next multiple of five: 12 gives (12 + 4) / 5 * 5 = 15. An estimate just one
    // step above the last one is not shown, so after 15 an estimate of 17, which rounds to 20,
    // leaves the text alone and the display does not flicker.
    if (seconds < 100) {
        const qint64 shown = (seconds + 4) / 5 * 5;
        if (shown == lastSeconds_ + 5) return std::nullopt;
        lastSeconds_ = shown;
        return QString::number(shown) + Translate("Copy00160", " Seconds Remaining.");
    }
    // Rounds to the nearest minute, so 100 seconds give 130 / 60 = 2; a rise by a single minute is
    // held back in the same way.
    const qint64 shown = (seconds + 30) / 60;
    if (shown == lastMinutes_ + 1) return std::nullopt;
    lastMinutes_ = shown;
    return QString::number(shown) + Translate("Copy00170", " Minutes Remaining.");
}

TCvnCopyDirDialog::TCvnCopyDirDialog(QWidget* parent, const QString& title) : QDialog(parent) {
    setObjectName("CopyDirDialog");
    setWindowTitle(title.isEmpty() ? Translate("Copy00100", "Copying Files") : title);
    auto* layout = new QVBoxLayout(this);
    fileLabel_ = Make<QLabel>(this, "CopyFile", Translate("Copy00110", "Preparing to copy files."));
    fileLabel_->setTextFormat(Qt::PlainText);
    fileLabel_->setMinimumWidth(320);
    timeLabel_ = Make<QLabel>(this, "CopyTime");
    auto* row = new QHBoxLayout;
    bar_ = Make<QProgressBar>(this, "CopyProgress");
    cancel_ = MakeButton(this, "CancelButton", Translate("G00130", "&Cancel"), [this] { cancelled_ = true; });
    row->addWidget(bar_, 1);
    row->addWidget(cancel_);
    layout->addWidget(fileLabel_);
    layout->addWidget(timeLabel_);
    layout->addLayout(row);
}

TCvnCopyDirDialog::~TCvnCopyDirDialog() {
    // The worker's function uses this object's members, so it has to end while they still exist.
    cancelled_ = true;
    worker_.Stop();
}

bool TCvnCopyDirDialog::Execute() {
    if (!QFileInfo(SourceFolder).isDir()) {
        throw ECorvane(Translate("Copy00120", "Copy Error: Source directory does not exist."));
    }
    if (!QFileInfo(DestFolder).isDir()) {
        throw ECorvane(Translate("Copy00130", "Copy Error: Destination directory does not exist."));
    }
    SourceFolder = WithTrailingSlash(QDir::cleanPath(SourceFolder));
    DestFolder = WithTrailingSlash(QDir::cleanPath(DestFolder));
    files_.clear();
    sizes_.clear();
    total_ = 0;
    qint64 required = 0;
    for (const QString& file : FindFiles(SourceFolder, "*.*", Recursive ? Search::Recursive : Search::Flat)) {
        if (!IsInside(file, SourceFolder)) continue;
        const QString relative = QDir(SourceFolder).relativeFilePath(file);
        const QString target = DestFolder + relative;
        // A file whose target is the file itself is left out of the copy.
        if (QFileInfo(target) == QFileInfo(file)) continue;
        if (QFileInfo::exists(target) && OnFileExists && !OnFileExists(target)) continue;
        const qint64 size = QFileInfo(file).size();
        files_ << relative;
        sizes_.push_back(size);
        total_ += size;
        // Counts only the growth: a file of 5 MB that replaces one of 3 MB needs 2 MB.
        required += size - (QFileInfo::exists(target) ? QFileInfo(target).size() : 0);
    }
    for (;;) {
        const qint64 free = QStorageInfo(DestFolder).bytesAvailable();
        // A negative figure means that the free space is unknown, and the copy is then tried
        // anyway. Otherwise each Retry measures the space anew.
        if (free < 0 || required < free) break;
        const QString message = Format(Translate("Copy.NoSpace", "Not enough free space on %s: %d MB are needed."),
                                       DestFolder, int(required >> 20));
        if (!OnError || !OnError(message)) {
            errorText_ = message;
            return false;
        }
    }
    bar_->setRange(0, 1000);
    clock_.start();
    if (exec() == Accepted) return true;
    if (errorText_.isEmpty()) errorText_ = Translate("Copy.Aborted", "Copy aborted by user.");
    return false;
}

void TCvnCopyDirDialog::CopyFrom(int first) {
    cancelled_ = false;
    worker_.Start([this, first](std::stop_token stop) {
        const auto aborted = [this] {
            worker_.Post([this] {
                errorText_ = Translate("Copy.Aborted", "Copy aborted by user.");
                QDialog::reject();
            });
        };
        qint64 done = 0;
        // After a retry the files before `first` count as done, so the bar does not fall back to
        // zero.
        for (int i = 0; i < first; ++i) done += sizes_[i];
        for (int i = first; i < files_.size(); ++i) {
            if (cancelled_ || stop.stop_requested()) return aborted();
            worker_.Post([this, i, done] { ShowProgress(i, done); });
            const QString target = DestFolder + files_[i];
            // A long file shows its progress, and Cancel stops it part way, leaving the file that was there.
            const auto goOn = [&, i, before = done](qint64 copied) {
                worker_.Post([this, i, at = before + copied] { ShowProgress(i, at); });
                return !cancelled_ && !stop.stop_requested();
            };
            try {
                if (!QDir().mkpath(FolderOf(target))) throw ECorvane(FolderOf(target));
                CopyFileSafely(SourceFolder + files_[i], target, goOn);
            } catch (const ECancelled&) {
                return aborted();
            } catch (const std::exception& error) {
                worker_.Post([this, i, message = MessageOf(error)] { Failed(i, message); });
                return;
            }
            done += sizes_[i];
        }
        worker_.Post([this] { accept(); });
    });
}

void TCvnCopyDirDialog::ShowProgress(int index, qint64 done) {
    fileLabel_->setText(ShowFileCount
                            ? Format(Translate("SEL05060", "%d of %d files processed"), index, int(files_.size()))
                            : FileNameOf(files_[index]));
    bar_->setValue(total_ > 0 ? int(done * 1000 / total_) : index * 1000 / std::max<int>(1, int(files_.size())));
    const qint64 seconds = clock_.elapsed() / 1000;
    if (done <= 0 || done >= total_ || seconds < 1) {
        timeLabel_->clear();
        return;
    }
    // Assumes that the rest goes at the average speed so far: 50 of 200 MB after 10 seconds give
    // (4 - 1) * 10 = 30 seconds.
    const qint64 left = qint64((double(total_) / double(done) - 1) * double(seconds) + 0.5);
    if (left <= 0) {
        timeLabel_->clear();
    } else if (const auto text = timeLeft_.Next(left)) {
        timeLabel_->setText(*text);
    }
}

void TCvnCopyDirDialog::Failed(int index, const QString& message) {
    if (OnError && OnError(message)) {
        CopyFrom(index);
        return;
    }
    errorText_ = message;
    // The base class's method, since this class's own reject only sets the flag and would leave
    // the window open.
    QDialog::reject();
}

void TCvnCopyDirDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Started from the event loop, once the show event is over; a further show event during the
    // copy must not start a second one.
    if (!worker_.IsRunning()) QTimer::singleShot(0, this, [this] { CopyFrom(0); });
}

void TCvnCopyDirDialog::reject() {
    // Escape and the title bar ask the copy to stop; the window closes when it has.
    cancelled_ = true;
}
