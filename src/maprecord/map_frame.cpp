/*
 * Keeps the times and addresses of animation frames and of update history lines. A history line
 * and its base address may come in either order, since both ParseHistoryRecord and SetBaseUrl
 * complete a relative download address.
 */
#include "maprecord/map_frame.h"

#include "core/text/csv.h"
#include "core/time/iso8601.h"
#include "core/tools/text_fields.h"

void TCvnMapFrame::SetTimeText(const QString& text) {
    if (const auto parsed = TryParseIso8601(text)) {
        timeText_ = text;
        time_ = parsed->Time;
    }
}

void TCvnMapFrameData::ParseHistoryRecord(const QString& line) {
    const QStringList columns = SplitCsvLine(line);
    const auto parsed = columns.size() == 4 ? TryParseIso8601(columns[2]) : std::nullopt;
    // Thrown before the first assignment, so a bad line leaves the earlier values in place.
    if (!parsed) throw ECorvane("Invalid History Record");
    FirstColumn = columns[0];
    SecondColumn = columns[1];
    TimeText = columns[2];
    Time = parsed->Time;
    // The offset is taken off the local time: 14:00 at +02:00 is 12:00 UTC.
    UtcTime = parsed->Time - parsed->Offset;
    // A whole address stands as it is; only a relative one is completed with the base.
    DownloadUrl = columns[3].contains(':') ? columns[3] : JoinWithSeparator(BaseUrl, columns[3], '/');
    FileName = columns[3].section('/', -1);
}

void TCvnMapFrameData::SetBaseUrl(const QString& url) {
    if (!url.contains(':')) return;
    BaseUrl = url.endsWith('/') ? url : url + '/';
    if (!DownloadUrl.contains(':')) DownloadUrl = JoinWithSeparator(BaseUrl, DownloadUrl, '/');
}
