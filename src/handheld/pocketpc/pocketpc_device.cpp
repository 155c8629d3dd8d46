/*
 * Mirrors a connected handheld's maps, tracks, waypoints and routes in lists on the PC and changes
 * both sides together. TCEInfoBase holds the connection and works on plain files through the Rapi
 * calls; TCEInfoVariant adds the waypoint and route database, whose dumps arrive as files in the
 * PC exchange folder and are parsed there. Refresh fills the lists in a fixed order, since maps
 * need the cards and routes need the waypoints. Changes run inside TUpdate, whose counters put off
 * reading a list again until the outermost change ends. ProbePocketPc looks at the handheld first,
 * and ConnectPocketPc picks the generation from its answer.
 */
#include "handheld/pocketpc/pocketpc_device.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <exception>

#include "core/geo/great_circle.h"
#include "handheld/link/handheld_text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

constexpr quint32 StartMenuProgramsFolder = 2;
constexpr std::uint8_t RouteDeleted = 1;
constexpr double Degrees = 1e7;

// Turns a value into a rounded whole number of 1/scale units. Results beyond 32 bits are clamped,
// because converting an out-of-range double to an integer is undefined; NaN and infinity give 0,
// so an infinite value does not end at the limit. A longitude of 180 at scale 1e7 is 1800000000,
// which still fits below 2147483647.
std::int32_t Fixed(double value, double scale) {
    const double scaled = std::round(value * scale);
    if (!std::isfinite(scaled)) return 0;
    return std::int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

// One home folder for the whole program, not one per object: the TCEInfoBase constructor sets it
// from the connected handheld, and HomeFolder falls back to a default while it is empty.
QString& Home() {
    static QString home;
    return home;
}

bool ContainsName(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

/// Shows the link's window while a handheld is opened, and puts the window back as it was.
class TOpeningProgress {
public:
    TOpeningProgress() : window_(LinkProgress()) {
        if (!window_) return;
        wasShown_ = window_->IsShown();
        window_->SetTitle("Working with PDA");
        window_->SetShown(true);
    }
    ~TOpeningProgress() {
        if (window_) window_->SetShown(wasShown_);
    }
    TOpeningProgress(const TOpeningProgress&) = delete;
    TOpeningProgress& operator=(const TOpeningProgress&) = delete;

private:
    TLinkProgress* window_;
    bool wasShown_ = false;
};

/// Shows one step of a long change on the link's window.
class TStepProgress : public TShownLinkProgress {
public:
    TStepProgress(const QString& text, int maximum) : TShownLinkProgress("Working With PDA", text, maximum) {}
};

/// Brackets one list's update, also when an error leaves early. Ending it may read the handheld's lists again, and
/// that can fail (the PC's copy of them cannot be written): the caller hears of it, unless an error is on its way
/// already, which then stands.
class TUpdate {
public:
    TUpdate(TCEInfoBase& device, DeviceList list) : device_(device), list_(list) { device_.BeginUpdate(list_); }
    // Destructors are noexcept unless told otherwise, so without noexcept(false) an error from
    // EndUpdate would end the program instead of reaching the caller.
    ~TUpdate() noexcept(false) {
        if (std::uncaught_exceptions() == exceptions_) {
            device_.EndUpdate(list_);
            return;
        }
        try {
            device_.EndUpdate(list_);
        } catch (...) {
        }
    }
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

private:
    TCEInfoBase& device_;
    DeviceList list_;
    // The count at construction, not zero, is the measure: an update begun while another exception
    // is already unwinding can still tell whether a new one has come up since.
    int exceptions_ = std::uncaught_exceptions();
};

/// The PC copy of a handheld file, below the exchange folder; nothing for a name that is not one plain file name.
std::optional<QString> PcCopyOf(const QString& deviceName) {
    const auto plain = PlainFileName(deviceName);
    if (!plain) return std::nullopt;
    return JoinInside(PcExchangeFolder(), *plain);
}

/// The contents of a handheld file, through its PC copy; nothing when it did not arrive whole. A PC copy that cannot
/// be written or read is an error: the list that it belongs to is then not read.
std::optional<QByteArray> CopyFromDevice(const QString& devicePath) {
    // Takes what follows the last backslash; without one, lastIndexOf gives -1 and the whole path
    // is the name. Handheld files of the same name in different folders therefore share one PC
    // copy, which is read right after it is written.
    const auto local = PcCopyOf(devicePath.mid(devicePath.lastIndexOf('\\') + 1));
    if (!local || !RapiCopyFromDevice(devicePath, *local)) return std::nullopt;
    return ReadWholeFile(*local);
}

/// The entry at `index` of one of the handheld's lists; throws ECEException with `refusal` outside it.
template <class Entry>
const Entry& EntryAt(const std::vector<Entry>& list, int index, const char* refusal) {
    // The reference returned below points into the list, so it holds only until that list is
    // changed or read again.
    if (index < 0 || index >= int(list.size())) throw ECEException(refusal);
    return list[index];
}

}  // namespace

// The base.

TCEInfoBase::TCEInfoBase() {
    // Without a connection the object still exists, but stays empty: most methods test connected_
    // and then do nothing or report failure.
    if (!RapiConnect()) {
        notAvailable_ = true;
        return;
    }
    connected_ = true;
    RapiGetSystemInfo(system_);
    if (QString folder; RapiGetSpecialFolder(StartMenuProgramsFolder, folder)) startMenu_ = folder;
    TDeviceVersion version;
    RapiGetDeviceVersion(version);
    osMajorVersion_ = version.MajorVersion;
    // The programs folder is asked for because its name can differ between handhelds; "Program
    // Files" gives "\Program Files\Corvane". If it cannot be found, the home folder stays as it
    // was.
    if (QString programs; RapiFindProgramsFolder(programs)) {
        Home() = "\\" + programs + "\\Corvane";
        RapiStoreHomeDir(Home());
    }
}

// The lists are cleared while the link is still up, since ForgetList calls the handheld. The
// destructor of a derived class has run by now, so TCEInfoVariant has already unmounted its
// volume.
TCEInfoBase::~TCEInfoBase() {
    if (connected_) ClearAll();
    RapiDisconnect();
}

const QString& TCEInfoBase::HomeFolder() {
    if (Home().isEmpty()) Home() = "\\Program Files\\Corvane";
    return Home();
}

// The result goes into paths on the PC, hence the forward slash. An architecture number without a
// case of its own is taken for ARM.
QString TCEInfoBase::ProcessorFolder() const {
    switch (system_.ProcessorArchitecture) {
        case 1: return "/MIPS";
        case 4: return "/SH3";
        default: return "/ARM";
    }
}

// connected_ has to be set before ClearAll, which leaves the lists alone without it. The result
// tells of the connection: a failed reading of the tracks still gives true, and listRead_ then
// stays false for them.
bool TCEInfoBase::Refresh() {
    if (!RapiConnect()) return false;
    connected_ = true;
    ClearAll();
    CreateFolders();
    try {
        ReadTracks();
    } catch (const ECorvane&) {
        // The tracks read so far stay listed.
    }
    return true;
}

void TCEInfoBase::BeginUpdate(DeviceList list) {
    ++counters_[int(list)];
}

// Updates nest: with two open on the maps, the first end lowers the counter from 2 to 1 and reads
// nothing, and the second reads the maps. A surplus call leaves the counter at 0 and reads them
// too.
void TCEInfoBase::EndUpdate(DeviceList list) {
    int& counter = counters_[int(list)];
    if (counter > 0) --counter;
    if (list == DeviceList::Maps && counter == 0) ReadMaps();
}

// A card index outside the list gives an empty name here and 0 in GetCardFreeSpace, unlike the
// entry getters below, which throw.
QString TCEInfoBase::GetCardName(int index) const {
    return index >= 0 && index < CardCount() ? cards_[index].Folder : QString();
}

quint32 TCEInfoBase::GetCardFreeSpace(int index) const {
    return index >= 0 && index < CardCount() ? cards_[index].FreeBytes : 0;
}

// A result of 0 can mean a full memory, a missing connection or a failed query.
quint32 TCEInfoBase::GetFreeSpace() const {
    quint32 freeBytes = 0;
    return connected_ && RapiGetFreeStorage(freeBytes) ? freeBytes : 0;
}

const TCEWaypoint& TCEInfoBase::GetWaypoint(int index) const {
    return EntryAt(waypoints_, index, "Invalid WP Index");
}

const TCERoute& TCEInfoBase::GetRoute(int index) const {
    return EntryAt(routes_, index, "Invalid Route Index");
}

const TCETrack& TCEInfoBase::GetTrack(int index) const {
    return EntryAt(tracks_, index, "Invalid Track Index");
}

const TCEMapRec& TCEInfoBase::GetMap(int index) const {
    return EntryAt(maps_, index, "Invalid Map Index");
}

// The match is exact and minds the case, while the prefix search in WaypointNameOfPoint does not.
// Without a connection the answer is -1 even for an entry that is still listed.
int TCEInfoBase::FindWaypoint(const QString& name) const {
    const auto found = std::ranges::find(waypoints_, name, &TCEWaypoint::Name);
    return connected_ && found != waypoints_.end() ? int(found - waypoints_.begin()) : -1;
}

namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Whether a route point that holds the start of `pointName` could stand for `other` as well.
bool PointMistakenFor(const QString& pointName, const QString& other) {
    return pointName.size() > RoutePointNameLength && !SameName(other, pointName) &&
           other.startsWith(pointName.left(RoutePointNameLength), Qt::CaseInsensitive);
}

}  // namespace

