#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

#include "online/maps/map_links.h"
#include "online/maps/tile_cache.h"
#include "online/maps/tile_download.h"

/// Where a UTM zone edge crosses a cell.
enum class TEdgeCode : std::uint8_t { None = 0, East = 2, West = 4 };

struct TZoneEdge {
    TEdgeCode Code = TEdgeCode::None;
    /// Eastings of the edge at the cell's top and bottom, metres.
    double TopEasting = 0;
    double BottomEasting = 0;
};

/// One 200 by 200 pixel cell of a view.
struct TTileReq {
    std::optional<QByteArray> Tile;
    TLinkAttribute Link;
    int Left = 0;
    int Top = 0;
    /// 200, less for a cell cut at a zone edge.
    int Width = 200;
    int Row = 0;
    /// Cells drawn together across a zone edge, or -1.
    int Partner = -1;
    int SecondPartner = -1;
    TTileAddress Address;
    int Band = 0;
    TZoneEdge Edge;
    double Shear = 0;
    bool Blank = false;
    bool Done = false;
    /// The tile is the empty one, put in for a lost connection; it is not kept.
    bool Substitute = false;
};

/// "%T1" layer, "%S1" zoom, "%S2" scale code, "%Z1" zone, "%X1" X, "%X2" X div 100, "%X3" X mod 100, and the same
/// for Y. Another "%" stays as it is.
QString MakeTileUrl(const QString& pattern, const TTileAddress& address, const QString& scaleCode);

/// A 200 by 200 opaque white PNG, or the user's own picture of a missing tile.
QByteArray EmptyTilePicture(const QString& userPicturePath = {});

/// The cells of a view: each is taken from the cache, downloaded, or given the empty tile, and reported as it comes.
class TReqTileArray : public QObject {
    Q_OBJECT
public:
    /// The scale code of a zoom, for "%S2".
    using TScaleCode = std::function<QString(int product, int zoom)>;

    explicit TReqTileArray(TScaleCode scaleCode);

    std::vector<TTileReq> Requests;

    /// Takes the link of the request's product from the run's links.
    static TTileReq MakeRequest(const TTileAddress& address, int band, const TZoneEdge& edge, int left, int top);

    QString UrlOf(const TTileReq& request) const;
    /// Cached tiles and blank cells are reported at once; the others are downloaded.
    void LoadView();
    /// Stale downloads that still arrive are dropped.
    void CancelView();
    void Truncate(int count);
    void SetOffline(bool offline) { offline_ = offline; }
    bool IsOffline() const { return offline_; }
    TMarrowbyTiles& Downloads() { return downloads_; }

signals:
    void TileReady(int index);
    void ViewComplete();
    /// The service could not be reached: the list has gone offline. Raised once.
    void ConnectionLost(TConnectionFault fault);

private:
    void Arrive(int index, QByteArray tile, bool fromCache, bool keep);
    void Downloaded(const TMarrowbyTile& tile, bool missing);
    void LoseConnection(TConnectionFault fault);
    bool IsStale(const TMarrowbyTile& tile) const;
    const QByteArray& EmptyTile();

    TScaleCode scaleCode_;
    TMarrowbyTiles downloads_;
    int handled_ = 0;
    bool cancelled_ = false;
    bool offline_ = false;
    bool completed_ = false;
    QByteArray emptyTile_;
};
