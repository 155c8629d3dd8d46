#pragma once

#include "core/translate.h"

/// Puts Qt's own texts (the buttons and labels of its standard dialogs) into `language`, from the translations that
/// come with Qt. English, or a language for which Qt has none, leaves them in English. Gives whether a translation was
/// put in place. Needs the application object.
bool LoadQtTranslations(Language language);
