#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "core/types.h"

struct ECvnSwiss : ECorvane {
    using ECorvane::ECorvane;
};

struct ECHV3 : ECorvane {
    using ECorvane::ECorvane;
};

/// Whether the server can be loaded: not while it is switched off. First brings the product's folder, which the
/// machine's settings name, the program's copy of the server.
bool IsSwissServerInstalled();
/// For a server library that is there but does not load: its file and the system's reason; empty otherwise.
QString SwissServerLoadFailure();

/// One map of the Swiss map server.
struct TSwissMapInfo {
    QString Name;
    int Width = 0;
    int Height = 0;
    int Scale = 0;
    /// Swiss grid metres of the top-left corner.
    double Left = 0;
    double Top = 0;
    int Dpi = 0;
    double MetresPerPixel = 0;
};

/// The Swiss map server "mpPixSrv": its maps, the pixels of the one that is open, and their positions.
class TSwissMap {
public:
    /// Throws EMissingComponent without the server, and ECvnSwiss when it is switched off.
    TSwissMap();
    ~TSwissMap();
    TSwissMap(const TSwissMap&) = delete;
    TSwissMap& operator=(const TSwissMap&) = delete;

    /// The one of the run, made when first asked for while the server is there; null when it is not, or is switched
    /// off.
    static TSwissMap* Instance();
    /// Stops the one of the run and starts the server again, so that it reads the product's maps anew; not while one
    /// of its maps is open, nor when it did not start.
    static TSwissMap* Restart();
    /// For the "/NoSwiss" switch.
    static void SetDisabled(bool disabled);
    static bool IsDisabled();
    /// What the user is told of a server map while the switch is on.
    static QString SwitchedOffText();

    int GetMapCount() const;
    TSwissMapInfo GetMapInfo(int index) const;
    /// The file that the server needs from the product's disc for the map; empty when it names none.
    QString GetRequiredCdFile(int index) const;
    /// A negative index only closes the open map. Gives the number of this opening, which no other opening has.
    int OpenMap(int index);
    void CloseMap();
    /// Closes the open map only while it is still the opening numbered so: a map opened since has taken its place.
    void CloseMapOpened(int opening);
    const TSwissMapInfo& ActiveMap() const;

    /// The pixels of `rect` of the open map, cut at its edges; null where the server gives none.
    QImage Draw(const QRect& rect) const;
    TDoublePoint LatLonToPixel(const TLatLong& location) const;
    TLatLong PixelToLatLon(const TDoublePoint& pixel) const;

private:
    /// Binds and starts the server, unless an instance did; gives the report of a start that failed.
    QString StartServer();

    int active_ = -1;
    /// The number of the last opening, counted over the run.
    int opening_ = 0;
    TSwissMapInfo info_;
    /// Whether this instance started the server, and so stops it.
    bool started_ = false;
    bool failedToStart_ = false;
};

// The tile database "CHV3". Every call is serialised; an open file is counted by its users.

/// An empty path is the library by its name. Gives whether it is loaded; throws ECHV3 for a library that lacks an
/// entry point.
bool LoadChv3(const QString& path = {});
void UnloadChv3();
void Chv3Init(int value);
/// Does nothing while a database is open.
void Chv3ShutDown();
/// An index, or -1 when the file does not open. The same file again gives the same index.
int Chv3Open(const QString& path);
void Chv3Close(int index);
QByteArray Chv3GetProfile(int index);
/// The tile's record; empty when there is none.
QByteArray Chv3GetTile(int index, int tileNumber);
