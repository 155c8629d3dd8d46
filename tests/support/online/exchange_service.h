#pragma once

#include <QMap>

#include <mutex>

#include "support/online/https_server.h"

/// The exchange service over the loopback HTTPS server: one account, whose files are kept in memory.
class TExchangeService {
public:
    TExchangeService();

    THttpsServer Server;
    QByteArray Email = "ann@example.test";
    QByteArray Password = "s3cret&=+";
    /// Sent with every account reply inside its "account" element, beside the user.
    QByteArray Products;
    /// When set, every request gets this status document.
    int ForcedStatus = 0;

    /// The base address with its final '/'.
    QString BaseUrl() const { return Server.BaseUrl() + "/"; }
    void AddFile(const QByteArray& name, const QByteArray& contents, const QByteArray& mimeType,
                 const QByteArray& description = {});
    void RemoveFile(const QByteArray& name);
    QMap<QByteArray, QByteArray> Files() const;
    /// The decoded fields of a form body, or of a query.
    static QMap<QByteArray, QByteArray> Fields(const QByteArray& encoded);

private:
    struct TStored {
        QByteArray Contents;
        QByteArray MimeType;
        QByteArray Description;
    };

    THttpReply Answer(const THttpRequest& request);
    static THttpReply StatusReply(int code, const QByteArray& message);

    mutable std::mutex mutex_;
    QMap<QByteArray, TStored> files_;
};
