#pragma once

#include <QString>

/// The help file `<prefix><language>.CHM` in the language's folder of the help folder; when there is none, the English
/// one.
QString EditionHelpFile(const QString& prefix);
/// A service key as 40 lower-case hex digits, read from the edition's settings with the edition's own as default.
/// Callers send it and never log or show it.
QString ServiceKeySetting(const char* name, const char* editionKey);
