/*
 * Walks a folder tree for elevation files that can be imported and, for DTED, reads the header of
 * each cell so that cells can be grouped by root folder. The three searches share one walker,
 * which hands a path and its file information to a callback; the callback decides by name or
 * header what is kept. DTED cells then go on to BuildDtedGroups, and its groups to
 * CoveragePercent. Nothing is kept between calls, so a caller may repeat the later steps with a
 * smaller choice of cells.
 */
#include "elevation/data/elevation_search.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "core/translate.h"
#include "elevation/data/reader_libraries.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

constexpr int DtedUserHeaderSize = 80;
constexpr int DtedRecordSize = 648;

/// Every file below the folder; names that begin with '.' are passed over, and so is all that hidden folders hold,
/// such as a card's waste basket.
template <class Take>
void WalkFiles(const QString& folder, Take take) {
    if (!QFileInfo(folder).isDir()) return;
    const QDir top(folder);
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // The dots are looked for in the path relative to the search folder, part by part, so a
        // search that starts inside a hidden folder still finds its files.
        const QStringList names = top.relativeFilePath(path).split('/');
        if (std::ranges::any_of(names, [](const QString& name) { return name.startsWith('.'); })) continue;
        take(path, walk.fileInfo());
    }
}

/// DDMMSSH or DDDMMSSH.
std::optional<double> ParseDtedAngle(const QByteArray& text) {
    // The last five characters are minutes, seconds and hemisphere, and what precedes them is
    // degrees. "0753000W" has 8 characters, so 3 digits of degrees: 75 + 30/60 + 0/3600 = 75.5,
    // returned as -75.5. A text under 7 characters ends here, which also keeps back() from meeting
    // an empty one.
    const int degreeDigits = text.size() - 5;
    if (degreeDigits < 2) return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int degrees = text.left(degreeDigits).toInt(&ok1);
    const int minutes = text.mid(degreeDigits, 2).toInt(&ok2);
    const int seconds = text.mid(degreeDigits + 2, 2).toInt(&ok3);
    const char hemisphere = text.back();
    if (!ok1 || !ok2 || !ok3 || minutes >= 60 || seconds >= 60 || !QByteArray("NSEW").contains(hemisphere)) {
        return std::nullopt;
    }
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    return hemisphere == 'S' || hemisphere == 'W' ? -value : value;
}

/// DDMMSSH and DDDMMSSH, already checked, as DD°MM'SS" H DDD°MM'SS" H: 24 characters.
QString CornerText(const QByteArray& latitude, const QByteArray& longitude) {
    const auto angle = [](const QByteArray& text) {
        const int degreeDigits = text.size() - 5;
        return QString::fromLatin1(text.left(degreeDigits)) + u'\u00B0' +
               QString::fromLatin1(text.mid(degreeDigits, 2)) + u'\'' +
               QString::fromLatin1(text.mid(degreeDigits + 2, 2)) + u'"' + u' ' + QChar::fromLatin1(text.back());
    };
    return angle(latitude) + u' ' + angle(longitude);
}

}  // namespace

bool IsDemFileName(const QString& path) {
    const QString extension = ExtensionOf(path);
    // The header is read only for a name without extension, so files of other kinds cost no
    // opening.
    return extension.compare(".DEM", Qt::CaseInsensitive) == 0 || (extension.isEmpty() && IsValidDemFile(path));
}

std::vector<TFoundFile> SearchDemFiles(const QString& folder) {
    std::vector<TFoundFile> found;
    WalkFiles(folder, [&](const QString& path, const QFileInfo& info) {
        if (IsDemFileName(path)) found.push_back({path, info.size()});
    });
    return found;
}

bool IsGridFileName(const QString& path, GridSearch kind) {
    QStringList extensions;
    switch (kind) {
        case GridSearch::Bil: extensions = {".BIL"}; break;
        case GridSearch::Srtm: extensions = {".HGT", ".HGZ"}; break;
        case GridSearch::AsciiGrid: extensions = {".BIL", ".GRD", ".ASC"}; break;
    }
    return extensions.contains(ExtensionOf(path).toUpper());
}

std::vector<TFoundFile> SearchGridFiles(const QString& folder, GridSearch kind) {
    std::vector<TFoundFile> found;
    WalkFiles(folder, [&](const QString& path, const QFileInfo& info) {
        if (IsGridFileName(path, kind)) found.push_back({path, info.size()});
    });
    return found;
}

QString DtedRootOf(const QString& path) {
    // The slash at the end lets a file lying directly in the DTED folder match as well.
    // "/maps/DTED/w075/n45.dt1" gives the folder "/maps/DTED/w075/" with the match at 5, and
    // left(10) is "/maps/DTED", without a closing slash.
    const QString folder = QFileInfo(path).absolutePath() + '/';
    const qsizetype at = folder.lastIndexOf("/DTED/", -1, Qt::CaseInsensitive);
    return at < 0 ? QString() : folder.left(at + 5);
}

