#pragma once

#include <QString>

#include "platform/date_time.h"

/// One picture of an animated map.
class TCvnMapFrame {
public:
    QString FileName;

    /// Ignores a text that is not an ISO 8601 time.
    void SetTimeText(const QString& text);
    const QString& TimeText() const { return timeText_; }
    /// As the text's clock reads; 0 without a time.
    TDateTime GetTime() const { return time_; }

private:
    QString timeText_;
    TDateTime time_ = 0;
};

/// One line of the update history of an online map.
struct TCvnMapFrameData {
    QString FirstColumn;
    QString SecondColumn;
    QString TimeText;
    TDateTime Time = 0;
    TDateTime UtcTime = 0;
    QString BaseUrl;
    QString DownloadUrl;
    QString FileName;

    /// Throws ECorvane unless the line has four columns, the third of them a time.
    void ParseHistoryRecord(const QString& line);
    /// Ignores a text without a scheme.
    void SetBaseUrl(const QString& url);
};
