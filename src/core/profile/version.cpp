#include "core/profile/version.h"

#include <QVersionNumber>

#include "core/translate.h"

QString GetProgramVersion() {
    return "4.5.0";
}

bool IsOddReleaseBuild() {
    return QVersionNumber::fromString(GetProgramVersion()).microVersion() % 2 == 1;
}

QString GetLegalText() {
    return Translate("About.Legal", "An aid to navigation. It does not replace official charts or a good lookout.");
}
