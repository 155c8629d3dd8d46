#include "online/service/products/pack_update.h"

#include <QDir>
#include <QFile>

#include "core/time/iso8601.h"
#include "core/translate.h"
#include "online/service/https_requests.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "platform/user_folders.h"

namespace {

constexpr qsizetype IndexSuffixLength = 10;
constexpr double OneSecond = 1.0 / 86400;
constexpr double NewUpdateDays = 7;

bool SameTime(TDateTime a, TDateTime b) {
    return std::abs(a - b) < OneSecond;
}

/// The frame's time in UTC; a frame keeps its time as written, with its offset.
std::optional<TDateTime> FrameUtc(const TCvnMapFrame& frame) {
    const auto parsed = TryParseIso8601(frame.TimeText());
    if (!parsed) return std::nullopt;
    return parsed->Time - parsed->Offset;
}

bool HasFrameAt(const TCvnMapInfo& pack, TDateTime utc) {
    return std::ranges::any_of(pack.Frames(), [utc](const TCvnMapFrame& frame) {
        const auto time = FrameUtc(frame);
        return time && SameTime(*time, utc);
    });
}

std::optional<TCvnMapFrameData> ParseLine(const QString& line, const QString& base) {
    TCvnMapFrameData data;
    data.SetBaseUrl(base);
    try {
        data.ParseHistoryRecord(line);
    } catch (const ECorvane&) {
        return std::nullopt;
    }
    return data;
}

struct TPackRun {
    int Index = 0;
    TCvnMapInfo Pack;
    QString History;
    QString Base;
    std::vector<TCvnMapFrameData> NewUpdates;
};

/// Drops the frames that the history no longer lists. A line that cannot be read leaves every frame this time,
/// since the frame that it would have named is not known.
bool DropUnlistedFrames(TPackRun& run, const QStringList& lines) {
    std::vector<TDateTime> listed;
    for (const QString& line : lines) {
        const auto data = ParseLine(line, run.Base);
        if (!data) return false;
        listed.push_back(data->UtcTime);
    }
    bool deleted = false;
    for (int i = static_cast<int>(run.Pack.Frames().size()) - 1; i >= 0; --i) {
        const auto time = FrameUtc(run.Pack.Frames()[i]);
        if (!time) continue;
        if (std::ranges::none_of(listed, [&](TDateTime utc) { return SameTime(utc, *time); })) {
            run.Pack.DeleteFrame(i);
            deleted = true;
        }
    }
    return deleted;
}

void CollectNewUpdates(TPackRun& run, const QStringList& lines, TDateTime nowUtc) {
    const QString packFile = FileNameOf(run.Pack.DownloadUrl);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const auto data = ParseLine(lines[i], run.Base);
        if (!data) continue;
        const bool recent = std::abs(data->UtcTime - nowUtc) <= NewUpdateDays;
        const bool ofThisPack = data->FileName.compare(packFile, Qt::CaseInsensitive) == 0;
        if (recent && ofThisPack && !HasFrameAt(run.Pack, data->UtcTime)) run.NewUpdates.push_back(*data);
    }
}

void DownloadUpdate(TCvnMapInfo& pack, const TCvnMapFrameData& update, std::stop_token stop) {
    const QString folder =
        FolderOf(pack.FileName) + "History/" + ToQDateTime(update.UtcTime).toString("yyyyMMddHHmmss");
    const QString mapName = FileNameOf(pack.FileName);
    const QString target = folder + "/" + mapName;
    const THttpResult fetched = HttpGet(update.DownloadUrl, stop);
    if (!fetched.Ok() || fetched.Body.isEmpty()) return;
    // The update is a ZIP archive; its member of the map file's name is the new picture.
    const TZipReader archive = TZipReader::FromBytes(fetched.Body);
    const auto member = std::ranges::find_if(archive.Entries(), [&](const TZipEntry& entry) {
        return FileNameOf(entry.Name).compare(mapName, Qt::CaseInsensitive) == 0;
    });
    if (member == archive.Entries().end()) return;
    QDir().mkpath(folder);
    SaveFile(target, archive.Read(*member));
    TCvnMapFrame frame;
    frame.FileName = target;
    frame.SetTimeText(update.TimeText);
    pack.AddFrame(frame);
}

}  // namespace

