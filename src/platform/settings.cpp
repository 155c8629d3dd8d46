/*
 * Keeps settings in memory as keys with named values, merged from the config folders and saved as
 * INI-like text, one file per scope. A `Settings` object holds just a key and a scope; the values
 * sit in one shared `TSettingsFiles`, reached through `TLockedFiles`. Typed reads and writes pass
 * through `ReadString` and `WriteString`. The mutex is not recursive, so code that holds a
 * `TLockedFiles` must not call a method that makes another.
 */
#include "platform/settings.h"

#include <QStandardPaths>
#include <QUrl>

#include <map>
#include <mutex>

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/stored_color.h"
#include "platform/stored_text.h"
#include "platform/user_folders.h"

namespace {

struct TCaseBlindLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

using TValues = std::map<QString, QString, TCaseBlindLess>;
using TKeys = std::map<QString, TValues, TCaseBlindLess>;

/// Writes line ends, '%' and the characters of `reserved` as %XX.
QString Escape(const QString& text, QStringView reserved = {}) {
    QString escaped;
    for (const QChar c : text) {
        // '%' itself is escaped so that `Unescape` gives back the same text: `50%` is written as
        // `50%25`, and a line feed as `%0A`.
        if (c < u' ' || c == u'%' || reserved.contains(c)) {
            escaped += QString::asprintf("%%%02X", c.unicode());
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString Unescape(const QString& text) {
    return text.contains('%') ? QUrl::fromPercentEncoding(text.toUtf8()) : text;
}

void Parse(const QByteArray& bytes, TKeys& keys) {
    QString key;
    for (const QString& line : SplitLines(QString::fromUtf8(bytes))) {
        if (line.startsWith('[') && line.endsWith(']')) {
            key = Unescape(line.sliced(1, line.size() - 2));
        } else if (const auto equals = line.indexOf('='); equals >= 0) {
            // Later files are parsed into the same map, so a value read later replaces an earlier
            // one of the same name. The first '=' ends the name; others belong to the value.
            keys[key][Unescape(line.first(equals))] = Unescape(line.sliced(equals + 1));
        }
    }
}

QByteArray Print(const TKeys& keys) {
    QString text;
    for (const auto& [key, values] : keys) {
        // `DeleteValue` can leave a key without values behind, which gets no header.
        if (values.empty()) continue;
        text += '[' + Escape(key) + "]\n";
        // Without the escapes, a '=' in a name would move the split, and the name `[a` with the
        // value `b]` would read back as a key header. Values need only the basic escapes, because
        // they follow the first '='.
        for (const auto& [name, value] : values) text += Escape(name, u"=[") + '=' + Escape(value) + '\n';
        text += '\n';
    }
    return text.toUtf8();
}

/// The keys of one scope, read from its file on first use.
class TSettingsFile {
public:
    explicit TSettingsFile(const char* name) : name_(name) {}

    const TKeys& Keys() {
        if (path_.isEmpty()) Load();
        return keys_;
    }

    TKeys& KeysToChange() {
        // Loading comes first, so that the change is made on top of the stored values and `path_`
        // is set for `Flush`.
        Keys();
        changed_ = true;
        return keys_;
    }

    void Flush() {
        if (!changed_) return;
        if (!readError_.isEmpty()) throw EFileError(readError_);
        SaveFile(path_, Print(keys_));
        // Reached only when saving did not throw, so after a failure the changes stay pending for
        // the next `Flush`.
        changed_ = false;
    }

private:
    void Load() {
        path_ = GetConfigFolder() + name_;
        const QStringList paths = QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, name_);
        // The list starts with the folder of highest priority, the user's own. Going through it
        // backwards lets the user's values replace those of the system.
        for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
            try {
                Parse(ReadWholeFile(*path), keys_);
            } catch (const EFileError& error) {
                // Only the user's own file is ever written, so a failure to read another one is
                // passed over.
                if (*path == path_) readError_ = error.Message();
            }
        }
    }

    QString name_;
    QString path_;
    /// Set when the user's file is there but could not be read; it is then never overwritten.
    QString readError_;
    TKeys keys_;
    bool changed_ = false;
};

struct TSettingsFiles {
    TSettingsFile User{"Corvane/user.conf"};
    TSettingsFile Machine{"Corvane/machine.conf"};
    QString AppRoot = R"(Software\Corvane\Corvane45)";

    TSettingsFile& Of(SettingsScope scope) { return scope == SettingsScope::User ? User : Machine; }
};

/// Holds the lock for as long as it gives access.
class TLockedFiles {
public:
    // In `TLockedFiles()->Of(...)` the temporary lives to the end of the full expression, so an
    // assignment made through it is still under the lock.
    TSettingsFiles* operator->() const {
        static TSettingsFiles files;
        return &files;
    }

private:
    static inline std::mutex mutex_;
    std::scoped_lock<std::mutex> lock_{mutex_};
};

bool IsBelow(const QString& key, const QString& parent) {
    // The separator must follow the parent directly: `Software\AB` is not below `Software\A`,
    // though it starts with the same text.
    return key.size() > parent.size() && key[parent.size()] == '\\' && key.startsWith(parent, Qt::CaseInsensitive);
}

}  // namespace

Settings::Settings(const QString& key, SettingsScope scope) : key_(key), scope_(scope) {
    key_.replace(QLatin1String(R"(\\)"), QLatin1String(R"(\)"));
    if (key_.startsWith('\\')) key_.remove(0, 1);
    // An empty section, as in `AppSettings()`, leaves a separator at the end. Without it the
    // object names the parent key itself.
    if (key_.endsWith('\\')) key_.chop(1);
}

Settings Settings::Sub(const QString& section) const {
    return Settings(key_ + '\\' + section, scope_);
}

bool Settings::Exists() const {
    return !ValueNames().isEmpty() || !SubKeyNames().isEmpty();
}

QStringList Settings::SubKeyNames() const {
    const TLockedFiles files;
    QStringList names;
    for (const auto& [key, values] : files->Of(scope_).Keys()) {
        if (values.empty() || !IsBelow(key, key_)) continue;
        // For the key `A`, a stored `A\B\C` is cut to `B\C` and then to `B`. Deeper keys can thus
        // give the same name several times, and `A\B` is listed even if it has no values of its
        // own.
        const QString name = key.sliced(key_.size() + 1).section('\\', 0, 0);
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

QStringList Settings::ValueNames() const {
    const TLockedFiles files;
    const TKeys& keys = files->Of(scope_).Keys();
    QStringList names;
    if (const auto key = keys.find(key_); key != keys.end()) {
        for (const auto& value : key->second) names << value.first;
    }
    return names;
}

std::optional<QString> Settings::Find(const QString& name) const {
    const TLockedFiles files;
    const TKeys& keys = files->Of(scope_).Keys();
    const auto key = keys.find(key_);
    if (key == keys.end()) return std::nullopt;
    const auto value = key->second.find(name);
    if (value == key->second.end()) return std::nullopt;
    return value->second;
}

QString Settings::ReadString(const QString& name, const QString& fallback) const {
    return Find(name).value_or(fallback);
}

int Settings::ReadInt(const QString& name, int fallback) const {
    return ParseInt(ReadString(name)).value_or(fallback);
}

bool Settings::ReadBool(const QString& name, bool fallback) const {
    return ReadInt(name, fallback) != 0;
}

double Settings::ReadDouble(const QString& name, double fallback) const {
    const QString text = ReadString(name);
    const auto stored = ParseHexDouble(text);
    // The hex form goes first, since its sixteen digits may all be decimal ones and would then
    // pass as a huge number.
    if (!stored) return ParseDouble(text).value_or(fallback);
    // A stored infinity or NaN gives the fallback and is not tried as a decimal.
    return std::isfinite(*stored) ? *stored : fallback;
}

QColor Settings::ReadColor(const QString& name, const QColor& fallback) const {
    const auto number = ParseInt(ReadString(name));
    return number ? ColorFromBgr(*number) : fallback;
}

QByteArray Settings::ReadBytes(const QString& name) const {
    return QByteArray::fromHex(ReadString(name).toLatin1());
}

void Settings::WriteString(const QString& name, const QString& value) const {
    // An equal value does not mark the file as changed, so `Flush` has nothing to save for it. A
    // missing value differs even from an empty string and is therefore written. `Find` has
    // released its lock before the second one is taken.
    if (Find(name) != value) TLockedFiles()->Of(scope_).KeysToChange()[key_][name] = value;
}

void Settings::WriteInt(const QString& name, int value) const {
    WriteString(name, QString::number(value));
}

void Settings::WriteBool(const QString& name, bool value) const {
    WriteInt(name, value ? 1 : 0);
}

void Settings::WriteDouble(const QString& name, double value) const {
    WriteString(name, DoubleToHex(value));
}

void Settings::WriteColor(const QString& name, const QColor& value) const {
    WriteInt(name, ColorToBgr(value));
}

void Settings::WriteBytes(const QString& name, const QByteArray& value) const {
    WriteString(name, value.toHex().toUpper());
}

void Settings::DeleteValue(const QString& name) const {
    // Checking first avoids marking the file as changed, and keeps `operator[]` from adding an
    // empty key.
    if (Find(name)) TLockedFiles()->Of(scope_).KeysToChange()[key_].erase(name);
}

void Settings::DeleteKey() const {
    // `Exists` takes the lock itself, so it must finish before `files` is made; the other order
    // would deadlock.
    if (!Exists()) return;
    const TLockedFiles files;
    TKeys& keys = files->Of(scope_).KeysToChange();
    keys.erase(key_);
    std::erase_if(keys, [this](const auto& key) { return IsBelow(key.first, key_); });
}

void Settings::Flush() {
    const TLockedFiles files;
    // If this throws, the machine scope is not saved in this call, but its changes stay pending.
    files->User.Flush();
    files->Machine.Flush();
}

void Settings::Reload() {
    const TLockedFiles files;
    // Fresh objects have an empty `path_`, which makes the next access load again. Changes not yet
    // flushed are lost. `AppRoot` is left out, since it does not come from the files.
    TSettingsFiles unread;
    files->User = unread.User;
    files->Machine = unread.Machine;
}

void SetAppSettingsRoot(const QString& key) {
    TLockedFiles()->AppRoot = key;
}

Settings AppSettings(const QString& section) {
    // The lock is still held while this `Settings` is built, so its constructor must not take it.
    return Settings(TLockedFiles()->AppRoot + '\\' + section);
}

Settings CommonSettings(const QString& section) {
    return Settings(R"(Software\Corvane\Common\)" + section);
}
