/*
 * Exchanges waypoints, routes, tracks and maps with PathAway on a PDA through a support library
 * that is loaded at run time. Reading copies the files of each PathAway folder into a temporary
 * working folder, splits them into comma-separated records and turns these into exchange data;
 * writing goes the opposite way. One shared, use-counted set of function pointers serves the
 * exchange objects and the availability checks, so each successful load needs its matching unload.
 * An exchange object remembers the PDA's folders and the records it could not read, so the object
 * that read the PDA should also write it if those records are to go back. Map conversion uses a
 * second library, loaded for each conversion.
 */
#include "handheld/pathaway/pathaway.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "core/profile/icon_files.h"
#include "core/text/csv.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "handheld/link/handheld_text.h"
#include "handheld/pathaway/pathaway_api.h"
#include "platform/clock.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "platform/user_folders.h"

namespace {

// A height at or below this counts as unknown; `PathAwayLine` writes it as 0.
constexpr double UnknownAltitudeBelow = -1000000;
// The record readers index fields 0 to 6 without further checks, so a record must pass this test
// first. It is a minimum and not an exact count because `PathAwayLine` ends each record with a
// comma, which can yield an eighth, empty field.
constexpr int MinimumFields = 7;
/// The order of the seven fields of a record, as the kit wants it.
constexpr std::uint16_t FieldOrder[7] = {0, 1, 2, 3, 4, 5, 6};

// The pointers are valid only while `Library` is set, which happens after all of them have been
// bound. `Uses` counts the successful loads not yet undone.
struct TPathAwayKit {
    std::unique_ptr<TComponentLibrary> Library;
    int Uses = 0;
    decltype(&PWDBCECopyToDevice) CopyToDevice = nullptr;
    decltype(&PWDBCECopyFromDevice) CopyFromDevice = nullptr;
    decltype(&PWDBCEGetFolderInfo) GetFolderInfo = nullptr;
    decltype(&PWDBCEGetInfo) GetInfo = nullptr;
    decltype(&PWDBMemFree) MemFree = nullptr;
};

// Built on first use and shared by the whole file. Its pointers may be called only between
// `LoadPathAwayDbLib` and the matching unload.
TPathAwayKit& Kit() {
    static TPathAwayKit kit;
    return kit;
}

// Paths go to the libraries as ANSI text with the platform's separators. Keep the result in a
// named variable when passing its `constData()`, since the pointer dies with the array.
QByteArray Text(const QString& text) {
    return ToAnsi(QDir::toNativeSeparators(text));
}

// An optional path is handed over as a null pointer instead of an empty string. The pointer stays
// valid only as long as `text` lives unchanged.
const char* OrNull(const QByteArray& text) {
    return text.isEmpty() ? nullptr : text.constData();
}

/// Commas, quotes and line breaks would shift or merge the fields of a record.
QString FieldText(QString text) {
    // Each such character becomes one blank, so the length stays the same: `Camp, north` turns
    // into `Camp  north` with two blanks.
    for (QChar& c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

QString Number(double value) {
    return QString::number(value, 'f', 6);
}

/// The group or line whose name is `name`, as one plain file name in the working folder.
QString PlainName(const QString& name) {
    // Without a backslash `lastIndexOf` gives -1, so `mid(0)` keeps the whole name. `\Main\Camps`
    // gives `Camps`, which means that names differing only in their groups give the same file;
    // `RefuseSharedFiles` guards routes and tracks against that.
    const QString last = name.mid(name.lastIndexOf('\\') + 1);
    return PlainFileName(last).value_or("_");
}

// The backslash after the folder is part of the comparison, so that `\Main` contains `\Main\Camps`
// but not `\Main2\Camps`. Case is ignored.
bool IsUnder(const QString& group, const QString& folder) {
    if (folder.endsWith('\\')) return group.startsWith(folder, Qt::CaseInsensitive);
    return group.compare(folder, Qt::CaseInsensitive) == 0 || group.startsWith(folder + "\\", Qt::CaseInsensitive);
}

// Waypoint files prefer the description and fall back on the comment when it is empty. Route files
// pass false and take the comment even when it is empty.
QString WaypointLine(const TCvnExchangeWaypoint& waypoint, bool descriptionFirst) {
    const QString text = descriptionFirst && !waypoint.Description.isEmpty() ? waypoint.Description : waypoint.Comment;
    return PathAwayLine(waypoint.Location, waypoint.Altitude, waypoint.Time, waypoint.Name,
                        PathAwayIconName(waypoint.IconFile), text);
}

/// The position of a record's fields 0 and 1, or none when either is no number.
std::optional<TLatLong> RecordPosition(const QStringList& fields) {
    bool latitude = false;
    bool longitude = false;
    // Both conversions run before either flag is tested. The caller must make sure that at least
    // two fields exist.
    const TLatLong position{fields[0].toDouble(&latitude), fields[1].toDouble(&longitude)};
    if (!latitude || !longitude) return std::nullopt;
    return position;
}

/// The waypoint of a record, or none when it is short or its position or height is no number.
std::optional<TCvnExchangeWaypoint> RecordWaypoint(const QStringList& fields) {
    if (fields.size() < MinimumFields) return std::nullopt;
    const std::optional<TLatLong> location = RecordPosition(fields);
    if (!location) return std::nullopt;
    TCvnExchangeWaypoint waypoint;
    waypoint.Location = *location;
    // An empty height is allowed and leaves the default altitude; only text that is no number
    // rejects the record.
    if (!fields[2].isEmpty()) {
        bool altitude = false;
        waypoint.Altitude = fields[2].toDouble(&altitude);
        if (!altitude) return std::nullopt;
    }
    // Unlike a bad position or height, a bad time does not reject the record, since the parser
    // falls back on the current time.
    waypoint.Time = ParsePathAwayTime(fields[3]);
    waypoint.Name = fields[4];
    waypoint.IconFile = ResolveIconFile(fields[5]);
    // The record has a single text field, so both texts receive it. On writing, `WaypointLine`
    // picks one of the two again.
    waypoint.Comment = waypoint.Description = fields[6];
    return waypoint;
}

}  // namespace

// Returns false instead of throwing when the library or one of its functions is missing. Further
// calls only raise the count; each call that returned true must be paired with
// `UnloadPathAwayDbLib`.
bool LoadPathAwayDbLib() {
    TPathAwayKit& kit = Kit();
    if (kit.Library) {
        ++kit.Uses;
        return true;
    }
    try {
        auto library = std::make_unique<TComponentLibrary>("PWDBLIB");
        // These three stay local because nothing here calls them; binding them still makes their
        // presence a condition for a successful load.
        decltype(&PWDBCEEnum) enumerate = nullptr;
        decltype(&PWDBCEFileEnum) files = nullptr;
        decltype(&PWDBCEDatabaseEnum) databases = nullptr;
        library->Bind(enumerate, "PWDBCEEnum");
        library->Bind(kit.CopyToDevice, "PWDBCECopyToDevice");
        library->Bind(kit.CopyFromDevice, "PWDBCECopyFromDevice");
        library->Bind(kit.GetFolderInfo, "PWDBCEGetFolderInfo");
        library->Bind(files, "PWDBCEFileEnum");
        library->Bind(databases, "PWDBCEDatabaseEnum");
        library->Bind(kit.GetInfo, "PWDBCEGetInfo");
        library->Bind(kit.MemFree, "PWDBMemFree");
        // Stored last, so that a set `Library` means that every function was bound.
        kit.Library = std::move(library);
        kit.Uses = 1;
        return true;
    } catch (const EMissingComponent&) {
        // Some pointers may already have been bound when a later one failed; resetting the whole
        // kit keeps them from outliving their library.
        kit = {};
        return false;
    }
}

// With two uses the count drops to 1 and the library stays; the next call brings it to 0, unloads
// it and clears the pointers. A call without any use outstanding merely resets the empty kit.
void UnloadPathAwayDbLib() {
    TPathAwayKit& kit = Kit();
    if (kit.Uses > 0 && --kit.Uses > 0) return;
    if (kit.Library) kit.Library->Unload();
    kit = {};
}

// Probes by loading and releases its use at once, so a library already in use by others stays
// loaded.
bool IsPathAwayAvailable() {
    if (!LoadPathAwayDbLib()) return false;
    UnloadPathAwayDbLib();
    return true;
}

// True only when the query succeeds with status 1. A missing library or a failed query gives false
// without a message, even when `showMessages` is set; status 2 and the remaining values each have
// their own message.
bool CheckPathAwayOnDevice(bool showMessages) {
    if (!LoadPathAwayDbLib()) return false;
    std::int32_t status = 0;
    char buffer[260] = {};
    const std::int32_t result = Kit().GetInfo(0, &status, buffer);
    // Status and result are already in local variables, so the library can be released before the
    // message box waits for the user.
    UnloadPathAwayDbLib();
    if (result != 0) return false;
    if (status == 1) return true;
    if (showMessages) {
        ShowMessageBox(status == 2 ? Translate("PathAway01000",
                                               "PathAway was not detected on the PDA.\r\nPlease install PathAway on "
                                               "the PDA.")
                                   : Translate("PathAway01010",
                                               "PathAway is currently running on the PDA.\r\nPlease exit PathAway on "
                                               "the PDA."),
                       MessageKind::Error);
    }
    return false;
}

// Expects the clock, a blank and eight date digits: two for the day, two for the month, four for
// the year. Anything that does not fit, an empty field included, gives the current UTC time and no
// error.
TDateTime ParsePathAwayTime(const QString& text) {
    const QString trimmed = text.trimmed();
    const int blank = trimmed.indexOf(' ');
    // Without a blank `left(-1)` returns the whole text, but the date is then empty and the next
    // test rejects it.
    const QString time = trimmed.left(blank);
    const QString date = blank < 0 ? QString() : trimmed.mid(blank + 1);
    if (date.size() != 8 || time.size() <= 5) return NowUtc();
    bool ok[7] = {};
    const QDate day(date.mid(4, 4).toInt(&ok[0]), date.mid(2, 2).toInt(&ok[1]), date.left(2).toInt(&ok[2]));
    // The fraction is read from its decimal point on: in `134502.250` the part `.250` becomes
    // `0.250` and then 250 ms. A clock shorter than eight characters has no fraction digits and
    // counts as 0 ms.
    const int milliseconds = time.size() >= 8 ? int(std::lround(("0" + time.mid(6)).toDouble(&ok[3]) * 1000)) : 0;
    if (time.size() < 8) ok[3] = true;
    // Rounding can reach 1000, as `.9996` does, and `QTime` would be invalid with that; the cap
    // keeps it at 999.
    const QTime clock(time.left(2).toInt(&ok[4]), time.mid(2, 2).toInt(&ok[5]), time.mid(4, 2).toInt(&ok[6]),
                      std::min(milliseconds, 999));
    if (!std::ranges::all_of(ok, [](bool good) { return good; }) || !day.isValid() || !clock.isValid()) return NowUtc();
    return ToDateTime(day, clock);
}

// A value below 1 stands for no time and gives an empty field. Other times are written in the
// layout that `ParsePathAwayTime` reads, with three fraction digits.
QString FormatPathAwayTime(TDateTime time) {
    if (time < 1) return {};
    const QDateTime moment = ToQDateTime(time);
    return moment.toString("hhmmss.zzz ddMMyyyy");
}

// An icon from the `Garmin\Garmin\` folder whose base name is a number becomes `GRM:` and that
// number, so 018 gives `GRM:18`. Every other icon, also one in that folder with a name that is no
// number, becomes `Icons:` and its base name. Slashes are turned first so that both spellings of
// the path match.
QString PathAwayIconName(const QString& iconFile) {
    const QString garmin = "Garmin\\Garmin\\";
    const QString name = QString(iconFile).replace('/', '\\');
    if (name.startsWith(garmin, Qt::CaseInsensitive)) {
        bool ok = false;
        const int number = BaseNameOf(name.mid(garmin.size())).toInt(&ok);
        if (ok) return QString("GRM:%1").arg(number);
    }
    return "Icons:" + BaseNameOf(name);
}

// Builds one record of seven fields, a closing comma and CR LF, in the order in which the record
// readers index them. A point at 52.5, 13.25 named Camp, with unknown height, no time, icon
// `Icons:Flag` and text `Dry` gives `52.500000,13.250000,0,,Camp,Icons:Flag,"Dry",`. The last text
// is quoted, so commas and line breaks survive in it; only its own quotes are removed, as they
// would end the field early.
QString PathAwayLine(const TLatLong& position, double altitude, TDateTime time, const QString& name,
                     const QString& icon, const QString& text) {
    const QString height = altitude <= UnknownAltitudeBelow ? "0" : Number(altitude);
    return QStringList{Number(position.Latitude),
                       Number(position.Longitude),
                       height,
                       FormatPathAwayTime(time),
                       FieldText(name),
                       FieldText(icon),
                       "\"" + QString(text).remove('"') + "\"",
                       ""}
               .join(',') +
           "\r\n";
}

namespace {

/// The records of a file as they stand in it, without their CR LF.
QStringList RecordTexts(const QString& text) {
    QStringList records;
    QString record;
    bool quoted = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            records << record;
            record.clear();
            // Steps over the LF, which would otherwise begin the next record.
            ++at;
            continue;
        }
        record.append(c);
    }
    if (!record.trimmed().isEmpty()) records << record;
    return records;
}

}  // namespace