// Finds the full waypoint name behind a point name that was cut to RoutePointNameLength. A shorter
// text was not cut, and a text that is itself a waypoint needs no search. It works on the waypoint
// list as last read, so that list must be filled before the routes.
QString TCEInfoBase::WaypointNameOfPoint(const QString& text) const {
    if (text.size() < RoutePointNameLength || FindWaypoint(text) >= 0) return text;
    QString found;
    for (const TCEWaypoint& waypoint : waypoints_) {
        if (!waypoint.Name.startsWith(text, Qt::CaseInsensitive)) continue;
        // A second match makes the point ambiguous, so the stored text is kept instead of picking
        // one of the two.
        if (!found.isNull()) return text;
        found = waypoint.Name;
    }
    return found.isNull() ? text : found;
}

// Each point is held against the waypoints on the handheld and against the other points of the
// same route. A name is reported once, even if the route passes it several times or in different
// case.
QStringList TCEInfoBase::PointsNotToldApart(const std::vector<QString>& names) const {
    QStringList alike;
    for (const QString& name : names) {
        if (alike.contains(name, Qt::CaseInsensitive)) continue;
        const auto mistaken = [&](const QString& other) { return PointMistakenFor(name, other); };
        if (std::ranges::any_of(waypoints_, mistaken, &TCEWaypoint::Name) || std::ranges::any_of(names, mistaken)) {
            alike << name;
        }
    }
    return alike;
}

