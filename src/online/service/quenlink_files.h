#pragma once

#include "online/service/https_requests.h"
#include "online/service/quenlink_protocol.h"

class QWidget;

/// The file requests of one account. Each waits under a progress window while the event loop goes on, and throws
/// EHttp, EQuenlink or ECancelled.
class TQuenlinkFiles {
public:
    explicit TQuenlinkFiles(QWidget* parent) : parent_(parent) {}

    TQuenlinkServer Server;

    /// Nothing when the reply is no catalogue.
    std::optional<std::vector<TQuenlinkFile>> List();
    /// Every reply is tested for a status document of the service, so that an error never passes for the file.
    QByteArray Download(const QString& fileName);
    void Upload(const QByteArray& data, const QString& fileName, const TUploadOptions& options);
    void Delete(const QString& fileName);

private:
    THttpResult Post(const QString& request, QByteArrayList lines, const QString& waitText);

    QWidget* parent_;
    THttpClient client_;
};
