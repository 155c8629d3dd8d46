#pragma once

#include <QString>

// The e-mail address and password that the user lets the program remember, in the section "Quen-Link". The password
// is kept only in the desktop's secret store.

struct TRememberedLogin {
    bool RememberEmail = false;
    bool RememberPassword = false;
    /// Only what is remembered.
    QString Email;
    QString Password;
};

/// `currentEmail` stands for a missing address.
TRememberedLogin LoadRememberedLogin(const QString& currentEmail = {});
/// Writes the address and the password, each only when its flag is set, else empty. Gives why the password was not
/// remembered, which clears its flag, or an empty text.
[[nodiscard]] QString StoreLogin(const QString& email, const QString& password);
/// Writes both flags; unless `keepValues`, a flag that is cleared erases its stored value at once.
void SetRememberLogin(bool email, bool password, bool keepValues = false);

bool DisplayServicesDialog();
