#pragma once

#include <QString>

/// The few texts of this layer that the user reads. Their wording, in the user's language, comes from the translation
/// that the core installs; without it they are English.
enum class PlatformText { TempFileFailed };

using TPlatformTextSource = QString (*)(PlatformText text);
void SetPlatformTextSource(TPlatformTextSource source);
QString TextOf(PlatformText text);
