#pragma once

#include <QStringList>

#include <array>
#include <functional>
#include <memory>

#include "handheld/link/desktop_link.h"
#include "handheld/link/device_database.h"
#include "handheld/pocketpc/pocketpc_records.h"

// A docked Pocket PC that runs the program's handheld application, as the desktop sees it through the link: its maps
// in the main memory and on cards, its waypoints, routes and tracks, and its application files. Every change goes to
// the handheld at once, inside an update of its kind, and the list of that kind is read again when the outermost
// update ends.

/// What a first look at the handheld finds. The flags are filled for OS version 5 and later only.
struct TDeviceProbe {
    quint32 OsMajorVersion = 0;
    bool Converted = false;
    bool HasDbVolume = false;
    bool HasDbVolumeWM5 = false;
    bool HasAppPPC = false;
    bool HasAppWM5 = false;
    bool HasRapiLib = false;
    bool HasRapiLibWM5 = false;
    bool HasWM5Data = false;
};

enum class DeviceList { Maps = 0, Waypoints = 1, Tracks = 2, Routes = 3 };

struct TDeviceCard {
    /// The card's folder, such as "\Storage Card".
    QString Folder;
    quint32 FirstValue = 0;
    quint32 FreeBytes = 0;
};

class TCEInfoBase {
public:
    /// Starts the link and finds the home folder; `NotAvailable` tells when there is no link. Throws
    /// ERapiLibraryNotFound.
    TCEInfoBase();
    virtual ~TCEInfoBase();
    TCEInfoBase(const TCEInfoBase&) = delete;
    TCEInfoBase& operator=(const TCEInfoBase&) = delete;

    bool Connected() const { return connected_; }
    bool NotAvailable() const { return notAvailable_; }
    /// "\Program Files\Corvane", in the handheld's language.
    static const QString& HomeFolder();
    quint32 OsMajorVersion() const { return osMajorVersion_; }
    const QString& StartMenuFolder() const { return startMenu_; }
    /// The folder of the application package for its processor: "/MIPS", "/SH3" or "/ARM".
    QString ProcessorFolder() const;

    /// Reads the lists again; gives whether the main memory's maps could be listed.
    virtual bool Refresh();
    void BeginUpdate(DeviceList list);
    virtual void EndUpdate(DeviceList list);

    const std::vector<TCEMapRec>& Maps() const { return maps_; }
    const std::vector<TCEWaypoint>& Waypoints() const { return waypoints_; }
    const std::vector<TCERoute>& Routes() const { return routes_; }
    const std::vector<TCETrack>& Tracks() const { return tracks_; }
    const std::vector<TDeviceCard>& Cards() const { return cards_; }
    /// Whether the handheld gave the list at all. A list that it did not give is empty, though the handheld may hold
    /// entries of that kind.
    bool ListRead(DeviceList list) const { return listRead_[int(list)]; }
    /// The entries of a list that the handheld has but that could not be copied or read, so the list leaves them out.
    const QStringList& UnreadNames(DeviceList list) const { return unread_[int(list)]; }
    /// Read, and without entries left out.
    bool ListWhole(DeviceList list) const { return ListRead(list) && UnreadNames(list).isEmpty(); }
    int CardCount() const { return int(cards_.size()); }
    QString GetCardName(int index) const;
    quint32 GetCardFreeSpace(int index) const;
    quint32 GetFreeSpace() const;
    /// Throws ECEException outside the list.
    const TCEWaypoint& GetWaypoint(int index) const;
    const TCERoute& GetRoute(int index) const;
    const TCETrack& GetTrack(int index) const;
    const TCEMapRec& GetMap(int index) const;
    /// By the exact name; -1 when there is none.
    int FindWaypoint(const QString& name) const;
    int FindRoute(const QString& name) const;
    /// The waypoint that a route point stands for. A point keeps only the first characters of a long name
    /// (`RoutePointNameLength`), which stand for the one listed waypoint whose name begins with them, whatever the
    /// case of its letters, as the handheld's names are told apart.
    QString WaypointNameOfPoint(const QString& text) const;
    /// The names among these, once each, that a route point could not tell from another listed waypoint's or from
    /// another of these.
    QStringList PointsNotToldApart(const std::vector<QString>& names) const;
    /// The listed routes with a point that a waypoint of this name would make ambiguous; none for the name of the
    /// point's own waypoint.
    QStringList RoutesConfusedBy(const QString& name) const;

    bool ReadMaps();
    /// Only ".CX4" files, into the main memory (with a check of its room) or a card's "\Maps" folder.
    bool UploadMap(const QString& file);
    bool UploadMapToCard(const QString& cardFolder, const QString& file);
    bool DeleteMap(const QString& folder, const QString& fileName);

    void ReadTracks();
    /// The name becomes one plain file name first; a track of that name is replaced. False when it did not arrive.
    bool UploadTrack(const TCETrack& track, const QString& name);
    bool DeleteTrack(const QString& name);

    // Waypoints and routes: the handheld's databases, through the library of its generation.
    virtual void ReadWaypoints() {}
    virtual void ReadRoutes() {}
    virtual bool DeleteWaypoint(const QString& name);
    /// With a picture or sound to go along, on the generations that keep one.
    virtual bool AddWaypoint(const TCEWaypoint& waypoint, const QString& mediaPath = {});
    /// The waypoint of that name takes the record, and its picture goes up as a new waypoint's would.
    virtual bool ReplaceWaypoint(const TCEWaypoint& waypoint, const QString& mediaPath = {});
    virtual bool DeleteRoute(const QString& name);
    /// False when not all of it arrived.
    virtual bool AddRoute(const TCERoute& route);