namespace {

/// The accuracy record that follows the identification record.
constexpr qint64 DtedAccuracySize = 2700;
/// A data record: its sentinel, block and post counts, the posts of two bytes, and its checksum.
constexpr qint64 DtedRecordOverhead = 12;

/// A cell whose header declares more longitude lines and latitude points than the file can hold.
QString DtedDamage(const QByteArray& head, qint64 size) {
    // Counted from 1 within the user header label.
    const auto lines = ParseInt(QString::fromLatin1(head.mid(47, 4)));
    const auto points = ParseInt(QString::fromLatin1(head.mid(51, 4)));
    // Counts that are not numbers leave the cell without a remark, as there is nothing to compare.
    if (!lines || !points) return {};
    // For 1201 lines of 1201 points this is 80 + 648 + 2700 + 1201 x (12 + 2402) = 2902642 bytes.
    // A longer file passes.
    const qint64 needed =
        DtedUserHeaderSize + DtedRecordSize + DtedAccuracySize + qint64{*lines} * (DtedRecordOverhead + 2 * *points);
    if (needed <= size) return {};
    return Format(Translate("Dted.Cut",
                            "The cell declares %d x %d posts, more than its %d bytes hold; it is "
                            "damaged or incomplete."),
                  *lines, *points, size);
}

}  // namespace

std::optional<TDtedCell> ReadDtedCell(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = file.read(DtedUserHeaderSize + DtedRecordSize);
    if (head.size() < DtedUserHeaderSize + DtedRecordSize) return std::nullopt;
    // Positions count from 1 within the record.
    const auto field = [&](int from, int to) { return head.mid(DtedUserHeaderSize + from - 1, to - from + 1); };
    // field(220, 226) starts at byte 80 + 220 - 1 = 299 and takes 7 characters, the latitude form;
    // the longitudes take 8.
    const auto northLatitude = ParseDtedAngle(field(220, 226));
    const auto westLongitude = ParseDtedAngle(field(227, 234));
    const auto southLatitude = ParseDtedAngle(field(250, 256));
    const auto eastLongitude = ParseDtedAngle(field(257, 264));
    // Must stay ahead of CornerText, which cuts the same fields without checking them.
    if (!northLatitude || !westLongitude || !southLatitude || !eastLongitude) return std::nullopt;
    TDtedCell cell;
    cell.Path = path;
    cell.Root = DtedRootOf(path);
    cell.Size = file.size();
    cell.NorthWest = {*northLatitude, *westLongitude};
    cell.SouthEast = {*southLatitude, *eastLongitude};
    cell.NorthWestText = CornerText(field(220, 226), field(227, 234));
    cell.SouthEastText = CornerText(field(250, 256), field(257, 264));
    cell.VerticalDatum = QString::fromLatin1(field(142, 144));
    cell.HorizontalDatum = QString::fromLatin1(field(145, 149));
    // The last character of the file name is the level: ".DT1" gives '1'.
    cell.Level = path.back();
    cell.Damage = DtedDamage(head, cell.Size);
    return cell;
}

std::vector<TDtedCell> SearchDtedFiles(const QString& folder) {
    std::vector<TDtedCell> cells;
    WalkFiles(folder, [&](const QString& path, const QFileInfo&) {
        if (!ExtensionOf(path).startsWith(".DT", Qt::CaseInsensitive)) return;
        if (auto cell = ReadDtedCell(path)) cells.push_back(std::move(*cell));
    });
    // Only the folder is compared and the sort is not stable, so cells of one folder come in no
    // set order.
    std::ranges::sort(cells, {}, [](const TDtedCell& cell) { return QFileInfo(cell.Path).path(); });
    return cells;
}

std::vector<TDtedGroup> BuildDtedGroups(const std::vector<TDtedCell>& cells) {
    std::vector<TDtedGroup> groups;
    for (const TDtedCell& cell : cells) {
        // Without a "DTED" folder the cell's own folder is the one the reader searches.
        const QString root = cell.Root.isEmpty() ? QFileInfo(cell.Path).absolutePath() : cell.Root;
        // Folders whose names differ in case alone are two folders here.
        auto group = std::ranges::find(groups, root, &TDtedGroup::Root);
        // Adding a group may move the others in memory, so the iterator is taken anew from the
        // end.
        if (group == groups.end()) {
            groups.push_back({});
            group = groups.end() - 1;
            group->Root = root;
            group->Info.Path = root;
        }
        TDtedGroupInfo& info = group->Info;
        info.North = std::max(info.North, cell.NorthWest.Latitude);
        info.West = std::min(info.West, cell.NorthWest.Longitude);
        info.South = std::min(info.South, cell.SouthEast.Latitude);
        info.East = std::max(info.East, cell.SouthEast.Longitude);
        // The last cell of the group sets its level, while the box widens and the size adds up
        // over all of them.
        info.Level = cell.Level;
        info.Size += cell.Size;
        group->Area +=
            (cell.NorthWest.Latitude - cell.SouthEast.Latitude) * (cell.SouthEast.Longitude - cell.NorthWest.Longitude);
        group->Cells.push_back(cell);
    }
    return groups;
}

// Two cells of 1 x 1 degree that touch at a corner have an area of 2 in a box of 2 x 2, which
// gives 50. Without groups, or with flat boxes alone, the result is 0 and nothing is divided.
double CoveragePercent(const std::vector<TDtedGroup>& groups) {
    double area = 0;
    double box = 0;
    for (const TDtedGroup& group : groups) {
        area += group.Area;
        box += (group.Info.North - group.Info.South) * (group.Info.East - group.Info.West);
    }
    return box > 0 ? 100 * area / box : 0;
}
