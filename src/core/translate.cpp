/*
 * Looks up texts by key in tab-separated tables, one column for each language. The tables are read
 * at the first lookup, and again at the first one after the language or the edition's table has
 * been set, since the setters only mark the loaded texts as stale. One shared object holds the
 * state behind a mutex, so a lookup may come from any thread. A start-up hook hands the platform
 * layer a function that words its messages through the same lookup.
 */
#include "core/translate.h"

#include <QHash>

#include <mutex>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "platform/texts.h"

namespace {

/// By `Language`.
const QStringList LanguageCodes = {"EN", "FR", "DE", "SV", "ES", "HU", "NO", "IT", "PT", "HR", "FI", "EL"};

QString UnescapeTranslation(QString cell) {
    if (!cell.contains(u'\\')) return cell;
    QString text;
    bool escaped = false;
    for (const QChar c : std::as_const(cell)) {
        // A backslash before `n` or `r`, in either case, makes a line feed or carriage return;
        // before any other letter it is dropped and the letter stays.
        if (escaped && c.toLower() == u'n') {
            text += '\n';
        } else if (escaped && c.toLower() == u'r') {
            text += '\r';
        } else if (c != u'\\') {
            text += c;
        }
        escaped = c == u'\\';
    }
    return text;
}

class TTranslationData {
public:
    std::optional<QString> Find(const QString& key) {
        const std::scoped_lock lock(mutex_);
        // Loaded under the lock, so two threads cannot both fill the table.
        if (!loaded_) LoadTranslations();
        const auto found = texts_.constFind(key.toUpper());
        if (found == texts_.constEnd()) return std::nullopt;
        // Copied out while the lock is held, as a reload clears the table.
        return *found;
    }

    // Takes no lock, which is why `language_` is atomic.
    Language CurrentLanguage() const { return language_; }

    void SetLanguage(Language language) {
        const std::scoped_lock lock(mutex_);
        language_ = language;
        loaded_ = false;
    }

    void SetEditionTable(const QString& path) {
        const std::scoped_lock lock(mutex_);
        editionTable_ = path;
        loaded_ = false;
    }

private:
    /// The first row of a key wins, so the edition's table is read first.
    void LoadTranslations() {
        // Without this the old language's rows would stay, since a key already present is skipped.
        texts_.clear();
        if (QFile::exists(editionTable_)) LoadTranslationTable(editionTable_);
        for (const QString& path : FindFiles(":/translations", "*.tsv")) LoadTranslationTable(path);
        // Set last: when reading throws, the next lookup starts over.
        loaded_ = true;
    }

    /// Every process that says a text reads the tables, so each line is read where it lies; a line ends in CR, LF or
    /// both, and empty ones are passed over. A table in UTF-8, as the program's own are, is decoded only in the key and
    /// the cells of the language and of English, which spares decoding the other ten languages. The program's own
    /// tables are UTF-8 by making, so only another file is checked for it.
    void LoadTranslationTable(const QString& path) {
        const QByteArray bytes = ReadWholeFile(path);
        // Only a view, so `bytes` must live until the lines are parsed.
        QByteArrayView all(bytes);
        const auto marked = QStringConverter::encodingForData(all);
        // Skips the three bytes of the UTF-8 byte order mark.
        if (marked == QStringConverter::Utf8) all = all.sliced(3);
        if ((!marked || marked == QStringConverter::Utf8) && (path.startsWith(u":/") || all.isValidUtf8())) {
            ParseTranslationLines(all);
        } else {
            // Any other encoding is decoded whole; `text` keeps the characters that the view
            // points to.
            const QString text = DecodeTextFile(bytes);
            ParseTranslationLines(QStringView(text));
        }
    }

    // Runs on UTF-8 bytes or on UTF-16 text. In "a\r\nb" the first piece is "a\r": "a" is parsed
    // and nothing is left after the CR, so no empty line arises.
    template <typename TView>
    void ParseTranslationLines(TView all) {
        for (qsizetype start = 0; start < all.size();) {
            qsizetype end = all.indexOf('\n', start);
            if (end < 0) end = all.size();
            // A CR ends a line too, alone or before the LF.
            for (TView rest = all.sliced(start, end - start); !rest.isEmpty();) {
                const qsizetype cr = rest.indexOf('\r');
                if (cr != 0) ParseTranslationLine(cr < 0 ? rest : rest.first(cr));
                rest = cr < 0 ? TView() : rest.sliced(cr + 1);
            }
            start = end + 1;
        }
    }

