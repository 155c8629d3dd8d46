/*
 * Sends sentences to a receiver one per timer tick and gathers what comes back into waypoints and
 * routes. Queue() writes a sentence at once when the queue was empty; otherwise it waits for
 * TimerTick(), which drops the sentence already sent and writes the next. Uploads measure their
 * progress by the length of that queue, while downloads do not. The end of a transfer empties the
 * queue and, after a route download, the gathered waypoints and names.
 */
#include "receivers/common/paced_link.h"

#include "core/translate.h"
#include "gps/nmea/sentence.h"
#include "libraries/routes/route_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/stored_text.h"

TPacedSentenceDriver::TPacedSentenceDriver(TLibraries libraries) : libraries_(libraries) {
    timer_.Start(Tick);
    connect(&Transfer(), &TGpsTransfer::OnEnd, this, [this] {
        queue_.clear();
        progressByQueue_ = false;
        // The flag is reset as it is read, so only a route download clears these lists.
        // TransferEnded() comes last, so whatever it queues is not wiped by this handler.
        if (std::exchange(routeDownload_, false)) {
            received_.clear();
            routeNames_.Clear();
        }
        TransferEnded();
    });
}

void TPacedSentenceDriver::ProcessInput(const QByteArray& bytes) {
    splitter_.FeedEach(bytes, [this](const QByteArray& line) { HandleLine(line); });
}

void TPacedSentenceDriver::Queue(const QByteArray& sentence) {
    queue_.push_back(sentence);
    // The head stays in the queue after it is written and marks the line as busy until the next
    // tick. A size of 1 therefore means that nothing else was waiting.
    if (queue_.size() == 1) WriteHead();
}

void TPacedSentenceDriver::WriteHead() {
    const QByteArray bytes = CompleteSentence(queue_.front());
    Send(bytes);
    emit OnRecLog(">> " + FromAnsi(bytes.trimmed()));
}

void TPacedSentenceDriver::BeginUpload(const std::vector<QByteArray>& sentences) {
    // Leftover sentences would delay the upload and spoil its progress, which is worked out from
    // the queue's length.
    queue_.clear();
    Transfer().Begin(Translate("Receivers.Initialize", "Initialize GPS"));
    progressByQueue_ = true;
    Transfer().SetMaximum(static_cast<int>(sentences.size()));
    for (const QByteArray& sentence : sentences) Queue(sentence);
    // TimerTick() returns early on an empty queue and would never finish an upload without
    // sentences.
    if (queue_.empty()) Transfer().Finish();
}

void TPacedSentenceDriver::DownloadWaypoints() {
    DownloadSentences(false);
}

void TPacedSentenceDriver::DownloadRoutes() {
    DownloadSentences(true);
}

void TPacedSentenceDriver::UploadWaypointSentences(const TWaypointSelection& waypoints,
                                                   const std::function<QByteArray(const TCvnBaseWaypoint&)>& format,
                                                   const QByteArray& closing) {
    // Checked before anything is formatted or queued, so a transfer under way keeps its queue.
    if (!CheckConnection() || Transfer().IsRunning()) return;
    std::vector<QByteArray> sentences;
    for (const TCvnBaseWaypoint* waypoint : waypoints) sentences.push_back(format(*waypoint));
    // The closing sentence counts as a step: five waypoints and a closing one give a maximum of 6.
    if (!closing.isEmpty()) sentences.push_back(closing);
    BeginUpload(sentences);
}

void TPacedSentenceDriver::DownloadSentences(bool routes) {
    // This must come before the lists are cleared, or a second request would wipe the names that a
    // running route download has gathered.
    if (!CheckConnection() || Transfer().IsRunning()) return;
    if (routes) {
        received_.clear();
        routeNames_.Clear();
        routeDownload_ = true;
    }
    BeginDownload(Translate("Receivers.Initialize", "Initialize GPS"));
}

void TPacedSentenceDriver::BeginDownload(const QString& statusText) {
    queue_.clear();
    // With this flag left on, TimerTick() would finish the download as soon as its requests had
    // gone out. Requests must be queued after this method, since it empties the queue.
    progressByQueue_ = false;
    Transfer().Begin(statusText);
    Transfer().HideCounter();
}

void TPacedSentenceDriver::TimerTick() {
    if (queue_.empty()) return;
    queue_.pop_front();
    if (!queue_.empty()) WriteHead();
    if (progressByQueue_ && Transfer().IsRunning()) {
        // For three sentences the first goes out at once, and the ticks then leave 2, 1 and 0 in
        // the queue, giving progress 1, 2 and 3. The last tick only retires the third sentence and
        // finishes.
        Transfer().SetProgress(Transfer().GetMaximum() - static_cast<int>(queue_.size()));
        if (queue_.empty()) Transfer().Finish();
    }
}

std::optional<QList<QByteArray>> TPacedSentenceDriver::CheckedFields(const QByteArray& line) {
    // In "$ABC*4F" the star is third from the end. The line must come without its line ending, or
    // the star is not found there; a line without a checksum is accepted as it is.
    const bool hasChecksum = line.size() >= 4 && line[line.size() - 3] == '*';
    if (hasChecksum && !IsNmeaChecksumValid({line.constData(), static_cast<std::size_t>(line.size())})) {
        return std::nullopt;
    }
    return SplitSentence(line);
}

TReceivedWaypoint& TPacedSentenceDriver::StoreReceived(TReceivedWaypoint waypoint) {
    for (TReceivedWaypoint& stored : received_) {
        if (stored.Name.compare(waypoint.Name, Qt::CaseInsensitive) != 0) continue;
        // A waypoint sent again under the same name, in any case, replaces the stored data but
        // keeps the stored link, which must be copied before the assignment overwrites it.
        waypoint.Link = stored.Link;
        stored = std::move(waypoint);
        return stored;
    }
    return received_.emplace_back(std::move(waypoint));
}

std::vector<TCvnWP*> TPacedSentenceDriver::ResolveRoute(const std::function<TCvnWP&(TReceivedWaypoint&)>& take) {
    return ResolveRouteNames(libraries_.Waypoints, routeNames_.Names(), received_, take);
}

bool TPacedSentenceDriver::MakeRouteInFolder(const QString& name, const QString& folderPath,
                                             const std::function<TCvnWP&(TReceivedWaypoint&)>& take) {
    // Refused before the names are resolved, so `take` is not called for a route that will not be
    // made.
    if (name.isEmpty() || libraries_.Routes.FindRouteInFolder(name, folderPath)) return false;
    const std::vector<TCvnWP*> points = ResolveRoute(take);
    AddRouteWaypoints(libraries_.Routes.NewRouteInFolderPath(name, folderPath), points);
    return true;
}

std::optional<TRouteSentenceHead> ReadRouteSentenceHead(const QList<QByteArray>& fields, qsizetype minFields,
                                                        QByteArrayView kinds) {
    if (fields.size() < minFields) return std::nullopt;
    const QByteArray kind = FieldOf(fields, 3).toLower();
    // The length is tested first, so kind[0] is not read from an empty field. `kinds` must be in
    // lower case, as the field has been lowered.
    if (kind.size() != 1 || !kinds.contains(kind[0])) return std::nullopt;
    const auto total = IntegerField(fields, 1);
    const auto number = IntegerField(fields, 2);
    if (!total || !number) return std::nullopt;
    // Fields 1 to 4 holding 2, 1, c and HOME give total 2, number 1 and the name HOME, if `kinds`
    // contains c.
    return TRouteSentenceHead{*total, *number, FromAnsi(FieldOf(fields, 4)).trimmed()};
}
