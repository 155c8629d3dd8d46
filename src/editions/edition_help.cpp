#include "editions/edition_help.h"

#include <QFile>

#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "platform/settings.h"

QString EditionHelpFile(const QString& prefix) {
    const QString own = GetHelpFolder() + QString("%1/%2%1.CHM").arg(GetLanguageCode(), prefix);
    return QFile::exists(own) ? own : GetHelpFolder() + QString("EN/%1EN.CHM").arg(prefix);
}

QString ServiceKeySetting(const char* name, const char* editionKey) {
    const TSetting<QString> key{"Online", name, editionKey};
    return key.Get().trimmed().toLower();
}
