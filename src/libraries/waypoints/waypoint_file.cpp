#include "libraries/waypoints/waypoint_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

#include "core/translate.h"
#include "libraries/storage/directory_storage.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr char Magic[] = "C3WPT--.--";
constexpr std::size_t LengthSize = 4;

void Require(const ByteReader& in, std::size_t count) {
    if (in.Remaining() < count) throw EBadData(Translate("Waypoint.ShortRead", "Invalid waypoint file - Short read"));
}

QByteArray ReadRecord(ByteReader& in) {
    Require(in, LengthSize);
    const std::size_t start = in.Position();
    const std::size_t length = in.U32();
    if (length < LengthSize) throw EBadData(Translate("Waypoint.InvalidFile", "Invalid waypoint file"));
    Require(in, length);
    return in.Seek(start).Bytes(LengthSize + length);
}

/// How the records of a file join the library.
enum class Records {
    /// A waypoint that the folder has already, by `IsSameWaypoint`, is passed over, as when a file is read twice.
    Join,
    /// Only a record that the folder holds already, whole, is passed over: the library's own file may hold two
    /// waypoints of one name at one place, and both stay as they are.
    Own,
};

/// Whether the folder holds a waypoint whose whole stored record is this one's; only namesakes are compared.
bool HoldsRepeat(const TWaypointLibrary& library, const TFolder& folder, const TCvnWP& waypoint) {
    if (!library.FindItem(folder, waypoint.Name())) return false;
    const QByteArray record = waypoint.SaveToString();
    return std::ranges::any_of(TWaypointLibrary::ItemsOf(folder), [&](const TCvnWP* held) {
        return held->Name() == waypoint.Name() && held->SaveToString() == record;
    });
}

void ReadFolderRecords(ByteReader& in, TWaypointLibrary& library, TFolder& folder, Records records) {
    Require(in, LengthSize);
    for (std::uint32_t left = in.U32(); left > 0; --left) {
        auto waypoint = std::make_shared<TCvnWP>();
        waypoint->LoadFromString(ReadRecord(in));
        if (records == Records::Join) {
            AddUnlessKnown(library, folder, std::move(waypoint));
        } else if (!HoldsRepeat(library, folder, *waypoint)) {
            library.Add(folder, std::move(waypoint));
        }
    }
}

QString ReadFolderPath(ByteReader& in) {
    try {
        return in.AtEnd() ? QString() : in.ZeroEndedText();
    } catch (const EBadData&) {
        throw EBadData(Translate("Waypoint.PrematureEnd", "Premature end of file!"));
    }
}

QString AbsolutePath(const QString& path, const QString& base) {
    if (path.startsWith(".\\")) return base + path.mid(1);
    return path.startsWith('.') ? base : path;
}

/// Whether the file holds these very bytes.
bool HoldsAlready(const QString& path, const QByteArray& contents) {
    if (const QFileInfo file(path); !file.isFile() || file.size() != contents.size()) return false;
    try {
        return ReadWholeFile(path, contents.size()) == contents;
    } catch (const EFileError&) {
        return false;
    }
}

/// The top-level folder that mirrors the handheld's waypoints.
const QString HandheldFolderName = QStringLiteral("Palm");

void RemoveEmptyHandheldFolder(TWaypointLibrary& library) {
    TFolder* folder = library.FindFolder(HandheldFolderName);
    if (folder && folder->Children().empty() && folder->ItemIds().empty()) library.RemoveFolder(*folder);
}

}  // namespace

void AddUnlessKnown(TWaypointLibrary& library, TFolder& folder, std::shared_ptr<TCvnWP> waypoint) {
    const QString name = waypoint->Name();
    for (int suffix = 1; const TCvnWP* namesake = library.FindItem(folder, waypoint->Name()); ++suffix) {
        if (IsSameWaypoint(*namesake, *waypoint)) return;
        waypoint->SetName(FormatInvariant(TWaypointLibrary::Numbering, name, suffix));
    }
    library.Add(folder, std::move(waypoint));
}

std::vector<TWaypointFolderBlock> FolderBlocks(const TFolder& folder, const QString& path) {
    std::vector<TWaypointFolderBlock> blocks{{path, TWaypointLibrary::ItemsOf(folder)}};
    for (const auto& child : folder.Children()) {
        std::ranges::move(FolderBlocks(*child, path + '\\' + child->Name()), std::back_inserter(blocks));
    }
    return blocks;
}