std::vector<QStringList> SplitPathAwayRecords(const QString& text) {
    std::vector<QStringList> records;
    for (const QString& record : RecordTexts(text)) records.push_back(SplitCsvLine(record));
    return records;
}

// The temporary exchange object loads the library and releases it again on return; failure to load
// or to read the folders is thrown as `EPathaway`.
QStringList ListPathAwayFolders() {
    TPathAwayExchange exchange;
    exchange.ReadFolders();
    return exchange.Folders();
}

namespace {

// Points to the progress function of the conversion under way and is null otherwise. Its own
// address also serves as the session pointer by which the callback knows its calls.
std::function<void(int, int)>* MapProgress = nullptr;

// Ignores calls with a foreign session, after the conversion has ended, or when the caller gave no
// progress function.
int32_t ReportMapProgress(int32_t, int32_t position, int32_t maximum, void* session) {
    if (session == &MapProgress && MapProgress && *MapProgress) (*MapProgress)(position, maximum);
    return 0;
}

}  // namespace

namespace {

/// Converts the bitmap into `outputPath`, or beside it under ".PRC" when that is empty; gives the file written.
QString ConvertPathAwayMap(const QString& bitmapPath, const QString& outputPath,
                           const std::function<void(int, int)>& progress) {
    // The lambda lets the library be built in one expression while a missing component still
    // reaches the caller as `EPathaway`, the error type of this module.
    TComponentLibrary library = [] {
        try {
            return TComponentLibrary("PWMapLIB");
        } catch (const EMissingComponent& error) {
            throw EPathaway(error.Message());
        }
    }();
    decltype(&PWMapConvert) convert = nullptr;
    decltype(&PWMapSetProgressCallback) setCallback = nullptr;
    decltype(&PWMapSetSessionPtr) setSession = nullptr;
    try {
        library.Bind(convert, "PWMapConvert");
        library.Bind(setCallback, "PWMapSetProgressCallback");
        library.Bind(setSession, "PWMapSetSessionPtr");
    } catch (const EMissingComponent& error) {
        throw EPathaway(error.Message());
    }
    // A local copy gives `MapProgress` an object that lives until the conversion returns.
    std::function<void(int, int)> report = progress;
    MapProgress = &report;
    setSession(&MapProgress);
    setCallback(&ReportMapProgress);
    const QByteArray bitmap = Text(bitmapPath);
    const QByteArray output = Text(outputPath);
    const std::int32_t result = convert(bitmap.constData(), OrNull(output), 8, 1, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                        nullptr, 0, 0, 0, 1, 1);
    // The callback is withdrawn and the pointer cleared before `report` goes out of scope, as
    // either would otherwise refer to a dead object.
    setCallback(nullptr);
    MapProgress = nullptr;
    const QString converted = outputPath.isEmpty() ? ChangeExtension(bitmapPath, ".PRC") : outputPath;
    // A zero result alone is not enough: the file must also exist, since the callers go on to use
    // it.
    if (result != 0 || !QFile::exists(converted)) {
        throw EPathaway(Translate("PathAway.NotConverted", "The map could not be converted for PathAway."));
    }
    return converted;
}

}  // namespace

