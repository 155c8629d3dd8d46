#include "libraries/waypoints/photos/photo_import.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include "libraries/waypoints/photos/image_io.h"
#include "platform/byte_stream.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr const char* SoundComponent = "ImageIO";
constexpr int LargestSound = 256 << 20;
constexpr int MostSounds = 10000;

using TExifData = std::unique_ptr<ExifData, decltype(&exif_data_unref)>;

TExifData ReadExif(const QString& photo) {
    constexpr qint64 HeadSize = 1 << 20;
    QByteArray head = TInputFile(photo).ReadUpTo(0, HeadSize);
    const std::unique_ptr<ExifLoader, decltype(&exif_loader_unref)> loader(exif_loader_new(), exif_loader_unref);
    exif_loader_write(loader.get(), reinterpret_cast<unsigned char*>(head.data()), head.size());
    return {exif_loader_get_data(loader.get()), exif_data_unref};
}

QByteArray GpsField(const ExifData& exif, int tag, ExifFormat format) {
    const ExifEntry* entry = exif_content_get_entry(exif.ifd[EXIF_IFD_GPS], static_cast<ExifTag>(tag));
    if (!entry || !entry->data || entry->format != format) return {};
    return {reinterpret_cast<const char*>(entry->data), entry->size};
}

/// Degrees, minutes and seconds, each a fraction; the tag before holds the hemisphere's letter.
std::optional<double> ReadAngle(ExifData& exif, int tag, char positive, char negative) {
    constexpr std::size_t AngleSize = 6 * sizeof(std::uint32_t);
    const bool bigEndian = exif_data_get_byte_order(&exif) == EXIF_BYTE_ORDER_MOTOROLA;
    ByteReader in(GpsField(exif, tag, EXIF_FORMAT_RATIONAL), bigEndian ? ByteOrder::Big : ByteOrder::Little);
    const QByteArray hemisphere = GpsField(exif, tag - 1, EXIF_FORMAT_ASCII);
    if (in.Size() < AngleSize || !(hemisphere.startsWith(positive) || hemisphere.startsWith(negative))) return {};
    double degrees = 0;
    for (const double perDegree : {1, 60, 3600}) {
        const double numerator = in.U32();
        const double denominator = in.U32();
        // Cameras write 0/0 for seconds that they do not use, and for degrees when they had no fix.
        if (denominator == 0 && (numerator != 0 || perDegree == 1)) return {};
        if (denominator != 0) degrees += numerator / denominator / perDegree;
    }
    return hemisphere.startsWith(negative) ? -degrees : degrees;
}

}  // namespace

bool IsPhoto(const QString& path) {
    return HasExtension(path, ".JPG") || HasExtension(path, ".JPEG");
}

bool IsSound(const QString& path) {
    return HasExtension(path, ".WAV");
}

std::optional<TLatLong> ReadImageGps(const QString& photo) {
    const TExifData exif = ReadExif(photo);
    if (!exif) return {};
    const auto latitude = ReadAngle(*exif, EXIF_TAG_GPS_LATITUDE, 'N', 'S');
    const auto longitude = ReadAngle(*exif, EXIF_TAG_GPS_LONGITUDE, 'E', 'W');
    if (!latitude || !longitude || !IsValidLatLong({*latitude, *longitude})) return {};
    return TLatLong{*latitude, *longitude};
}

QStringList ExtractSounds(const QString& photo) {
    // Few photos have sounds; the others should not draw a complaint about the component.
    if (!TComponentLibrary::IsAvailable(SoundComponent) && !ReadWholeFile(photo).contains("WAVEfmt ")) return {};
    TComponentLibrary component(SoundComponent);
    decltype(ParseAudioSegments)* parse = nullptr;
    decltype(GetAudioSegmentSize)* sizeOf = nullptr;
    decltype(ReadAudioSegment)* read = nullptr;
    component.Bind(parse, "ParseAudioSegments");
    component.Bind(sizeOf, "GetAudioSegmentSize");
    component.Bind(read, "ReadAudioSegment");

    QStringList sounds;
    const int count = std::min(parse(photo.toUtf8().constData()), MostSounds);
    for (int index = 0; index < count; ++index) {
        const int size = sizeOf(index);
        if (size <= 0 || size > LargestSound) continue;
        QByteArray sound(size, '\0');
        if (!read(index, sound.data(), size)) continue;
        sounds << ChangeExtension(photo, {}) + (count == 1 ? ".WAV" : FormatInvariant("-%4.4d.WAV", index));
        SaveFile(sounds.last(), sound);
    }
    return sounds;
}

bool ImportPhotoOrSound(TWaypointLibrary& library, const QString& path, TCvnWP* selected) {
    if (const auto position = IsPhoto(path) ? ReadImageGps(path) : std::nullopt) {
        TCvnWP& waypoint = library.AddWaypointAt(*position);
        waypoint.AddWaypointLink(path);
        waypoint.AddLinks(ExtractSounds(path));
        return true;
    }
    if (!selected || !(IsPhoto(path) || IsSound(path))) return false;
    selected->AddWaypointLink(path);
    return true;
}
