#pragma once

#include <QString>

/// Such as "4.5.0".
QString GetProgramVersion();
/// An odd third number marks a beta build.
bool IsOddReleaseBuild();
QString GetLegalText();
