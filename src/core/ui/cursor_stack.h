#pragma once

#include <QCursor>

void PushCursor(const QCursor& cursor);
/// Does nothing when no cursor was pushed.
void PopCursor();
void BeginHourglass();
void EndHourglass();

/// Shows the wait cursor for its lifetime.
class THourglass {
public:
    THourglass() { BeginHourglass(); }
    ~THourglass() { EndHourglass(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};
