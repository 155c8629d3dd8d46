#pragma once

#include <QCursor>

void PushCursor(const QCursor& cursor);
/// Does nothing when no cursor was pushed.
void PopCursor();
void BeginHourglass();
void EndHourglass();

/// Shows the wait cursor for its lifetime, unless a `TQuietHourglass` lives.
class THourglass {
public:
    THourglass();
    ~THourglass();
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

private:
    bool shown_;
};

/// While one lives, on the interface thread, an hourglass shows nothing: frames that come many a second, as while the
/// map is dragged or wheeled, would make the cursor flicker.
class TQuietHourglass {
public:
    TQuietHourglass();
    ~TQuietHourglass();
    TQuietHourglass(const TQuietHourglass&) = delete;
    TQuietHourglass& operator=(const TQuietHourglass&) = delete;
};