QByteArray EncodeWaypointFile(const std::vector<TWaypointFolderBlock>& blocks) {
    ByteWriter out;
    out.Bytes({Magic, sizeof Magic});
    for (const auto& [path, waypoints] : blocks) {
        out.ZeroEndedText(path).U32(waypoints.size());
        for (const TCvnWP* waypoint : waypoints) out.Bytes(waypoint->SaveToString());
    }
    return out.Data();
}

QByteArray EncodeWaypointFile(const TWaypointLibrary& library) {
    std::vector<TWaypointFolderBlock> blocks;
    for (const TFolder* folder : library.Folders()) blocks.push_back({folder->Path(), library.ItemsOf(*folder)});
    return EncodeWaypointFile(blocks);
}

namespace {

enum class Handheld { Read, PassOver };

/// With `Handheld::PassOver` the file's own copy of the handheld's waypoints is read past: that folder follows the
/// handheld, and what another file holds of it belongs to another handheld.
void ReadWaypoints(TWaypointLibrary& library, const QByteArray& bytes, Handheld handheld = Handheld::Read,
                   Records records = Records::Join) {
    ByteReader in(bytes);
    if (in.AtEnd()) return;
    if (in.Size() < sizeof Magic || in.Bytes(sizeof Magic).toUpper() != QByteArray(Magic, sizeof Magic)) {
        throw ECorvaneWP(Translate("Waypoint.InvalidHeader", "Invalid Waypoint File Header"));
    }
    const TTreeUpdate update(library);
    const QString base = library.CurrentFolder() ? library.CurrentFolder()->Path() : QString();
    TWaypointLibrary passedOver;
    for (QString path = ReadFolderPath(in); !path.isEmpty(); path = ReadFolderPath(in)) {
        const QString absolute = AbsolutePath(path, base);
        const bool ofHandheld =
            absolute.section('\\', 0, 0, QString::SectionSkipEmpty).compare(HandheldFolderName, Qt::CaseInsensitive) ==
            0;
        TWaypointLibrary& into = ofHandheld && handheld == Handheld::PassOver ? passedOver : library;
        ReadFolderRecords(in, into, into.FolderOfPath(absolute), records);
    }
    RemoveEmptyHandheldFolder(library);
}

/// What the library holds once the file's waypoints join it, worked out on a copy.
QByteArray JoinedWaypoints(const TWaypointLibrary& library, const QByteArray& others) {
    TWaypointLibrary joined;
    ReadWaypoints(joined, EncodeWaypointFile(library), Handheld::Read, Records::Own);
    if (const TFolder* current = library.CurrentFolder()) joined.SetCurrentFolder(joined.FolderOfPath(current->Path()));
    ReadWaypoints(joined, others);
    return EncodeWaypointFile(joined);
}

}  // namespace

void OpenWaypointFile(TWaypointLibrary& library, const QString& fileName) {
    if (!QFileInfo::exists(fileName)) throw EFileError(Translate("Waypoint.FileNotFound", "Waypoint file not found"));
    ReadWaypoints(library, ReadWholeFile(fileName));
}

void TWaypointStore::Load() {
    loaded_ = true;
    mustKeepFile_ = false;
    fileName_ = FindPath(fileName_).value_or(fileName_);
    if (!QFileInfo::exists(fileName_)) return;
    try {
        ReadWaypoints(library_, ReadWholeFile(fileName_), Handheld::Read, Records::Own);
    } catch (const std::exception& error) {
        throw ECorvane(fileName_ + ": " + MessageOf(error) + "\n\n" + SetAside());
    }
}

TWaypointStore::TMoveReport TWaypointStore::MoveTo(const QString& asked) {
    // A file there is found whatever the case of its name, as at the start, and is the one kept from now on.
    const QString fileName = FindPath(asked).value_or(asked);
    if (QFileInfo(fileName).absoluteFilePath() == QFileInfo(fileName_).absoluteFilePath()) return {};
    const QString folder = FolderOf(fileName);
    if (!QDir().mkpath(folder) || !QTemporaryFile(folder + "XXXXXX.tmp").open()) {
        throw EFileError(Format(Translate("Waypoint.FolderRefused", "No waypoint file can be written in %s."), folder));
    }
    const bool holdsLibrary = QFileInfo(fileName).size() > 0;
    QByteArray others;
    QByteArray joined = EncodeWaypointFile(library_);
    if (holdsLibrary) {
        // The file is read, and joined, on copies first, so that a file that cannot be read to its end leaves the
        // library and its file as they were.
        try {
            others = ReadWholeFile(fileName);
            TWaypointLibrary trial;
            ReadWaypoints(trial, others);
            joined = JoinedWaypoints(library_, others);
        } catch (const std::exception& error) {
            throw ECorvane(fileName + ": " + MessageOf(error));
        }
    }
    TMoveReport report;
    try {
        Save();
    } catch (const ECorvane& error) {
        report.OldNotSaved = error.Message();
    }
    if (holdsLibrary && report.OldNotSaved.isEmpty()) {
        // The old file holds the library as it was: the new folder's own library takes its place, and neither file
        // is written, so that the user can switch between the two.
        SwitchTo(others);
    } else if (holdsLibrary) {
        // Nowhere else would the library's latest state be kept: it joins what the new file holds.
        JoinInto(fileName, joined, others, report);
    } else if (!HoldsAlready(fileName, joined)) {
        SaveFile(fileName, joined);
    }
    fileName_ = fileName;
    mustKeepFile_ = false;
    copy_.clear();
    loaded_ = true;
    return report;
}