// The conversion comes first, so a map that cannot be converted fails before the PDA library is
// loaded. The converted file stays beside the bitmap.
void SendPathAwayMap(const QString& bitmapPath, const QString& folder, const std::function<void(int, int)>& progress) {
    const QString converted = ConvertPathAwayMap(bitmapPath, {}, progress);
    // Not used by name, but its lifetime keeps the function pointers of `Kit()` bound for the copy
    // below.
    TPathAwayExchange exchange;
    const QByteArray file = Text(converted);
    const QByteArray device = Text(folder);
    if (Kit().CopyToDevice(file.constData(), OrNull(device), 1, nullptr, 65535, 65535, 65535, nullptr) != 0) {
        throw EPathaway(Translate("PathAway.MapNotSent", "The map could not be sent to the PDA: ") + folder);
    }
}

void SavePathAwayMap(const QString& bitmapPath, const QString& outputPath,
                     const std::function<void(int, int)>& progress) {
    ConvertPathAwayMap(bitmapPath, outputPath, progress);
}

// Trims the name and replaces each character of the list by an underscore. The dot is among them,
// so `Alps 1:50.map` becomes `Alps 1_50_map`; pass the name without its extension.
QString CleanPathAwayMapName(const QString& name) {
    QString clean = name.trimmed();
    for (QChar& c : clean) {
        if (c.unicode() >= 32 && c.unicode() <= 127 && QString("\"*./:<>?\\|").contains(c)) c = '_';
    }
    return clean;
}

