#pragma once

#include <map>

#include "online/service/secret_store.h"

/// A secret store in memory, in place of the desktop's for as long as it lives: the tests have no desktop keyring.
class TKeptSecrets : public TSecretStore {
public:
    TKeptSecrets() : before_(SetSecretStore(this)) {}
    ~TKeptSecrets() override { SetSecretStore(before_); }
    TKeptSecrets(const TKeptSecrets&) = delete;
    TKeptSecrets& operator=(const TKeptSecrets&) = delete;

    QString Write(const QString& key, const QString& secret) override {
        secrets_[key] = secret;
        return {};
    }
    std::optional<QString> Read(const QString& key) override {
        const auto found = secrets_.find(key);
        return found == secrets_.end() ? std::nullopt : std::optional(found->second);
    }
    void Erase(const QString& key) override { secrets_.erase(key); }

    bool IsEmpty() const { return secrets_.empty(); }

private:
    TSecretStore* before_;
    std::map<QString, QString> secrets_;
};