// The reverse of PointsNotToldApart: a name about to be added is held against the points of the
// routes already listed. AddWaypoint refuses the waypoint if any route comes back.
QStringList TCEInfoBase::RoutesConfusedBy(const QString& name) const {
    QStringList confused;
    for (const TCERoute& route : routes_) {
        if (std::ranges::any_of(route.PointNames, [&](const QString& point) { return PointMistakenFor(point, name); }))
            confused << route.Name;
    }
    return confused;
}

int TCEInfoBase::FindRoute(const QString& name) const {
    const auto found = std::ranges::find(routes_, name, &TCERoute::Name);
    return connected_ && found != routes_.end() ? int(found - routes_.begin()) : -1;
}

// Marks the list as unread and drops its failed names in any case, but tells the caller to empty
// the entries only while connected. Every reading starts here, so listRead_ stays false unless
// that reading reaches its end.
bool TCEInfoBase::ForgetList(DeviceList list) {
    listRead_[int(list)] = false;
    unread_[int(list)].clear();
    if (!connected_) return false;
    RapiCleanExchangeFiles(HomeFolder());
    return true;
}

void TCEInfoBase::ClearWaypoints() {
    if (ForgetList(DeviceList::Waypoints)) waypoints_.clear();
}

void TCEInfoBase::ClearRoutes() {
    if (ForgetList(DeviceList::Routes)) routes_.clear();
}

void TCEInfoBase::ClearTracks() {
    if (ForgetList(DeviceList::Tracks)) tracks_.clear();
}

void TCEInfoBase::ClearAll() {
    cards_.clear();
    if (!connected_) return;
    ClearMaps();
    ClearWaypoints();
    ClearRoutes();
    ClearTracks();
}

// Names are unique in the list: if the name is already there, the older entry stays and the new
// one is dropped.
void TCEInfoBase::AddWaypointEntry(const TCEWaypoint& waypoint) {
    if (std::ranges::find(waypoints_, waypoint.Name, &TCEWaypoint::Name) == waypoints_.end()) {
        waypoints_.push_back(waypoint);
    }
}

void TCEInfoBase::ReplaceWaypointEntry(const TCEWaypoint& waypoint) {
    const auto found = std::ranges::find(waypoints_, waypoint.Name, &TCEWaypoint::Name);
    if (found != waypoints_.end()) *found = waypoint;
}

void TCEInfoBase::RemoveWaypointEntry(int index) {
    if (index >= 0 && index < int(waypoints_.size())) waypoints_.erase(waypoints_.begin() + index);
}

void TCEInfoBase::RemoveRouteEntry(int index) {
    if (index >= 0 && index < int(routes_.size())) routes_.erase(routes_.begin() + index);
}

// Rebuilds the list from the main memory, tagged "MM", and from each card, tagged "X0", "X1" and
// so on by its index in cards_, so the cards must be known first. The result tells of the main
// memory alone; a card that cannot be listed is skipped.
bool TCEInfoBase::ReadMaps() {
    maps_.clear();
    std::vector<CEFileInfo> files;
    const QString folder = HomeFolder() + "\\Maps";
    const bool listed = connected_ && RapiListFiles(folder + "\\*.CX4", files);
    for (const CEFileInfo& file : files) maps_.push_back({file.FileName, file.Size, "MM", folder});
    for (int index = 0; connected_ && index < CardCount(); ++index) {
        const QString cardMaps = cards_[index].Folder + "\\Maps";
        if (!RapiListFiles(cardMaps + "\\*.CX4", files)) continue;
        for (const CEFileInfo& file : files)
            maps_.push_back({file.FileName, file.Size, QString("X%1").arg(index), cardMaps});
    }
    return listed;
}

bool TCEInfoBase::UploadMap(const QString& file) {
    if (!HasExtension(file, ".CX4") || !connected_) return false;
    // The copy in the return statement is finished before `update` is destroyed, so the list read
    // at that moment already shows the new map. A failed copy has the list read again as well.
    const TUpdate update(*this, DeviceList::Maps);
    return RapiCopyToDevice(file, HomeFolder() + "\\Maps\\" + FileNameOf(file), false);
}

