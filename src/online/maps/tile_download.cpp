#include "online/maps/tile_download.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <utility>

#include "core/crypto/blowfish.h"
#include "core/translate.h"
#include "online/maps/map_links.h"

namespace {

/// A tile is a few tens of kilobytes; a reply this large is not one.
constexpr qint64 MaxTileBytes = 8 * 1024 * 1024;
constexpr int TransferTimeoutMs = 20'000;
constexpr int NotFound = 404;

enum class TOutcome { Arrived, Missing, Lost };

TConnectionFault FaultOf(const QNetworkReply& reply) {
    switch (reply.error()) {
        case QNetworkReply::SslHandshakeFailedError: return TConnectionFault::Untrusted;
        case QNetworkReply::RemoteHostClosedError: return TConnectionFault::CutShort;
        default: {
            const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status >= 500) return TConnectionFault::ServerError;
            return status >= 300 ? TConnectionFault::Refused : TConnectionFault::Unreachable;
        }
    }
}

TOutcome OutcomeOf(QNetworkReply& reply, const QByteArray& data) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        // A tile the server does not have is missing, whatever the link. Any other refusal (no access, too many
        // requests, a redirect that could not be followed) or its own failure is a lost connection: its answer would
        // be the same for every tile, and a blank tile for it must not be kept.
        if (code == NotFound) return TOutcome::Missing;
        if (code >= 300) return TOutcome::Lost;
        if (reply.error() != QNetworkReply::NoError) return TOutcome::Lost;
        return data.isEmpty() ? TOutcome::Missing : TOutcome::Arrived;
    }
    return TOutcome::Lost;
}

/// An enciphered tile is its picture in whole blocks, padded as the cipher pads. Empty when the bytes are no picture
/// under that key text.
QByteArray DecipherTile(const QByteArray& data, const QString& keyText) {
    QByteArray picture;
    try {
        picture = BlowfishDecryptTextKey(data, keyText.toUtf8());
    } catch (const EBlowfish&) {
        return {};
    }
    const int pad = picture.isEmpty() ? 0 : static_cast<unsigned char>(picture.back());
    if (pad >= 1 && pad <= BlowfishBlockSize && picture.endsWith(QByteArray(pad, static_cast<char>(pad))))
        picture.chop(pad);
    QBuffer buffer(&picture);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).canRead() ? picture : QByteArray();
}

}  // namespace

QString ConnectionFaultText(TConnectionFault fault) {
    switch (fault) {
        case TConnectionFault::Untrusted:
            return Translate("OnlineMaps.Untrusted", "The map server's certificate is not trusted.");
        case TConnectionFault::CutShort:
            return Translate("OnlineMaps.CutShort", "The map server's reply was cut short.");
        case TConnectionFault::ServerError:
            return Translate("OnlineMaps.ServerError", "The map server reported an error of its own.");
        case TConnectionFault::Refused: return Translate("OnlineMaps.Refused", "The map server refused the request.");
        case TConnectionFault::Unreachable: break;
    }
    return Translate("OnlineMaps.Unreachable", "The map server did not answer.");
}

TMarrowbyTiles::TMarrowbyTiles() = default;

TMarrowbyTiles::~TMarrowbyTiles() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        delete reply_.data();
    }
}

void TMarrowbyTiles::Queue(int index, bool encrypted, const QString& url, const QString& keyText) {
    pending_.push_back({index, encrypted, url, {}, keyText});
    if (!reply_ && !starting_) {
        // Started from the event loop, so that a caller that queues a whole view gets the newest first.
        starting_ = true;
        QTimer::singleShot(0, this, [this] {
            starting_ = false;
            StartNext();
        });
    }
}

void TMarrowbyTiles::ClearQueue() {
    pending_.clear();
}

void TMarrowbyTiles::StartNext() {
    while (!reply_ && !pending_.empty()) {
        current_ = std::move(pending_.back());
        pending_.pop_back();
        if ((current_.Encrypted && current_.KeyText.isEmpty()) || !IsFetchableTileUrl(current_.Url)) {
            current_.Unread = current_.Encrypted && current_.KeyText.isEmpty();
            emit OnTileMissing(current_);
            continue;
        }
        if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request{QUrl(current_.Url)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
        request.setTransferTimeout(TransferTimeoutMs);
        QNetworkReply* reply = network_->get(request);
        reply_ = reply;
        connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
            if (received > MaxTileBytes) reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, &TMarrowbyTiles::Finished);
    }
}

void TMarrowbyTiles::Finished() {
    QNetworkReply* const reply = std::exchange(reply_, nullptr);
    // Freed once the reply's own signal is over: an abort, at the size limit or the timeout, emits it from within.
    reply->deleteLater();
    const QByteArray data = reply->readAll().left(MaxTileBytes);
    switch (OutcomeOf(*reply, data)) {
        case TOutcome::Arrived:
            current_.Data = current_.Encrypted ? DecipherTile(data, current_.KeyText) : data;
            if (current_.Data.isEmpty()) {
                current_.Unread = current_.Encrypted;
                emit OnTileMissing(current_);
            } else {
                emit OnTileArrived(current_);
            }
            break;
        case TOutcome::Missing: emit OnTileMissing(current_); break;
        case TOutcome::Lost:
            pending_.clear();
            emit OnConnectionLost(FaultOf(*reply));
            return;
    }
    StartNext();
}