    /// The tab-separated cell of that number, or nothing.
    template <typename TView>
    static TView Cell(TView line, int number) {
        // In "KEY\tYes\tOui" cell 2 begins after the second tab, "Oui", and cell 3 is empty.
        qsizetype start = 0;
        for (int i = 0; i < number; ++i) {
            const qsizetype tab = line.indexOf('\t', start);
            if (tab < 0) return {};
            start = tab + 1;
        }
        const qsizetype end = line.indexOf('\t', start);
        return end < 0 ? line.sliced(start) : line.sliced(start, end - start);
    }

    static QString Decoded(QStringView cell) { return cell.toString(); }
    static QString Decoded(QByteArrayView cell) { return QString::fromUtf8(cell); }

    template <typename TView>
    void ParseTranslationLine(TView line) {
        QString key = Decoded(Cell(line, 0)).toUpper();
        // Tested before the other cells are decoded, which keeps a repeated key cheap.
        if (texts_.contains(key)) return;
        // Column 0 is the key and column 1 English, so a language's number is shifted by one.
        const TView wanted = Cell(line, 1 + static_cast<int>(language_.load()));
        // When the English cell is empty too, an empty text is stored, and lookups give that and
        // not the fallback.
        texts_.insert(std::move(key), UnescapeTranslation(Decoded(wanted.isEmpty() ? Cell(line, 1) : wanted)));
    }

    std::mutex mutex_;
    std::atomic<Language> language_ = Language::English;
    QString editionTable_;
    QHash<QString, QString> texts_;
    bool loaded_ = false;
};

// Texts come back with placeholders such as %1 still in them; a value outside the enum gives an
// empty text.
QString TranslatePlatformText(PlatformText text) {
    switch (text) {
        case PlatformText::TempFileFailed: return Translate("G00730", "GetTempFileName failed");
        case PlatformText::MemberTooLarge:
            return Translate("Archive.MemberTooLarge",
                             "\"%1\" in \"%2\" unpacks to %3 MB from %4 KB; it is damaged or too large, and was not "
                             "unpacked.");
        case PlatformText::UnpackNoRoom:
            return Translate("Archive.NoRoom",
                             "\"%1\" unpacks to %2 MB, but only %3 MB are free in \"%4\"; nothing was unpacked.");
        case PlatformText::UnpackLarge:
            return Translate("Archive.AskLarge", "\"%1\" unpacks to %2 MB from %3 KB. Write all of it into \"%4\"?");
        case PlatformText::UnpackRefused:
            return Translate("Archive.RefusedLarge",
                             "\"%1\" unpacks to %2 MB from %3 KB, far more than an archive of its size holds; it was "
                             "not unpacked.");
        case PlatformText::NotZip: return Translate("Archive.NotZip", "\"%1\" is not a ZIP archive.");
        case PlatformText::ZipDirectoryDamaged:
            return Translate(
                "Archive.DirectoryDamaged",
                "\"%1\" is damaged: its list of members is broken or does not match them, so nothing in it was read.");
        case PlatformText::MemberWrongSize:
            return Translate("Archive.MemberWrongSize",
                             "\"%1\" in \"%2\" does not unpack to the %3 bytes that the archive declares for it; the "
                             "archive is damaged.");
        case PlatformText::MemberChecksum:
            return Translate("Archive.MemberChecksum",
                             "\"%1\" in \"%2\" fails its checksum when unpacked; the archive is damaged.");
        case PlatformText::MemberDamaged:
            return Translate("Archive.MemberDamaged",
                             "\"%1\" in \"%2\" cannot be unpacked: its packed data is damaged.");
        case PlatformText::MemberUnsupported:
            return Translate("Archive.MemberUnsupported",
                             "\"%1\" in \"%2\" is packed or encrypted in a way that cannot be read.");
    }
    return {};
}

/// The platform's own texts speak the user's language from the start on.
[[maybe_unused]] const bool PlatformTextsInstalled = (SetPlatformTextSource(TranslatePlatformText), true);

TTranslationData& Translations() {
    // Built at the first call, so it exists even when another file's start-up code asks for a
    // text.
    static TTranslationData translations;
    return translations;
}

}  // namespace

QString Translate(const QString& key, const QString& fallback) {
    // With no fallback the key itself is shown.
    return Translations().Find(key).value_or(fallback.isEmpty() ? key : fallback);
}

void SetLanguage(Language language) {
    Translations().SetLanguage(language);
}

QString GetLanguageCode() {
    // The order of `LanguageCodes` must match the enum, as its value is the index.
    return LanguageCodes[static_cast<int>(Translations().CurrentLanguage())];
}

Language LanguageOfCode(const QString& code) {
    // `indexOf` gives -1 for an unknown code, and the maximum lifts it to 0, "EN".
    return static_cast<Language>(std::max<qsizetype>(LanguageCodes.indexOf(code.toUpper()), 0));
}

void SetEditionTranslationTable(const QString& path) {
    Translations().SetEditionTable(path);
}