// Takes one use of the library for the object's lifetime, which lets the methods call `Kit()`
// without loading it. Warnings go to a message box unless the caller replaces `OnWarning`.
TPathAwayExchange::TPathAwayExchange() {
    if (!LoadPathAwayDbLib()) throw EPathaway("Error loading PathAway support library");
    OnWarning = [](const QString& text) { ShowMessageBox(text, MessageKind::Warning); };
    working_ = CreateTempFolder();
}

TPathAwayExchange::~TPathAwayExchange() {
    UnloadPathAwayDbLib();
    QDir(working_).removeRecursively();
}

// One step for the opening message and six for each folder, two for each of the three kinds. With
// two folders the positions run from 0 to 12 of 12. Adding or dropping a report in either
// direction of transfer means changing the factor 6. Before the folders are known, one is assumed.
void TPathAwayExchange::Report(const QString& text) {
    if (OnProgress) OnProgress(true, text, position_++, 6 * std::max<int>(1, folders_.size()));
}

void TPathAwayExchange::Hide() {
    if (OnProgress) OnProgress(false, {}, -1, -1);
}

// The parts are joined without a separator, so `working_` must end with one. `\Main\Camps` with
// `.PWPTS` gives `Camps.PWPTS` in the working folder.
QString TPathAwayExchange::FileFor(const QString& name, const QString& extension) const {
    return working_ + PlainName(name) + extension;
}

