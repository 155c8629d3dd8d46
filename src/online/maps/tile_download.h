#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

/// Why the service could not be reached.
enum class TConnectionFault { Unreachable, Untrusted, CutShort, ServerError, Refused };

/// A sentence for the user; it names no address.
QString ConnectionFaultText(TConnectionFault fault);

/// One fetched tile.
struct TMarrowbyTile {
    /// Of the request in the request list.
    int Index = -1;
    bool Encrypted = false;
    QString Url;
    /// The picture, deciphered when it came enciphered.
    QByteArray Data;
    /// Deciphers an enciphered tile.
    QString KeyText;
    /// Missing only for want of a key that reads it here, not by the service's answer: another key may read it.
    bool Unread = false;
};

/// The tile downloads, one at a time and newest first, so that after a move the tiles of the newest view come before
/// those that are no longer wanted. Nothing here blocks: the one download in flight reports when it is done.
class TMarrowbyTiles : public QObject {
    Q_OBJECT
public:
    TMarrowbyTiles();
    /// Aborts the download in flight without a report.
    ~TMarrowbyTiles() override;

    /// An enciphered tile is fetched only with a key text to decipher it.
    void Queue(int index, bool encrypted, const QString& url, const QString& keyText);
    /// Forgets what waits; the download in flight still reports.
    void ClearQueue();

signals:
    void OnTileArrived(const TMarrowbyTile& tile);
    /// The server has no such tile (404 and the like, an empty reply), or an enciphered one is not a picture under its
    /// key text or has none.
    void OnTileMissing(const TMarrowbyTile& tile);
    /// Anything else: the queue is cleared first.
    void OnConnectionLost(TConnectionFault fault);

private:
    void StartNext();
    void Finished();

    std::vector<TMarrowbyTile> pending_;
    TMarrowbyTile current_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QPointer<QNetworkReply> reply_;
    bool starting_ = false;
};
