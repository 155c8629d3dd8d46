/*
 * Plays the other program that shares the map view. Requests go through a local socket, and the
 * view itself is a record in a shared file, guarded by a lock file. TMapView turns requests into
 * callbacks, and ReadChangedView gives the record only when it has changed.
 */
#include "core/shared_view.h"

#include <sys/file.h>

#include <QLocalSocket>

#include "platform/byte_stream.h"
#include "platform/single_instance.h"
#include "support/test_support.h"

namespace {

void WriteRecordAt(int offset, const ByteWriter& bytes) {
    QFile memory(RuntimePath(SharedViewMemoryName));
    // Opening for reading and writing doesn't cut the file, so the bytes around the offset stay.
    ASSERT_TRUE(memory.open(QIODevice::ReadWrite) && memory.seek(offset));
    memory.write(bytes.Data());
}

/// Sends the requests in one piece and lets the program handle them. Gives whether anybody listened.
bool Send(std::initializer_list<int> requests) {
    QLocalSocket socket;
    socket.connectToServer(RuntimePath(SharedViewChannelName));
    if (!socket.waitForConnected()) return false;
    for (const int request : requests) socket.write(ByteWriter().I32(request).U32(0).Data());
    // Each request is answered with one byte, so the number of bytes waiting shows that all were
    // received.
    const bool answered = WaitUntil([&] { return socket.bytesAvailable() == std::ssize(requests); });
    for (int round = 0; round < 3; ++round) Settle();
    return answered;
}

TEST(SharedView, MergesEqualRequestsButNeverLosesAClose) {
    TMapView view;
    QString calls;
    bool closing = false;
    view.IsClosing = [&] { return closing; };
    view.SetOnViewChanged([&] { calls += 'v'; });
    view.SetOnCloseRequest([&] { calls += 'c'; });
    ASSERT_TRUE(Send({0, 0, 2, 0}));
    // The two leading 0 requests become one call. The last 0 is not merged with them, because the
    // close request 2 lies between.
    EXPECT_EQ(calls, "vcv");
    // While closing, a further close request is still answered but calls nothing.
    closing = true;
    ASSERT_TRUE(Send({2}));
    EXPECT_EQ(calls, "vcv");
    view.SetOnViewChanged({});
    view.SetOnCloseRequest({});
    EXPECT_FALSE(Send({0}));
}

TEST(SharedView, ReadsTheRecordAndNoticesTheFootprintFlag) {
    TMapView view;
    // The layout in bytes: sensor at 0, target at 48, four footprint corners of 16 bytes from 96,
    // so the last is at 144, and the footprint flag at 160.
    WriteRecordAt(0, ByteWriter().F64(1).F64(2).Fill(24).U64(1).F64(3).F64(4).Fill(24).U64(1).Fill(48).F64(5).F64(6));
    const auto record = view.ReadChangedView();
    ASSERT_TRUE(record);
    EXPECT_EQ((TLatLongArray{record->Sensor, record->Target, record->Footprint[3]}),
              (TLatLongArray{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_TRUE(record->ShowsTarget && record->ShowsSensorLine && !record->ShowsFootprint);
    // The four bytes after the flag are not part of the view, so a change there isn't reported.
    WriteRecordAt(164, ByteWriter().U32(1));
    EXPECT_FALSE(view.ReadChangedView());
    WriteRecordAt(160, ByteWriter().U32(1));
    EXPECT_TRUE(view.ReadChangedView().value().ShowsFootprint);

    QFile lock(RuntimePath(SharedViewLockName));
    // A flock belongs to the open file, so this one shuts out the view even within the same
    // process. The flag changed below is not reported while it is held.
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite) && flock(lock.handle(), LOCK_EX) == 0);
    WriteRecordAt(160, ByteWriter().U32(0));
    EXPECT_FALSE(view.ReadChangedView());
}

}  // namespace
