#include "online/service/secret_store.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

/// The name under which the desktop's store lists the program's secrets.
constexpr char ServiceName[] = "Corvane45";

/// Runs a job of the desktop's store to its end. Gives an empty text, or why it failed.
QString RunToItsEnd(QKeychain::Job& job, const QString& key) {
    job.setAutoDelete(false);
    // The store's "fallback" would be a file in the clear.
    job.setInsecureFallback(false);
    job.setKey(key);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() == QKeychain::NoError) return {};
    return job.errorString().isEmpty() ? QString("error %1").arg(job.error()) : job.errorString();
}

class TDesktopSecretStore : public TSecretStore {
public:
    QString Write(const QString& key, const QString& secret) override {
        QKeychain::WritePasswordJob job(ServiceName);
        job.setTextData(secret);
        return RunToItsEnd(job, key);
    }

    std::optional<QString> Read(const QString& key) override {
        QKeychain::ReadPasswordJob job(ServiceName);
        if (!RunToItsEnd(job, key).isEmpty()) return std::nullopt;
        return job.textData();
    }

    void Erase(const QString& key) override {
        QKeychain::DeletePasswordJob job(ServiceName);
        RunToItsEnd(job, key);
    }
};

TSecretStore* ChosenStore = nullptr;

}  // namespace

TSecretStore& GetSecretStore() {
    static TDesktopSecretStore desktop;
    return ChosenStore ? *ChosenStore : desktop;
}

TSecretStore* SetSecretStore(TSecretStore* store) {
    return std::exchange(ChosenStore, store);
}