// Replaces the remembered list. Its order matters on writing, because the first folder receives
// whatever belongs to no group.
void TPathAwayExchange::ReadFolders() {
    folders_.clear();
    char* block = nullptr;
    if (Kit().GetFolderInfo(0, &block) != 0) {
        throw EPathaway(Translate("PathAway.NoFolders", "The PathAway folders of the PDA could not be read."));
    }
    // The block holds names that each end in a zero byte, with an empty name closing the list.
    // Each step skips one name and its zero byte; a null block gives no folders.
    for (const char* name = block; name && *name; name += std::strlen(name) + 1) folders_ << FromAnsi(name);
    // The block came from the library and must go back through its own release function, after the
    // names have been copied.
    if (block) Kit().MemFree(block);
}

namespace {

/// Calls `Run` when the scope closes, also after an error, so that the progress never stays on the screen.
template <class End>
struct TAtEnd {
    End Run;
    // Destructors are `noexcept` by default, so an exception leaving `Run` would end the program.
    ~TAtEnd() { Run(); }
};

// Takes only position and name; height, time, icon and text of the record are not kept for route
// points. The caller has checked the number of fields.
std::optional<TCvnExchangeRoutePoint> RecordRoutePoint(const QStringList& fields) {
    const std::optional<TLatLong> location = RecordPosition(fields);
    if (!location) return std::nullopt;
    return TCvnExchangeRoutePoint{.Name = fields[4], .Location = *location};
}

/// None when its position or a height that it gives is no number.
std::optional<TCvnExchangeTrackPoint> RecordTrackPoint(const QStringList& fields) {
    const std::optional<TLatLong> location = RecordPosition(fields);
    // An empty height counts as valid and leaves the point's default; the conversion below
    // overwrites the flag when there is text.
    bool altitude = fields[2].isEmpty();
    TCvnExchangeTrackPoint point;
    if (!altitude) point.Altitude = float(fields[2].toDouble(&altitude));
    if (!location || !altitude) return std::nullopt;
    point.Location = *location;
    point.Time = ParsePathAwayTime(fields[3]);
    return point;
}

/// Takes a route or track from each file, named as the file, and removes the file. A point that cannot be read would
/// stand at 0 N 0 E and be written back so: its line is left out, and its file's name and text go into `notWhole`.
template <class Line, class Point>
void ReadLineFiles(const QStringList& files, const QString& folder, std::vector<Line>& lines,
                   std::optional<Point> (*pointOf)(const QStringList& fields), std::map<QString, QString>& notWhole) {
    for (const QString& file : files) {
        // The line exists before any record is read, so a file without points still gives a route
        // or track.
        Line line{.Name = BaseNameOf(file), .Folder = folder};
        const QString text = FromAnsi(ReadWholeFile(file));
        bool whole = true;
        for (const QStringList& fields : SplitPathAwayRecords(text)) {
            if (fields.size() < MinimumFields) continue;
            std::optional<Point> point = pointOf(fields);
            whole = point.has_value();
            // One bad point settles the matter: the points gathered so far are dropped with the
            // line, and the file's full text is kept instead.
            if (!whole) break;
            line.Points.push_back(*std::move(point));
        }
        if (whole) {
            lines.push_back(std::move(line));
        } else {
            notWhole[FileNameOf(file)] = text;
        }
        QFile::remove(file);
    }
}

}  // namespace

