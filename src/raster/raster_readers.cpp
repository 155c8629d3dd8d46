#include "raster/raster_readers.h"

#include "platform/paths.h"

namespace {

/// The extension, or the prefix of a pseudo path. A drive letter is no such prefix.
QString KindOf(const QString& path) {
    const qsizetype colon = path.indexOf(':');
    const bool isPseudoPath = colon >= 2 && FolderOf(path.left(colon)).isEmpty() && !FindPath(path);
    return isPseudoPath ? path.left(colon + 1) : ExtensionOf(path);
}

std::unique_ptr<TCvnBaseMap> OpenAs(const QString& kind, const QString& path, qint64 cacheSize) {
    std::exception_ptr failure = std::make_exception_ptr(ECvnMapError("Unrecognized image file: " + path));
    for (const auto& format : RasterReaders().Files.Entries()) {
        if (!format.Extensions.contains(kind, Qt::CaseInsensitive)) continue;
        try {
            auto reader = format.Handle();
            reader->SetCacheSize(cacheSize);
            reader->TypeExtension = kind;
            reader->Open(path);
            return reader;
        } catch (const ECancelled&) {
            throw;
        } catch (const ECorvane&) {
            failure = std::current_exception();
        }
    }
    std::rethrow_exception(failure);
}

}  // namespace

TRasterReaders& RasterReaders() {
    static TRasterReaders readers;
    return readers;
}

std::unique_ptr<TCvnBaseMap> OpenRasterMap(const QString& path, qint64 cacheSize) {
    const QString file = FindPath(path).value_or(path);
    if (!HasExtension(file, ".cx3")) return OpenAs(KindOf(file), file, cacheSize);

    TCvnMapInfo record = ReadExportRecord(file);
    auto reader = OpenAs(ExtensionOf(record.FileName), file, cacheSize);
    // The name inside the file is whatever its author chose, and must not be opened or copied later.
    record.FileName = file;
    reader->SetMapInfo(record);
    return reader;
}

std::unique_ptr<TCvnBaseMap> OpenRasterMap(const TCvnMapInfo& record, const QString& path, qint64 cacheSize) {
    // A frame of an animated chart is another file read as the record says; engine and Krenlow maps have no file.
    TCvnMapInfo target = record;
    if (!path.isEmpty()) target.FileName = path;
    for (const auto& open : RasterReaders().Records) {
        if (auto reader = open(target)) {
            reader->SetCacheSize(cacheSize);
            reader->SetMapInfo(record);
            return reader;
        }
    }
    auto reader = OpenRasterMap(path.isEmpty() ? record.FileName : path, cacheSize);
    reader->SetMapInfo(record);
    return reader;
}