QString PackHistoryAddress(const TCvnMapInfo& pack) {
    const QString& index = pack.IndexUrl;
    if (index.size() <= 13 || !index.right(IndexSuffixLength).startsWith("/index.xml", Qt::CaseInsensitive)) return {};
    return index.chopped(IndexSuffixLength) + "/history.csv";
}

bool IsFishingChartPack(const TCvnMapInfo& map) {
    return !map.IndexUrl.isEmpty() && map.Sku.startsWith("TD-FENWOLD-");
}

void UpdatePacks(std::vector<TCvnMapInfo> packs, const TPackUpdateEvents& events, std::stop_token stop,
                 TDateTime nowUtc) {
    auto progress = [&](const QString& status, int position, int maximum) {
        if (events.Progress) events.Progress(status, position, maximum);
    };
    progress(Translate("FENWOLD_00010", "Checking for Fenwold updates..."), 0, 0);
    std::vector<TPackRun> runs;
    for (std::size_t i = 0; i < packs.size(); ++i) {
        const QString history = PackHistoryAddress(packs[i]);
        if (!history.isEmpty()) {
            runs.push_back({.Index = static_cast<int>(i), .Pack = std::move(packs[i]), .History = history});
        }
    }
    const int count = static_cast<int>(runs.size());
    for (int i = count - 1; i >= 0; --i) {
        progress(Translate("FENWOLD_00010", "Checking for Fenwold updates..."), i, count);
        if (stop.stop_requested()) return;
        TPackRun& run = runs[i];
        // The index address without "/index.xml".
        run.Base = run.History.chopped(QString("/history.csv").size());
        QString text;
        bool fetched = false;
        try {
            fetched = HttpGetText(run.History, text, stop);
        } catch (const EHttp&) {
            // A history that cannot be fetched leaves the pack out of this run; the others go on.
        }
        if (!fetched) {
            run.History.clear();
            continue;
        }
        const QStringList lines = SplitLines(text.trimmed());
        if (!run.Pack.Frames().empty() && DropUnlistedFrames(run, lines) && events.MapUpdated) {
            events.MapUpdated(run.Index, run.Pack);
        }
        CollectNewUpdates(run, lines, nowUtc);
    }
    std::erase_if(runs, [](const TPackRun& run) { return run.History.isEmpty(); });
    int total = 0;
    for (const TPackRun& run : runs) {
        const int found = static_cast<int>(run.NewUpdates.size());
        if (found > 0 && events.FrameCount) events.FrameCount(run.Index, found);
        total += found;
    }
    int position = 0;
    for (TPackRun& run : runs) {
        if (run.NewUpdates.empty()) continue;
        const std::size_t framesBefore = run.Pack.Frames().size();
        for (const TCvnMapFrameData& update : run.NewUpdates) {
            ++position;
            progress(Format(Translate("FENWOLD_00020", "Downloading Update %d of %d"), position, total), position,
                     total);
            if (stop.stop_requested()) {
                // The updates already on the disk stay frames of the pack; else a cancel would orphan their files.
                if (run.Pack.Frames().size() != framesBefore && events.MapUpdated) {
                    events.MapUpdated(run.Index, run.Pack);
                }
                return;
            }
            try {
                DownloadUpdate(run.Pack, update, stop);
            } catch (const ECorvane&) {
                // An update that cannot be fetched or unpacked adds no frame; the others go on.
            }
        }
        if (events.MapUpdated) events.MapUpdated(run.Index, run.Pack);
    }
}
