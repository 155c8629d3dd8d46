#include "online/service/quenlink_files.h"

#include "core/translate.h"

THttpResult TQuenlinkFiles::Post(const QString& request, QByteArrayList lines, const QString& waitText) {
    EncodeFormLines(lines);
    THttpResult result =
        AwaitReply(client_.PostForm(QUrl(Server.BaseUrl + request), lines, Redirects::None), parent_, waitText);
    if (result.Failure == HttpFailure::Cancelled) throw ECancelled();
    result.Check();
    return result;
}

std::optional<std::vector<TQuenlinkFile>> TQuenlinkFiles::List() {
    const THttpResult reply =
        Post("GetCatalog.xml", CatalogueRequest(Server), Translate("QUENLINK_00200", "Reading the list of files..."));
    CheckStatus("GetCatalog.xml", ReadStatus(reply.Body));
    return ReadCatalogue(reply.Body);
}

QByteArray TQuenlinkFiles::Download(const QString& fileName) {
    client_.Accept = "application/xml";
    THttpResult reply = AwaitReply(client_.Get(QUrl(DownloadAddress(Server, fileName)), Redirects::None), parent_,
                                   Translate("QUENLINK_00201", "Downloading the file..."));
    if (reply.Failure == HttpFailure::Cancelled) throw ECancelled();
    reply.Check();
    CheckStatus("GetData", ReadStatus(reply.Body));
    return reply.Body;
}

void TQuenlinkFiles::Upload(const QByteArray& data, const QString& fileName, const TUploadOptions& options) {
    const THttpResult reply = Post("PutData.xml", UploadRequest(Server, data, fileName, options),
                                   Translate("QUENLINK_00202", "Sending the file..."));
    CheckStatus("PutData.xml", ReadStatus(reply.Body));
}

void TQuenlinkFiles::Delete(const QString& fileName) {
    const THttpResult reply =
        Post("DeleteData.xml", DeleteRequest(Server, fileName), Translate("QUENLINK_00203", "Deleting the file..."));
    CheckStatus("DeleteData.xml", ReadStatus(reply.Body));
}
