/*
 * Keeps a map picture with its georeference, colour adjustment and database settings, and stores
 * them as a binary header followed by a BMP image. Setters that change what the database depends
 * on call DropRecords, so built records and the remembered size do not outlive their inputs.
 * Saving writes version 3, while loading takes versions 0 to 3 and reads only the fields each one
 * has. ReadPalmBmpHeader parses the header separately, without decoding the picture, so a layout
 * change must be made there as well.
 */
#include "handheld/palm/palm_bitmap.h"

#include <QBuffer>
#include <QFile>

#include <cmath>

#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/files.h"

namespace {

const QByteArray Signature("\x0CVNPALM", 7);
constexpr std::uint8_t FileVersion = 3;
// Each version appends to the one before: 16 bytes of start and two transforms of 48 make 112;
// format, compression and zoom count add 6, three doubles 24, and the size with its flag 5. The
// zoom levels follow the fixed part.
constexpr std::size_t HeaderV0 = 112;
constexpr std::size_t HeaderV1 = 118;
constexpr std::size_t HeaderV2 = 142;
constexpr std::size_t HeaderV3 = 147;
constexpr int LowestZoom = 1;
constexpr int HighestZoom = 800;
/// Zoom levels beyond this many are taken for damage.
constexpr std::uint32_t MostZoomLevels = 800;

struct TFormat {
    int Bits;
    TText Name;
};

TFormat FormatOf(std::uint8_t code) {
    // The high bit is masked off, so 0x81 counts as Grey4 with 2 bits.
    switch (code & 0x7F) {
        case PalmPixelFormat::Grey2: return {1, TText{"Palm.Grey2", "2 Shades of Grey"}};
        case PalmPixelFormat::Grey4: return {2, TText{"Palm.Grey4", "4 Shades of Grey"}};
        case PalmPixelFormat::Grey16: return {4, TText{"Palm.Grey16", "16 Shades of Grey"}};
        case PalmPixelFormat::Grey256: return {8, TText{"Palm.Grey256", "256 Shades of Grey"}};
        case PalmPixelFormat::Colours256: return {8, TText{"Palm.Colours256", "256 Colors"}};
        case PalmPixelFormat::Colour16Bit: return {16, TText{"Palm.Colour16Bit", "16 bit Color"}};
        case PalmPixelFormat::Colour24Bit: return {24, TText{"Palm.Colour24Bit", "24 bit Color"}};
        case PalmPixelFormat::Colour32Bit: return {32, TText{"Palm.Colour32Bit", "32 bit Color"}};
        case PalmPixelFormat::Colours16: return {4, TText{"Palm.Colours16", "16 Colors"}};
        default: return {0, TText{"Palm.UnknownFormat", "Unknown"}};
    }
}

[[noreturn]] void ThrowInvalid() {
    throw ECorvane("Invalid Palm Bitmap");
}

void WriteTransform(ByteWriter& out, const TPalmTransform& t) {
    out.F64(t.A).F64(t.B).F64(t.C).F64(t.D).F64(t.E).F64(t.F);
}

TPalmTransform ReadTransform(ByteReader& in) {
    TPalmTransform t;
    for (double* value : {&t.A, &t.B, &t.C, &t.D, &t.E, &t.F}) *value = in.F64();
    return t;
}

/// Reads the signature, the zero words and the data offset; throws for a file that is not a CPB.
std::int32_t CheckStart(ByteReader& in, std::size_t fileSize) {
    if (in.View(Signature.size()) != Signature) ThrowInvalid();
    // This is the version byte; both callers go back to it with Seek(7).
    in.Skip(1);
    if (in.U16() != 0 || in.U16() != 0) ThrowInvalid();
    const std::int32_t dataOffset = in.I32();
    // An offset equal to the file size is refused too, so at least one byte of picture follows it.
    if (dataOffset < 0 || static_cast<std::size_t>(dataOffset) >= fileSize) ThrowInvalid();
    return dataOffset;
}

std::vector<int> ReadZoomLevels(ByteReader& in, std::uint32_t count) {
    // Checked before the loop, so that a damaged count cannot make it run on. Distinct levels from
    // 1 to 800 cannot number more than 800.
    if (count > MostZoomLevels) ThrowInvalid();
    std::vector<int> levels;
    for (std::uint32_t i = 0; i < count; ++i) levels.push_back(in.I32());
    return levels;
}

}  // namespace

QString PixelFormatName(std::uint8_t code) {
    const TFormat format = FormatOf(code);
    return Translate(format.Name);
}

QString CompressionName(std::uint8_t code) {
    switch (code) {
        case PalmCompression::None: return Translate("Palm.Uncompressed", "Uncompressed");
        case PalmCompression::PackBits: return Translate("Palm.Compressed", "Compressed");
        case PalmCompression::Zlib: return Translate("Palm.ZlibCompressed", "zLib Compressed");
        default: return Translate("Palm.UnknownCompression", "Unknown");
    }
}

