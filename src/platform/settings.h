#pragma once

#include <QColor>
#include <QStringList>

#include <optional>
#include <type_traits>

/// Machine values come from the system's config folders; what the user changes of them is kept in the user's.
enum class SettingsScope { User, Machine };

/// One key of the settings tree, such as `Software\Corvane\Common\Display`. Keys and value names are case-blind.
/// Writes are kept in memory until `Flush`. Safe to use from any thread.
class Settings {
public:
    explicit Settings(const QString& key, SettingsScope scope = SettingsScope::User);

    Settings Sub(const QString& section) const;
    const QString& Key() const { return key_; }

    /// Whether the key holds a value, itself or further down.
    bool Exists() const;
    QStringList SubKeyNames() const;
    QStringList ValueNames() const;
    std::optional<QString> Find(const QString& name) const;

    /// A value that is missing or does not parse gives the fallback.
    QString ReadString(const QString& name, const QString& fallback = {}) const;
    int ReadInt(const QString& name, int fallback = 0) const;
    bool ReadBool(const QString& name, bool fallback = false) const;
    /// Stored as sixteen hex digits, lowest byte first; a plain decimal number is read too.
    double ReadDouble(const QString& name, double fallback = 0) const;
    /// Stored as the number 0x00BBGGRR.
    QColor ReadColor(const QString& name, const QColor& fallback) const;
    QByteArray ReadBytes(const QString& name) const;

    void WriteString(const QString& name, const QString& value) const;
    void WriteInt(const QString& name, int value) const;
    void WriteBool(const QString& name, bool value) const;
    void WriteDouble(const QString& name, double value) const;
    void WriteColor(const QString& name, const QColor& value) const;
    void WriteBytes(const QString& name, const QByteArray& value) const;

    void DeleteValue(const QString& name) const;
    /// Removes the key with everything below it.
    void DeleteKey() const;

    /// Saves what changed. Throws EFileError.
    static void Flush();
    /// Forgets what is in memory, so that the next access reads the files again.
    static void Reload();

private:
    QString key_;
    SettingsScope scope_;
};

/// The running edition's key; `Software\Corvane\Corvane45` until its profile says otherwise.
void SetAppSettingsRoot(const QString& key);
Settings AppSettings(const QString& section = {});
/// A section under `Software\Corvane\Common`, which all editions share.
Settings CommonSettings(const QString& section = {});

/// A named value with its default, declared once beside the code that it governs:
/// `inline const TSetting<int> TrackLineWidth{"Track", "LineWidth", 2};`.
/// T is int, bool, double, QString, QColor or an enumeration. `Get` is a look-up: keep it out of inner loops.
template <class T>
struct TSetting {
    const char* Section;
    const char* Name;
    T Default;
    Settings (*Root)(const QString& section) = AppSettings;

    T Get() const {
        const Settings key = Root(Section);
        if constexpr (std::is_same_v<T, bool>) {
            return key.ReadBool(Name, Default);
        } else if constexpr (std::is_same_v<T, double>) {
            return key.ReadDouble(Name, Default);
        } else if constexpr (std::is_same_v<T, QString>) {
            return key.ReadString(Name, Default);
        } else if constexpr (std::is_same_v<T, QColor>) {
            return key.ReadColor(Name, Default);
        } else {
            return static_cast<T>(key.ReadInt(Name, static_cast<int>(Default)));
        }
    }

    void Set(const T& value) const {
        const Settings key = Root(Section);
        if constexpr (std::is_same_v<T, bool>) {
            key.WriteBool(Name, value);
        } else if constexpr (std::is_same_v<T, double>) {
            key.WriteDouble(Name, value);
        } else if constexpr (std::is_same_v<T, QString>) {
            key.WriteString(Name, value);
        } else if constexpr (std::is_same_v<T, QColor>) {
            key.WriteColor(Name, value);
        } else {
            key.WriteInt(Name, static_cast<int>(value));
        }
    }
};
