#pragma once

#include <QStringList>

#include <functional>
#include <map>

#include "libraries/formats/exchange_records.h"
#include "platform/errors.h"

// The waypoints, routes and tracks of the PathAway navigation application on a handheld, exchanged through its
// outside kit, whose PathAway files are comma-separated text.

struct EPathaway : ECorvane {
    using ECorvane::ECorvane;
};

/// Counts its uses; false when the kit or one of its entry points is missing.
bool LoadPathAwayDbLib();
void UnloadPathAwayDbLib();
bool IsPathAwayAvailable();
/// Whether PathAway is on the handheld and idle; with `showMessages` the user is told why not.
bool CheckPathAwayOnDevice(bool showMessages);

/// "hhnnss.zzz ddmmyyyy"; the current UTC time for anything else.
TDateTime ParsePathAwayTime(const QString& text);
QString FormatPathAwayTime(TDateTime time);
/// "GRM:18" for a Garmin icon file, else "Icons:" and the file's base name.
QString PathAwayIconName(const QString& iconFile);
/// One record and its CR LF. Commas, quotes and line breaks in the name and the icon become blanks; the text loses
/// its double quotes.
QString PathAwayLine(const TLatLong& position, double altitude, TDateTime time, const QString& name,
                     const QString& icon, const QString& text);
/// The records of a file; a CR LF inside quotes belongs to its record.
std::vector<QStringList> SplitPathAwayRecords(const QString& text);

/// The handheld's PathAway folders. Throws EPathaway when the kit is missing or the handheld does not answer.
QStringList ListPathAwayFolders();

/// Turns a bitmap with its ".JPR" beside it into a PathAway map and sends it into the handheld's `folder`;
/// `progress` gets the position and the maximum. Throws EPathaway when the converter is missing or a step fails.
void SendPathAwayMap(const QString& bitmapPath, const QString& folder, const std::function<void(int, int)>& progress);
/// The same map written into a ".PRC" file on this computer, for a handheld that takes its maps as files.
void SavePathAwayMap(const QString& bitmapPath, const QString& outputPath,
                     const std::function<void(int, int)>& progress);

/// The name of a map on the handheld: trimmed, and " * . / : < > ? \ | become '_'.
QString CleanPathAwayMapName(const QString& name);

/// One step of a transfer: `show` false hides the progress.
using TPathAwayProgress = std::function<void(bool show, const QString& text, int position, int highest)>;

/// The handheld's PathAway data, as exchange records: a record's `Folder` is its group.
class TPathAwayExchange {
public:
    /// Throws EPathaway when the kit cannot be loaded.
    TPathAwayExchange();
    /// Throws EPathaway when the handheld's folders cannot be listed.
    void ReadFolders();
    ~TPathAwayExchange();
    TPathAwayExchange(const TPathAwayExchange&) = delete;
    TPathAwayExchange& operator=(const TPathAwayExchange&) = delete;

    TPathAwayProgress OnProgress;
    /// Told which routes and tracks a reading could not take whole; a warning box unless it is replaced.
    std::function<void(const QString& text)> OnWarning;
    const QStringList& Folders() const { return folders_; }

    /// Throws EPathaway when the handheld's folders cannot be listed. A route or track with a point that cannot be
    /// read is not among the data; the user is told, and a write sends it back as it came.
    TExchangeData ReadDevice();
    /// Throws EPathaway when a copy to the handheld fails.
    void WriteDevice(const TExchangeData& data);

private:
    void Report(const QString& text);
    void Hide();
    QString FileFor(const QString& name, const QString& extension) const;
    /// Throws EPathaway, before anything is sent, when two routes or two tracks of one folder would share a file.
    void RefuseSharedFiles(const TExchangeData& data) const;
    void TellOfUnreadLines();

    QString working_;
    QStringList folders_;
    /// By waypoint group: the records of the last reading that could not be read, as they came.
    std::map<QString, QString> unread_;
    /// By PathAway folder, then by file name: the route and track files of the last reading that could not be read
    /// whole, as they came.
    std::map<QString, std::map<QString, QString>> unreadLines_;
    int position_ = 0;
};
