#include "online/service/remembered_login.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "core/crypto/blowfish.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/user_folders.h"

namespace {

constexpr char Section[] = "Quen-Link";
constexpr int KeySize = 32;

Settings Stored() {
    return AppSettings(Section);
}

QString KeyPath() {
    return GetConfigFolder() + "Corvane/quenlink.key";
}

/// Made once, in a file that only the user may read; a key file of another size is replaced.
QByteArray InstallationKey() {
    const QString path = KeyPath();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray key = existing.read(KeySize + 1);
        if (key.size() == KeySize) return key;
        existing.close();
        QFile::remove(path);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(KeySize, Qt::Uninitialized);
    QRandomGenerator::system()->generate(key.begin(), key.end());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(key) != KeySize || !file.flush()) {
        throw EFileError(path + ": " + file.errorString());
    }
    return key;
}

}  // namespace

QString EncipherPassword(const QString& password) {
    QByteArray bytes = password.toUtf8();
    const int pad = BlowfishBlockSize - static_cast<int>(bytes.size() % BlowfishBlockSize);
    bytes.append(pad, static_cast<char>(pad));
    const QByteArray key = InstallationKey();
    QByteArray enciphered;
    for (qsizetype at = 0; at < bytes.size(); at += BlowfishBlockSize) {
        TBlowfishVector chain{};
        enciphered += BlowfishEncrypt(QByteArrayView(bytes).sliced(at, BlowfishBlockSize), key, false, chain);
    }
    return QString::fromLatin1(enciphered.toHex().toUpper());
}

QString DecipherPassword(const QString& hex) {
    static const QRegularExpression HexDigits("^[0-9A-Fa-f]*$");
    if (hex.size() % 2 != 0 || !HexDigits.match(hex).hasMatch()) return {};
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (bytes.isEmpty() || bytes.size() % BlowfishBlockSize != 0) return {};
    QByteArray plain;
    try {
        const QByteArray key = InstallationKey();
        for (qsizetype at = 0; at < bytes.size(); at += BlowfishBlockSize) {
            plain += BlowfishDecryptTextKey(QByteArrayView(bytes).sliced(at, BlowfishBlockSize), key);
        }
    } catch (const ECorvane&) {
        return {};
    }
    const int pad = static_cast<unsigned char>(plain.back());
    if (pad >= 1 && pad <= BlowfishBlockSize && plain.size() >= pad &&
        plain.endsWith(QByteArray(pad, static_cast<char>(pad)))) {
        plain.chop(pad);
    }
    return QString::fromUtf8(plain);
}

TRememberedLogin LoadRememberedLogin(const QString& currentEmail) {
    const Settings stored = Stored();
    const bool remember = stored.ReadBool("Remember", false);
    TRememberedLogin login{.RememberEmail = stored.ReadBool("Remember E-Mail", remember),
                           .RememberPassword = stored.ReadBool("Remember Password", remember)};
    if (login.RememberEmail) login.Email = stored.ReadString("E-Mail Address", currentEmail);
    if (login.RememberPassword) login.Password = DecipherPassword(stored.ReadString("Password"));
    return login;
}

void StoreLogin(const QString& email, const QString& password) {
    const TRememberedLogin flags = LoadRememberedLogin();
    const Settings stored = Stored();
    stored.WriteString("E-Mail Address", flags.RememberEmail ? email : QString());
    stored.WriteString("Password", flags.RememberPassword ? EncipherPassword(password) : QString());
}

void SetRememberLogin(bool email, bool password, bool keepValues) {
    const Settings stored = Stored();
    stored.WriteBool("Remember E-Mail", email);
    stored.WriteBool("Remember Password", password);
    if (keepValues) return;
    if (!email) stored.WriteString("E-Mail Address", {});
    if (!password) stored.WriteString("Password", {});
}

bool DisplayServicesDialog() {
    return Stored().ReadBool("Display Dialog", true);
}

void SetDisplayServicesDialog(bool display) {
    Stored().WriteBool("Display Dialog", display);
}