// For each folder the three kinds are fetched, read and deleted in turn. A failed fetch throws and
// no data is returned; the progress is hidden in either case.
TExchangeData TPathAwayExchange::ReadDevice() {
    const TAtEnd hide{[this] { Hide(); }};
    position_ = 0;
    Report(Translate("PathAway00010", "Connecting to PDA"));
    ReadFolders();
    // Records are appended to `unread_` below, so a second read without clearing would send them
    // back twice.
    unread_.clear();
    unreadLines_.clear();
    TExchangeData data;
    const QByteArray local = Text(working_);
    // Copies all files of one kind from a PDA folder into the working folder and lists them by
    // mask. The caller must delete them after reading, since the next folder's fetch would
    // otherwise find them again and assign them to the wrong group.
    const auto fetch = [&](const QString& folder, std::uint16_t kind, const char* mask) {
        const QByteArray device = Text(folder);
        if (Kit().CopyFromDevice(OrNull(device), nullptr, local.constData(), 1, "", kind, 1, 1, 7, FieldOrder) != 0) {
            throw EPathaway(Translate("PathAway.NotRead", "The PathAway data of the PDA could not be read: ") + folder);
        }
        return FindFiles(working_, mask);
    };
    for (const QString& folder : folders_) {
        Report(Translate("PathAway00020", "Scanning PDA waypoints."));
        const QStringList files = fetch(folder, PATHAWAY_WAYPOINTS, "*.PWPTS");
        Report(Translate("PathAway00030", "Processing PDA waypoints."));
        // Ends in exactly one added backslash at most: `\Main` becomes `\Main\`, while a folder
        // that already has one stays as it is. A file `Camps.PWPTS` there gives the group
        // `\Main\Camps`.
        const QString prefix = folder.isEmpty() ? "\\" : folder + (folder.endsWith('\\') ? "" : "\\");
        // Each folder can take waypoints, routes and tracks, also before it holds any.
        data.WaypointGroups << prefix + "My Points";
        if (!folder.isEmpty()) {
            data.RouteGroups << folder;
            data.TrackGroups << folder;
        }
        for (const QString& file : files) {
            const QString group = prefix + BaseNameOf(file);
            for (const QString& record : RecordTexts(FromAnsi(ReadWholeFile(file)))) {
                std::optional<TCvnExchangeWaypoint> waypoint = RecordWaypoint(SplitCsvLine(record));
                // A record that cannot be read is not shown, but goes back into its category with the others.
                if (!waypoint) {
                    if (!record.trimmed().isEmpty()) unread_[group] += record + "\r\n";
                    continue;
                }
                waypoint->Folder = group;
                data.Waypoints.push_back(*std::move(waypoint));
            }
            QFile::remove(file);
        }
        Report(Translate("PathAway00040", "Scanning PDA routes."));
        const QStringList routes = fetch(folder, PATHAWAY_ROUTES, "*.PWRTE");
        Report(Translate("PathAway00050", "Processing PDA routes."));
        // Routes and tracks of a folder share one map of unread files; their extensions tell them
        // apart when they are written back.
        ReadLineFiles(routes, folder, data.Routes, RecordRoutePoint, unreadLines_[folder]);
        Report(Translate("PathAway00060", "Scanning PDA tracks."));
        const QStringList tracks = fetch(folder, PATHAWAY_TRACKS, "*.PWTRK");
        Report(Translate("PathAway00070", "Processing PDA tracks."));
        ReadLineFiles(tracks, folder, data.Tracks, RecordTrackPoint, unreadLines_[folder]);
    }
    TellOfUnreadLines();
    return data;
}

