#pragma once

#include <QString>

/// The text of `key` in the current language: from the edition's table, else from the main table, else `fallback`,
/// else the key. Write both arguments as literals: `tools/update_texts.py` keeps the table's English column from them.
QString Translate(const QString& key, const QString& fallback = {});

/// A text that stands in a constant table and is translated when it is shown: `TText{"G00390", "miles"}`.
/// Spell the type's name out, so that the tool finds it.
struct TText {
    const char* Key;
    const char* English;
};

inline QString Translate(const TText& text) {
    return Translate(text.Key, text.English);
}

/// In the order of the table's columns.
enum class Language {
    English,
    French,
    German,
    Swedish,
    Spanish,
    Hungarian,
    Norwegian,
    Italian,
    Portuguese,
    Croatian,
    Finnish,
    Greek
};

void SetLanguage(Language language);
/// Two upper-case letters, such as "EN".
QString GetLanguageCode();
/// Case-blind; an unknown code gives English.
Language LanguageOfCode(const QString& code);

/// Names the file or resource whose rows override the main table. One that is empty or missing overrides nothing.
void SetEditionTranslationTable(const QString& path);