int BitsPerPixel(std::uint8_t code) {
    return FormatOf(code).Bits;
}

int RowBytes(int width, std::uint8_t code) {
    // Adding 7 rounds up to whole bytes: 161 pixels of 2 bits are 322 bits, and 329 / 8 gives 41.
    // The product is 64-bit so that a wide row cannot overflow it.
    return static_cast<int>((std::int64_t{width} * BitsPerPixel(code) + 7) / 8);
}

TPalmBmpInfo ReadPalmBmpHeader(const QString& path) {
    TPalmBmpInfo info;
    try {
        TInputFile file(path);
        ByteReader in(file.ReadUpTo(0, HeaderV3 + 4 * MostZoomLevels));
        if (in.Size() < HeaderV3) return info;
        // The offset is checked against the real file size, because the reader holds only the
        // first 3347 bytes at most.
        CheckStart(in, file.Size());
        in.Seek(7);
        const std::uint8_t version = in.U8();
        if (version != 2 && version != 3) return info;
        in.Seek(112);
        info.PixelFormat = in.U8();
        info.Compression = in.U8();
        const std::uint32_t zoomCount = in.U32();
        info.Gamma = in.F64();
        info.Contrast = in.F64();
        info.Brightness = in.F64();
        if (version == 3) {
            info.DatabaseSize = in.I32();
            info.SizeKnown = in.U8() != 0;
        }
        in.Seek(version == 3 ? HeaderV3 : HeaderV2);
        // The levels are returned as stored, whereas loading passes them through AddZoomLevel,
        // which filters and sorts.
        info.ZoomLevels = ReadZoomLevels(in, zoomCount);
        info.Valid = true;
    } catch (const ECorvane&) {
        // A failure midway has already filled some fields; resetting them gives the caller either
        // a complete result or the defaults.
        info = {};
    }
    return info;
}

TPalmBmp::TPalmBmp() {
    // The table starts as zeros; with the default settings this makes it the identity, 0 to 255.
    ComputeAdjustment();
}

void TPalmBmp::SetImage(QImage image) {
    if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    image_ = std::move(image);
    // The georeference stays as it was, so SetBounds has to be called again when the new picture
    // differs in size.
    DropRecords();
}

void TPalmBmp::SetBounds(const TLatLong& first, const TLatLong& second) {
    const int width = Width(), height = Height();
    if (width < 2 || height < 2) {
        throw ECorvane(Translate("Palm.TooSmall", "A map for the Palm needs at least two pixels each way."));
    }
    // Divides by the steps between pixels, not by the pixel count: 101 pixels from longitude 10 to
    // 11 give A = 0.01, and pixel 100 lands on 11. This is why a side of one pixel is refused
    // above.
    forward_ = {(second.Longitude - first.Longitude) / (width - 1),
                0,
                first.Longitude,
                0,
                (second.Latitude - first.Latitude) / (height - 1),
                first.Latitude};
    // With B and D zero each axis inverts alone. In the same example A becomes 100 and C becomes
    // -1000, so longitude 10.5 gives pixel 50.
    inverse_.A = 1 / forward_.A;
    inverse_.B = 0;
    inverse_.C = -first.Longitude * inverse_.A;
    inverse_.D = 0;
    inverse_.E = 1 / forward_.E;
    inverse_.F = -first.Latitude * inverse_.E;
    DropRecords();
}

TLatLong TPalmBmp::PixelToLatLon(double x, double y) const {
    return {forward_.D * x + forward_.E * y + forward_.F, forward_.A * x + forward_.B * y + forward_.C};
}

void TPalmBmp::SetGamma(double gamma) {
    gamma_ = gamma;
    ComputeAdjustment();
    DropRecords();
}

void TPalmBmp::SetContrast(double contrast) {
    contrast_ = contrast;
    ComputeAdjustment();
    DropRecords();
}

void TPalmBmp::SetBrightness(double brightness) {
    brightness_ = brightness;
    ComputeAdjustment();
    DropRecords();
}

std::uint8_t TPalmBmp::GetAdjusted(int index) const {
    if (index < 0 || index > 255) throw EPalmException("Invalid index");
    return adjusted_[index];
}

void TPalmBmp::ComputeAdjustment() {
    for (int i = 0; i < 256; ++i) {
        // Gamma comes first, then contrast about the middle value 0.5, then the brightness offset.
        // With gamma 2 alone, index 64 becomes 0.251, then 0.501, and is stored as 128.
        double v = std::pow(i / 255.0, 1 / gamma_);
        v = (v - 0.5) * contrast_ + 0.5 + brightness_;
        // clamp lets a NaN through, and converting one to an integer is undefined; infinities also
        // become 0 here.
        if (!std::isfinite(v)) v = 0;
        adjusted_[i] = static_cast<std::uint8_t>(std::nearbyint(255 * std::clamp(v, 0.0, 1.0)));
    }
}

void TPalmBmp::SetCompression(std::uint8_t code) {
    // Setting the same code again keeps the records already built.
    if (code == compression_) return;
    compression_ = code;
    DropRecords();
}