// Gives one warning for the whole read, naming each file with its folder. The progress is hidden
// first, so that it does not stay up while the warning is shown.
void TPathAwayExchange::TellOfUnreadLines() {
    QStringList names;
    for (const auto& [folder, files] : unreadLines_) {
        for (const auto& file : files) names << folder + '\\' + file.first;
    }
    if (names.isEmpty() || !OnWarning) return;
    Hide();
    OnWarning(Format(Translate("PathAway.LinesNotRead",
                               "Some points of these routes and tracks on the PDA could not be read. They are not "
                               "shown, and go back to the PDA as they are:\n%s"),
                     names.join('\n')));
}

// Compares the lines by the lower-case file name they would get within each folder and throws at
// the first clash. Routes and tracks are checked apart because their extensions differ.
void TPathAwayExchange::RefuseSharedFiles(const TExchangeData& data) const {
    const QString first = folders_.isEmpty() ? QString() : folders_.front();
    // Each route or track is a file named after the last part of its name, and the PDA tells no case apart: two of
    // one folder whose names give one file would become one, and the other would be lost. That holds for two of the
    // very same name as well, from a group and its sub-group or from one group, and those are named with their groups.
    const auto groupOf = [&](const auto& line) { return line.Folder.isEmpty() ? first : line.Folder; };
    const auto check = [&](const auto& lines) {
        for (const QString& folder : folders_) {
            // Begins anew for each folder, so equal names in two unrelated folders do not clash.
            std::map<QString, const std::remove_cvref_t<decltype(lines.front())>*> lineOfFile;
            for (const auto& line : lines) {
                if (!IsUnder(groupOf(line), folder)) continue;
                // `try_emplace` leaves the first line in place when the key exists, so `kept`
                // points to the earlier of the two: after `Day 1`, a route `DAY 1` finds the key
                // `day 1` taken.
                const auto [kept, added] = lineOfFile.try_emplace(PlainName(line.Name).toLower(), &line);
                if (added) continue;
                const auto& other = *kept->second;
                const bool sameName = other.Name.compare(line.Name, Qt::CaseInsensitive) == 0;
                const auto shown = [&](const auto& named) {
                    return sameName ? groupOf(named) + '\\' + named.Name : named.Name;
                };
                throw EPathaway(Format(Translate("PathAway.SharedFile",
                                                 "\"%s\" and \"%s\" would become one file on the PDA, and one of "
                                                 "them would be lost. Please rename one of them."),
                                       shown(other), shown(line)));
            }
        }
    };
    check(data.Routes);
    check(data.Tracks);
}

