#pragma once

#include <QFlags>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "libraries/formats/exchange_records.h"
#include "libraries/libraries.h"

class QWidget;
class TCvn3Track;
class TCvnRoute;
class TCvnWP;
class TFolder;

enum class DataKind { Waypoints = 1, Routes = 2, Tracks = 4 };
Q_DECLARE_FLAGS(DataKinds, DataKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(DataKinds)
inline constexpr DataKinds AllDataKinds = DataKind::Waypoints | DataKind::Routes | DataKind::Tracks;

struct TReadRequest {
    QString Path;
    /// What the user is after. Whatever the reader gives is imported, so it may give more.
    DataKinds Wanted = AllDataKinds;
    /// The owner of dialogs; null when there is nobody to ask.
    QWidget* Owner = nullptr;
};

/// What is to be exported, in list order.
struct TDataSelection {
    std::vector<TCvnWP*> Waypoints;
    std::vector<TCvnRoute*> Routes;
    std::vector<TCvn3Track*> Tracks;
    /// Set when `Waypoints` are all those of this folder and the folders below it.
    const TFolder* WaypointTree = nullptr;
    /// For a top-level `WaypointTree`, the top-level folders after it, which the library format writes in the same
    /// way as the tree.
    std::vector<const TFolder*> LaterTopFolders;
    /// When `Waypoints` were chosen from a list: the place of each in it, counted from 0.
    std::vector<int> ListPositions;

    /// Copies of it all; the waypoints of a tree name their folders.
    TExchangeData Records() const;
    bool IsEmpty() const { return Waypoints.empty() && Routes.empty() && Tracks.empty(); }
    /// Without the items that have left their libraries. A selection that waited for the user passes through this:
    /// the organiser's folder may lose items while a dialog is open.
    TDataSelection Remaining(const TLibraries& libraries) const;
};

/// Keeps a selection's items in memory while it waits for the user, so that one that leaves its library meanwhile is
/// told apart by `TDataSelection::Remaining`, and never taken for a new item made at its address.
class TSelectionHold {
public:
    TSelectionHold(const TLibraries& libraries, const TDataSelection& selection);

private:
    std::vector<std::shared_ptr<void>> items_;
};

struct TWriteRequest {
    QString Path;
    TDataSelection Selection;
    QWidget* Owner = nullptr;
    /// Where the selection's items live, and who holds them, when they come from the libraries.
    const TLibraries* Libraries = nullptr;
    /// The selection after a question of the format's own: without what has left the libraries meanwhile.
    TDataSelection Remaining() const { return Libraries ? Selection.Remaining(*Libraries) : Selection; }
};

/// A file that the user takes into the libraries, or gives them out to, through a window that shows both sides.
struct TExchangeRequest {
    const TLibraries& Libraries;
    QString Path;
    /// The page that the window opens at: the kind of the library whose command it was.
    DataKind Page = DataKind::Waypoints;
    bool Export = false;
    QWidget* Owner = nullptr;
};

/// A kind of file with waypoints, routes or tracks. Reader and writer throw when they fail, and ECancelled when the
/// user backs out of a dialog of theirs.
struct TDataFormat {
    QString Title;
    /// Each with its dot; the first is given to new files.
    QStringList Extensions;
    DataKinds Holds;
    /// Touches no library. Empty for a format that is only written.
    std::function<TExchangeData(const TReadRequest&)> Read;
    /// Saves through `SaveFile`; the user has agreed to replace the file. Empty for a format that is only read.
    std::function<void(const TWriteRequest&)> Write;
    /// Optional, for formats that share their extensions: claims a file by its first bytes, whatever its name.
    std::function<bool(const QByteArray& start)> Recognises;
    /// A file has room for one route or track, so the user names a file for each.
    bool OneLinePerFile = false;
    /// The same for routes alone: tracks may share a file.
    bool OneRoutePerFile = false;
    /// A file knows no folders, so "all waypoints" are those of the current folder alone.
    bool CurrentFolderOnly = false;
    /// Serves the extensions that no format has.
    bool IsFallback = false;
    /// Optional: the import commands of the library windows open this in place of `Read`, so that the user picks
    /// what comes over. Throws as it does.
    std::function<void(const TExchangeRequest&)> ImportExchange;
    /// The import commands that open it: those that ask for these kinds alone.
    DataKinds ImportExchangeFor = AllDataKinds;
    /// Optional: the same for the export commands, in place of `Write`. It shows the whole library, so an export of
    /// routes or tracks opens it once.
    std::function<void(const TExchangeRequest&)> ExportExchange;
    /// The export exchange opens the file that is there as it is, to add to it; only its own save replaces the file,
    /// and asks first.
    bool ExportAddsToFile = false;
    /// The export exchange opens on a file of its own for each selected track in turn.
    bool ExchangesEachTrack = false;
    /// Optional: the files that `Write` saves beside the one named, which the user agrees to replace along with it.
    std::function<QStringList(const QString& path)> AlsoWrites;
};

/// The one list behind the import and export commands of the three libraries, dropped files and the probe.
class TDataFormats {
public:
    enum class Use { Reading, Writing };

    void Add(TDataFormat format) { formats_.push_back(std::move(format)); }
    /// In the order added.
    std::vector<const TDataFormat*> For(Use use, DataKinds kinds) const;

    /// By the format that recognises the file, else by that of its extension; see also `ResolvePositions`. Routes and
    /// tracks without a name get the file's. An error names the file.
    TExchangeData Read(const TReadRequest& request) const;
    /// The format of the path's extension, `preferred` when that is one of them. Throws when none writes it.
    const TDataFormat& WriterOf(const QString& path, DataKind kind, const TDataFormat* preferred = nullptr) const;
    /// The format that `Read` takes. Throws when there is none.
    const TDataFormat& ReaderOf(const TReadRequest& request) const;

private:
    const TDataFormat& FormatOfExtension(const QString& path, Use use, DataKinds kinds) const;

    std::deque<TDataFormat> formats_;
};

/// Runs `work` on the file at `path`. An error that does not name the file comes out as bad data that does, so that
/// the user learns which file failed; the user backing out passes as it is.
void NamingFileOnError(const QString& path, const std::function<void()>& work);
