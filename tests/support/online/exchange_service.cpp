#include "support/online/exchange_service.h"

TExchangeService::TExchangeService() {
    THttpsServer::TrustInThisProcess();
    Server.SetHandler([this](const THttpRequest& request) { return Answer(request); });
    Server.Start();
}

void TExchangeService::AddFile(const QByteArray& name, const QByteArray& contents, const QByteArray& mimeType,
                               const QByteArray& description) {
    const std::scoped_lock lock(mutex_);
    files_[name] = {contents, mimeType, description};
}

void TExchangeService::RemoveFile(const QByteArray& name) {
    const std::scoped_lock lock(mutex_);
    files_.remove(name);
}

QMap<QByteArray, QByteArray> TExchangeService::Files() const {
    const std::scoped_lock lock(mutex_);
    QMap<QByteArray, QByteArray> contents;
    for (auto file = files_.begin(); file != files_.end(); ++file) contents[file.key()] = file->Contents;
    return contents;
}

QMap<QByteArray, QByteArray> TExchangeService::Fields(const QByteArray& encoded) {
    QMap<QByteArray, QByteArray> fields;
    for (const QByteArray& pair : encoded.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0) continue;
        auto decode = [](QByteArray text) { return QByteArray::fromPercentEncoding(text.replace('+', ' ')); };
        fields[decode(pair.left(equals))] = decode(pair.mid(equals + 1));
    }
    return fields;
}

THttpReply TExchangeService::StatusReply(int code, const QByteArray& message) {
    return {200, "application/xml",
            "<?xml version=\"1.0\"?><quen-link><status status-code=\"" + QByteArray::number(code) + "\">" + message +
                "</status></quen-link>"};
}

THttpReply TExchangeService::Answer(const THttpRequest& request) {
    const QByteArray path = request.Path();
    const QByteArray query = request.Target.mid(request.Target.indexOf('?') + 1);
    const auto fields = Fields(request.Method == "GET" ? query : request.Body);
    if (ForcedStatus != 0) return StatusReply(ForcedStatus, "Forced");
    if (fields.value("email") != Email || fields.value("password") != Password) {
        return StatusReply(401, "Invalid login");
    }
    const std::scoped_lock lock(mutex_);
    if (path.endsWith("/GetAccount.xml")) {
        return {200, "application/xml",
                "<?xml version=\"1.0\"?><quen-link><account><user block_size=\"1024\" "
                "account_expiry=\"2027-03-01T12:00:00Z\" storage_used=\"10\" storage_allowed=\"100\" "
                "transfer_used=\"1\" transfer_allowed=\"50\"><fullname>Ann Lee</fullname><email>" +
                    Email + "</email></user>" + Products + "</account></quen-link>"};
    }
    if (path.endsWith("/GetCatalog.xml")) {
        if (files_.isEmpty()) return {200, "application/xml", "<quen-link><none/></quen-link>"};
        QByteArray catalogue = "<?xml version=\"1.0\"?><quen-link><catalog>";
        for (auto file = files_.begin(); file != files_.end(); ++file) {
            catalogue += "<file filename=\"" + file.key() + "\" size=\"" + QByteArray::number(file->Contents.size()) +
                         "\" mimetype=\"" + file->MimeType +
                         "\" date=\"2026-12-01T08:30:00+01:00\" access=\"private\">" + file->Description.toBase64() +
                         "</file>";
        }
        return {200, "application/xml", catalogue + "</catalog></quen-link>"};
    }
    if (path.endsWith("/PutData.xml")) {
        files_[fields.value("filename")] = {fields.value("data"), fields.value("mimetype"),
                                            fields.value("description")};
        return StatusReply(200, "Stored");
    }
    if (path.endsWith("/GetData")) {
        const auto file = files_.find(fields.value("filename"));
        if (file == files_.end()) return StatusReply(404, "No such file");
        return {200, file->MimeType, file->Contents};
    }
    if (path.endsWith("/DeleteData.xml")) {
        if (files_.remove(fields.value("filename")) == 0) return StatusReply(404, "No such file");
        return StatusReply(200, "Deleted");
    }
    return {404, "text/plain", "unknown"};
}