bool TCEInfoBase::UploadMapToCard(const QString& cardFolder, const QString& file) {
    if (!HasExtension(file, ".CX4") || !connected_) return false;
    const TUpdate update(*this, DeviceList::Maps);
    RapiCreateDirectory(cardFolder + "\\Maps");
    return RapiCopyToDevice(file, cardFolder + "\\Maps\\" + FileNameOf(file), true);
}

bool TCEInfoBase::DeleteMap(const QString& folder, const QString& fileName) {
    if (!HasExtension(fileName, ".CX4") || !connected_) return false;
    const TUpdate update(*this, DeviceList::Maps);
    return RapiDeleteFile(folder + "\\" + fileName);
}

// A file that does not arrive whole is noted in unread_ and the loop goes on, so one bad file does
// not cost the others. An error with the PC copy is different: it is thrown through here and ends
// the reading.
void TCEInfoBase::ForEachCopiedFile(const QString& folder, const QString& pattern, DeviceList list,
                                    const std::function<void(const QString& name, const QByteArray& contents)>& take) {
    for (const QString& file : RapiFindNames(folder + pattern)) {
        // Only the extension goes: "Day 1.5.TRK" is the track "Day 1.5".
        const QString name = file.left(file.lastIndexOf('.'));
        if (const auto contents = CopyFromDevice(folder + file)) {
            take(name, *contents);
        } else {
            unread_[int(list)] << name;
        }
    }
}

void TCEInfoBase::ReadTracks() {
    ClearTracks();
    if (!connected_) return;
    ForEachCopiedFile(HomeFolder() + "\\Trks\\", "*.TRK", DeviceList::Tracks,
                      [this](const QString& name, const QByteArray& contents) {
                          TCETrack track = ReadTrackFile(contents);
                          // The file name decides what the track is called, whatever the parsed
                          // contents gave, because UploadTrack and DeleteTrack build the handheld
                          // path from that name.
                          track.Name = name;
                          tracks_.push_back(std::move(track));
                      });
    // Reached only if no error was thrown; true therefore means that every file was tried, while
    // the ones that failed stand in unread_.
    listRead_[int(DeviceList::Tracks)] = true;
}

bool TCEInfoBase::UploadTrack(const TCETrack& track, const QString& name) {
    const auto plain = PlainFileName(name);
    if (!plain || !connected_) return false;
    const QString local = PcExchangeFolder() + *plain + ".TRK";
    // The track goes into a PC file first, since the Rapi copy works from a file. If the copy to
    // the handheld fails, the method returns before the list is touched, and the older entry of
    // that name stays.
    SaveFile(local, WriteTrackFile(track));
    const TUpdate update(*this, DeviceList::Tracks);
    if (!RapiCopyToDevice(local, HomeFolder() + "\\Trks\\" + *plain + ".TRK", false)) return false;
    TCETrack entry = track;
    entry.Name = *plain;
    // A later download must give these points, not those of an older track of the name.
    std::erase_if(tracks_, [&](const TCETrack& other) { return other.Name == entry.Name; });
    unread_[int(DeviceList::Tracks)].removeAll(entry.Name);
    tracks_.push_back(std::move(entry));
    return true;
}

bool TCEInfoBase::DeleteTrack(const QString& name) {
    const auto plain = PlainFileName(name);
    if (!plain || !connected_) return false;
    const TUpdate update(*this, DeviceList::Tracks);
    if (!RapiDeleteFile(HomeFolder() + "\\Trks\\" + *plain + ".TRK")) return false;
    std::erase_if(tracks_, [&](const TCETrack& track) { return track.Name == name; });
    unread_[int(DeviceList::Tracks)].removeAll(*plain);
    return true;
}

// The base works without a database, so this and the next four methods refuse; TCEInfoVariant
// overrides them with the real work.
bool TCEInfoBase::DeleteWaypoint(const QString&) {
    return false;
}

bool TCEInfoBase::AddWaypoint(const TCEWaypoint&, const QString&) {
    return false;
}

bool TCEInfoBase::ReplaceWaypoint(const TCEWaypoint&, const QString&) {
    return false;
}

bool TCEInfoBase::DeleteRoute(const QString&) {
    return false;
}

bool TCEInfoBase::AddRoute(const TCERoute&) {
    return false;
}

void TCEInfoBase::CreateFolders() {
    if (!connected_) return;
    // The home folder comes first because the others lie inside it. Results are not looked at; a
    // folder that is missing shows up when a later copy or listing fails.
    RapiCreateDirectory(HomeFolder());
    for (const char* folder : {"\\Maps", "\\Trks", "\\Temp", "\\Help", "\\Media"}) {
        RapiCreateDirectory(HomeFolder() + folder);
    }
}

