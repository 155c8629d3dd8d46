/*
 * Copies the source file block by block, then appends the map record, an end marker and a short
 * trailer. The checks come before SaveFile, so a refused export leaves the target alone.
 */
#include "mapview/raster/export_copy.h"

#include <QFileInfo>

#include "core/crypto/crc.h"
#include "core/translate.h"
#include "maprecord/map_info.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr qint64 BlockSize = 1 << 20;
constexpr int MapRecordType = 0;
constexpr int EndOfRecords = -1;

}  // namespace

void ExportMapCopy(const TCvnMapInfo& record, const QString& target) {
    const TInputFile source(FindPath(record.FileName).value_or(record.FileName));
    // Canonical paths see through links. A target that does not exist yet has an empty one, which
    // differs from the source's.
    if (QFileInfo(source.Path()).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) {
        throw EFileError(target + Translate("Export.OwnFile", ": A map cannot be exported over its own file"));
    }
    // The trailer holds the size as an I32.
    if (source.Size() > INT_MAX)
        throw EFileError(source.Path() + Translate("Export.TooLarge", ": The file is too large to export"));

    // The stored name tells the format of the image, which an export's own name does not.
    TCvnMapInfo stored;
    // A copy, so that the name changed below stays out of the caller's record.
    stored.Assign(record);
    if (HasExtension(source.Path(), ".cx3")) stored.FileName = ReadExportRecord(source.Path()).FileName;
    const QByteArray text = stored.WriteRecord();

    SaveFile(target, [&](QIODevice& out) {
        TCRC crc;
        const auto put = [&](const QByteArray& bytes) {
            crc.Update(bytes);
            out.write(bytes);
        };
        for (qint64 offset = 0; offset < source.Size(); offset += BlockSize) {
            put(source.ReadAt(offset, std::min(BlockSize, source.Size() - offset)));
        }
        put(ByteWriter().I32(MapRecordType).I32(text.size()).Bytes(text).I32(EndOfRecords).I32(0).Data());
        // Bypasses `put`, since the checksum covers what precedes the trailer. The source's size
        // is also the offset at which the record starts.
        out.write(ByteWriter().U32(crc.GetCRC()).I32(0).I32(source.Size()).Data());
    });
}
