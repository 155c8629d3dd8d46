#pragma once

#include <QString>

/// A handheld docked through the desktop link's double: a folder below HOME with a programs folder. The link is
/// unbound when it goes.
class TDockedHandheld {
public:
    explicit TDockedHandheld(int osMajorVersion = 5);
    ~TDockedHandheld();
    TDockedHandheld(const TDockedHandheld&) = delete;
    TDockedHandheld& operator=(const TDockedHandheld&) = delete;

    /// The PC path of a handheld path such as "\Program Files\Corvane\Maps".
    QString Local(const QString& devicePath) const;
    QByteArray Read(const QString& devicePath) const;
    void Write(const QString& devicePath, const QByteArray& contents) const;
    bool Exists(const QString& devicePath) const;
    /// Adds a line to the double's switches ("lost", "short-write", "card SD 5000"...).
    void Switch(const QString& line) const;
    void ClearSwitches() const;
    /// Puts the handheld library of that generation, and the home folder's sub-folders, in place.
    void InstallLibrary(bool windowsMobile5) const;

    static inline const QString Home = "\\Program Files\\Corvane";

private:
    QString root_;
};