bool TCEInfoBase::InstallApplication(const QString& sourceFolder, const QString& mapSourceFolder) {
    if (!connected_) return false;
    CreateFolders();
    bool all = RapiCopyToDevice(sourceFolder + ProcessorFolder() + "/zlibce.dll", HomeFolder() + "\\zlibce.dll", false);
    // The copy stands left of `&& all` on purpose: the other way round, one failure would
    // short-circuit and the remaining files would not be copied at all.
    all = RapiCopyToDevice(mapSourceFolder + "/World.CX4", HomeFolder() + "\\Maps\\World.CX4", false) && all;
    all = RapiCopyToDevice(sourceFolder + "/ipaqkeys.bmp", "\\Windows\\ipaqkeys.bmp", false) && all;
    all = RapiCopyToDevice(sourceFolder + "/ppckeys.bmp", "\\Windows\\ppckeys.bmp", false) && all;
    return all;
}

// `kind` is an index into Masks: 0 programs, 1 database volumes, 2 libraries, 3 backups. Any other
// number, a missing connection or a failed listing gives an empty list.
QStringList TCEInfoBase::ListHomeFiles(int kind) const {
    static const char* const Masks[] = {"*.exe", "*.CDB", "*.dll", "*.bak"};
    QStringList names;
    std::vector<CEFileInfo> files;
    if (connected_ && kind >= 0 && kind < 4 && RapiListFiles(HomeFolder() + "\\" + Masks[kind], files)) {
        for (const CEFileInfo& file : files) names << file.FileName;
    }
    return names;
}

TDeviceProbe TCEInfoBase::GetDeviceInfo() {
    TDeviceProbe probe;
    if (!connected_) return probe;
    TDeviceVersion version;
    RapiGetDeviceVersion(version);
    probe.OsMajorVersion = version.MajorVersion;
    probe.Converted = version.Converted;
    // Below version 5 there is no newer application to look for, so the answer ends with the
    // version and the Converted flag that came with it.
    if (probe.OsMajorVersion < 5) return probe;
    const QStringList programs = ListHomeFiles(0);
    probe.HasAppPPC = ContainsName(programs, "CvnPPC.exe");
    probe.HasAppWM5 = ContainsName(programs, "CvnWM5.exe");
    const QStringList libraries = ListHomeFiles(2);
    probe.HasRapiLib = ContainsName(libraries, "CvnRapi.dll");
    probe.HasRapiLibWM5 = ContainsName(libraries, "CvnRapiWM5.dll");
    const QStringList volumes = ListHomeFiles(1);
    probe.HasDbVolume = ContainsName(volumes, "CvnDBVolume.CDB");
    probe.HasDbVolumeWM5 = ContainsName(volumes, "CvnDBVolumeWM5.CDB");
    // Replaces the flag taken from the version: Resource1.bak is the name that ConvertToWM5 gives
    // the 2002 application once the data has been copied over.
    probe.Converted = ContainsName(ListHomeFiles(3), "Resource1.bak");
    // The volume is mounted only if both it and its library are there. A record count that cannot
    // be had is taken as 0, so HasWM5Data is set only by at least one waypoint that was really
    // counted.
    if (probe.HasDbVolumeWM5 && probe.HasRapiLibWM5) {
        TDeviceDatabase wm5(DeviceGeneration::WindowsMobile5, HomeFolder());
        if (wm5.MountDeviceVolume()) {
            probe.HasWM5Data = wm5.DbRecordCount(WaypointDatabaseName, WaypointDatabaseType).value_or(0) > 0;
            wm5.UnmountDeviceVolume();
        }
    }
    return probe;
}

// Angles become ten-millionths of a degree, altitude and proximity tenths: latitude 47.5 is stored
// as 475000000 and altitude 123.4 as 1234. UseCount and Status start at 0 whatever the waypoint
// carries, so an entry once marked as deleted goes out unmarked.
WayPointType TCEInfoBase::MakeDeviceWaypointRecord(const TCEWaypoint& waypoint) const {
    WayPointType record;
    record.UseCount = 0;
    record.Latitude = Fixed(waypoint.Latitude, Degrees);
    record.Longitude = Fixed(waypoint.Longitude, Degrees);
    record.Altitude = Fixed(waypoint.Altitude, 10);
    record.TimeStamp = waypoint.TimeStamp;
    record.Proximity = Fixed(waypoint.Proximity, 10);
    record.Attr1 = waypoint.Attr1;
    record.Attr2 = waypoint.Attr2;
    record.Attr3 = waypoint.Attr3;
    record.Attr4 = waypoint.Attr4;
    record.Status = 0;
    record.Name = waypoint.Name;
    record.Comment = waypoint.Comment;
    record.Description = waypoint.Description;
    record.Text4 = waypoint.Text4;
    record.MediaFile = waypoint.MediaFile;
    return record;
}

// Both generations.

TCEInfoVariant::TCEInfoVariant(DeviceGeneration generation) : database_(generation, HomeFolder()) {
    if (!Connected()) return;
    if (TLinkProgress* window = LinkProgress()) window->SetTitle("Acquiring Info From PDA");
    database_ = TDeviceDatabase(generation, HomeFolder());
    // Remembered so that the destructor unmounts only what was really mounted.
    mounted_ = database_.MountDeviceVolume();
}

TCEInfoVariant::~TCEInfoVariant() {
    if (mounted_) database_.UnmountDeviceVolume();
}