    void CreateFolders();
    /// Copies the application's files from the PC; gives false when one did not arrive. Throws ECEException.
    virtual bool InstallApplication(const QString& sourceFolder, const QString& mapSourceFolder);
    /// The home folder's "*.exe", "*.CDB", "*.dll" or "*.bak" files.
    QStringList ListHomeFiles(int kind) const;
    TDeviceProbe GetDeviceInfo();

    WayPointType MakeDeviceWaypointRecord(const TCEWaypoint& waypoint) const;

protected:
    void ClearMaps() { maps_.clear(); }
    void ClearWaypoints();
    void ClearRoutes();
    void ClearTracks();
    void ClearAll();
    void AddWaypointEntry(const TCEWaypoint& waypoint);
    void ReplaceWaypointEntry(const TCEWaypoint& waypoint);
    void RemoveWaypointEntry(int index);
    void RemoveRouteEntry(int index);
    /// Hands `take` each file of `folder` that `pattern` matches and that copies from the handheld, with its name less
    /// the extension; the name of one that does not copy is kept among the unread of `list`.
    void ForEachCopiedFile(const QString& folder, const QString& pattern, DeviceList list,
                           const std::function<void(const QString& name, const QByteArray& contents)>& take);
    /// Open update brackets of each list; a list is read again when its last bracket closes.
    std::array<int, 4> counters_{};

    std::vector<TCEWaypoint> waypoints_;
    std::vector<TCERoute> routes_;
    std::vector<TCEMapRec> maps_;
    std::vector<TCETrack> tracks_;
    std::vector<TDeviceCard> cards_;
    std::array<bool, 4> listRead_{};
    std::array<QStringList, 4> unread_;

private:
    /// Forgets what was read of the list and, while connected, the exchange files; gives whether it was connected.
    bool ForgetList(DeviceList list);

    bool connected_ = false;
    bool notAvailable_ = false;
    quint32 osMajorVersion_ = 0;
    CeSystemInfo system_{};
    QString startMenu_ = "\\Windows\\Start Menu\\Programs";
};

/// A handheld of either generation, with its database volume mounted while it lives.
class TCEInfoVariant : public TCEInfoBase {
public:
    TCEInfoVariant(DeviceGeneration generation);
    ~TCEInfoVariant() override;

    TDeviceDatabase& Database() { return database_; }
    bool Refresh() override;
    void EndUpdate(DeviceList list) override;
    void ReadWaypoints() override;
    void ReadRoutes() override;
    bool DeleteWaypoint(const QString& name) override;
    bool AddWaypoint(const TCEWaypoint& waypoint, const QString& mediaPath = {}) override;
    bool ReplaceWaypoint(const TCEWaypoint& waypoint, const QString& mediaPath = {}) override;
    bool DeleteRoute(const QString& name) override;
    bool AddRoute(const TCERoute& route) override;
    bool InstallApplication(const QString& sourceFolder, const QString& mapSourceFolder) override;

protected:
    /// "CvnPPC" or "CvnWM5".
    virtual QString ApplicationName() const = 0;
    virtual QString ShortcutName() const = 0;

private:
    QString MediaFolder() const;
    /// `fileName`, or the first of its numbered forms, that the media folder does not hold yet or that is `own`,
    /// the picture of the waypoint being replaced.
    QString FreeMediaName(const QString& fileName, const QString& own) const;
    /// Writes the record (`replace`: over the waypoint of its name) and copies its picture under a free name.
    bool SendWaypoint(const TCEWaypoint& waypoint, const QString& mediaPath, bool replace);

    TDeviceDatabase database_;
    bool mounted_ = false;
};

/// Pocket PC 2002 and 2003, with "CvnPPC.exe" and "CvnRapi.dll".
class TCEInfo : public TCEInfoVariant {
public:
    TCEInfo();
    /// Moves the 2002 data and application to the Windows Mobile 5 one. On any failure it gives false and leaves the
    /// 2002 application and its shortcut in place.
    bool ConvertToWM5(const QString& sourceFolder);

protected:
    QString ApplicationName() const override { return "CvnPPC"; }
    QString ShortcutName() const override { return "Corvane.lnk"; }
};

/// Windows Mobile 5 and later, with "CvnWM5.exe" and "CvnRapiWM5.dll".
class TWM5Info : public TCEInfoVariant {
public:
    TWM5Info();

protected:
    QString ApplicationName() const override { return "CvnWM5"; }
    QString ShortcutName() const override { return "CorvaneWM5.lnk"; }
};

/// The installed program's handheld packages: the applications under "App", the starting maps under "Maps".
QString PocketPcPackageFolder();

/// The device object for what the probe found: none for no handheld.
std::unique_ptr<TCEInfoVariant> ConnectPocketPc(const TDeviceProbe& probe);
TDeviceProbe ProbePocketPc();
/// Installs the application of the handheld's generation; false when nothing was installed or a file did not arrive.
bool InstallPocketPcApplication(const QString& sourceFolder, const QString& mapSourceFolder);
