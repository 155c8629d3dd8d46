/*
 * Supplies the wording of this layer's messages, from an installed source function or else from
 * the built-in English. The texts are patterns: the caller fills in `%1`, `%2` and so on, so a
 * translation may reorder them but must keep their numbers.
 */
#include "platform/texts.h"

#include <atomic>

namespace {

// Atomic, so that one thread may install a source while another asks for a text.
std::atomic<TPlatformTextSource> Source = nullptr;

QString EnglishOf(PlatformText text) {
    // Without a default case, compilers can warn when a new enumerator has no text here. A value
    // outside the enumeration gives an empty string.
    switch (text) {
        case PlatformText::TempFileFailed: return "GetTempFileName failed";
        case PlatformText::MemberTooLarge:
            return "\"%1\" in \"%2\" unpacks to %3 MB from %4 KB; it is damaged or too large, and was not unpacked.";
        case PlatformText::UnpackNoRoom:
            return "\"%1\" unpacks to %2 MB, but only %3 MB are free in \"%4\"; nothing was unpacked.";
        case PlatformText::UnpackLarge: return "\"%1\" unpacks to %2 MB from %3 KB. Write all of it into \"%4\"?";
        case PlatformText::UnpackRefused:
            return "\"%1\" unpacks to %2 MB from %3 KB, far more than an archive of its size holds; it was not "
                   "unpacked.";
        case PlatformText::NotZip: return "\"%1\" is not a ZIP archive.";
        case PlatformText::ZipDirectoryDamaged:
            return "\"%1\" is damaged: its list of members is broken or does not match them, so nothing in it was "
                   "read.";
        case PlatformText::MemberWrongSize:
            return "\"%1\" in \"%2\" does not unpack to the %3 bytes that the archive declares for it; the archive is "
                   "damaged.";
        case PlatformText::MemberChecksum:
            return "\"%1\" in \"%2\" fails its checksum when unpacked; the archive is damaged.";
        case PlatformText::MemberDamaged: return "\"%1\" in \"%2\" cannot be unpacked: its packed data is damaged.";
        case PlatformText::MemberUnsupported:
            return "\"%1\" in \"%2\" is packed or encrypted in a way that cannot be read.";
    }
    return {};
}

}  // namespace

void SetPlatformTextSource(TPlatformTextSource source) {
    // A null pointer brings the English texts back.
    Source = source;
}

QString TextOf(PlatformText text) {
    // Read once into a local, so that the pointer tested is also the one called, even if it is
    // replaced in between.
    const TPlatformTextSource source = Source;
    return source ? source(text) : EnglishOf(text);
}
