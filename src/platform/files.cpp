#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>

#include <optional>
#include <set>

namespace {

[[noreturn]] void ThrowCannotRead(const QString& path, const QString& reason) {
    throw EFileError(QString("Cannot read \"%1\": %2").arg(path, reason));
}

[[noreturn]] void ThrowCannotWrite(const QString& path, const QString& reason) {
    throw EFileError(QString("Cannot write \"%1\": %2").arg(path, reason));
}

/// A rename survives a loss of power only once its folder is on the disk too.
void SyncFolder(const QString& folder) {
    const int descriptor = open(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

void SyncFolderOf(const QString& path) {
    SyncFolder(QFileInfo(path).absolutePath());
}

/// Writes all of `count` bytes. Gives the system's reason for a failure; Qt's own is lost when a write stops short.
std::optional<QString> WriteAll(int descriptor, const char* data, qint64 count) {
    while (count > 0) {
        const ssize_t written = write(descriptor, data, static_cast<size_t>(count));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return qt_error_string(written < 0 ? errno : ENOSPC);
        data += written;
        count -= written;
    }
    return std::nullopt;
}

/// The bytes go straight to the temporary file's descriptor, so that each failure keeps the reason of its own call.
void Save(const QString& path, const std::function<void(QSaveFile&)>& write) {
    ForceFolders(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) ThrowCannotWrite(path, file.errorString());
    write(file);
    if (!file.commit()) ThrowCannotWrite(path, file.errorString());
    SyncFolderOf(path);
}

/// Remembers the first failure and its reason, so that a writer need not check each write.
/// `name` is the file that the user knows, not the temporary one.
class TCheckedOutput : public QIODevice {
public:
    TCheckedOutput(int descriptor, QString name) : descriptor_(descriptor), name_(std::move(name)) {
        open(WriteOnly | Unbuffered);
    }

    qint64 size() const override {
        Flush();
        struct stat status {};
        return Check(fstat(descriptor_, &status) == 0 ? std::nullopt : std::optional(qt_error_string()))
                   ? status.st_size
                   : 0;
    }
    bool seek(qint64 position) override {
        Flush();
        const bool moved = lseek(descriptor_, position, SEEK_SET) == position;
        return Check(moved ? std::nullopt : std::optional(qt_error_string())) && QIODevice::seek(position);
    }

    /// Writes what is still held, and throws the first failure.
    void Finish() {
        Flush();
        if (failure_) ThrowCannotWrite(name_, *failure_);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    /// Small writes, as an XML writer makes them by the million, are gathered: a call to the system each would take
    /// far longer than the writing.
    qint64 writeData(const char* data, qint64 count) override {
        if (count >= HeldBytes) {
            return Flush() && Check(WriteAll(descriptor_, data, count)) ? count : -1;
        }
        held_.append(data, count);
        if (held_.size() >= HeldBytes && !Flush()) return -1;
        return count;
    }

private:
    static constexpr qint64 HeldBytes = 64 * 1024;

    bool Flush() const {
        if (held_.isEmpty()) return !failure_;
        const bool written = Check(WriteAll(descriptor_, held_.constData(), held_.size()));
        held_.clear();
        return written;
    }

    bool Check(std::optional<QString> failure) const {
        if (failure && !failure_) failure_ = std::move(failure);
        return !failure;
    }

    int descriptor_;
    QString name_;
    mutable std::optional<QString> failure_;
    mutable QByteArray held_;
};

/// A new file beside `path`, under the user's mask of permissions as any saved file is.
std::pair<int, QString> CreateBeside(const QString& path) {
    for (;;) {
        const QString name = path + ".new" + QString::number(QRandomGenerator::global()->generate(), 36);
        const int descriptor = open(QFile::encodeName(name), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) return {descriptor, name};
        if (errno != EEXIST) ThrowCannotWrite(path, qt_error_string());
    }
}

/// Once for each disk that holds one of the folders.
void FlushDisksOf(const QSet<QString>& folders) {
    std::set<dev_t> flushed;
    for (const QString& folder : folders) {
        const int descriptor = open(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0) ThrowCannotWrite(folder, qt_error_string());
        struct stat status {};
        const bool done =
            fstat(descriptor, &status) == 0 && (flushed.contains(status.st_dev) || syncfs(descriptor) == 0);
        const int error = errno;
        close(descriptor);
        if (!done) ThrowCannotWrite(folder, qt_error_string(error));
        flushed.insert(status.st_dev);
    }
}

}  // namespace

QByteArray ReadWholeFile(const QString& path, qint64 limit) {
    const TInputFile file(path);
    if (file.Size() > limit) ThrowCannotRead(path, "The file is too large");
    return file.ReadUpTo(0, file.Size());
}

void SaveFile(const QString& path, const QByteArray& contents) {
    SaveFile(path, [&](QIODevice& out) { out.write(contents); });
}

void SaveFile(const QString& path, const std::function<void(QIODevice&)>& write) {
    Save(path, [&](QSaveFile& file) {
        TCheckedOutput out(file.handle(), path);
        write(out);
        out.Finish();
    });
}

TSaveBatch::~TSaveBatch() {
    for (const TPending& file : pending_) unlink(QFile::encodeName(file.Temporary));
}

void TSaveBatch::Save(const QString& given, const std::function<void(QIODevice&)>& write) {
    // As a single save does: a link is followed to the file it names, and a file replaced keeps its permissions.
    const QFileInfo link(given);
    const QString path = link.isSymLink() && !link.symLinkTarget().isEmpty() ? link.symLinkTarget() : given;
    ForceFolders(QFileInfo(path).absolutePath());
    const auto [descriptor, temporary] = CreateBeside(path);
    if (struct stat replaced{}; stat(QFile::encodeName(path), &replaced) == 0 && S_ISREG(replaced.st_mode))
        fchmod(descriptor, replaced.st_mode & 07777);
    bool held = true;
    auto discard = qScopeGuard([&, descriptor = descriptor, temporary = temporary] {
        if (held) close(descriptor);
        unlink(QFile::encodeName(temporary));
    });
    TCheckedOutput out(descriptor, path);
    write(out);
    out.Finish();
    held = false;
    if (close(descriptor) != 0) ThrowCannotWrite(path, qt_error_string());
    pending_.push_back({temporary, path});
    discard.dismiss();
}

void TSaveBatch::Copy(const QString& source, const QString& target, const std::function<bool(qint64)>& goOn) {
    constexpr qint64 ChunkSize = 1 << 20;
    const TInputFile in(source);
    if (QFileInfo(source) == QFileInfo(target)) return;
    struct stat original {};
    if (stat(QFile::encodeName(source), &original) != 0) ThrowCannotRead(source, qt_error_string());
    Save(target, [&](QIODevice& out) {
        for (qint64 offset = 0; offset < in.Size(); offset += ChunkSize) {
            const QByteArray chunk = in.ReadAt(offset, std::min(ChunkSize, in.Size() - offset));
            // The failure is thrown once the writer returns.
            if (out.write(chunk) != chunk.size()) return;
            if (goOn && !goOn(offset + chunk.size())) throw ECancelled();
        }
    });
    // The copy keeps the time of the last write, and the flush of the commit takes it along.
    const timespec times[2] = {{0, UTIME_OMIT}, original.st_mtim};
    utimensat(AT_FDCWD, QFile::encodeName(pending_.back().Temporary), times, 0);
}

void TSaveBatch::Commit() {
    QSet<QString> folders;
    for (const TPending& file : pending_) {
        // Found before any file is renamed, as most failures of a rename would be.
        if (QFileInfo(file.Target).isDir()) ThrowCannotWrite(file.Target, qt_error_string(EISDIR));
        folders.insert(QFileInfo(file.Target).absolutePath());
    }
    FlushDisksOf(folders);
    for (const TPending& file : pending_) {
        if (rename(QFile::encodeName(file.Temporary), QFile::encodeName(file.Target)) != 0)
            ThrowCannotWrite(file.Target, qt_error_string());
    }
    pending_.clear();
    for (const QString& folder : folders) SyncFolder(folder);
}

void CopyFileSafely(const QString& source, const QString& target, const std::function<bool(qint64 copied)>& goOn) {
    constexpr qint64 ChunkSize = 1 << 20;
    const TInputFile in(source);
    const QFileInfo original(source);
    if (original == QFileInfo(target)) return;
    Save(target, [&](QSaveFile& out) {
        for (qint64 offset = 0; offset < in.Size(); offset += ChunkSize) {
            const QByteArray chunk = in.ReadAt(offset, std::min(ChunkSize, in.Size() - offset));
            if (const auto failure = WriteAll(out.handle(), chunk.constData(), chunk.size()))
                ThrowCannotWrite(target, *failure);
            if (goOn && !goOn(offset + chunk.size())) throw ECancelled();
        }
        out.setFileTime(original.lastModified(), QFileDevice::FileModificationTime);
    });
}

void ReplaceFile(const QString& source, const QString& target) {
    if (rename(QFile::encodeName(source), QFile::encodeName(target)) != 0) ThrowCannotWrite(target, qt_error_string());
    SyncFolderOf(target);
}

void ForceFolders(const QString& folder) {
    if (!QDir().mkpath(folder)) throw EFileError(QString("Cannot create the folder \"%1\"").arg(folder));
}

TInputFile::TInputFile(const QString& path) : path_(path), file_(path) {
    // Opening a pipe or a device could wait for ever.
    if (const QFileInfo entry(path); !entry.isFile())
        ThrowCannotRead(path, entry.exists() ? "Not a file" : "No such file");
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) ThrowCannotRead(path, file_.errorString());
    size_ = file_.size();
}

QByteArray TInputFile::ReadAt(qint64 offset, qint64 count) const {
    if (offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset) {
        if (QByteArray bytes = ReadUpTo(offset, count); bytes.size() == count) return bytes;
    }
    throw EBadData(QString("Short read in \"%1\"").arg(path_));
}

QByteArray TInputFile::ReadUpTo(qint64 offset, qint64 count) const {
    if (offset < 0 || offset >= size_ || count <= 0) return {};
    QByteArray bytes(std::min(count, size_ - offset), Qt::Uninitialized);
    if (file_.handle() < 0) {  // A compiled-in resource has no descriptor.
        QFile resource(path_);
        return resource.open(QIODevice::ReadOnly) && resource.seek(offset) ? resource.read(bytes.size()) : QByteArray();
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t read = pread(file_.handle(), bytes.data() + done, bytes.size() - done, offset + done);
        if (read == 0) break;
        if (read < 0 && errno != EINTR) ThrowCannotRead(path_, qt_error_string());
        done += std::max<ssize_t>(read, 0);
    }
    bytes.truncate(done);
    return bytes;
}
