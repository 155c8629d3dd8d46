#pragma once

#include <QString>

/// Such as "4.5.0".
QString GetProgramVersion();
/// An odd third number marks a beta build.
bool IsOddReleaseBuild();
QString GetLegalText();

/// Makes the program give another version while it lives, so that the windows of a beta build can be tried out.
class TProgramVersionOverride {
public:
    explicit TProgramVersionOverride(const QString& version);
    ~TProgramVersionOverride();
    TProgramVersionOverride(const TProgramVersionOverride&) = delete;
    TProgramVersionOverride& operator=(const TProgramVersionOverride&) = delete;

private:
    QString previous_;
};
