#pragma once

#include <QString>

// The e-mail address and password that the user lets the program remember, in the section "Quen-Link". The password
// is enciphered, block by block, under a key that is made at random for the installation and that only the user
// can read.

/// 8-byte blocks of the password and 1 to 8 pad bytes, as upper-case hex.
QString EncipherPassword(const QString& password);
/// Empty for a text that is not whole hex blocks.
QString DecipherPassword(const QString& hex);

struct TRememberedLogin {
    bool RememberEmail = false;
    bool RememberPassword = false;
    /// Only what is remembered.
    QString Email;
    QString Password;
};

/// `currentEmail` stands for a missing address.
TRememberedLogin LoadRememberedLogin(const QString& currentEmail = {});
/// Writes the address and the password, each only when its flag is set, else empty.
void StoreLogin(const QString& email, const QString& password);
/// Writes both flags; unless `keepValues`, a flag that is cleared erases its stored value at once.
void SetRememberLogin(bool email, bool password, bool keepValues = false);

bool DisplayServicesDialog();
void SetDisplayServicesDialog(bool display);
