#pragma once

#include <QByteArray>

#include <ctime>

/// Makes a zone (a TZ rule such as "EST5EDT,M3.2.0,M11.1.0") the zone of local time for as long as it exists.
class TScopedTimeZone {
public:
    explicit TScopedTimeZone(const char* zone) : previous_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~TScopedTimeZone() {
        if (previous_.isNull()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", previous_);
        }
        tzset();
    }
    TScopedTimeZone(const TScopedTimeZone&) = delete;
    TScopedTimeZone& operator=(const TScopedTimeZone&) = delete;

private:
    QByteArray previous_;
};