// The result is false if the connection or the map list of the main memory fails, and waypoints
// and routes are then not read. Failures with cards, waypoints or routes still give true; whether
// a list was read stands in listRead_.
bool TCEInfoVariant::Refresh() {
    if (!TCEInfoBase::Refresh()) return false;
    try {
        // Must come before ReadMaps, which walks cards_ to find the maps on each card; the base's
        // Refresh has just emptied that list.
        for (const TStorageCard& card : database_.ListStorageCards()) {
            cards_.push_back({card.Name, card.FirstValue, card.FreeBytes});
        }
    } catch (const ECorvane&) {
        // A card list that cannot be read lists no cards.
    }
    bool listed = false;
    try {
        listed = ReadMaps();
    } catch (const ECorvane&) {
        listed = false;
    }
    if (!listed) return false;
    // The waypoints first: the routes' points are matched to them. Purging a route reads them again.
    try {
        ReadWaypoints();
    } catch (const ECorvane&) {
    }
    try {
        ReadRoutes();
    } catch (const ECorvane&) {
    }
    return true;
}

// The test looks at the waypoint counter, not at `list`: the end of an update of maps, tracks or
// routes also reads the waypoints again, unless a waypoint update is still open.
void TCEInfoVariant::EndUpdate(DeviceList list) {
    TCEInfoBase::EndUpdate(list);
    if (counters_[int(DeviceList::Waypoints)] == 0) ReadWaypoints();
}

// The handheld dumps its waypoints into a file in its Temp folder, which is copied to the PC and
// parsed. If the connection, the dump or the copy fails, the list is left empty and listRead_
// false, which sets it apart from a handheld without waypoints.
void TCEInfoVariant::ReadWaypoints() {
    ClearWaypoints();
    if (!Connected()) return;
    if (!database_.DumpDeviceWaypoints()) return;
    const QString local = PcExchangeFolder() + WaypointDumpFile;
    const auto dump = CopyFromDevice(HomeFolder() + "\\Temp\\" + WaypointDumpFile);
    if (!dump) return;
    for (const TCEWaypoint& waypoint : ReadWaypointDump(*dump)) {
        // Deleted on the handheld and used by no route: it goes for good.
        if (waypoint.Status == 1 && waypoint.UseCount == 0 && database_.DeleteDeviceWaypoint(waypoint.Name, false)) {
            continue;
        }
        waypoints_.push_back(waypoint);
    }
    if (database_.Generation() == DeviceGeneration::PocketPc2002) QFile::remove(local);
    listRead_[int(DeviceList::Waypoints)] = true;
}

void TCEInfoVariant::ReadRoutes() {
    ClearRoutes();
    if (!Connected() || !database_.DumpDeviceRoutes()) return;
    bool purged = false;
    ForEachCopiedFile(HomeFolder() + "\\Temp\\", "*.rff", DeviceList::Routes,
                      [&](const QString& name, const QByteArray& contents) {
                          TCERoute route = ReadRouteDump(contents, name);
                          // Cut names are made whole before anything else, because both the list
                          // and ReleaseWaypointUse below work with full waypoint names.
                          for (QString& point : route.PointNames) point = WaypointNameOfPoint(point);
                          // The counts fall only once the route is gone, so a failed delete does not lower them again
                          // next time.
                          if (route.Status == RouteDeleted && database_.DeleteDeviceRoute(route.Name, false)) {
                              for (const QString& point : route.PointNames) database_.ReleaseWaypointUse(point);
                              purged = true;
                              return;
                          }
                          routes_.push_back(std::move(route));
                      });
    listRead_[int(DeviceList::Routes)] = true;
    // A waypoint deleted on the handheld that no route uses now goes as the waypoints are read.
    if (purged && counters_[int(DeviceList::Waypoints)] == 0) ReadWaypoints();
}

bool TCEInfoVariant::DeleteWaypoint(const QString& name) {
    const TUpdate update(*this, DeviceList::Waypoints);
    if (!database_.DeleteDeviceWaypoint(name, false)) return false;
    // If the waypoint was not in the list, FindWaypoint gives -1, which RemoveWaypointEntry
    // ignores.
    RemoveWaypointEntry(FindWaypoint(name));
    return true;
}

QString TCEInfoVariant::MediaFolder() const {
    return HomeFolder() + "\\Media\\";
}

QString TCEInfoVariant::FreeMediaName(const QString& fileName, const QString& own) const {
    // The handheld finds a waypoint's picture by its bare name in the media folder, so a picture of another
    // waypoint that bears the same name is left where it is, and this one takes a number.
    const QString stem = BaseNameOf(fileName);
    const QString extension = fileName.mid(stem.size());
    QString name = fileName;
    quint32 size = 0;
    // A size that can be read means that the name is taken. With "Lake.jpg" belonging to another
    // waypoint the loop tries "Lake_2.jpg", then "Lake_3.jpg". It also stops at `own`, so a
    // waypoint that is replaced may overwrite its own picture.
    for (int n = 2; name.compare(own, Qt::CaseInsensitive) != 0 && RapiGetFileSize(MediaFolder() + name, size); ++n)
        name = stem + "_" + QString::number(n) + extension;
    return name;
}