// Sends waypoints, routes and tracks folder by folder. An error stops the transfer where it
// stands, and what earlier calls have sent stays on the PDA.
void TPathAwayExchange::WriteDevice(const TExchangeData& data) {
    const TAtEnd hide{[this] { Hide(); }};
    position_ = 0;
    Report(Translate("PathAway00100", "Saving data to PDA."));
    // Allows writing without a read before it; otherwise the folders of the last read are used.
    if (folders_.isEmpty()) ReadFolders();
    // Needs the folder list, and must come before the first send so that a refusal leaves the PDA
    // unchanged.
    RefuseSharedFiles(data);
    const QByteArray local = Text(working_);
    // The files of one kind are saved and go to the handheld's folder, leaving the working folder again.
    const auto send = [&](const QString& folder, std::uint16_t kind, const QMap<QString, QString>& files,
                          const QString& sending) {
        for (auto file = files.begin(); file != files.end(); ++file) SaveFile(file.key(), ToAnsi(file.value()));
        Report(sending);
        const QStringList written = files.keys();
        if (written.isEmpty()) return;
        const QByteArray device = Text(folder);
        const std::int32_t result =
            Kit().CopyToDevice(local.constData(), OrNull(device), 1, nullptr, kind, 1, 1, FieldOrder);
        // Removed before the result is tested, so that a failed copy leaves no files behind for a
        // later transfer, which takes the whole working folder.
        for (const QString& file : written) QFile::remove(file);
        if (result != 0) {
            throw EPathaway(Translate("PathAway.NotSent", "The PathAway data could not be sent to the PDA: ") + folder);
        }
    };
    const auto write = [](QMap<QString, QString>& files, const QString& path, const QString& line) {
        files[path] += line;
    };
    // What lies in no group goes to the first PathAway folder, its waypoints among "My Points".
    const QString first = folders_.isEmpty() ? QString() : folders_.front();
    // With `\Main` as first folder, a waypoint without a group goes to `\Main\My Points`, while a
    // route or track, for which `points` is null, goes to `\Main`.
    const auto groupOf = [&](const QString& folder, const char* points) {
        return !folder.isEmpty() ? folder : points ? first + "\\" + points : first;
    };
    // Each route or track of the folder is a file of its own, also one without points.
    // One that could not be read goes back as it came, unless the user sends one of its name in its place.
    const auto lineFiles = [&](const QString& folder, const auto& lines, const char* extension, const auto& pointLine) {
        QMap<QString, QString> files;
        for (const auto& line : lines) {
            if (!IsUnder(groupOf(line.Folder, nullptr), folder)) continue;
            const QString path = FileFor(line.Name, extension);
            // Creates an entry with empty text, which is what makes a route or track without
            // points still be written.
            files[path];
            for (const auto& point : line.Points) write(files, path, pointLine(point));
        }
        // `find` is used instead of `[]` because a folder that was never read has no entry. The
        // test on `files` comes after all lines were added, so the user's version wins.
        if (const auto unread = unreadLines_.find(folder); unread != unreadLines_.end()) {
            for (const auto& [file, text] : unread->second) {
                if (file.endsWith(extension, Qt::CaseInsensitive) && !files.contains(working_ + file)) {
                    files[working_ + file] = text;
                }
            }
        }
        return files;
    };
    for (const QString& folder : folders_) {
        Report(Translate("PathAway00110", "Processing waypoints."));
        QMap<QString, QString> files;
        // A group that the user emptied is written too, so that the handheld's category is emptied as well.
        for (const QString& group : data.WaypointGroups) {
            if (IsUnder(group, folder)) files[FileFor(group, ".PWPTS")];
        }
        for (const TCvnExchangeWaypoint& waypoint : data.Waypoints) {
            const QString group = groupOf(waypoint.Folder, "My Points");
            if (IsUnder(group, folder)) write(files, FileFor(group, ".PWPTS"), WaypointLine(waypoint, true));
        }
        for (const auto& [group, records] : unread_) {
            const QString path = FileFor(group, ".PWPTS");
            // Unread records only join a file that is being written anyway; a group the user
            // removed is not brought back for their sake.
            if (IsUnder(group, folder) && files.contains(path)) write(files, path, records);
        }
        send(folder, PATHAWAY_WAYPOINTS, files, Translate("PathAway00120", "Sending waypoints to PDA."));

        Report(Translate("PathAway00130", "Processing routes."));
        const auto routeFiles = lineFiles(folder, data.Routes, ".PWRTE", [](const TCvnExchangeRoutePoint& point) {
            if (!point.Waypoint) {
                // A point that no waypoint of the handheld stands for keeps at least the name the user gave it.
                return PathAwayLine(point.Location, 0, 0, point.Name, {}, {});
            }
            // A copy, so that the route point's own position can replace the waypoint's while
            // name, icon, height, time and comment stay.
            TCvnExchangeWaypoint waypoint = *point.Waypoint;
            waypoint.Location = point.Location;
            return WaypointLine(waypoint, false);
        });
        send(folder, PATHAWAY_ROUTES, routeFiles, Translate("PathAway00140", "Sending routes to PDA."));

        Report(Translate("PathAway00150", "Processing tracks."));
        // Track points carry only position, height and time; the name, icon and text fields stay
        // empty.
        const auto trackFiles = lineFiles(folder, data.Tracks, ".PWTRK", [](const TCvnExchangeTrackPoint& point) {
            return PathAwayLine(point.Location, point.Altitude, point.Time, {}, {}, {});
        });
        send(folder, PATHAWAY_TRACKS, trackFiles, Translate("PathAway00160", "Sending tracks to PDA."));
    }
}
