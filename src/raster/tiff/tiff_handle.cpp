#include "raster/tiff/tiff_handle.h"

#include <QtEndian>

#include "core/translate.h"
#include "platform/files.h"
#include "platform/stored_text.h"

namespace {

constexpr tmsize_t LargestAllocation = tmsize_t{512} << 20;

/// Failures are reported by return values; libtiff's own words would only go to the terminal.
int KeepQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

template <class T, class Count>
std::vector<T> ReadCounted(TIFF* tiff, std::uint32_t tag) {
    Count count = 0;
    const T* values = nullptr;
    if (!TIFFGetField(tiff, tag, &count, &values) || !values) return {};
    return {values, values + count};
}

/// The width of the count depends on whether another library in the process has registered the tag.
template <class T>
std::vector<T> ReadArray(TIFF* tiff, std::uint32_t tag, TIFFDataType type) {
    const TIFFField* field = TIFFFindField(tiff, tag, TIFF_ANY);
    if (!field || TIFFFieldDataType(field) != type || !TIFFFieldPassCount(field)) return {};
    return TIFFFieldReadCount(field) == TIFF_VARIABLE2 ? ReadCounted<T, std::uint32_t>(tiff, tag)
                                                       : ReadCounted<T, std::uint16_t>(tiff, tag);
}

constexpr int EntrySize = 12;

}  // namespace

TTiffHandle::TTiffHandle(std::shared_ptr<const TInputFile> file) : file_(std::move(file)) {
    CheckHeaderAndDirectory();
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                               TIFFOpenOptionsFree);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), LargestAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), KeepQuiet, nullptr);
    const auto write = [](thandle_t, void*, tmsize_t) -> tmsize_t { return -1; };
    const auto close = [](thandle_t) { return 0; };
    const auto size = [](thandle_t handle) -> toff_t { return static_cast<TTiffHandle*>(handle)->file_->Size(); };
    tiff_ = TIFFClientOpenExt("map", "rm", this, Read, write, Seek, close, size, nullptr, nullptr, options.get());
    // The header and the directory hold together, so what fails now is the reading of the values they point to.
    if (!tiff_) throw ReadError();
    // The large form's directory is the TIFF library's to read.
    if (std::uint16_t predictor = 0; TIFFIsBigTIFF(tiff_) && TIFFGetField(tiff_, TIFFTAG_PREDICTOR, &predictor)) {
        predictor_ = predictor;
    }
}

/// libtiff refuses a header that is wrong without saying how; these are told apart here, as an invalid header (byte
/// order mark, the number 42, a field type) or as a directory that the file does not hold. The header is the mark, the
/// number and the directory's offset; the directory a 16-bit count of 12-byte entries: tag, type, count, value.
void TTiffHandle::CheckHeaderAndDirectory() {
    const auto headerError = [this] {
        return TiffError(file_->Path() + Translate("G01760", ": Invalid TIFF Header."));
    };
    const QByteArray header = file_->ReadUpTo(0, 8);
    const QByteArrayList ByteOrderMarks{"II", "FF", "MM"};
    if (!ByteOrderMarks.contains(header.left(2))) throw headerError();
    if (header.size() < 8) throw ReadError();
    const bool bigEndian = header.startsWith("MM");
    const auto number = [bigEndian]<class T>(const char* bytes, T) {
        return bigEndian ? qFromBigEndian<T>(bytes) : qFromLittleEndian<T>(bytes);
    };
    const std::uint16_t kind = number(header.constData() + 2, std::uint16_t{});
    // The large form, with 64-bit offsets, is the TIFF library's to read and check.
    if (kind == TIFF_VERSION_BIG) return;
    if (kind != TIFF_VERSION_CLASSIC) throw headerError();
    const qint64 offset = number(header.constData() + 4, std::uint32_t{});
    if (offset >= file_->Size()) throw ReadError();
    const QByteArray count = file_->ReadUpTo(offset, 2);
    if (count.size() < 2) throw ReadError();
    const qint64 length = qint64{number(count.constData(), std::uint16_t{})} * EntrySize;
    const QByteArray entries = file_->ReadUpTo(offset + 2, length);
    if (entries.size() < length) throw ReadError();
    for (qint64 at = 0; at < length; at += EntrySize) {
        const char* entry = entries.constData() + at;
        const std::uint16_t type = number(entry + 2, std::uint16_t{});
        // Up to the last type that the TIFF library knows: 13, a sub-directory, stands in the directories of many
        // cameras and scanners.
        if (type == 0 || type > TIFF_IFD8) throw headerError();
        if (number(entry, std::uint16_t{}) != TIFFTAG_PREDICTOR) continue;
        if (type == TIFF_SHORT) predictor_ = number(entry + 8, std::uint16_t{});
        if (type == TIFF_LONG) predictor_ = number(entry + 8, std::uint32_t{});
    }
}

TTiffHandle::~TTiffHandle() {
    TIFFClose(tiff_);
}

tmsize_t TTiffHandle::Read(thandle_t handle, void* buffer, tmsize_t size) {
    auto& self = *static_cast<TTiffHandle*>(handle);
    if (self.position_ >= static_cast<toff_t>(self.file_->Size())) return 0;
    try {
        QByteArray bytes = self.file_->ReadUpTo(self.position_, size);
        // Some chart makers mark their little-endian files in this way.
        if (self.position_ == 0 && bytes.startsWith("FF")) bytes.replace(0, 2, "II");
        std::ranges::copy(std::as_const(bytes), static_cast<char*>(buffer));
        self.position_ += bytes.size();
        return bytes.size();
    } catch (const std::exception&) {
        return -1;
    }
}

toff_t TTiffHandle::Seek(thandle_t handle, toff_t offset, int origin) {
    auto& self = *static_cast<TTiffHandle*>(handle);
    if (origin == SEEK_CUR) offset += self.position_;
    if (origin == SEEK_END) offset += self.file_->Size();
    return self.position_ = offset;
}

TiffError TTiffHandle::ReadError() const {
    return TiffError(file_->Path() + ": " + Translate("G01610", "Error reading TIFF file") +
                     Translate("Tiff.Damaged", ": it is damaged or incomplete."));
}

QString TTiffHandle::Text(std::uint32_t tag) const {
    const char* text = nullptr;
    return TIFFGetField(tiff_, tag, &text) && text ? FromAnsi(text) : QString();
}

std::vector<std::uint16_t> TTiffHandle::Shorts(std::uint32_t tag) const {
    return ReadArray<std::uint16_t>(tiff_, tag, TIFF_SHORT);
}

std::vector<double> TTiffHandle::Doubles(std::uint32_t tag) const {
    return ReadArray<double>(tiff_, tag, TIFF_DOUBLE);
}

void TTiffHandle::ReadRow(std::uint32_t row, std::uint8_t* pixels) {
    // A packed strip can only be read from its start, or from where the last read stopped.
    const std::uint32_t stripStart = row - row % std::max(Number<std::uint32_t>(TIFFTAG_ROWSPERSTRIP), 1u);
    if (nextRow_ < stripStart || nextRow_ > row) nextRow_ = stripStart;
    for (; nextRow_ <= row; ++nextRow_) {
        if (TIFFReadScanline(tiff_, pixels, nextRow_) < 0) throw ReadError();
    }
}