// Pictures go along only to the newer generation, and only if the file exists. The picture's final
// name is settled before the record is made, since the record carries it.
bool TCEInfoVariant::SendWaypoint(const TCEWaypoint& waypoint, const QString& mediaPath, bool replace) {
    const TUpdate update(*this, DeviceList::Waypoints);
    const int replaced = replace ? FindWaypoint(waypoint.Name) : -1;
    const bool withMedia = database_.Generation() == DeviceGeneration::WindowsMobile5 && !mediaPath.isEmpty() &&
                           QFileInfo(mediaPath).isFile();
    TCEWaypoint sent = waypoint;
    if (withMedia)
        sent.MediaFile =
            FreeMediaName(FileNameOf(mediaPath), replaced >= 0 ? Waypoints()[replaced].MediaFile : QString());
    const auto record = MakeDeviceWaypointRecord(sent);
    if (!(replace ? database_.UpdateDeviceWaypoint(sent.Name, record) : database_.AddDeviceWaypoint(sent.Name, record)))
        return false;
    // The picture follows the record, so a refused record leaves no stray file behind. If just the
    // picture fails, the waypoint is on the handheld and in the list all the same, and false tells
    // that it is not complete.
    const bool whole = !withMedia || RapiCopyToDevice(mediaPath, MediaFolder() + sent.MediaFile, false);
    if (replace)
        ReplaceWaypointEntry(sent);
    else
        AddWaypointEntry(sent);
    return whole;
}

bool TCEInfoVariant::AddWaypoint(const TCEWaypoint& waypoint, const QString& mediaPath) {
    // A route that came to stand for two waypoints would lose the point on the next read.
    if (!RoutesConfusedBy(waypoint.Name).isEmpty()) return false;
    return SendWaypoint(waypoint, mediaPath, false);
}

bool TCEInfoVariant::ReplaceWaypoint(const TCEWaypoint& waypoint, const QString& mediaPath) {
    return SendWaypoint(waypoint, mediaPath, true);
}

bool TCEInfoVariant::DeleteRoute(const QString& name) {
    // Declared first, so it ends last: when `routes` ends, the waypoint counter is still 1 and
    // nothing is read. The waypoints are then read once, after the use counts have fallen.
    const TUpdate waypoints(*this, DeviceList::Waypoints);
    const TUpdate routes(*this, DeviceList::Routes);
    const int index = FindRoute(name);
    if (index < 0) return false;
    const TCERoute route = routes_[index];
    if (!database_.DeleteDeviceRoute(name, false)) return false;
    for (const QString& point : route.PointNames) database_.ReleaseWaypointUse(point);
    RemoveRouteEntry(index);
    return true;
}

// All refusals come before the first change: a name already in use, a point without a waypoint, or
// points that could not be told apart after being cut.
bool TCEInfoVariant::AddRoute(const TCERoute& route) {
    if (FindRoute(route.Name) >= 0) return false;
    for (const QString& point : route.PointNames) {
        if (FindWaypoint(point) < 0) return false;
    }
    if (!PointsNotToldApart(route.PointNames).isEmpty()) return false;
    TStepProgress progress("Add " + route.Name + " PDA Route. Please wait...", int(route.PointNames.size()));
    const TUpdate waypoints(*this, DeviceList::Waypoints);
    const TUpdate routes(*this, DeviceList::Routes);
    if (!database_.CreateDeviceRoute(route.Name)) return false;
    bool whole = true;
    for (const QString& point : route.PointNames) {
        // GetWaypoint cannot throw here, as every point was looked up above and the open waypoint
        // update keeps the list from being read anew. A point that fails does not stop the rest;
        // the route stays and the result is false.
        whole = database_.AddDeviceRoutePoint(route.Name, MakeDeviceWaypointRecord(GetWaypoint(FindWaypoint(point)))) &&
                whole;
        progress.Step();
    }
    routes_.push_back(route);
    return whole;
}

bool TCEInfoVariant::InstallApplication(const QString& sourceFolder, const QString& mapSourceFolder) {
    // Runs first because it creates the folders that the copies below go into, Help among them.
    bool all = TCEInfoBase::InstallApplication(sourceFolder, mapSourceFolder);
    if (!Connected()) return false;
    const QString application = ApplicationName() + ".exe";
    const QString library = database_.Generation() == DeviceGeneration::PocketPc2002 ? "CvnRapi.dll" : "CvnRapiWM5.dll";
    all = RapiCopyToDevice(sourceFolder + ProcessorFolder() + "/" + application, HomeFolder() + "\\" + application,
                           false) &&
          all;
    all =
        RapiCopyToDevice(sourceFolder + ProcessorFolder() + "/" + library, HomeFolder() + "\\" + library, false) && all;
    all = RapiCopyToDevice(sourceFolder + "/CvnPPC.htm", HomeFolder() + "\\Help\\CvnPPC.htm", false) && all;
    // The target is put in quotes because the home folder can contain a blank, as in "\Program
    // Files\Corvane".
    all = RapiCreateShortcut(StartMenuFolder() + "\\" + ShortcutName(),
                             "\"" + HomeFolder() + "\\" + application + "\"") &&
          all;
    all = RapiCopyShortcutToDevice(sourceFolder + "/shrthlp.txt", "\\Windows\\Help\\CvnPPC.lnk", HomeFolder()) && all;
    return all;
}

