/*
 * Keeps the version in one variable that the getters read and an override replaces for its
 * lifetime. Nested overrides must end in reverse order, since each puts back what it found.
 */
#include "core/profile/version.h"

#include <QVersionNumber>

#include "core/translate.h"

namespace {

QString& VersionInUse() {
    static QString version = "4.5.0";
    return version;
}

}  // namespace

QString GetProgramVersion() {
    return VersionInUse();
}

bool IsOddReleaseBuild() {
    // Without a third number Qt gives 0 here, which counts as even.
    return QVersionNumber::fromString(GetProgramVersion()).microVersion() % 2 == 1;
}

QString GetLegalText() {
    return Translate("About.Legal", "An aid to navigation. It does not replace official charts or a good lookout.");
}

TProgramVersionOverride::TProgramVersionOverride(const QString& version) : previous_(VersionInUse()) {
    VersionInUse() = version;
}

TProgramVersionOverride::~TProgramVersionOverride() {
    VersionInUse() = previous_;
}
