#include "online/maps/tile_requests.h"

#include <QBuffer>
#include <QImage>

#include "online/maps/online_products.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

std::optional<QString> ValueOfCode(QStringView code, const TTileAddress& a, const QString& scaleCode) {
    // div and mod truncate toward zero, as C++'s do.
    if (code == u"T1") return QString::number(a.Layer);
    if (code == u"S1") return QString::number(a.Zoom);
    if (code == u"S2") return scaleCode;
    if (code == u"Z1") return QString::number(a.Zone);
    if (code == u"X1") return QString::number(a.X);
    if (code == u"X2") return QString::number(a.X / 100);
    if (code == u"X3") return QString::number(a.X % 100);
    if (code == u"Y1") return QString::number(a.Y);
    if (code == u"Y2") return QString::number(a.Y / 100);
    if (code == u"Y3") return QString::number(a.Y % 100);
    return std::nullopt;
}

}  // namespace

QString MakeTileUrl(const QString& pattern, const TTileAddress& address, const QString& scaleCode) {
    QString url = pattern;
    qsizetype from = 0;
    while ((from = url.indexOf('%', from)) >= 0) {
        const std::optional<QString> value = ValueOfCode(QStringView(url).mid(from + 1, 2), address, scaleCode);
        if (!value) {
            ++from;
            continue;
        }
        const QString placeholder = url.mid(from, 3);
        // Only from here on: what the values put in before is not searched again.
        url = url.left(from) + url.mid(from).replace(placeholder, *value);
        from += value->size();
    }
    return url;
}

QByteArray EmptyTilePicture(const QString& userPicturePath) {
    if (!userPicturePath.isEmpty() && QFile::exists(userPicturePath)) {
        try {
            QByteArray picture = ReadWholeFile(userPicturePath, 8 * 1024 * 1024);
            if (!QImage::fromData(picture).isNull()) return picture;
        } catch (const ECorvane&) {
            // The user's picture is only a preference; the plain one serves.
        }
    }
    QImage tile(200, 200, QImage::Format_ARGB32);
    tile.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

TReqTileArray::TReqTileArray(TScaleCode scaleCode) : scaleCode_(std::move(scaleCode)) {
    connect(&downloads_, &TMarrowbyTiles::OnTileArrived, this,
            [this](const TMarrowbyTile& tile) { Downloaded(tile, false); });
    connect(&downloads_, &TMarrowbyTiles::OnTileMissing, this,
            [this](const TMarrowbyTile& tile) { Downloaded(tile, true); });
    connect(&downloads_, &TMarrowbyTiles::OnConnectionLost, this, &TReqTileArray::LoseConnection);
}

TTileReq TReqTileArray::MakeRequest(const TTileAddress& address, int band, const TZoneEdge& edge, int left, int top) {
    TTileReq request;
    request.Address = address;
    request.Band = band;
    request.Edge = edge;
    request.Left = left;
    request.Top = top;
    request.Link = TMarrowbyLink::Instance().GetLink(ProductCode(address.Product));
    return request;
}

QString TReqTileArray::UrlOf(const TTileReq& request) const {
    if (request.Link.Pattern.isEmpty()) return {};
    return MakeTileUrl(request.Link.Pattern, request.Address,
                       scaleCode_ ? scaleCode_(request.Address.Product, request.Address.Zoom) : QString());
}

const QByteArray& TReqTileArray::EmptyTile() {
    if (emptyTile_.isEmpty()) {
        TMarrowbyCache* cache = SharedTileCache();
        emptyTile_ = EmptyTilePicture(cache ? cache->EmptyTilePath() : QString());
    }
    return emptyTile_;
}

void TReqTileArray::LoadView() {
    cancelled_ = false;
    completed_ = false;
    handled_ = 0;
    downloads_.ClearQueue();
    if (Requests.empty()) {
        completed_ = true;
        emit ViewComplete();
        return;
    }
    TMarrowbyCache* cache = SharedTileCache();
    const int count = int(Requests.size());
    for (int i = 0; i < count && !cancelled_ && i < int(Requests.size()); ++i) {
        TTileReq& request = Requests[i];
        request.Done = false;
        request.Tile.reset();
        request.Substitute = false;
        if (request.Blank) {
            Arrive(i, EmptyTile(), true, false);
            continue;
        }
        const QString url = UrlOf(request);
        std::optional<QByteArray> cached;
        bool download = false;
        if (cache) {
            try {
                cached = cache->FindTile(request.Address);
                download = !cached && !offline_ && !url.isEmpty();
            } catch (const EFileError&) {
                download = !offline_ && !url.isEmpty();
            }
        } else {
            download = !offline_ && !url.isEmpty();
        }
        if (cached) {
            Arrive(i, *cached, true, false);
        } else if (download) {
            downloads_.Queue(i, request.Link.Encrypted != 0, url, request.Link.KeyText);
        } else {
            Arrive(i, EmptyTile(), true, false);
        }
    }
}

void TReqTileArray::CancelView() {
    cancelled_ = true;
    downloads_.ClearQueue();
}

bool TReqTileArray::IsStale(const TMarrowbyTile& tile) const {
    if (cancelled_ || tile.Index < 0 || tile.Index >= int(Requests.size())) return true;
    const TTileReq& request = Requests[tile.Index];
    return request.Tile.has_value() || UrlOf(request) != tile.Url;
}

void TReqTileArray::Downloaded(const TMarrowbyTile& tile, bool missing) {
    if (IsStale(tile)) return;
    // A tile that the service has not is kept as the empty one, so that it is not asked for again; one that only the
    // key at hand could not read is drawn empty but not kept, so that the next key is tried on it.
    Arrive(tile.Index, missing ? EmptyTile() : tile.Data, false, !tile.Unread);
}

void TReqTileArray::Arrive(int index, QByteArray tile, bool fromCache, bool keep) {
    TTileReq& request = Requests[index];
    if (keep && !fromCache) {
        if (TMarrowbyCache* cache = SharedTileCache()) {
            try {
                cache->AddTile(request.Address, request.Link.ExpiryDay, tile);
            } catch (const EFileError&) {
                // The tile is still drawn; only the cache misses it.
            }
        }
    }
    request.Tile = std::move(tile);
    request.Done = true;
    ++handled_;
    emit TileReady(index);
    // Only after the last tile is drawn, so that it does not cover what is painted over a complete view.
    if (handled_ == int(Requests.size()) && !completed_) {
        completed_ = true;
        emit ViewComplete();
    }
}

void TReqTileArray::LoseConnection(TConnectionFault fault) {
    // The cells still waiting get the empty tile, not kept, so that the view completes.
    for (int i = 0; i < int(Requests.size()) && !cancelled_; ++i) {
        if (Requests[i].Done) continue;
        Requests[i].Substitute = true;
        Arrive(i, EmptyTile(), true, false);
    }
    if (offline_) return;
    offline_ = true;
    emit ConnectionLost(fault);
}

void TReqTileArray::Truncate(int count) {
    Requests.resize(std::max<int>(0, int(Requests.size()) - std::max(count, 0)));
}