TCEInfo::TCEInfo() : TCEInfoVariant(DeviceGeneration::PocketPc2002) {
    // Runs here and not in the base constructors, so that the volume is already mounted when the
    // database is dumped.
    if (Connected()) Refresh();
}

TWM5Info::TWM5Info() : TCEInfoVariant(DeviceGeneration::WindowsMobile5) {
    if (Connected()) Refresh();
}

// Copies the waypoints and routes in this object's lists into the newer generation's database,
// then retires the 2002 application. The lists must therefore have been read before. The waypoints
// go first, and each step that fails leaves the 2002 application in place.
bool TCEInfo::ConvertToWM5(const QString& sourceFolder) {
    if (!Connected()) return false;
    const QString home = HomeFolder();
    try {
        if (!RapiCopyToDevice(sourceFolder + ProcessorFolder() + "/CvnWM5.exe", home + "\\CvnWM5.exe", false) ||
            !RapiCopyToDevice(sourceFolder + ProcessorFolder() + "/CvnRapiWM5.dll", home + "\\CvnRapiWM5.dll", false)) {
            return false;
        }
    } catch (const ECEException&) {
        return false;
    }
    TDeviceDatabase wm5(DeviceGeneration::WindowsMobile5, home);
    if (!wm5.MountDeviceVolume()) return false;
    TStepProgress progress("Converting PDA Waypoints. Please wait...", int(waypoints_.size()));
    bool whole = true;
    for (const TCEWaypoint& waypoint : waypoints_) {
        whole = wm5.AddDeviceWaypoint(waypoint.Name, MakeDeviceWaypointRecord(waypoint)) && whole;
        progress.Step();
    }
    // The progress for the routes counts points, not routes: two routes of 3 and 5 points give a
    // maximum of 8.
    int points = 0;
    for (const TCERoute& route : routes_) points += int(route.PointNames.size());
    progress.Next("Converting PDA Routes. Please wait...", points);
    for (const TCERoute& route : routes_) {
        if (!wm5.CreateDeviceRoute(route.Name)) {
            whole = false;
            continue;
        }
        for (const QString& point : route.PointNames) {
            if (const int index = FindWaypoint(point); index >= 0) {
                whole = wm5.AddDeviceRoutePoint(route.Name, MakeDeviceWaypointRecord(waypoints_[index])) && whole;
                progress.Step();
            }
        }
    }
    progress.Next("Finalizing Conversion", 3);
    // Unmounted ahead of the test below, so that the volume is released after a partial copy too.
    wm5.UnmountDeviceVolume();
    // Only a complete copy retires the 2002 application; else the user keeps it and the data it reads.
    if (!whole) return false;
    progress.Step();
    // The second file is moved only if the first move worked. GetDeviceInfo later knows a
    // converted handheld by Resource1.bak.
    if (!RapiMoveFile(home + "\\CvnPPC.exe", home + "\\Resource1.bak") ||
        !RapiMoveFile(home + "\\CvnRapi.dll", home + "\\Resource2.bak")) {
        return false;
    }
    progress.Step();
    RapiDeleteFile(StartMenuFolder() + "\\Corvane.lnk");
    return true;
}

QString PocketPcPackageFolder() {
    return GetCommonAppDataFolder() + "Corvane/PocketPC/";
}

// A plain TCEInfoBase is enough for the questions asked and reads no lists; its connection ends as
// the function returns.
TDeviceProbe ProbePocketPc() {
    TCEInfoBase probe;
    return probe.GetDeviceInfo();
}

std::unique_ptr<TCEInfoVariant> ConnectPocketPc(const TDeviceProbe& probe) {
    // Version 0 is how a probe without a connection comes out, so no object is made.
    if (probe.OsMajorVersion == 0) return nullptr;
    const TOpeningProgress opening;
    // The version alone does not decide: a version 5 handheld that still has just CvnPPC.exe is
    // opened as TCEInfo, which is also the class that offers ConvertToWM5.
    if (probe.OsMajorVersion >= 5 && probe.HasAppWM5 && probe.HasRapiLibWM5) return std::make_unique<TWM5Info>();
    return std::make_unique<TCEInfo>();
}

bool InstallPocketPcApplication(const QString& sourceFolder, const QString& mapSourceFolder) {
    const TDeviceProbe probe = ProbePocketPc();
    std::unique_ptr<TCEInfoVariant> device;
    {
        // The inner block puts the link's window back once the handheld is opened and its lists
        // are read, before the installation starts. The version alone picks the class here, as the
        // application need not be there yet.
        const TOpeningProgress opening;
        if (probe.OsMajorVersion >= 1 && probe.OsMajorVersion <= 4) device = std::make_unique<TCEInfo>();
        if (probe.OsMajorVersion == 5) device = std::make_unique<TWM5Info>();
    }
    return device && device->InstallApplication(sourceFolder, mapSourceFolder);
}
