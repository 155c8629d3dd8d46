#pragma once

#include <QCursor>

#include <functional>

void PushCursor(const QCursor& cursor);
/// Does nothing when no cursor was pushed.
void PopCursor();
void BeginHourglass();
void EndHourglass();

/// Whether an hourglass asked for now shows: not within `WithoutHourglass`.
bool HourglassShows();

/// Shows the wait cursor for its lifetime, unless it comes within `WithoutHourglass`.
class THourglass {
public:
    THourglass() : shown_(HourglassShows()) {
        if (shown_) BeginHourglass();
    }
    ~THourglass() {
        if (shown_) EndHourglass();
    }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

private:
    bool shown_;
};

/// Runs `draw` with every hourglass that it asks for left unshown: frames that come many a second, as while the map is
/// dragged or wheeled, would make the cursor flicker.
void WithoutHourglass(const std::function<void()>& draw);
