// The plain track file: magic, header, description, then the points as they lie in memory.

#include <QFile>

#include "core/objects/base_track.h"
#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/stored_text.h"

namespace {

constexpr QByteArrayView Magic = "CVNTRK\xFF\xFF";
// Includes the 8 bytes of the magic, so 28 bytes of fields follow it. The optional extension and
// the description come after these 36.
constexpr int HeaderSize = 36;
constexpr int HeaderExtensionSize = 4;
constexpr int Version = 1;
constexpr qint64 PointSize = sizeof(TCvnTrackPoint);
constexpr unsigned char ScrambleSeed = 0x5A;

enum FileFlag { ExtendedHeader = 1, HiddenTrack = 2, Spare = 4, ScrambledPoints = 8 };

struct THeader {
    int PointCount = 0;
    int Flags = 0;
    TStoredLineStyle Style;
    QString Description;
};

// Compares the wanted size with what is left before reading, so a damaged length field ends in
// `EBadData` and not in a huge read. A size of 0 passes and gives an empty array.
QByteArray ReadHeaderPart(QIODevice& stream, qint64 size) {
    const QByteArray bytes = size <= stream.bytesAvailable() ? stream.read(size) : QByteArray();
    if (bytes.size() != size) throw EBadData(Translate("G02710", "Short Track File"));
    return bytes;
}

THeader ReadHeader(QIODevice& stream) {
    const QByteArray magic = stream.read(Magic.size());
    // `toUpper` lets a magic in lower-case letters pass too; the two 0xFF bytes are not letters
    // and must match exactly.
    if (magic.toUpper() != Magic) throw EBadData("Invalid Track Header");

    ByteReader in(ReadHeaderPart(stream, HeaderSize - Magic.size()));
    THeader header;
    // The header's own length and the version are not needed.
    header.PointCount = std::max(in.Skip(4).I32(), 0);
    header.Flags = in.Skip(2).U16();
    header.Style.Hidden = header.Flags & HiddenTrack;
    header.Style.LineWidth = in.U16();
    header.Style.MarkerSize = in.U16();
    header.Style.LineColor = in.U32();
    header.Style.FillColor = in.U32();
    // The extension lies between the fixed fields and the description. Its content is dropped, but
    // it must be read here or the description would start 4 bytes early.
    if (header.Flags & ExtendedHeader) ReadHeaderPart(stream, HeaderExtensionSize);
    header.Description = DecodeStoredText(ReadHeaderPart(stream, in.U32()));
    return header;
}

/// Each byte is XORed with the complement of the stored byte before it, taking the points from the last to the first.
void Unscramble(std::span<TCvnTrackPoint> points) {
    std::byte key{ScrambleSeed};
    for (TCvnTrackPoint& point : points | std::views::reverse) {
        // `exchange` hands out the old key and keeps the complement of the byte as stored, before
        // the XOR changes it. A first stored byte 0x5B becomes 0x5B ^ 0x5A = 0x01, and the next
        // key is 0xA4.
        for (std::byte& stored : std::as_writable_bytes(std::span(&point, 1))) stored ^= std::exchange(key, ~stored);
    }
}

std::vector<TCvnTrackPoint> ReadPoints(QIODevice& stream, const THeader& header) {
    // A file cut short gives the whole points it still holds: with 10 announced and 100 bytes
    // left, 100 / 48 makes 2 points, and the last 4 bytes are ignored.
    std::vector<TCvnTrackPoint> points(std::min<qint64>(header.PointCount, stream.bytesAvailable() / PointSize));
    const qint64 size = std::ssize(points) * PointSize;
    if (size == 0) return points;
    if (stream.read(reinterpret_cast<char*>(points.data()), size) != size) throw EFileError(stream.errorString());
    if (header.Flags & ScrambledPoints) {
        Unscramble(points);
        // The key of this one byte went with the points that were cut off.
        if (std::ssize(points) < header.PointCount) points.back().Flags = 0;
    }
    return points;
}

}  // namespace

void TCvnBaseTrack::LoadFromFile(const QString& path) {
    QFile file(path);
    // A missing file is no error and leaves the track as it was.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) throw EFileError(path + ": " + file.errorString());
    LoadFromStream(file);
}

void TCvnBaseTrack::LoadFromStream(QIODevice& stream) {
    const TUpdateLock lock(*this);
    Clear();
    const THeader header = ReadHeader(stream);
    Description = header.Description;
    spareFlag_ = header.Flags & Spare;
    SetStyle(header.Style);
    SetStoredPoints(ReadPoints(stream, header));
}

void TCvnBaseTrack::SaveToFile(const QString& path) const {
    SaveFile(path, [this](QIODevice& stream) { SaveToStream(stream); });
}

void TCvnBaseTrack::SaveToStream(QIODevice& stream) const {
    const QByteArray description = EncodeStoredText(Description);
    ByteWriter out;
    out.Bytes(Magic).I32(HeaderSize + description.size()).I32(Count()).U16(Version);
    // Only these two flags are written, so a track read from scrambled points or with an extended
    // header is saved in the plain form. `spareFlag_` carries its bit unchanged from load to save.
    out.U16((Hidden() ? HiddenTrack : 0) | (spareFlag_ ? Spare : 0));
    out.U16(LineWidth()).U16(MarkerSize()).U32(Style().LineColor).U32(Style().FillColor);
    out.I32(description.size()).Bytes(description);
    stream.write(out.Data());
    if (!points_.empty()) stream.write(reinterpret_cast<const char*>(points_.data()), Count() * PointSize);
}
