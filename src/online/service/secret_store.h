#pragma once

#include <QString>

#include <optional>

/// Where the program keeps a password: the desktop's secret store (the Secret Service, as the desktop's keyring
/// provides it), never a file of its own. Each call waits for the store.
class TSecretStore {
public:
    virtual ~TSecretStore() = default;

    /// Empty when the secret was kept; else why it was not.
    virtual QString Write(const QString& key, const QString& secret) = 0;
    /// Nothing when there is none, or when the store cannot be reached.
    virtual std::optional<QString> Read(const QString& key) = 0;
    virtual void Erase(const QString& key) = 0;
};

/// The desktop's, unless another was set.
TSecretStore& GetSecretStore();
/// Null sets the desktop's again. Gives the store that was set before.
TSecretStore* SetSecretStore(TSecretStore* store);