void TPalmBmp::SetPixelFormat(std::uint8_t code) {
    if (code == pixelFormat_) return;
    pixelFormat_ = code;
    DropRecords();
}

void TPalmBmp::AddZoomLevel(int percent) {
    // A value out of range returns before DropRecords and changes nothing; a duplicate still drops
    // the records.
    if (percent < LowestZoom || percent > HighestZoom) return;
    DropRecords();
    if (std::ranges::find(zoomLevels_, percent) != zoomLevels_.end()) return;
    // Inserting before the first smaller level keeps the order descending: 150 added to 200, 100,
    // 50 goes before 100.
    zoomLevels_.insert(std::ranges::find_if(zoomLevels_, [percent](int z) { return z < percent; }), percent);
}

void TPalmBmp::SetZoomLevels(const std::vector<int>& percents) {
    // Needed here as well, because with an empty list AddZoomLevel never runs.
    DropRecords();
    zoomLevels_.clear();
    for (const int percent : percents) AddZoomLevel(percent);
}

int TPalmBmp::GetZoomLevelCount() const {
    return std::max<int>(1, zoomLevels_.size());
}

int TPalmBmp::GetZoomLevel(int index) const {
    if (zoomLevels_.empty() && index == 0) return 100;
    if (index < 0 || index >= static_cast<int>(zoomLevels_.size())) throw ECorvane("Invalid index");
    return zoomLevels_[index];
}

// The size describes the records, so both are forgotten together.
void TPalmBmp::DropRecords() {
    records_.clear();
    sizeKnown_ = false;
    databaseSize_ = 0;
}

void TPalmBmp::SaveToFile(const QString& path) {
    SaveFile(path, [this](QIODevice& out) { SaveToStream(out); });
}

void TPalmBmp::SaveToStream(QIODevice& out) {
    // An empty list is written out as its meaning, one level of 100.
    const std::vector<int> zooms = zoomLevels_.empty() ? std::vector<int>{100} : zoomLevels_;
    ByteWriter header;
    header.Bytes(Signature).U8(FileVersion).U16(0).U16(0);
    // The picture starts right after the zoom list: three levels give 147 + 12 = 159.
    header.I32(static_cast<std::int32_t>(HeaderV3 + 4 * zooms.size()));
    WriteTransform(header, forward_);
    WriteTransform(header, inverse_);
    header.U8(pixelFormat_).U8(compression_).I32(static_cast<std::int32_t>(zooms.size()));
    header.F64(gamma_).F64(contrast_).F64(brightness_);
    header.I32(databaseSize_).U8(sizeKnown_ ? 1 : 0);
    for (const int zoom : zooms) header.I32(zoom);
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded in memory first, so a failure throws before anything reaches the
    // output.
    if (!image_.isNull() && !image_.save(&buffer, "BMP")) {
        throw EFileError(Translate("Palm.BitmapFailed", "The map picture could not be written."));
    }
    out.write(header.Data());
    out.write(bitmap);
}

void TPalmBmp::LoadFromFile(const QString& path) {
    LoadFromBytes(ReadWholeFile(path));
}

void TPalmBmp::LoadFromBytes(const QByteArray& bytes) {
    DropRecords();
    ByteReader in(bytes);
    if (in.Size() < HeaderV0) throw EBadData("Short read");
    const std::int32_t dataOffset = CheckStart(in, bytes.size());
    in.Seek(7);
    const std::uint8_t version = in.U8();
    if (version > 3) ThrowInvalid();
    in.Seek(16);
    forward_ = ReadTransform(in);
    inverse_ = ReadTransform(in);
    // Neutral values for versions 0 and 1, which do not store the adjustment.
    gamma_ = 1;
    contrast_ = 1;
    brightness_ = 0;
    if (version >= 1) {
        pixelFormat_ = in.U8();
        compression_ = in.U8();
        const std::uint32_t zoomCount = in.U32();
        if (version >= 2) {
            gamma_ = in.F64();
            contrast_ = in.F64();
            brightness_ = in.F64();
        }
        // Held in locals because AddZoomLevel calls DropRecords, which would wipe the size and its
        // flag if they were set before the loop.
        std::int32_t size = 0;
        bool known = false;
        if (version == 3) {
            size = in.I32();
            known = in.U8() != 0;
        }
        for (const int zoom : ReadZoomLevels(in, zoomCount)) AddZoomLevel(zoom);
        databaseSize_ = size;
        sizeKnown_ = known;
    }
    // The three values were assigned without their setters, so the table has to be rebuilt here.
    ComputeAdjustment();
    QImage picture;
    if (!picture.loadFromData(QByteArrayView(bytes).sliced(dataOffset), "BMP")) ThrowInvalid();
    if (picture.format() != QImage::Format_Indexed8 && picture.format() != QImage::Format_RGB32) {
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    // Assigned directly, because SetImage would drop the database size just restored; the format
    // conversion is therefore repeated above.
    image_ = std::move(picture);
}
