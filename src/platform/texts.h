#pragma once

#include <QString>

/// The few texts of this layer that the user reads. Their wording, in the user's language, comes from the translation
/// that the core installs; without it they are English.
/// The archives' texts take the member's name, if they speak of one, the archive's name and the sizes in MB and KB
/// (in bytes for `MemberWrongSize`) that they speak of, in their order.
enum class PlatformText {
    TempFileFailed,
    MemberTooLarge,
    UnpackNoRoom,
    UnpackLarge,
    UnpackRefused,
    NotZip,
    ZipDirectoryDamaged,
    MemberWrongSize,
    MemberChecksum,
    MemberDamaged,
    MemberUnsupported
};

using TPlatformTextSource = QString (*)(PlatformText text);
void SetPlatformTextSource(TPlatformTextSource source);
QString TextOf(PlatformText text);
