#include "core/ui/copy_folder_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStorageInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/dialog.h"
#include "core/ui/message_box.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

bool IsInside(const QString& path, const QString& folder) {
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString top = QFileInfo(folder).canonicalFilePath();
    return !real.isEmpty() && real.startsWith(WithTrailingSlash(top));
}

}  // namespace

std::optional<QString> TTimeLeftText::Next(qint64 seconds) {
    if (seconds < 100) {
        const qint64 shown = (seconds + 4) / 5 * 5;
        if (shown == lastSeconds_ + 5) return std::nullopt;
        lastSeconds_ = shown;
        return QString::number(shown) + Translate("Copy00160", " Seconds Remaining.");
    }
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
    {
        const QScopedValueRollback preparing(preparing_, true);
        const THourglass hourglass;
        ShowPreparing();
        const bool room = HaveRoom(ListFiles());
        hide();
        if (!room) return false;
    }
    cancel_->setEnabled(true);
    bar_->setRange(0, 1000);
    clock_.start();
    if (exec() == Accepted) return true;
    if (errorText_.isEmpty()) errorText_ = Translate("Copy.Aborted", "Copy aborted by user.");
    return false;
}

/// The window comes up at once, with Cancel off, while a large folder is listed.
void TCvnCopyDirDialog::ShowPreparing() {
    fileLabel_->setText(StartText.isEmpty() ? Translate("Copy00110", "Preparing to copy files.") : StartText);
    timeLabel_->clear();
    bar_->hide();
    cancel_->setEnabled(false);
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

qint64 TCvnCopyDirDialog::ListFiles() {
    files_.clear();
    sizes_.clear();
    total_ = 0;
    qint64 replaced = 0;
    const QStringList found = FindFiles(SourceFolder, "*.*", Recursive ? Search::Recursive : Search::Flat);
    for (qsizetype index = 0; index < found.size(); ++index) {
        if (index % 100 == 0) {
            timeLabel_->setText(Format(Translate("Copy.FilesFound", "%d files found"), int(index)));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        const QString& file = found[index];
        if (!IsInside(file, SourceFolder)) continue;
        const QString relative = QDir(SourceFolder).relativeFilePath(file);
        const QString target = DestFolder + relative;
        if (QFileInfo(target) == QFileInfo(file)) continue;
        if (QFileInfo::exists(target) && OnFileExists && !OnFileExists(target)) continue;
        const qint64 size = QFileInfo(file).size();
        files_ << relative;
        sizes_.push_back(size);
        total_ += size;
        // A file that is replaced already takes up its room.
        if (const QFileInfo present(target); present.isFile()) replaced += present.size();
    }
    return std::max<qint64>(0, total_ - replaced);
}

bool TCvnCopyDirDialog::HaveRoom(qint64 required) {
    constexpr qint64 Megabyte = 1 << 20;
    for (;;) {
        const QStorageInfo volume(DestFolder);
        const qint64 free = volume.bytesAvailable();
        if (free < 0 || required < free) return true;
        const QString drive = QDir::toNativeSeparators(volume.rootPath());
        const QString message =
            Format(Translate("Copy.NoRoom",
                             "There is not enough space on %s to copy the files.\r\n\r\n%s MB is required.\r\n\r\n"
                             "Please clear %s MB of space from %s and try again."),
                   drive, QLocale().toString(qint64(std::llround(double(required) / Megabyte)) + 1),
                   QLocale().toString((required - free) / Megabyte + 1), drive);
        if (!OnError || !OnError(message)) {
            errorText_ = Translate("Copy00140", "Copy Error: There is not enough space to copy the files.");
            return false;
        }
    }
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
        for (int i = 0; i < first; ++i) done += sizes_[i];
        for (int i = first; i < files_.size(); ++i) {
            if (cancelled_ || stop.stop_requested()) return aborted();
            worker_.Post([this, i, done] { ShowProgress(i, done); });
            const QString target = DestFolder + files_[i];
            // A long file shows its progress, and Cancel stops it part way, leaving the file that was there. The
            // files before it stay in place.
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
    bar_->show();
    fileLabel_->setText(ShowFileCount
                            ? Format(Translate("SEL05060", "%d of %d files processed"), index, int(files_.size()))
                            : FileNameOf(files_[index]));
    bar_->setValue(total_ > 0 ? int(done * 1000 / total_) : index * 1000 / std::max<int>(1, int(files_.size())));
    const qint64 seconds = clock_.elapsed() / 1000;
    if (done <= 0 || done >= total_ || seconds < 1) {
        timeLabel_->clear();
        return;
    }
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
    ShowErrorBox(Translate("Copy00150", "Copy Error:") + ' ' + message);
    errorText_ = message;
    QDialog::reject();
}

void TCvnCopyDirDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!preparing_ && !worker_.IsRunning()) QTimer::singleShot(0, this, [this] { CopyFrom(0); });
}

void TCvnCopyDirDialog::reject() {
    // Escape and the title bar ask the copy to stop; the window closes when it has.
    cancelled_ = true;
}
