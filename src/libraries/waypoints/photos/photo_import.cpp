#include "libraries/waypoints/photos/photo_import.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <QDate>
#include <QTime>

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

std::optional<TLatLong> ReadExifPosition(const QString& photo) {
    const TExifData exif = ReadExif(photo);
    if (!exif) return {};
    const auto latitude = ReadAngle(*exif, EXIF_TAG_GPS_LATITUDE, 'N', 'S');
    const auto longitude = ReadAngle(*exif, EXIF_TAG_GPS_LONGITUDE, 'E', 'W');
    if (!latitude || !longitude || !IsValidLatLong({*latitude, *longitude})) return {};
    return TLatLong{*latitude, *longitude};
}

/// The camera maker's component, or an error that says whether it is missing or does not load.
std::unique_ptr<TComponentLibrary> LoadCameraComponent() {
    try {
        return std::make_unique<TComponentLibrary>(SoundComponent);
    } catch (const EComponentNotLoaded&) {
        throw ECorvane("Cannot load Kodak support library");
    } catch (const EMissingComponent&) {
        throw ECorvane("Cannot find Kodak support library");
    }
}

std::optional<TLatLong> ReadCameraPosition(const QString& photo) {
    constexpr int TextSize = 32;
    if (!TComponentLibrary::IsAvailable(SoundComponent)) return {};
    TComponentLibrary component(SoundComponent);
    decltype(ReadImageGPS)* read = nullptr;
    component.BindOptional(read, "ReadImageGPS");
    if (!read) return {};
    QByteArray text(TextSize, '\0');
    read(photo.toUtf8().constData(), text.data(), TextSize);
    return DecodeCameraGpsText(text);
}

/// Where a sound goes beside its photo: the wanted name, or "name (2).WAV" and so on, so that a file of the name in
/// any case, such as the camera's own voice memo, is never written over. A file that already holds the very sound is
/// taken as it is, so that a photo imported again brings no second copy.
QString SoundPathBeside(const QString& wanted, const QByteArray& sound) {
    QString path = wanted;
    for (int number = 2;; ++number) {
        const auto present = FindPath(path);
        if (!present) return path;
        const QFileInfo file(*present);
        if (file.isFile() && file.size() == sound.size() && ReadWholeFile(*present) == sound) return *present;
        path = ChangeExtension(wanted, {}) + FormatInvariant(" (%d)", number) + ExtensionOf(wanted);
    }
}

/// Digits only; -1 for anything else.
int DecimalField(const QByteArray& text, int from, int length) {
    int value = 0;
    for (const char digit : text.mid(from, length)) {
        if (digit < '0' || digit > '9') return -1;
        value = value * 10 + (digit - '0');
    }
    return value;
}

/// Degrees and thousandths of minutes behind the hemisphere's letter at `at`.
std::optional<double> CameraAngle(const QByteArray& text, int at, int degreeDigits, char positive, char negative) {
    constexpr int ThousandthDigits = 5;
    const char hemisphere = text[at];
    const int degrees = DecimalField(text, at + 1, degreeDigits);
    const int thousandths = DecimalField(text, at + 1 + degreeDigits, ThousandthDigits);
    if ((hemisphere != positive && hemisphere != negative) || degrees < 0 || thousandths < 0) return {};
    const double angle = degrees + thousandths / 60000.0;
    return hemisphere == negative ? -angle : angle;
}

}  // namespace

std::optional<TLatLong> DecodeCameraGpsText(const QByteArray& text) {
    constexpr int TextLength = 30;
    if (text.size() < TextLength || text[0] != '@') return {};
    const int year = DecimalField(text, 1, 2);
    const QDate date(year == 99 ? 1999 : 2000 + year, DecimalField(text, 3, 2), DecimalField(text, 5, 2));
    const QTime time(DecimalField(text, 7, 2), DecimalField(text, 9, 2), DecimalField(text, 11, 2));
    const auto latitude = CameraAngle(text, 13, 2, 'N', 'S');
    const auto longitude = CameraAngle(text, 21, 3, 'E', 'W');
    if (year < 0 || !date.isValid() || !time.isValid() || !latitude || !longitude) return {};
    if (!IsValidLatLong({*latitude, *longitude})) return {};
    return TLatLong{*latitude, *longitude};
}

bool IsPhoto(const QString& path) {
    return HasExtension(path, ".JPG") || HasExtension(path, ".JPEG");
}

bool IsSound(const QString& path) {
    return HasExtension(path, ".WAV");
}

std::optional<TLatLong> ReadImageGps(const QString& photo) {
    if (auto position = ReadExifPosition(photo)) return position;
    return ReadCameraPosition(photo);
}

QStringList ExtractSounds(const QString& photo) {
    // Few photos have sounds; the others should not draw a complaint about the component.
    if (!TComponentLibrary::IsAvailable(SoundComponent) && !ReadWholeFile(photo).contains("WAVEfmt ")) return {};
    const auto loaded = LoadCameraComponent();
    TComponentLibrary& component = *loaded;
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
        sounds << SoundPathBeside(
            ChangeExtension(photo, {}) + (count == 1 ? ".WAV" : FormatInvariant("-%4.4d.WAV", index)), sound);
        SaveFile(sounds.last(), sound);
    }
    return sounds;
}

std::optional<QString> CameraComponentProblem() {
    try {
        (void)LoadCameraComponent();
        return {};
    } catch (const ECorvane& error) {
        return error.Message();
    }
}

bool ImportPhotoOrSound(TWaypointLibrary& library, const QString& path, TCvnWP* selected,
                        const TStillCreateWaypoint& stillCreate) {
    if (const auto position = IsPhoto(path) ? ReadImageGps(path) : std::nullopt) {
        // Before anything is made, so that a photo whose sounds cannot be written out leaves the library as it was.
        const QStringList sounds = ExtractSounds(path);
        const auto nearest = library.FindNearestWaypoint(*position);
        // Held while the user is asked: another window or the handheld's folder may delete it meanwhile, and then
        // the photo gets a waypoint of its own.
        const auto near =
            nearest && nearest->Distance < PhotoNearWaypointMetres ? library.Share(nearest->Waypoint) : nullptr;
        const bool joins = near && !stillCreate(*near) && library.FolderOf(near.get());
        TCvnWP& waypoint = joins ? *near : library.AddWaypointAt(*position);
        waypoint.AddWaypointLink(path);
        waypoint.AddLinks(sounds);
        return true;
    }
    if (!selected || !(IsPhoto(path) || IsSound(path))) return false;
    selected->AddWaypointLink(path);
    return true;
}
