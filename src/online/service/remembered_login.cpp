/*
 * Keeps the login between runs, with the address and the flags in the settings and the password in
 * the secret store. Loading and storing both first clear away the old enciphered password, then
 * let the flags decide what is read, written or erased. StoreLogin acts on flags saved earlier, so
 * SetRememberLogin has to come first when the user changes them.
 */
#include "online/service/remembered_login.h"

#include <QFile>

#include "core/translate.h"
#include "online/service/secret_store.h"
#include "platform/format.h"
#include "platform/settings.h"
#include "platform/user_folders.h"

namespace {

constexpr char Section[] = "Quen-Link";
/// The name of the password in the desktop's secret store.
constexpr char PasswordKey[] = "Quen-Link password";

Settings Stored() {
    return AppSettings(Section);
}

/// Older versions kept the password enciphered in the settings, under a key in a file beside them, which guarded
/// nothing. Both go; the password is asked once more.
void ForgetEncipheredPassword(const Settings& stored) {
    // The stored value also marks whether the clean-up is due: once it is empty, later calls leave
    // at once and do not touch the key file.
    if (stored.ReadString("Password").isEmpty()) return;
    stored.WriteString("Password", {});
    QFile::remove(GetConfigFolder() + "Corvane/quenlink.key");
}

/// The flags only; older versions kept one for both.
TRememberedLogin FlagsOf(const Settings& stored) {
    // The old common flag serves only as the default. If it is true and "Remember Password" was
    // never written, the password counts as remembered; a flag written by SetRememberLogin takes
    // precedence.
    const bool remember = stored.ReadBool("Remember", false);
    return {.RememberEmail = stored.ReadBool("Remember E-Mail", remember),
            .RememberPassword = stored.ReadBool("Remember Password", remember)};
}

}  // namespace

TRememberedLogin LoadRememberedLogin(const QString& currentEmail) {
    const Settings stored = Stored();
    ForgetEncipheredPassword(stored);
    TRememberedLogin login = FlagsOf(stored);
    if (login.RememberEmail) login.Email = stored.ReadString("E-Mail Address", currentEmail);
    // A store that cannot be reached looks the same as a missing password: the flag stays set and
    // the password is empty.
    if (login.RememberPassword) login.Password = GetSecretStore().Read(PasswordKey).value_or(QString());
    return login;
}

QString StoreLogin(const QString& email, const QString& password) {
    const Settings stored = Stored();
    ForgetEncipheredPassword(stored);
    const TRememberedLogin flags = FlagsOf(stored);
    // Writing an empty text, not skipping the write, removes an address remembered earlier.
    stored.WriteString("E-Mail Address", flags.RememberEmail ? email : QString());
    if (!flags.RememberPassword) {
        GetSecretStore().Erase(PasswordKey);
        return {};
    }
    const QString failure = GetSecretStore().Write(PasswordKey, password);
    if (failure.isEmpty()) return {};
    // With the flag cleared, the next load does not ask the store. The erase then tries to remove
    // a password kept from an earlier login, which may no longer be the right one.
    stored.WriteBool("Remember Password", false);
    GetSecretStore().Erase(PasswordKey);
    return Format(Translate("Quenlink.PasswordNotRemembered",
                            "The password was not remembered: only the desktop's secret store (the Secret Service) "
                            "keeps it, and it could not be reached (%s). Type the password at each login, or start "
                            "the desktop's keyring and tick the box again."),
                  failure);
}

void SetRememberLogin(bool email, bool password, bool keepValues) {
    const Settings stored = Stored();
    stored.WriteBool("Remember E-Mail", email);
    stored.WriteBool("Remember Password", password);
    // With `keepValues` the old values stay until StoreLogin applies the new flags.
    if (keepValues) return;
    if (!email) stored.WriteString("E-Mail Address", {});
    if (!password) GetSecretStore().Erase(PasswordKey);
}

bool DisplayServicesDialog() {
    return Stored().ReadBool("Display Dialog", true);
}