void TWaypointStore::SwitchTo(const QByteArray& others) {
    const TTreeUpdate update(library_);
    // The other top-level folders of the old file would be written into the new one at the next save. The handheld's
    // mirror stays, as it follows the handheld and not the file.
    const TFolder& main = library_.MainFolder();
    std::vector<TFolder*> otherTops;
    for (const auto& top : library_.TopFolders()) {
        if (top.get() != &main && top->Name().compare(HandheldFolderName, Qt::CaseInsensitive) != 0)
            otherTops.push_back(top.get());
    }
    for (TFolder* top : otherTops) library_.RemoveFolder(*top);
    library_.ClearLibrary();
    ReadWaypoints(library_, others, Handheld::PassOver, Records::Own);
}

void TWaypointStore::JoinInto(const QString& fileName, const QByteArray& joined, const QByteArray& others,
                              TMoveReport& report) {
    if (HoldsAlready(fileName, EncodeWaypointFile(library_))) return;
    const QFileInfo file(fileName);
    const QStringList keptBefore = file.dir().entryList({file.fileName() + ".kept*"}, QDir::Files);
    const QString kept = report.Kept = KeepCopyAside(fileName);
    try {
        SaveFile(fileName, joined);
    } catch (const std::exception&) {
        // The file there is as it was, so a copy made of it now is of no use.
        if (!keptBefore.contains(QFileInfo(kept).fileName())) QFile::remove(kept);
        throw;
    }
    ReadWaypoints(library_, others);
}

QString TWaypointStore::SetAside() {
    QString copy;
    for (int number = 1; copy.isEmpty() || QFileInfo::exists(copy); ++number) {
        copy = FormatInvariant("%s%s (unreadable %d).WPT", FolderOf(fileName_), BaseNameOf(fileName_), number);
    }
    try {
        CopyFileSafely(fileName_, copy);
        return Format(Translate("Waypoint.SetAside", "Some waypoints may be missing. The file was kept as %s."), copy);
    } catch (const EFileError&) {
        mustKeepFile_ = true;
        return Translate("Waypoint.FileKept", "Some waypoints may be missing. The file will not be overwritten.");
    }
}

void TWaypointStore::Save() {
    if (!loaded_) return;
    const QByteArray contents = EncodeWaypointFile(library_);
    // On closing and on the ten-minute clock the library has mostly not changed since it was read or saved: a file
    // that holds these bytes already is left alone, which spares writing it and waiting for the disk.
    if (!mustKeepFile_ && copy_.isEmpty() && HoldsAlready(fileName_, contents)) return;
    QString reason =
        Format(Translate("Waypoint.NotOverwritten", "%s could not be read and was left as it is."), fileName_);
    try {
        if (!mustKeepFile_) return SaveFile(fileName_, contents);
    } catch (const EFileError& error) {
        reason = error.Message();
    }
    // A copy left by an earlier run may hold the only good copy of its waypoints: only this run's own is written over.
    QString copy = copy_;
    const QString stem = FolderOf(fileName_) + Translate("Waypoint.CopyOf", "Copy of") + ' ' + BaseNameOf(fileName_);
    for (int number = 1; copy_.isEmpty() && (copy.isEmpty() || QFileInfo::exists(copy)); ++number) {
        copy = stem + (number > 1 ? FormatInvariant(" (%d)", number) : QString()) + ExtensionOf(fileName_);
    }
    try {
        SaveFile(copy, contents);
    } catch (const EFileError&) {
        throw EFileError(Translate("Waypoint.NotSaved", "The waypoints could not be saved.") + "\n\n" + reason);
    }
    copy_ = copy;
    throw EFileError(reason + "\n\n" +
                     Format(Translate("Waypoint.SavedAsCopy",
                                      "The waypoints were saved as %s instead. Import that file to get them back."),
                            copy));
}
